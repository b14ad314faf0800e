/*
 * Implements the base object of the object system: its identity and live count, an optional map of
 * own members, and front ends that hand standard operations to the object's type. gmember() tries
 * the own members, then the type's, then a global map. Front ends such as assign, getattr and
 * write first look for an own executable that replaces the type's method, but only when
 * f_ownmethods is set, which set_omember() does on storing an executable. Errors go out through a
 * signal, and its outcome can let an operation go on.
 */
#include "core/cobj.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "ckernel.h"
#include "core/cattr.h"
#include "core/cattrhash.h"
#include "core/cerr.h"
#include "core/cexe.h"
#include "core/cmap.h"
#include "core/csigobj.h"
#include "core/cstd.h"
#include "core/ctype.h"
#include "core/cvop.h"

std::uint32_t cObjBase::ob_count = 0;
std::uint32_t cObjBase::ob_lstid = 0;
std::uint32_t cObjBase::an_lstid = 0;

void cObjBase::put_count(std::ostream& os) {
    unsigned types = 0;
    unsigned others = 0;
    for (auto it = cat::typemap().datamap().begin(); it != cat::typemap().datamap().end(); ++it) {
        const cRef<cObj>& v = it->valref();
        if (v && v->is_type())
            ++types;
        else
            ++others;
    }
    os << std::string(66, '-') << '\n'
       << "static daten: " << '\n'
       << "ob_lstid  " << kernel::counted(ob_lstid) << "    ob_count  "
       << kernel::counted(ob_count) << "   in typemap:" << types
       << "  (No type entries: " << others << " )" << std::endl;
}

// ---------------------------------------------------------------------------------------------
// Errors

cErrStream& eros(unsigned code, const cObj& obj) {
    // Starts a new message and leaves it open: the caller appends its text to the returned stream
    // and then calls cat::send_eros(). The stream is shared, so an earlier message has to be
    // cleared first.
    cErrStream& e = eros();
    e.clear();
    // The bit is added here, so callers pass codes without it: 0x4000000 is stored as 0x44000000.
    e.set_code(code | 0x40000000u);
    e << "Attr value, type '" << (obj.type_ptr() ? obj.type().name() : std::string()) << "': ";
    return e;
}

cErrStream& eros_setattr(const cObj& obj, const cRef<cObj>& key) {
    cErrStream& e = eros();
    e.clear();
    e.set_code(0x40020000u);
    e << "Setattr in object type '" << (obj.type_ptr() ? obj.type().name() : std::string())
      << "', key '";
    if (key)
        key->writeobj(e);
    e << "': ";
    return e;
}

bool cat::send_eros() {
    // The slots get a copy, and the answer is read from that copy after they have run: true means
    // the error is no longer bad and the caller may go on.
    cErr copy(eros());
    cat::sig_error()(copy);
    return !copy.isbad();
}

bool cat::report(unsigned code, const std::string& text) {
    cErrStream& e = eros();
    e.clear();
    e.set_code(code);
    e << text;
    return send_eros();
}

// ---------------------------------------------------------------------------------------------
// Construction and identity

cObj::cObj(bool nil) : type_(nullptr), obid_(kernel::count(ob_lstid, 1) + 1) {
    kernel::count(ob_count, 1);
    if (nil)
        type_ = &cat::type_nil();
}

cObj::cObj(cTypeObj* t) : type_(t), obid_(kernel::count(ob_lstid, 1) + 1) {
    kernel::count(ob_count, 1);
}

namespace {
// A member map that someone else still holds (a map object over it, say) must not keep
// pointing at the object that lets it go.
void let_go(cRef<cAttrHash>& members, const cObj* self) {
    // A map whose father is another object keeps that father; this object was then just one more
    // holder and only drops its reference.
    if (members && members->father() == self)
        members->father(nullptr, true);
    members = nullptr;
}
}  // namespace

cObj::~cObj() {
    // An object whose id was set to 0 has already been taken out of the count by obid(), so it
    // must not be counted down twice.
    if (obid_)
        kernel::count(ob_count, -1);
    let_go(ommap_, this);
}

