// Helpers of the object kernel's tests: a recorder of reported errors, a one-line dump of
// containers, and small constructors of values.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/cerr.h"
#include "core/cstd.h"

namespace ktest {

// Records every error sent on the error signal while it lives (after the default handler,
// which prints and throws the severe ones). With accept, it clears the severity bits, so the
// reporting operation goes on.
class ErrorLog {
public:
    explicit ErrorLog(bool accept = false) : accept_(accept), slot_(this, &ErrorLog::take) {
        cat::sig_error().connect(slot_);
    }
    ~ErrorLog() { cat::sig_error().disconnect(slot_, true); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    struct Entry {
        unsigned code;
        std::string text;
    };
    std::vector<Entry> entries;

    std::string last() const { return entries.empty() ? std::string() : entries.back().text; }
    unsigned last_code() const { return entries.empty() ? 0 : entries.back().code; }
    std::size_t size() const { return entries.size(); }

private:
    void take(cErr& e) {
        entries.push_back({e.code(), e.as_string()});
        if (accept_)
            e.set_code(e.code() & ~cErr::severity_mask);
    }
    bool accept_;
    cSlot1<ErrorLog, cErr&> slot_;
};

inline cRef<cObj> str(const std::string& s) { return cat::make_valobj(s); }
inline cRef<cObj> num(int i) { return cat::make_valobj(i); }
inline cRef<cObj> flt(float f) { return cRef<cObj>(new cObjD<float>(f)); }
inline cRef<cObj> dbl(double d) { return cRef<cObj>(new cObjD<double>(d)); }
inline cRef<cObj> boolean(bool b) { return cRef<cObj>(new cObjD<bool>(b)); }
inline cRef<cObj> map() { return cRef<cObj>(new cMapObj); }
inline cRef<cObj> vec() { return cRef<cObj>(new cVectorObj); }

// The text of an object as the attribute text writes it.
inline std::string text(const cRef<cObj>& r) {
    if (!r)
        return "null";
    std::ostringstream os;
    r->writeobj(os);
    return os.str();
}

// One line per tree: {k=v, ...} for maps, [v, ...] for vectors and sets, values as written.
inline std::string dump(const cRef<cObj>& r) {
    if (!r)
        return "null";
    if (!r->is_container())
        return text(r);
    const bool keys = r->is_map();
    std::string s = keys ? "{" : "[";
    bool first = true;
    for (cIterObj it = r->begin(); it.valid(); ++it) {
        if (!first)
            s += ", ";
        first = false;
        if (keys)
            s += it.key_as_string() + "=";
        s += dump(it.valref());
    }
    return s + (keys ? "}" : "]");
}

// A map built from pairs of a key and a value.
inline cRef<cObj> map_of(std::initializer_list<std::pair<const char*, cRef<cObj>>> entries) {
    cRef<cObj> m = map();
    for (const auto& [k, v] : entries)
        static_cast<cMapObj&>(*m).datamap().mapitem(k, v);
    return m;
}

inline cRef<cObj> vec_of(std::initializer_list<cRef<cObj>> values) {
    cRef<cObj> v = vec();
    for (const cRef<cObj>& x : values)
        static_cast<cMapObj&>(*v).datamap().vect_append(x);
    return v;
}

inline cAttrHash& hash_of(const cRef<cObj>& container) {
    return static_cast<cMapObj&>(*container).datamap();
}

}  // namespace ktest
