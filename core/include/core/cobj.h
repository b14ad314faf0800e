// The generic object of the object model: an id, a flag word, a type that is itself an object,
// own members, and the front ends of the standard methods that its type carries.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/cref.h"
#include "core/csmallblock.h"

class cObj;
class cTypeObj;
class cAttrHash;
class cAttr;
class cMapObj;
class cIterObj;
class cAttspec;
class cSignal;
class cErr;
class cErrStream;
class cErrHandler;
template <class A>
class cSignal1;

// Reference count and flag word; the process-wide object counters.
class cObjBase : public cShared, public cSmallObject {
public:
    // Flags of an object.
    static constexpr int f_const = 0x100;         // refuses assign and add
    static constexpr int f_constkeys = 0x200;     // a container takes no new and no removed keys
    static constexpr int f_typeobj = 0x400;       // the object is a type object
    static constexpr int f_ownmethods = 0x10000;  // own executable members replace methods
    // Flags read from the flag word of an object's type.
    static constexpr int tf_exe = 0x1000;        // objects are executable (cExeObj)
    static constexpr int tf_freeexe = 0x2000;    // executables that may be own members as they are
    static constexpr int tf_container = 0x4000;  // map, set, vector
    static constexpr int tf_plain = 0x8000;      // written without "type(...)" around the value

    int flags() const noexcept { return flags_; }
    void flags(int f) noexcept { flags_ = f; }
    void setflags(int f) noexcept { flags_ |= f; }
    void unsetflags(int f) noexcept { flags_ &= ~f; }
    int flags_of(int f) const noexcept { return flags_ & f; }

    // Three lines with the counters and the number of registered types.
    static void put_count(std::ostream& os);

    static std::uint32_t ob_count;  // live objects that carry an id
    static std::uint32_t ob_lstid;  // the last id handed out
    static std::uint32_t an_lstid;  // the id the next attribute node takes

protected:
    cObjBase() noexcept : flags_(0) {}
    cObjBase(const cObjBase& o) noexcept : cShared(), flags_(o.flags_) {}
    cObjBase& operator=(const cObjBase& o) noexcept {
        flags_ = o.flags_;
        return *this;
    }
    virtual ~cObjBase() = default;

private:
    int flags_;
};

class cObj : public cObjBase {
public:
    // An object of the type "niltype" (nil true) or without a type (nil false).
    explicit cObj(bool nil = true);
    cObj(const cObj&) = delete;
    ~cObj() override;

    // True for value objects that refer to a value they do not own.
    virtual bool is_ObjDR() const { return false; }

    // Identity and type.
    std::uint32_t obid() const noexcept { return obid_; }
    void obid(std::uint32_t id) noexcept;
    cTypeObj& type() const noexcept { return *type_; }
    cTypeObj* type_ptr() const noexcept { return type_; }
    void set_type(cTypeObj* t) noexcept { type_ = t; }
    int typeflags_of(int f) const noexcept;
    // Runs the type's create method; value and container classes call it last in their
    // constructors.
    void create();

    // Predicates. The sentinels nil, bad and badfind are of the type "niltype".
    bool is_void() const;  // of the type "niltype" (or no type)
    bool is_nil() const;   // the nil sentinel
    bool is_bad() const;   // bad or badfind
    bool is_kill() const;  // badfind
    bool is_exe() const noexcept { return typeflags_of(tf_exe) != 0; }
    bool is_type() const noexcept { return flags_of(f_typeobj) != 0; }
    bool is_container() const noexcept { return typeflags_of(tf_container) != 0; }
    bool is_map() const;
    bool is_set() const;
    bool is_vector() const;
    bool is_writable() const;

    // Own members.
    cRef<cObj> omember(const cRef<cObj>& key) const;
    cRef<cObj> omember(const std::string& key) const;
    bool set_omember(const cRef<cObj>& key, cRef<cObj> value);
    bool set_omember(const std::string& key, cRef<cObj> value);
    cRef<cObj> force_omember(const cRef<cObj>& key, const cTypeObj& t);
    cRef<cObj> force_omember(const std::string& key, const cTypeObj& t);
    cRef<cObj> force_omember(const cRef<cObj>& key, const cRef<cObj>& v);
    cRef<cObj> force_omember(const std::string& key, const cRef<cObj>& v);
    // Own member, else type member, else global member.
    cRef<cObj> gmember(const cRef<cObj>& key) const;
    cRef<cObj> gmember(const std::string& key) const;
    // The slot of that member; nil is stored as own member first when there is none.
    cRef<cObj>& gmember_(const cRef<cObj>& key);
    cRef<cObj>& gmember_(const std::string& key);
    bool has_ommap() const noexcept { return static_cast<bool>(ommap_); }
    cAttrHash& ommap() const noexcept { return *ommap_; }  // only with has_ommap()
    void ommap(cRef<cAttrHash> m);
    void ommap(const cMapObj& m);