void cObj::obid(std::uint32_t id) noexcept {
    // Keeps ob_count equal to the number of live objects with an id in both directions.
    if (obid_ && !id)
        kernel::count(ob_count, -1);
    else if (!obid_ && id)
        kernel::count(ob_count, 1);
    obid_ = id;
}

int cObj::typeflags_of(int f) const noexcept { return type_ ? type_->flags_of(f) : 0; }

void cObj::create() {
    if (!type_ || (cat::std_objects && type_ == cat::std_objects->t_nil))
        return;
    // Most types keep the standard create, which does nothing: no call for them.
    if (type_->method(cTypeObj::id_create) == kernel::any_fn(&kernel::default_create))
        return;
    type_->pexec(cTypeObj::id_create, *this);
}

bool cObj::is_void() const { return !type_ || type_ == &cat::type_nil(); }
// nil, bad and badfind are single objects, recognised by address and not by type. A missing entry
// is answered with badfind, a failed operation with bad.
bool cObj::is_nil() const { return this == cat::nil().get(); }
bool cObj::is_bad() const { return this == cat::bad().get() || this == cat::badfind().get(); }
bool cObj::is_kill() const { return this == cat::badfind().get(); }
bool cObj::is_map() const { return type_ == &cat::type_map(); }
bool cObj::is_set() const { return type_ == &cat::type_set(); }
bool cObj::is_vector() const { return type_ == &cat::type_vector(); }

bool cObj::is_writable() const {
    // A type without a real write method can still have writable objects: writeobj() writes an
    // object found in the constant map as '#' and its key, without calling write().
    cExeAnyFn w = type_ ? type_->method(cTypeObj::id_write) : nullptr;
    if (w && w != kernel::any_fn(&cat::write_voiddata))
        return true;
    cStdObjects& so = cat::stdobj();
    return so.constmap && so.constmap->datamap().findvalref(this);
}

// ---------------------------------------------------------------------------------------------
// Own members

cRef<cObj> cObj::omember(const cRef<cObj>& key) const {
    if (!ommap_)
        return cat::badfind();
    return ommap_->getitem(key);
}

cRef<cObj> cObj::omember(const std::string& key) const {
    if (!ommap_)
        return cat::badfind();
    return ommap_->getitem(key);
}

bool cObj::set_omember(const cRef<cObj>& key, cRef<cObj> value) {
    // A null or badfind value asks for the entry to be removed; without a member map that is a
    // success with nothing to do. Once the map has been asked to store, changed() is emitted
    // whatever the result, but the early returns above that point emit nothing.
    const bool kill = !value || value.get() == cat::badfind().get();
    if (kill && !ommap_)
        return true;
    // An executable is checked before a member map comes into being for it.
    const bool exe = !kill && value->is_exe();
    if (exe) {
        if (auto* e = kernel::cast_to<cExeObj, cExeMember, cExeFunction>(value.get())) {
            e->set_name(cat::as_string(key));
            if (!e->validate_exe(this))
                return false;
        }
        // Types flagged tf_freeexe may be stored as they are, other executables must be a
        // cExeMember. A refused value is not stored, whatever send_eros() answers.
        if (!value->typeflags_of(tf_freeexe) &&
            !kernel::cast_to<cExeMember, cExeMember>(value.get())) {
            cErrStream& es = eros(0x4000000u, *this);
            es << "Inserted executable, key '";
            if (key)
                key->writeobj(es);
            es << "', must be cExeMember";
            return cat::send_eros();
        }
    }
    if (!ommap_)
        ommap_ = cRef<cAttrHash>(new cAttrHash(this));
    // The map may be replaced while it stores (by a slot of "changed"); keep it for the call.
    cRef<cAttrHash> map = ommap_;
    bool r = map->mapitem(key, value);
    // An empty map is dropped, so an object without members carries none. If a slot has replaced
    // ommap_ in the meantime, the new map is not the one tested here and must stay.
    if (map->empty() && ommap_ == map)
        let_go(ommap_, this);
    // Without this flag own_method() does not look into the map, and the new executable would
    // never replace a method of the type.
    if (exe && r)
        setflags(f_ownmethods);
    changed();
    return r;
}

