/*
 * Implements type objects: named members, a fixed array of function pointers for the standard
 * methods, converters from other types, and a hash and equality pair. set_tmember keeps the member
 * table and the array in step, and pexec and oexec dispatch through the array alone. Types are
 * registered by name; find_type looks there first and otherwise builds the type from a registered
 * constructor. Construction depends on how far the standard objects have come: before
 * bootstrapping ends, the constructors that do not take a type of types set up only part of the
 * object.
 */
#include "core/ctype.h"

#include <array>
#include <cstring>
#include <iostream>
#include <string_view>

#include "ckernel.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/crepo.h"
#include "core/cstd.h"
#include "core/cvop.h"

namespace {

// A type bearing one of these names does not start init_stdtypes from its constructor; another
// named type does so while nil is absent.
const char* const std_type_names[] = {"string",   "niltype", "type",    "exe",    "bool", "int",
                                      "unsigned", "float",   "double",  "map",    "set",  "vector",
                                      "iterator", "choice",  "attspec", "attlist"};

bool is_std_type_name(const std::string& name) {
    for (const char* n : std_type_names)
        if (name == n)
            return true;
    return false;
}

// The earlier of two stages: this one decides whether a constructor calls init_stdtypes, while
// bootstrapped() decides whether it may use typetype().
bool nil_exists() { return cat::std_objects && cat::std_objects->nil; }

bool bootstrapped() { return cat::std_objects && cat::std_objects->bootstrapped; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Default members and key functions

bool kernel::default_create(cObj&) { return true; }

// Identity, not value: two objects with the same content are unequal until their type sets its own
// "equal".
bool kernel::default_equal(cObj& self, cRef<cObj>& other) { return other.get() == &self; }

cRef<cObj> kernel::default_iterobj(cRef<cObj>) { return cat::bad(); }

// Hashes up to the first NUL, wrapping on overflow. "ab" gives 97, then (97 * 31) ^ 98 = 3037. A
// null key or one that holds no string gives 0.
unsigned kernel::string_hash(const cRef<cObj>& r) {
    const std::string* s = r ? cat::value_of<std::string>(*r) : nullptr;
    if (!s)
        return 0;
    unsigned h = 0;
    for (char c : *s) {
        if (c == '\0')
            break;
        // The cast keeps a char above 127 from being sign-extended, so the hash is the same
        // whether char is signed or not.
        h = (h * 31u) ^ static_cast<unsigned char>(c);
    }
    return h;
}

// A key that holds no string equals nothing, not even itself. Strings that differ only after a NUL
// share a hash but are told apart here.
bool kernel::string_eq(const cRef<cObj>& a, const cRef<cObj>& b) {
    const std::string* sa = cat::value_of<std::string>(a);
    const std::string* sb = cat::value_of<std::string>(b);
    return sa && sb && *sa == *sb;
}

unsigned kernel::int_hash(const cRef<cObj>& r) {
    const int* i = cat::value_of<int>(r);
    return i ? static_cast<unsigned>(*i) : 0;
}

bool kernel::int_eq(const cRef<cObj>& a, const cRef<cObj>& b) {
    const int* ia = cat::value_of<int>(a);
    const int* ib = cat::value_of<int>(b);
    return ia && ib && *ia == *ib;
}

// ---------------------------------------------------------------------------------------------
// Construction

void cTypeObj::init_fields(const char* name) {
    name_ = name ? name : "";
    members_ = cRef<cAttrHash>(new cAttrHash(this));
    setflags(f_typeobj);
    // A null slot marks a method the type lacks; the dispatchers test for it and call missed().
    for (cExeAnyFn& f : methods_)
        f = nullptr;
}

cTypeObj::cTypeObj(const char* name, init_fn init) : cObj(static_cast<cTypeObj*>(nullptr)) {
    init_fields(name);
    if (!nil_exists() && !is_std_type_name(name_))
        cat::init_stdtypes();
    // Set ahead of the bootstrap test, so these types have their key functions even when the
    // constructor returns early below.
    if (name_ == "string")
        set_hash(&kernel::string_hash, &kernel::string_eq);
    else if (name_ == "int" || name_ == "unsigned")
        set_hash(&kernel::int_hash, &kernel::int_eq);
    // The slots are filled directly, with no entries in the member table, and init is not run on
    // this path.
    if (!bootstrapped()) {
        // Completed by the build once "type" exists.
        methods_[id_newobj] = kernel::any_fn(&cTomValue<std::string>::newobj);
        methods_[id_create] = kernel::any_fn(&kernel::default_create);
        methods_[id_assign] = kernel::any_fn(&cTomValue<std::string>::m_assign);
        return;
    }
    ctor_internal(&cat::typetype(), init);
}

cTypeObj::cTypeObj(init_fn init) : cObj(static_cast<cTypeObj*>(nullptr)) {
    init_fields(nullptr);
    if (!nil_exists())
        cat::init_stdtypes();
    if (bootstrapped())
        ctor_internal(&cat::typetype(), init);
}

// Makes a type whose own type is given by the caller, so that a meta type can shape it.
cTypeObj::cTypeObj(cTypeObj* typeoftypes, const char* name, init_fn init) : cObj(typeoftypes) {
    init_fields(name);
    if (!nil_exists() && !is_std_type_name(name_))
        cat::init_stdtypes();
    // The base constructor already has the type, hence the null. init is held back too, so that it
    // runs after create() and can override what the meta type set.
    ctor_internal(nullptr, nullptr);
    // Lets a meta type equip the types made from it.
    create();
    if (init)
        init(*this);
}

cTypeObj::~cTypeObj() = default;

void cTypeObj::ctor_internal(cTypeObj* typeoftypes, init_fn init) {
    if (typeoftypes)
        set_type(typeoftypes);
    // The defaults go in before init, which can then replace them by setting the same names.
    set_tmember("create", cat::exe_member(&kernel::default_create));
    set_tmember("write", cat::exe_member(&cat::write_voiddata));
    set_tmember("read", cat::exe_member(&cat::read_voiddata));
    set_tmember("equal", cat::exe_member(&kernel::default_equal));
    set_tmember("iterobj", cat::exe_member(&kernel::default_iterobj));
    if (init)
        init(*this);
}

// ---------------------------------------------------------------------------------------------
// Members

cRef<cObj> cTypeObj::tmember(const std::string& name) const { return members_->getitem(name); }

cRef<cObj> cTypeObj::tmember(const cRef<cObj>& key) const { return members_->getitem(key); }

void cTypeObj::set_tmember(const std::string& name, cRef<cObj> value) {
    cTempKey<std::string> k(name);
    set_tmember(k.ref(), std::move(value));
}

// The gate for member changes. A null value or badfind() deletes the member; a standard name also
// updates its slot in methods_, while other names touch the table only.
void cTypeObj::set_tmember(const cRef<cObj>& key, cRef<cObj> value) {
    const std::string name = cat::as_string(key);
    method_id id = id_newobj;
    const bool stdm = is_stdmethod(name, id);
    const bool kill = !value || value.get() == cat::badfind().get();
    const bool exe = !kill && value->is_exe();
    // A plain value under a standard name is dropped without a message, leaving both table and
    // slot as they were.
    if (stdm && !kill && !exe)
        return;
    if (kill) {
        members_->delitem(key);
        if (stdm)
            methods_[id] = nullptr;
        return;
    }
    if (!stdm) {
        members_->mapitem(key, value);
        return;
    }
    // Only a cExeMember carries the function pointer a slot needs, so another kind of executable
    // is reported and not stored.
    const auto* member = kernel::cast_to<const cExeMember, cExeMember>(value.get());
    if (!member) {
        cErrStream& e = eros();
        e.clear();
        e.set_code(0x50000000u);
        e << "Executable, key '";
        if (key)
            key->writeobj(e);
        e << "', must be cExeMember";
        cat::send_eros();
        return;
    }
    // The slot changes only if the table took the value, so the two cannot disagree.
    if (members_->mapitem(key, value))
        methods_[id] = member->fpt();
}

// The first caller wins: once either function is set, later calls change nothing. Keys already
// hashed with one function could not be found with another.
void cTypeObj::set_hash(hash_fn h, eq_fn e) {
    if (!hash_ && !eq_) {
        hash_ = h;
        eq_ = e;
    }
}

// Converters are keyed by the address of the source type, not its name; null means there is none.
cTypeObj::converter_fn cTypeObj::converter(const cTypeObj& from) const {
    auto it = converters_.find(&from);
    return it == converters_.end() ? nullptr : it->second;
}

void cTypeObj::set_converter(const cTypeObj& from, converter_fn f) {
    if (f)
        converters_[&from] = f;
    else
        converters_.erase(&from);
}

// Goes through set_tmember so that inherited standard methods reach the slots as well. Members of
// the same name are overwritten, so a type's own overrides must be set after this call.
void cTypeObj::inherit(const cTypeObj& other) {
    // Members are shared; the walk keeps each node's key and value while it stores them.
    for (auto n = other.members_->begin(); n != other.members_->end(); ++n) {
        cRef<cObj> key = n->key;
        set_tmember(key, n->valref());
    }
}

// For a source type known to both, the other type's converter replaces the present one.
void cTypeObj::inherit_converters(const cTypeObj& other) {
    for (const auto& [from, f] : other.converters_)
        converters_[from] = f;
}

// Succeeds whenever both have the same type of type, even if there is nothing to copy. Only choice
// and attlist types have content that is carried over, "choices" and "attspec" respectively.
bool cTypeObj::update_from(const cTypeObj& other) {
    if (type_ptr() != other.type_ptr())
        return false;
    const char* key = nullptr;
    cStdObjects& so = cat::stdobj();
    if (type_ptr() == so.t_choice)
        key = "choices";
    else if (type_ptr() == so.t_attlist)
        key = "attspec";
    if (key) {
        cAttr mine = (*this)[key];
        cAttr theirs = other[key];
        if (mine != theirs)
            mine = theirs;
    }
    return true;
}

cRef<cObj> cTypeObj::newobj() const {
    // The type passes itself as the argument, which tells a shared newobj function what to make.
    // The const_cast is there because the reference is to a non-const object.
    return oexec(id_newobj, cRef<cObj>(const_cast<cTypeObj&>(*this)));
}

// ---------------------------------------------------------------------------------------------
// Standard methods: names, prototypes, dispatch

namespace {
// The position in this table is the method_id, so the order must match the enum; a swap would send
// calls to the wrong slot.
constexpr std::string_view method_names[cTypeObj::method_count] = {
    "newobj", "newref", "create", "assign", "add",  "setattr",
    "getattr", "write", "read",   "equal",  "less", "iterobj"};
}  // namespace

const std::string& cTypeObj::name_of(int id) {
    static const auto names = [] {
        std::array<std::string, method_count> made;
        for (int i = 0; i < method_count; ++i)
            made[i] = std::string(method_names[i]);
        return made;
    }();
    static const std::string unknown = "UNKNOWN METHOD";
    return id >= 0 && id < method_count ? names[id] : unknown;
}

// Writes id only on a match; on false the caller's value stays and must not be used as a method.
bool cTypeObj::is_stdmethod(const std::string& name, method_id& id) {
    // Every type's construction asks this for each member it sets: compared as views, with
    // no look-up of the names' strings.
    const std::string_view n(name);
    for (int i = 0; i < method_count; ++i)
        if (method_names[i] == n) {
            id = method_id(i);
            return true;
        }
    return false;
}

// The dispatchers cast a slot to a fixed signature without checking, so a function of another
// prototype would be called through the wrong type. An id outside the cases fails too, and a
// failure is reported with the method's name.
bool cTypeObj::validate_exe(int id, const cExeFunction& exe, const char* tname) {
    bool ok = false;
    if (exe.s()) {
        switch (id) {
        case id_newobj:
        case id_newref:
        case id_iterobj:
            ok = exe.c() == 1 && !exe.p();
            break;
        case id_create:
            ok = exe.c() == 1 && exe.p();
            break;
        case id_assign:
        case id_add:
        case id_write:
        case id_read:
        case id_equal:
        case id_less:
            ok = exe.c() == 2 && exe.p();
            break;
        case id_setattr:
            ok = exe.c() == 3 && exe.p();
            break;
        case id_getattr:
            ok = exe.c() == 2 && !exe.p();
            break;
        default:
            ok = false;
            break;
        }
    }
    if (ok)
        return true;
    cat::report(0x50000000u, "Standard method '" + name_of(id) +
                                 "'  has bad prototype in object type: " + (tname ? tname : ""));
    return false;
}

// Passes on the result of report(): pexec returns it as its own, and oexec uses it to choose
// between nil and bad.
bool cTypeObj::missed(method_id id) const {
    return cat::report(0x48000000u,
                       "Call of missed standard method '" + name_of(id) + "' in type: " + name_);
}

// The cast must restore the exact type the function was defined with, since a call through a
// different function type is undefined behaviour.
bool cTypeObj::pexec(method_id id, cObj& o) const {
    cExeAnyFn f = methods_[id];
    return f ? reinterpret_cast<cExeProc1>(f)(o) : missed(id);
}

bool cTypeObj::pexec(method_id id, cObj& o, cRef<cObj>& a) const {
    cExeAnyFn f = methods_[id];
    return f ? reinterpret_cast<cExeProc2>(f)(o, a) : missed(id);
}

bool cTypeObj::pexec(method_id id, cObj& o, cRef<cObj>& a, cRef<cObj>& b) const {
    cExeAnyFn f = methods_[id];
    return f ? reinterpret_cast<cExeProc3>(f)(o, a, b) : missed(id);
}

cRef<cObj> cTypeObj::oexec(method_id id) const {
    cExeAnyFn f = methods_[id];
    // A missing method yields nil() if report() returned true and bad() otherwise, so callers get
    // an object in either case.
    if (!f)
        return missed(id) ? cat::nil() : cat::bad();
    return reinterpret_cast<cExeFn0>(f)();
}

cRef<cObj> cTypeObj::oexec(method_id id, cRef<cObj> a) const {
    cExeAnyFn f = methods_[id];
    if (!f)
        return missed(id) ? cat::nil() : cat::bad();
    return reinterpret_cast<cExeFn1>(f)(std::move(a));
}

cRef<cObj> cTypeObj::oexec(method_id id, cRef<cObj> a, cRef<cObj> b) const {
    cExeAnyFn f = methods_[id];
    if (!f)
        return missed(id) ? cat::nil() : cat::bad();
    return reinterpret_cast<cExeFn2>(f)(std::move(a), std::move(b));
}

cRef<cObj> cTypeObj::oexec(method_id id, cRef<cObj> a, cRef<cObj> b, cRef<cObj> c) const {
    cExeAnyFn f = methods_[id];
    if (!f)
        return missed(id) ? cat::nil() : cat::bad();
    return reinterpret_cast<cExeFn3>(f)(std::move(a), std::move(b), std::move(c));
}

// ---------------------------------------------------------------------------------------------
// Registration

cTypeInsert::cTypeInsert(cTypeObj& type) {
    cRef<cTypeObj> t(type);
    insert(t, true);
    type_ = t;
}

cTypeInsert::cTypeInsert(cRef<cTypeObj>) {}
cTypeInsert::cTypeInsert(cRef<cObj>) {}

cTypeInsert::~cTypeInsert() {
    // At exit the standard objects may already be gone, hence the tests. The name is read afresh,
    // so a type must keep its name while it is registered.
    if (type_ && cat::std_objects && cat::std_objects->registry)
        cat::std_objects->registry->delitem(type_->name());
}

// The first type under a name stays. A duplicate throws if fatal is set, otherwise it prints a
// message and returns false; a null type returns false silently.
bool cTypeInsert::insert(cRef<cTypeObj> type, bool fatal) {
    if (!type)
        return false;
    cAttrHash& registry = *cat::stdobj().registry;
    const std::string& name = type->name();
    if (registry.find(name)) {
        if (fatal)
            throw cErr(1, "Fatal: duplicate name of cTypeObj: " + name);
        std::cerr << "***Error: Bad creation of duplicate type '" << name << "'\n"
                  << "          Each type object is identified by its name\n"
                  << "          and must be created exactly once!!\n";
        std::cerr.flush();
        return false;
    }
    return registry.mapitem(name, cRef<cObj>(type));
}

// Replaces a member for the lifetime of this object. The old value is read before the new one is
// set, so modifiers of the same member must end in reverse order of creation.
cTypeModifier::cTypeModifier(cTypeObj& type, const std::string& name, cRef<cObj> value)
    : type_(type), name_(name), saved_(type.tmember(name)) {
    type.set_tmember(name, std::move(value));
}

cTypeModifier::cTypeModifier(cTypeObj&, const std::string&, cObj&) {}

cTypeModifier::~cTypeModifier() {
    // If the saved value is null or badfind(), this deletes the member instead of restoring one.
    if (type_)
        type_->set_tmember(name_, saved_);
}

// ---------------------------------------------------------------------------------------------
// Lookup

namespace {
// The type constructor registered under a name; a name with a module after a colon may load it.
cTypeCtor* find_type_ctor(const std::string& name) {
    cRepositoryEntry* e = cRepoImpl::find(cRepoImpl::get(typeid(cTypeCtor)), name);
    return e && e->ptr ? static_cast<cTypeCtor*>(e->ptr) : nullptr;
}
}  // namespace

// Does not return null: an unknown name, or an entry that is not a type, gives the nil type.
// Callers test for failure by comparing against that.
cTypeObj& cat::find_type(const std::string& name) {
    cStdObjects& so = cat::stdobj();
    if (cAttrNode* n = so.registry->find(name)) {
        const cRef<cObj>& v = n->valref();
        return v && v->is_type() ? static_cast<cTypeObj&>(*v) : *so.t_nil;
    }
    if (cTypeCtor* ctor = find_type_ctor(name)) {
        cRef<cTypeObj> t = ctor->build();
        if (t) {
            // The type takes the name that was asked for, so the next look-up finds it in the
            // registry without building it again.
            if (t->name() != name)
                t->set_name(name);
            cTypeInsert::insert(t, true);
            // The local reference ends here; the registry's own reference is what keeps the
            // returned type alive.
            return *t;
        }
    }
    return *so.t_nil;
}

// Registers an unknown type, or updates an existing one of the same type of type in place, so
// references to the existing object stay valid. Any other clash throws or returns false. The
// look-up may itself build a type of that name.
bool cat::set_type(cTypeObj& type, bool fatal) {
    cTypeObj& existing = cat::find_type(type.name());
    if (&existing == &cat::type_nil()) {
        cTypeInsert::insert(cRef<cTypeObj>(type), true);
        return true;
    }
    if (existing.type_ptr() == type.type_ptr())
        return existing.update_from(type);
    if (fatal)
        throw cErr(1, "Fatal: duplicate name of cTypeObj: " + type.name());
    return false;
}