    // The on-demand "changed" signal.
    void changed() const;
    cSignal* changed_signal() const;
    cSignal* force_changed_signal();

    // Front ends of the standard methods.
    cRef<cObj> newref() const;
    cRef<cObj> iterobj() const;
    bool assign(const cObj& src);
    cObj& operator=(const cObj& src) {
        assign(src);
        return *this;
    }
    bool add(const cObj& src);
    cObj& operator+=(const cObj& src) {
        add(src);
        return *this;
    }
    bool setattr(const cRef<cObj>& key, const cRef<cObj>& value);
    cRef<cObj> getattr(const cRef<cObj>& key) const;
    cRef<cObj> operator/(const cRef<cObj>& key) const { return getattr(key); }
    cRef<cObj> operator/(const std::string& key) const;
    cRef<cObj> operator/(const char* key) const { return *this / std::string(key); }
    cRef<cObj> operator/(int key) const;
    bool write(std::ostream& os) const;
    bool read(std::istream& is);
    bool equal(const cObj& o) const;
    bool operator==(const cObj& o) const { return equal(o); }
    bool operator!=(const cObj& o) const { return !equal(o); }
    bool less(const cObj& o) const;
    bool operator<(const cObj& o) const { return less(o); }

    bool append(const cRef<cObj>& v);
    cObj& operator<<(const cRef<cObj>& v) {
        append(v);
        return *this;
    }
    cRef<cObj> getattr_force(const cRef<cObj>& key, bool force);
    bool convert(const cObj& src);
    cRef<cObj> clone(bool pass_exceptions) const;
    bool copyitem(const cRef<cObj>& key, const cRef<cObj>& v, bool copy);
    // Copies the entries of src under three commands, one for the keys only here, one for
    // the keys of both, one for the keys only in src: "0" removes, "a" assigns, "s" stores
    // src's value, "x" merges (appends for vectors and sets); "?" takes the default of the
    // member "cpcommands". "-xx" merges src in depth.
    bool attrcopy(const cObj& src, const char* commands);
    cIterObj begin() const;
    cIterObj end() const;
    bool is_owner_of(const cObj& o) const;
    // The object as the attribute text writes it: "#name" for a named constant, else the
    // value, wrapped in "type(...)" for types without the plain-value flag.
    bool writeobj(std::ostream& os) const;
    // A new vector of the values at the positions [from, from + count), only those of type
    // `type` when it is given.
    cRef<cObj> getslice(int from, int count, cTypeObj* type) const;

    // Attribute text (cattrread.cpp): one object read from the stream or the text; the status
    // of cAttrScan::scan_obj. The comment is the own member "//".
    static int readobj(std::istream& is, cRef<cObj>& out, int* last = nullptr);
    static int readobj(const char* text, cRef<cObj>& out, int* last = nullptr);
    bool get_comment(std::string& out) const;
    bool set_comment(const std::string& text, bool overwrite);

    // Attribute paths (cattrpath.cpp): "a/b/3" names the entry 3 of the entry b of a.
    cRef<cObj> getattrp(const std::string& path) const;
    // Stores value at the path with the operator after it ("=", "&=", "+=", "<<").
    bool setattrp(const std::string& path, const cRef<cObj>& value, bool force);
    // Runs every "path operator value" of the text.
    bool setattrp(const std::string& text, bool force);
    void append_dissection(const std::string& text, char separator);

    // Calls by name: own member, type member, global member.
    cRef<cObj> call(const std::string& name);
    cRef<cObj> call(const std::string& name, cRef<cObj> a1);
    cRef<cObj> call(const std::string& name, cRef<cObj> a1, cRef<cObj> a2);

    // References to attributes of this object.
    cAttr operator[](const cRef<cObj>& key) const;
    cAttr operator[](const std::string& key) const;
    cAttr operator[](const char* key) const;
    cAttr operator[](int key) const;

protected:
    explicit cObj(cTypeObj* t);

private:
    friend class cTypeObj;

    cObj& operator<<(const cObj& src) {
        attrcopy(src, "-xx");
        return *this;
    }
    // The own executable member that replaces the standard method `id`; null when the
    // object has none, so the type's method runs.
    const cRef<cObj>* own_method(int id) const;
    bool assign_or_add(const cObj& src, int id, const char* what);
    cRef<cObj> call_found(const cRef<cObj>& exe, const std::string& name, int n, cRef<cObj>* args);

    cTypeObj* type_;
    std::uint32_t obid_;
    cRef<cAttrHash> ommap_;
};