bool cObj::set_omember(const std::string& key, cRef<cObj> value) {
    return set_omember(cat::make_valobj(key), std::move(value));
}

cRef<cObj> cObj::force_omember(const cRef<cObj>& key, const cTypeObj& t) {
    if (&t == &cat::type_nil())
        return cat::bad();
    // A member that already has exactly type t is returned untouched; one of another type is
    // replaced by a new object. The member is read again after the store, because set_omember()
    // may have refused it.
    cRef<cObj> m = omember(key);
    if (m && m->type_ptr() == &t)
        return m;
    set_omember(key, t.newobj());
    m = omember(key);
    return m && m->type_ptr() == &t ? m : cat::bad();
}

cRef<cObj> cObj::force_omember(const std::string& key, const cTypeObj& t) {
    return force_omember(cat::make_valobj(key), t);
}

cRef<cObj> cObj::force_omember(const cRef<cObj>& key, const cRef<cObj>& v) {
    if (cat::is_bad(v))
        return cat::bad();
    // Only the types are compared: an existing member of the same type wins, and v serves merely
    // as the initial value.
    cRef<cObj> m = omember(key);
    if (m && m->type_ptr() == v->type_ptr())
        return m;
    set_omember(key, v);
    m = omember(key);
    return m && m->type_ptr() == v->type_ptr() ? m : cat::bad();
}

cRef<cObj> cObj::force_omember(const std::string& key, const cRef<cObj>& v) {
    return force_omember(cat::make_valobj(key), v);
}

cRef<cObj> cObj::gmember(const cRef<cObj>& key) const {
    cRef<cObj> r = omember(key);
    if (!cat::is_bad(r))
        return r;
    if (type_) {
        r = type_->tmember(key);
        if (!cat::is_bad(r))
            return r;
    }
    return cat::gmember(key);
}

cRef<cObj> cObj::gmember(const std::string& key) const {
    cTempKey<std::string> k(key);
    return gmember(k.ref());
}

cRef<cObj>& cObj::gmember_(const cRef<cObj>& key) {
    // Answers the stored reference itself, for writing. If the key is found in the type or in the
    // global map, a write changes the entry for all objects that reach it there. Such a write also
    // goes past set_omember(), so nothing is validated, no flag is set and changed() is not
    // emitted.
    if (ommap_)
        if (cAttrNode* n = ommap_->find(key))
            return n->valref_();
    if (type_)
        if (cAttrNode* n = type_->tmmap().find(key))
            return n->valref_();
    cStdObjects& so = cat::stdobj();
    if (so.gmmap)
        if (cAttrNode* n = so.gmmap->datamap().find(key))
            return n->valref_();
    set_omember(key, cat::nil());
    cAttrNode* n = ommap_ ? ommap_->find(key) : nullptr;
    if (!n) {
        // The key was refused (null or nil-typed); answer a slot of this thread that stores
        // nowhere.
        thread_local cRef<cObj> nowhere;
        nowhere = nullptr;
        return nowhere;
    }
    return n->valref_();
}

cRef<cObj>& cObj::gmember_(const std::string& key) { return gmember_(cat::make_valobj(key)); }

void cObj::ommap(cRef<cAttrHash> m) {
    // Setting the map that is already in place must not let it go, as that would cut its link to
    // this object. A map that has a father keeps it.
    if (ommap_ != m)
        let_go(ommap_, this);
    ommap_ = std::move(m);
    if (ommap_ && !ommap_->father())
        ommap_->father(this, false);
    changed();
}

void cObj::ommap(const cMapObj& m) {
    // The map stays shared with m, so entries changed through either are seen by both. No father
    // is set here.
    if (ommap_ != m.datamap_ref())
        let_go(ommap_, this);
    ommap_ = m.datamap_ref();
    changed();
}

// ---------------------------------------------------------------------------------------------
// The "changed" signal

