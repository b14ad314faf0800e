/*
 * Reads and writes single values in settings trees and lets callers tell a real change from a
 * write that altered nothing. Reads go through the converter and give the caller's fallback when
 * it fails. The int and text writers share one template, which alters the stored object in place
 * where it can and replaces it as a last resort. The other helpers reach submaps, copy a map and
 * collect its keys.
 */
#include "dialogs/cfgpage.h"

#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"

namespace cfg {

namespace {

// Returns true exactly when the tree was altered. A void entry is created unless m is
// Missing::skip; a stored one is changed in place, converted, or at last replaced.
template <class T>
bool put_value(cMapObj& group, const std::string& key, const T& value, Missing m) {
    cRef<cObj> stored = group / key;
    if (cat::is_void(stored)) {
        if (m == Missing::skip)
            return false;
        group[key] = cat::make_valobj(value);
        return true;
    }
    // Writing into the existing object keeps its identity for other holders of the reference. The
    // assignment goes past the object, so changed() has to follow it.
    if (T* own = cat::value_of<T>(stored)) {
        if (*own == value)
            return false;
        *own = value;
        stored->changed();
        return true;
    }
    // A value of another type that already converts to the wanted one counts as unchanged and
    // keeps its stored type.
    T current{};
    if (cat::convert_value(stored, current) && current == value)
        return false;
    if (stored->convert(*cat::make_valobj(value))) {
        stored->changed();
        return true;
    }
    group[key] = cat::make_valobj(value);
    return true;
}

}  // namespace

int get_int(const cRef<cObj>& value, int fallback) {
    // The converter's result decides, not the content of out, so a failed conversion gives the
    // fallback even if out was touched.
    int out = fallback;
    return cat::convert_value(value, out) ? out : fallback;
}

std::string get_text(const cRef<cObj>& value, const std::string& fallback) {
    std::string out;
    return cat::convert_value(value, out) ? out : fallback;
}

bool put_int(cMapObj& group, const std::string& key, int value, Missing m) {
    return put_value(group, key, value, m);
}

bool put_text(cMapObj& group, const std::string& key, const std::string& value, Missing m) {
    return put_value(group, key, value, m);
}

cMapObj& group(cMapObj& tree, const std::string& key) { return tree.submap(key); }

cMapObj* as_map(const cRef<cObj>& r) {
    return r && r->is_map() ? static_cast<cMapObj*>(r.get()) : nullptr;
}

cRef<cMapObj> deep_copy(const cObj& map) {
    cRef<cMapObj> copy(new cMapObj());
    copy->assign(map);
    copy->detach(true);
    return copy;
}

std::vector<std::string> keys(const cObj* map) {
    std::vector<std::string> out;
    if (!map)
        return out;
    for (cIterObj it = map->begin(); it.valid(); ++it)
        out.push_back(cat::as_string(it.key()));
    return out;
}

}  // namespace cfg