// Error reports. eros(code, obj) clears the global error stream, sets code | 0x40000000 and
// starts the text with "Attr value, type '<type>': "; eros_setattr starts a setattr fault
// (code 0x40020000). The caller writes the rest and sends it with cat::send_eros().
cErrStream& eros(unsigned code, const cObj& obj);
cErrStream& eros_setattr(const cObj& obj, const cRef<cObj>& key);

namespace cat {
// Emits a copy of the global error stream's error on the error signal; true when a handler
// accepted it (cleared its severity bits).
bool send_eros();
// Clears the global error stream, sets code and text and sends it.
bool report(unsigned code, const std::string& text);
}  // namespace cat

// The standard objects, built together on the first use of any of them and torn down when the
// library is unloaded. Each pointer holds one reference of its object.
struct cStdObjects {
    cRef<cObj> nil, bad, badfind, btrue, bfalse;
    cTypeObj* t_string = nullptr;
    cTypeObj* t_nil = nullptr;
    cTypeObj* t_type = nullptr;
    cTypeObj* t_exe = nullptr;
    cTypeObj* t_bool = nullptr;
    cTypeObj* t_int = nullptr;
    cTypeObj* t_float = nullptr;
    cTypeObj* t_double = nullptr;
    cTypeObj* t_map = nullptr;
    cTypeObj* t_set = nullptr;
    cTypeObj* t_vector = nullptr;
    cTypeObj* t_iterator = nullptr;
    cTypeObj* t_choice = nullptr;
    cTypeObj* t_attspec = nullptr;
    cTypeObj* t_attlist = nullptr;
    // Types made later, on their first use, keep their pointer here too, so that the teardown
    // releases them with the others.
    cTypeObj* t_signal = nullptr;
    cTypeObj* t_signal1 = nullptr;
    cTypeObj* t_slot1 = nullptr;
    cTypeObj* t_slot2 = nullptr;
    cTypeObj* t_siginfo = nullptr;
    cRef<cAttspec> nilspec;  // the attspec that stands for none
    cAttrHash* registry = nullptr;
    cMapObj* typemap = nullptr;
    cMapObj* constmap = nullptr;
    cMapObj* gmmap = nullptr;
    cMapObj* dbase = nullptr;
    cSignal1<cErr&>* sig_error = nullptr;
    cErrHandler* errhandler = nullptr;
    bool bootstrapped = false;  // the four bootstrap types are complete
};

namespace cat {

// Null until the first use and again after the teardown; the accessors build on null.
extern cStdObjects* std_objects;
void init_stdtypes();
void exit_stdtypes();

inline cStdObjects& stdobj() {
    if (!std_objects)
        init_stdtypes();
    return *std_objects;
}

inline const cRef<cObj>& nil() { return stdobj().nil; }
inline const cRef<cObj>& bad() { return stdobj().bad; }
inline const cRef<cObj>& badfind() { return stdobj().badfind; }
inline const cRef<cObj>& btrue() { return stdobj().btrue; }
inline const cRef<cObj>& bfalse() { return stdobj().bfalse; }

inline cTypeObj& type_string() { return *stdobj().t_string; }
inline cTypeObj& type_nil() { return *stdobj().t_nil; }
inline cTypeObj& typetype() { return *stdobj().t_type; }
inline cTypeObj& type_exe() { return *stdobj().t_exe; }
inline cTypeObj& type_bool() { return *stdobj().t_bool; }
inline cTypeObj& type_int() { return *stdobj().t_int; }
inline cTypeObj& type_float() { return *stdobj().t_float; }
inline cTypeObj& type_double() { return *stdobj().t_double; }
inline cTypeObj& type_map() { return *stdobj().t_map; }
inline cTypeObj& type_set() { return *stdobj().t_set; }
inline cTypeObj& type_vector() { return *stdobj().t_vector; }
inline cTypeObj& type_iterator() { return *stdobj().t_iterator; }
inline cTypeObj& typetype_choice() { return *stdobj().t_choice; }
inline cTypeObj& type_attspec() { return *stdobj().t_attspec; }
inline cTypeObj& typetype_attlist() { return *stdobj().t_attlist; }

inline cMapObj& typemap() { return *stdobj().typemap; }
inline cMapObj& constmap() { return *stdobj().constmap; }
inline cMapObj& gmmap() { return *stdobj().gmmap; }
inline cMapObj& dbase() { return *stdobj().dbase; }

// Tests of a counted reference that also answer for a null one.
inline bool is_void(const cRef<cObj>& r) { return !r || r->is_void(); }
inline bool is_bad(const cRef<cObj>& r) { return !r || r->is_bad(); }
inline bool is_kill(const cRef<cObj>& r) { return !r || r->is_kill(); }

}  // namespace cat