cSignal* cObj::changed_signal() const {
    // std_objects is read directly and tested, because it can be null here. The returned signal
    // belongs to the member, so it is good only while that member stays.
    cStdObjects* so = cat::std_objects;
    if (!ommap_ || !so || !so->t_signal)
        return nullptr;
    cAttrNode* n = ommap_->find(std::string("changed"));
    if (!n || !n->valref() || n->valref()->type_ptr() != so->t_signal)
        return nullptr;
    // The exact type test above is what allows this static_cast.
    return &static_cast<cSignalRef&>(*n->valref()).signal();
}

cSignal* cObj::force_changed_signal() {
    if (cSignal* s = changed_signal())
        return s;
    // Storing the member calls changed(), so the new signal is emitted once before the caller can
    // connect a slot to it.
    set_omember("changed", cRef<cObj>(new cSignalObj));
    return changed_signal();
}

void cObj::changed() const {
    if (cSignal* s = changed_signal()) {
        // The signal's object may be replaced by a slot; keep it for the emission.
        cRef<cObj> keep = omember("changed");
        (*s)();
    }
}

// ---------------------------------------------------------------------------------------------
// Front ends of the standard methods

const cRef<cObj>* cObj::own_method(int id) const {
    // Null means that the type's method applies. A found entry counts even if its value is null or
    // not executable; the callers then fail and do not fall back to the type. The pointer leads
    // into the member map, so callers copy the reference before they run it, as the call may
    // change that entry.
    if (!flags_of(f_ownmethods) || !ommap_)
        return nullptr;
    cAttrNode* n = ommap_->find(cTypeObj::name_of(id));
    return n ? &n->valref() : nullptr;
}

namespace {
const cExeObj* as_exe(const cRef<cObj>& m) {
    return m && m->is_exe() ? kernel::cast_to<const cExeObj, cExeMember, cExeFunction>(m.get())
                            : nullptr;
}
cRef<cObj> self_ref(const cObj& o) { return cRef<cObj>(const_cast<cObj&>(o)); }
}  // namespace

cRef<cObj> cObj::newref() const {
    if (!type_)
        return cat::bad();
    return type_->oexec(cTypeObj::id_newref, self_ref(*this));
}

cRef<cObj> cObj::iterobj() const {
    if (const cRef<cObj>* own = own_method(cTypeObj::id_iterobj)) {
        cRef<cObj> m = *own;
        const cExeObj* e = as_exe(m);
        return e ? e->oexecute(self_ref(*this)) : cat::bad();
    }
    if (!type_)
        return cat::bad();
    return type_->oexec(cTypeObj::id_iterobj, self_ref(*this));
}

bool cObj::assign_or_add(const cObj& src, int id, const char* what) {
    if (is_void())
        return false;
    // A void source is a success that changes nothing, whereas a void target has failed above.
    // This test also lets the const message use src.type().
    if (src.is_void())
        return true;
    if (flags_of(f_const)) {
        if (!cat::report(0x41400000u, std::string("Object is const. Method '") + what +
                                          "' called from type: " + src.type().name()))
            return false;
    }
    cRef<cObj> s = self_ref(src);
    if (const cRef<cObj>* own = own_method(id)) {
        cRef<cObj> m = *own;
        const cExeObj* e = as_exe(m);
        return e && e->pexecute(*this, s);
    }
    return type_->pexec(cTypeObj::method_id(id), *this, s);
}

bool cObj::assign(const cObj& src) { return assign_or_add(src, cTypeObj::id_assign, "assign"); }

bool cObj::add(const cObj& src) { return assign_or_add(src, cTypeObj::id_add, "add"); }

bool cObj::setattr(const cRef<cObj>& key, const cRef<cObj>& value) {
    if (is_void())
        return false;
    // Own references are taken because key or value may refer to a place that the call itself
    // overwrites.
    cRef<cObj> k = key;
    cRef<cObj> v = value;
    if (const cRef<cObj>* own = own_method(cTypeObj::id_setattr)) {
        cRef<cObj> m = *own;
        const cExeObj* e = as_exe(m);
        return e && e->pexecute(*this, k, v);
    }
    return type_->pexec(cTypeObj::id_setattr, *this, k, v);
}

