// Type objects: a name, members, the table of the twelve standard methods, converters, and
// the hash and equality of keys. Types are registered by name in one process-wide registry.
#pragma once

#include <map>
#include <string>

#include "core/cattrhash.h"
#include "core/cexe.h"
#include "core/cobj.h"

class cTypeObj : public cObj {
public:
    enum method_id {
        id_newobj = 0,
        id_newref = 1,
        id_create = 2,
        id_assign = 3,
        id_add = 4,
        id_setattr = 5,
        id_getattr = 6,
        id_write = 7,
        id_read = 8,
        id_equal = 9,
        id_less = 10,
        id_iterobj = 11,
    };
    static constexpr int method_count = 12;

    using init_fn = void (*)(cTypeObj&);
    using converter_fn = bool (*)(cObj& target, cRef<cObj>& source);
    using hash_fn = unsigned (*)(const cRef<cObj>&);
    using eq_fn = bool (*)(const cRef<cObj>&, const cRef<cObj>&);

    cTypeObj(const char* name, init_fn init);
    explicit cTypeObj(init_fn init);
    cTypeObj(cTypeObj* typeoftypes, const char* name, init_fn init);
    cTypeObj(const cTypeObj&) = delete;
    cTypeObj& operator=(const cTypeObj&) = delete;
    ~cTypeObj() override;

    const std::string& name() const noexcept { return name_; }
    void set_name(const std::string& n) { name_ = n; }
    bool operator==(const cTypeObj& o) const noexcept { return this == &o; }
    bool operator!=(const cTypeObj& o) const noexcept { return this != &o; }
    bool is_keytype() const noexcept { return eq_ != nullptr; }

    // Members by name.
    cAttrHash& tmmap() noexcept { return *members_; }
    const cAttrHash& tmmap() const noexcept { return *members_; }
    cRef<cObj> tmember(const std::string& name) const;
    cRef<cObj> tmember(const cRef<cObj>& key) const;
    // Installs, replaces or removes (null or badfind) a member; a member under a standard
    // method's name also becomes that method.
    void set_tmember(const std::string& name, cRef<cObj> value);
    void set_tmember(const cRef<cObj>& key, cRef<cObj> value);
    // The function of a standard method; null when the type has none.
    cExeAnyFn method(int id) const noexcept {
        return id >= 0 && id < method_count ? methods_[id] : nullptr;
    }

    // Key support: only the first pair given is kept.
    void set_hash(hash_fn h, eq_fn e);
    unsigned hashfun(const cRef<cObj>& r) const { return hash_ ? hash_(r) : 0; }
    bool hasheq(const cRef<cObj>& a, const cRef<cObj>& b) const { return eq_ && eq_(a, b); }

    converter_fn converter(const cTypeObj& from) const;
    void set_converter(const cTypeObj& from, converter_fn f);
    void inherit(const cTypeObj& other);
    void inherit_converters(const cTypeObj& other);
    bool update_from(const cTypeObj& other);

    cRef<cObj> newobj() const;

    static const std::string& name_of(int id);
    static bool is_stdmethod(const std::string& name, method_id& id);
    static bool validate_exe(int id, const cExeFunction& exe, const char* tname);

private:
    friend class cObj;
    friend void cat::init_stdtypes();

    void init_fields(const char* name);
    void ctor_internal(cTypeObj* typeoftypes, init_fn init);

    bool pexec(method_id id, cObj& o) const;
    bool pexec(method_id id, cObj& o, cRef<cObj>& a) const;
    bool pexec(method_id id, cObj& o, cRef<cObj>& a, cRef<cObj>& b) const;
    cRef<cObj> oexec(method_id id) const;
    cRef<cObj> oexec(method_id id, cRef<cObj> a) const;
    cRef<cObj> oexec(method_id id, cRef<cObj> a, cRef<cObj> b) const;
    cRef<cObj> oexec(method_id id, cRef<cObj> a, cRef<cObj> b, cRef<cObj> c) const;
    // Reports a missing method; the report's result.
    bool missed(method_id id) const;

    std::string name_;
    std::map<const cTypeObj*, converter_fn> converters_;
    cExeAnyFn methods_[method_count];
    cRef<cAttrHash> members_;
    hash_fn hash_ = nullptr;
    eq_fn eq_ = nullptr;
};

// Registration token, usually a static object beside a type's definition: registers the type
// (a duplicate name throws) and removes the name from the registry when it goes.
class cTypeInsert {
public:
    explicit cTypeInsert(cTypeObj& type);
    cTypeInsert(const cTypeInsert&) = default;
    cTypeInsert& operator=(const cTypeInsert&) = default;
    ~cTypeInsert();

    // Registers a type under its name. A taken name throws when fatal, else writes three
    // lines to the standard error stream and answers false.
    static bool insert(cRef<cTypeObj> type, bool fatal);

private:
    explicit cTypeInsert(cRef<cTypeObj> t);
    explicit cTypeInsert(cRef<cObj> t);

    cRef<cTypeObj> type_;
};

// Changes one member of a type for the lifetime of a scope.
class cTypeModifier {
public:
    cTypeModifier(cTypeObj& type, const std::string& name, cRef<cObj> value);
    cTypeModifier(const cTypeModifier&) = default;
    cTypeModifier& operator=(const cTypeModifier&) = default;
    ~cTypeModifier();

private:
    cTypeModifier(cTypeObj& type, const std::string& name, cObj& value);

    cRef<cTypeObj> type_;
    std::string name_;
    cRef<cObj> saved_;
};

// Factory of one type, registered in the repository of cTypeCtor under the type's name.
class cTypeCtor {
public:
    cTypeCtor() = default;
    cTypeCtor(const cTypeCtor&) = default;
    cTypeCtor& operator=(const cTypeCtor&) = default;
    virtual ~cTypeCtor() = default;
    virtual cRef<cTypeObj> build() = 0;
};

namespace cat {
// The registered type of that name, else one built by its type constructor, else niltype.
cTypeObj& find_type(const std::string& name);
// Registers a type read from a definition, or merges it into the one of the same name.
bool set_type(cTypeObj& type, bool fatal);
}  // namespace cat
