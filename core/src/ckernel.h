// Functions of the object kernel that the build of the standard objects installs; shared by
// the kernel's own sources only.
#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>

#include "core/cobj.h"
#include "core/ctype.h"

class cExeObj;

namespace kernel {

// Adds to one of the counters of cObjBase and gives the value before. Every thread of a run
// makes and drops objects (a worker's own at its exit too), so the counters are shared.
inline std::uint32_t count(std::uint32_t& counter, std::int32_t by) noexcept {
    return std::atomic_ref<std::uint32_t>(counter).fetch_add(static_cast<std::uint32_t>(by),
                                                            std::memory_order_relaxed);
}

inline std::uint32_t counted(std::uint32_t& counter) noexcept {
    return std::atomic_ref<std::uint32_t>(counter).load(std::memory_order_relaxed);
}

// dynamic_cast<T*>(o), the class of o compared first with the classes most objects asked
// have: the comparison costs a fraction of the cast's search.
template <class T, class... Likely, class O>
T* cast_to(O* o) {
    if (!o)
        return nullptr;
    const std::type_info& c = typeid(*o);
    if (((c == typeid(Likely)) || ...))
        return static_cast<T*>(o);
    return dynamic_cast<T*>(o);
}

// Default members of every type.
bool default_create(cObj& self);
bool default_equal(cObj& self, cRef<cObj>& other);
cRef<cObj> default_iterobj(cRef<cObj> self);

// Hash and equality chosen by the name of a new type.
unsigned string_hash(const cRef<cObj>& r);
bool string_eq(const cRef<cObj>& a, const cRef<cObj>& b);
unsigned int_hash(const cRef<cObj>& r);
bool int_eq(const cRef<cObj>& a, const cRef<cObj>& b);

// What the build installs on the scalar types.
bool write_int(cObj& self, cRef<cObj>& stream);
bool write_float(cObj& self, cRef<cObj>& stream);
bool write_double(cObj& self, cRef<cObj>& stream);
bool write_bool(cObj& self, cRef<cObj>& stream);
bool write_string(cObj& self, cRef<cObj>& stream);
cRef<cObj> string_length(cRef<cObj> self);
unsigned float_hash(const cRef<cObj>& r);
bool float_eq(const cRef<cObj>& a, const cRef<cObj>& b);
unsigned double_hash(const cRef<cObj>& r);
bool double_eq(const cRef<cObj>& a, const cRef<cObj>& b);

// Converters, target from source.
bool bool_from_int(cObj& t, cRef<cObj>& s);
bool int_from_bool(cObj& t, cRef<cObj>& s);
bool int_from_float(cObj& t, cRef<cObj>& s);
bool int_from_double(cObj& t, cRef<cObj>& s);
bool double_from_bool(cObj& t, cRef<cObj>& s);
bool double_from_float(cObj& t, cRef<cObj>& s);
bool double_from_int(cObj& t, cRef<cObj>& s);
bool float_from_bool(cObj& t, cRef<cObj>& s);
bool float_from_double(cObj& t, cRef<cObj>& s);
bool float_from_int(cObj& t, cRef<cObj>& s);

// Reading a call argument: false for null, nil-typed and unconvertible objects.
bool arg_as_int(const cRef<cObj>& a, int& out);
bool arg_as_bool(const cRef<cObj>& a, bool& out);

// True when storing value into holder would let holder reach itself: value is holder or
// holds it at any depth.
bool makes_cycle(const cObj& holder, const cRef<cObj>& value);
// Reports that a store into holder under key was refused because it makes a cycle; the
// report's result.
bool refuse_cycle(const cObj& holder, const cRef<cObj>& key);

// Runs an executable that takes no object of its own with n (0 to 2) given arguments.
cRef<cObj> run_free_exe(const cExeObj* e, int n, cRef<cObj>* a);

// The function pointer of a standard method implementation, as the method table keeps it.
template <class F>
cExeAnyFn any_fn(F f) {
    return reinterpret_cast<cExeAnyFn>(f);
}

}  // namespace kernel