cRef<cObj> cObj::getattr(const cRef<cObj>& key) const {
    if (is_void())
        return cat::badfind();
    if (const cRef<cObj>* own = own_method(cTypeObj::id_getattr)) {
        cRef<cObj> m = *own;
        const cExeObj* e = as_exe(m);
        return e ? e->oexecute(self_ref(*this), key) : cat::bad();
    }
    return type_->oexec(cTypeObj::id_getattr, self_ref(*this), key);
}

cRef<cObj> cObj::operator/(const std::string& key) const {
    cTempKey<std::string> k(key);
    return getattr(k.ref());
}

cRef<cObj> cObj::operator/(int key) const {
    cTempKey<int> k(key);
    return getattr(k.ref());
}

bool cObj::write(std::ostream& os) const {
    if (!type_)
        return false;
    // The stream travels as an object on this stack frame, so a write method must not keep the
    // reference after it returns. Id 0 takes the wrapper out of ob_count, and its destructor then
    // leaves the count alone.
    cObjDR<std::ostream> so(os);
    so.obid(0);
    cRef<cObj> s(so);
    bool r;
    if (const cRef<cObj>* own = own_method(cTypeObj::id_write)) {
        cRef<cObj> m = *own;
        const cExeObj* e = as_exe(m);
        r = e && e->pexecute(const_cast<cObj&>(*this), s);
    } else {
        r = type_->pexec(cTypeObj::id_write, const_cast<cObj&>(*this), s);
    }
    s = nullptr;
    return r;
}

bool cObj::read(std::istream& is) {
    if (!type_)
        return false;
    cObjDR<std::istream> si(is);
    si.obid(0);
    cRef<cObj> s(si);
    bool r = type_->pexec(cTypeObj::id_read, *this, s);
    s = nullptr;
    return r;
}

bool cObj::equal(const cObj& o) const {
    if (type_ != o.type_)
        return false;
    if (!type_)
        return this == &o;
    cRef<cObj> r = self_ref(o);
    return type_->pexec(cTypeObj::id_equal, const_cast<cObj&>(*this), r);
}

bool cObj::less(const cObj& o) const {
    // Objects of different types are ordered by type name, with a missing type as the empty name.
    // So a \"cSigInfo\" comes before a \"cSignal1\", since 'I' sorts before 'n'.
    if (type_ != o.type_) {
        const std::string empty;
        return (type_ ? type_->name() : empty) < (o.type_ ? o.type_->name() : empty);
    }
    if (!type_ || !type_->method(cTypeObj::id_less)) {
        eros(0x8000000u, *this) << "Missing method 'less' in this type";
        cat::send_eros();
        return true;
    }
    cRef<cObj> r = self_ref(o);
    return type_->pexec(cTypeObj::id_less, const_cast<cObj&>(*this), r);
}

bool cObj::append(const cRef<cObj>& v) {
    if (cat::is_bad(v))
        return false;
    return !cat::is_bad(call("append", v));
}

cRef<cObj> cObj::getattr_force(const cRef<cObj>& key, bool force) {
    cRef<cObj> v = getattr(key);
    // Only badfind leads to a new map. A bad result means that the lookup itself failed, and it is
    // returned as it is even with force set.
    if (v.get() != cat::badfind().get() || !force)
        return v;
    v = cRef<cObj>(new cMapObj);
    if (is_void() || !setattr(key, v))
        return cat::bad();
    return v;
}

bool cObj::convert(const cObj& src) {
    if (!type_ || !src.type_)
        return false;
    cTypeObj::converter_fn f = type_->converter(*src.type_);
    if (!f)
        return false;
    cRef<cObj> s = self_ref(src);
    return f(*this, s);
}

cRef<cObj> cObj::clone(bool pass_exceptions) const {
    if (!type_)
        return cat::bad();
    cRef<cObj> n;
    try {
        n = type_->newobj();
    } catch (...) {
        if (pass_exceptions)
            throw;
        return cat::bad();
    }
    // The copy is made in two steps, a new object of the type and then assign(). Unless
    // pass_exceptions is set, an exception in either step becomes a bad result.
    if (cat::is_bad(n))
        return cat::bad();
    bool ok;
    try {
        ok = n->assign(*this);
    } catch (...) {
        if (pass_exceptions)
            throw;
        ok = false;
    }
    return ok ? n : cat::bad();
}

bool cObj::copyitem(const cRef<cObj>& key, const cRef<cObj>& v, bool copy) {
    cRef<cObj> cur = getattr(key);
    // An existing entry is assigned to in place, so other holders of that value see the change,
    // and copy plays no part. It decides only whether a new entry gets a clone of v or v itself.
    if (!cat::is_bad(cur))
        return v && cur->assign(*v);
    if (!v)
        return false;
    cRef<cObj> item = copy ? v->clone(false) : v;
    if (cat::is_bad(item) || is_void())
        return false;
    return setattr(key, item);
}

// ---------------------------------------------------------------------------------------------
// Copying attributes

namespace {
cIterObj* iter_of(const cRef<cObj>& it) {
    return cat::is_void(it) ? nullptr : dynamic_cast<cIterObj*>(it.get());
}
}  // namespace

bool cObj::attrcopy(const cObj& src, const char* commands) {
    // Merges the entries of src into this object. The three command characters stand for keys
    // found only here, keys found in both, and keys found only in src, in that order. 'x' merges,
    // 'a' assigns to the existing value, 's' sets the source's value and '0' removes; other
    // characters do nothing. So \"-xx\" leaves the object's extra entries alone, merges the common
    // ones and adds the new ones.
    cRef<cObj> sit = src.iterobj();
    cIterObj* src_it = iter_of(sit);
    if (!src_it)
        return false;
    cAttrHash* src_hash = src_it->hash();

    // Command characters; 0 means no command.
    char cmd[3] = {0, 0, 0};
    // Characters after the third are ignored, and a short or null string leaves the remaining
    // categories without a command.
    std::size_t len = commands ? strnlen(commands, 3) : 0;
    const bool ask = std::find(commands, commands + len, '?') != commands + len;
    std::string defaults = "???";
    if (ask) {
        std::string text;
        if (cat::key_to_string(gmember("cpcommands"), text)) {
            text.resize(std::min<std::size_t>(text.size(), 3));
            text.resize(3, '?');
            defaults = text;
        }
    }
    for (std::size_t i = 0; i < len; ++i)
        cmd[i] = commands[i] == '?' ? defaults[i] : commands[i];

    struct Item {
        cRef<cObj> key;
        int category;
    };
    std::vector<Item> items;
    cRef<cObj> dit = iterobj();
    cIterObj* dst_it = iter_of(dit);
    cAttrHash* dst_hash = dst_it ? dst_it->hash() : nullptr;
    // The keys are collected before anything is changed, because the loop below adds and removes
    // entries in the very map being walked here. Entries of this object come first, those only in
    // src after them.
    if (dst_hash)
        for (auto n = dst_hash->begin(); n != dst_hash->end(); ++n)
            items.push_back({n->key, src_hash && src_hash->find(n->key) ? 1 : 0});
    if (src_hash)
        for (auto n = src_hash->begin(); n != src_hash->end(); ++n)
            if (!dst_hash || !dst_hash->find(n->key))
                items.push_back({n->key, 2});

    const bool seq = is_vector() || is_set();
    const cRef<cObj> none;
    bool result = true;
    for (const Item& item : items) {
        const char c = cmd[item.category];
        if (item.category == 0) {
            if (c == '0' && !seq && !setattr(item.key, none))
                result = false;
            continue;
        }
        cRef<cObj> srcval = src.getattr(item.key);
        // Vectors and sets take a new value by append, so the source's key is not used for them;
        // 's' does set it under that key.
        if (item.category == 2) {
            if (c == 'x' && seq)
                append(srcval);
            else if ((c == 'x' || c == 's') && !setattr(item.key, srcval))
                result = false;
            continue;
        }
        cRef<cObj> dstval = getattr(item.key);
        switch (c) {
        // For a common key the merge depends on the value already here: maps merge key by key, a
        // vector or set takes in the other's entries or the single value, and the rest is
        // assigned. Nested merges use \"-xx\" whatever the outer commands were.
        case 'x':
            if (seq) {
                append(srcval);
            } else if (dstval && dstval->is_map()) {
                if (!srcval || !dstval->attrcopy(*srcval, "-xx"))
                    result = false;
            } else if (dstval && (dstval->is_vector() || dstval->is_set())) {
                if (srcval && (srcval->is_vector() || srcval->is_set())) {
                    if (!dstval->attrcopy(*srcval, "-xx"))
                        result = false;
                } else {
                    dstval->append(srcval);
                }
            } else if (!dstval || !srcval || !dstval->assign(*srcval)) {
                result = false;
            }
            break;
        case 'a':
            if (!dstval || !srcval || !dstval->assign(*srcval))
                result = false;
            break;
        case 's':
            if (!setattr(item.key, srcval))
                result = false;
            break;
        case '0':
            if (!seq && !setattr(item.key, none))
                result = false;
            break;
        default:
            break;
        }
    }
    // Vectors lose their entries from the end, so the index keys of earlier ones stay valid.
    if (seq && std::find(cmd, cmd + 3, '0') != cmd + 3) {
        // With entries 0 and 2 to remove, 2 goes first and then 0; the other way round, the old
        // entry 2 would by then have the index 1.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->category != 2 && cmd[it->category] == '0' && !setattr(it->key, none))
                result = false;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Iteration and ownership

cIterObj cObj::begin() const {
    cRef<cObj> it = iterobj();
    cIterObj* ip = iter_of(it);
    if (!ip)
        return cIterObj();
    return cIterObj(*ip, false);
}

cIterObj cObj::end() const {
    cRef<cObj> it = iterobj();
    cIterObj* ip = iter_of(it);
    if (!ip)
        return cIterObj();
    ip->setpos(-1);
    return cIterObj(*ip, false);
}

namespace {
// Values whose type gives no iterator and which carry no own methods have no entries; the
// walk skips them without asking for an iterator.
bool may_have_entries(const cObj& v) {
    if (v.flags_of(cObjBase::f_ownmethods) || !v.type_ptr())
        return true;
    return v.type().method(cTypeObj::id_iterobj) != kernel::any_fn(&kernel::default_iterobj);
}

bool owns(const cObj& holder, const cObj& target, std::unordered_set<const cObj*>& seen) {
    if (!seen.insert(&holder).second)
        return false;  // already walked: a cycle or a shared value
    for (cIterObj it = holder.begin(); it.valid(); ++it) {
        const cRef<cObj>& v = it.valref();
        // The target is compared by address before the walk goes deeper. An object that can be
        // reached from itself through a cycle therefore counts as its own owner, although it is
        // already in seen.
        if (v.get() == &target)
            return true;
        if (v && may_have_entries(*v) && owns(*v, target, seen))
            return true;
    }
    return false;
}
}  // namespace

bool cObj::is_owner_of(const cObj& o) const {
    if (!may_have_entries(*this))
        return false;
    std::unordered_set<const cObj*> seen;
    return owns(*this, o, seen);
}

bool cObj::writeobj(std::ostream& os) const {
    cStdObjects& so = cat::stdobj();
    if (so.constmap)
        if (cAttrNode* n = so.constmap->datamap().findvalref(this)) {
            os << '#' << n->key_as_string();
            return true;
        }
    const bool wrap = !typeflags_of(tf_plain);
    // An object without a type is written as \"()\" and the result is false, since write() needs a
    // type.
    if (wrap)
        os << (type_ ? type_->name() : std::string()) << '(';
    bool r = write(os);
    if (wrap) {
        os << ')';
        os.flush();
    }
    return r;
}

cRef<cObj> cObj::getslice(int from, int count, cTypeObj* type) const {
    cRef<cObj> vec(new cVectorObj);
    // The sum is made in 64 bits so that it cannot overflow. A negative from shortens the slice:
    // from -2 with count 5 gives end 3 and start 0, so the entries at 0, 1 and 2 are taken.
    const std::int64_t end = std::int64_t(from) + count;
    const std::int64_t start = std::max(from, 0);
    if (start >= end)
        return vec;
    cIterObj it = begin();
    std::int64_t pos = 0;
    for (; pos < start && it.valid(); ++pos)
        ++it;
    for (; pos < end && it.valid(); ++pos, ++it) {
        const cRef<cObj>& v = it.valref();
        // An entry of another type still uses up its position, so the result can hold fewer than
        // count entries.
        if (!type || (v && v->type_ptr() == type))
            vec->append(v);
    }
    return vec;
}

// ---------------------------------------------------------------------------------------------
// Calls by name

cRef<cObj> cObj::call(const std::string& name) {
    return call_found(gmember(name), name, 0, nullptr);
}

cRef<cObj> cObj::call(const std::string& name, cRef<cObj> a1) {
    cRef<cObj> args[1] = {std::move(a1)};
    return call_found(gmember(name), name, 1, args);
}

cRef<cObj> cObj::call(const std::string& name, cRef<cObj> a1, cRef<cObj> a2) {
    cRef<cObj> args[2] = {std::move(a1), std::move(a2)};
    return call_found(gmember(name), name, 2, args);
}

cRef<cObj> cObj::call_found(const cRef<cObj>& m, const std::string& name, int n, cRef<cObj>* a) {
    if (cat::is_bad(m)) {
        eros(0x4000000u, *this) << "Bad call of '" << name << "'. Method does not exist!";
        cat::send_eros();
        return cat::bad();
    }
    const cExeObj* e = as_exe(m);
    if (!e) {
        eros(0x4000000u, *this) << "Bad call of '" << name
                                << "'.  This entry is of type: " << m->type().name();
        cat::send_eros();
        return cat::bad();
    }
    // The object itself counts as an argument for executables that take it: call(\"append\", v)
    // has n 1, so such an executable must have c() equal to 2.
    const unsigned expected = unsigned(n) + (e->s() ? 1u : 0u);
    if (e->c() != expected) {
        eros(0x4000000u, *this) << "Call of '" << e->name() << "' with bad arg count: " << n;
        return cat::send_eros() ? cat::nil() : cat::bad();
    }
    cRef<cObj> keep = m;
    if (!e->s())
        return kernel::run_free_exe(e, n, a);
    cRef<cObj> self = self_ref(*this);
    // Executables with p() set answer a bool, which becomes nil or bad at the end. The others
    // answer an object, passed on as it is. The default cases stand for two arguments, the largest
    // n that call() passes.
    if (!e->p()) {
        switch (n) {
        case 0:
            return e->oexecute(self);
        case 1:
            return e->oexecute(self, a[0]);
        default:
            return e->oexecute(self, a[0], a[1]);
        }
    }
    bool ok;
    switch (n) {
    case 0:
        ok = e->pexecute(*this);
        break;
    case 1:
        ok = e->pexecute(*this, a[0]);
        break;
    default:
        ok = e->pexecute(*this, a[0], a[1]);
        break;
    }
    return ok ? cat::nil() : cat::bad();
}

// ---------------------------------------------------------------------------------------------
// References to attributes

cAttr cObj::operator[](const cRef<cObj>& key) const { return cAttr(self_ref(*this), key); }
cAttr cObj::operator[](const std::string& key) const { return cAttr(self_ref(*this), key); }
// The text is turned into a std::string, so key must not be null. Unlike operator/, which reads
// the value at once, these operators only bind object and key in a cAttr.
cAttr cObj::operator[](const char* key) const { return cAttr(self_ref(*this), std::string(key)); }
cAttr cObj::operator[](int key) const { return cAttr(self_ref(*this), key); }
