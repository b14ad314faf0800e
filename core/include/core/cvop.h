// Value objects: objects that hold one value (cObjD<T>) or refer to a value held elsewhere
// (cObjDR<T>), and the standard method bodies of value types (cTomValue<T>).
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "core/ctype.h"

// The value type of T: one overload per value type. Stream wrappers are of type "niltype".
inline cTypeObj& cTypeOf(std::string*) { return cat::type_string(); }
inline cTypeObj& cTypeOf(bool*) { return cat::type_bool(); }
inline cTypeObj& cTypeOf(int*) { return cat::type_int(); }
inline cTypeObj& cTypeOf(float*) { return cat::type_float(); }
inline cTypeObj& cTypeOf(double*) { return cat::type_double(); }
inline cTypeObj& cTypeOf(std::ostream*) { return cat::type_nil(); }
inline cTypeObj& cTypeOf(std::istream*) { return cat::type_nil(); }

template <class T>
cTypeObj& cValueType() {
    return cTypeOf(static_cast<T*>(nullptr));
}

// Refers to a value it does not own; the value must outlive the object.
template <class T>
class cObjDR : public cObj {
public:
    explicit cObjDR(T& value) : cObj(&cValueType<T>()), ref_(&value) { create(); }
    cObjDR(cTypeObj* type, T& value) : cObj(type), ref_(&value) { create(); }
    ~cObjDR() override = default;

    bool is_ObjDR() const override { return true; }
    T& value() const noexcept { return *ref_; }
    T* referent() const noexcept { return ref_; }

    cObjDR& operator=(const cObjDR& o) {
        assign(o);
        return *this;
    }
    using cObj::operator=;

protected:
    // The base of a cObjD: the value does not exist yet, so create is left to it.
    explicit cObjDR(cTypeObj* type) : cObj(type), ref_(nullptr) {}

    T* ref_;
};

// Holds its own value; the referent always points at it.
template <class T>
class cObjD : public cObjDR<T> {
public:
    explicit cObjD(cTypeObj* type) : cObjDR<T>(type), val_() {
        this->ref_ = &val_;
        this->create();
    }
    explicit cObjD(const T& value) : cObjDR<T>(&cValueType<T>()), val_(value) {
        this->ref_ = &val_;
        this->create();
    }
    explicit cObjD(T&& value) : cObjDR<T>(&cValueType<T>()), val_(std::move(value)) {
        this->ref_ = &val_;
        this->create();
    }
    cObjD(cTypeObj* type, const T& value) : cObjDR<T>(type), val_(value) {
        this->ref_ = &val_;
        this->create();
    }
    ~cObjD() override = default;

    bool is_ObjDR() const override { return false; }

    cObjD& operator=(const cObjD& o) {
        this->assign(o);
        return *this;
    }
    using cObj::operator=;

private:
    T val_;
};

namespace cat {

// The value of r when r is a value object of T's value type; null otherwise.
template <class T>
T* value_of(const cObj& o) {
    if (o.type_ptr() != &cValueType<T>())
        return nullptr;
    return static_cast<const cObjDR<T>&>(o).referent();
}
template <class T>
T* value_of(const cRef<cObj>& r) {
    return r ? value_of<T>(*r) : nullptr;
}

// Sets out to value taken as a T, converting it when it is of another type; false, with out
// unchanged, when value is null, void or has no conversion.
template <class T>
bool convert_value(const cRef<cObj>& value, T& out) {
    if (is_void(value))
        return false;
    if (const T* v = value_of<T>(value)) {
        out = *v;
        return true;
    }
    T converted{};
    cRef<cObj> target(new cObjDR<T>(converted));
    if (!target->convert(*value))
        return false;
    out = converted;
    return true;
}

// The stream of a temporary stream object as the write and read methods receive it.
std::ostream* ostream_of(const cRef<cObj>& r);
std::istream* istream_of(const cRef<cObj>& r);

// New value objects with an id, made through their type's create.
cRef<cObj> make_valobj(const std::string& s);
cRef<cObj> make_valobj(std::string&& s);
cRef<cObj> make_valobj(const char* s);
cRef<cObj> make_valobj(int i);

// Number readers of the attribute text: false on failure, with the stream's state cleared.
// read_int takes "0x" hexadecimal and reads "012" as 12.
bool read_int(std::istream& is, int& target);
bool read_unsigned(std::istream& is, unsigned& target);
bool read_float(std::istream& is, float& target);
bool read_double(std::istream& is, double& target);

// A number in [INT_MIN, INT_MAX], truncated toward zero; NaN gives 0.
int clamp_to_int(double d) noexcept;

}  // namespace cat

// A lookup key that refers to the caller's text (numbers are held): const, without id, and
// alive for one call only, so a lookup copies no text. Stores clone it.
template <class T>
class cTempKey {
    using held_type = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;

public:
    explicit cTempKey(const T& v) : held_(v), obj_(const_cast<T&>(static_cast<const T&>(held_))) {
        obj_.obid(0);
        obj_.setflags(cObjBase::f_const);
        ref_ = cRef<cObj>(obj_);
    }
    cTempKey(const cTempKey&) = delete;
    cTempKey& operator=(const cTempKey&) = delete;
    ~cTempKey() { ref_ = nullptr; }

    const cRef<cObj>& ref() const noexcept { return ref_; }
    operator const cRef<cObj>&() const noexcept { return ref_; }

private:
    held_type held_;
    cObjDR<T> obj_;
    cRef<cObj> ref_;
};

// Standard method bodies of a value type over T. init installs newobj, newref, assign, write,
// read, size and equal, and less for the ordered types (string and the numbers).
template <class T>
struct cTomValue {
    static constexpr bool ordered = std::is_same_v<T, std::string> || std::is_same_v<T, int> ||
                                    std::is_same_v<T, float> || std::is_same_v<T, double>;

    static void init(cTypeObj& t);
    static cRef<cObj> newobj(cRef<cObj> type);
    static cRef<cObj> newref(cRef<cObj> obj);
    static bool m_assign(cObj& self, cRef<cObj>& source);
    static bool m_write(cObj& self, cRef<cObj>& stream);
    static bool m_read(cObj& self, cRef<cObj>& stream);
    static cRef<cObj> size(cRef<cObj> obj);
    static bool m_equal(cObj& self, cRef<cObj>& other);
    static bool m_less(cObj& self, cRef<cObj>& other);
    static bool m_add(cObj& self, cRef<cObj>& arg);

    static T& val(const cObj& o) { return static_cast<const cObjDR<T>&>(o).value(); }
};

namespace cat::detail {
bool report_no_converter(const char* method, const cObj& self, const cObj& source);
template <class T>
void add_to(T& target, const T& x) {
    if constexpr (std::is_same_v<T, int>)
        target = static_cast<int>(static_cast<unsigned>(target) + static_cast<unsigned>(x));
    else
        target += x;
}
}  // namespace cat::detail

template <class T>
void cTomValue<T>::init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&newobj));
    t.set_tmember("newref", cat::exe_member(&newref));
    t.set_tmember("assign", cat::exe_member(&m_assign));
    t.set_tmember("write", cat::exe_member(&m_write));
    t.set_tmember("read", cat::exe_member(&m_read));
    t.set_tmember("size", cat::exe_member(&size));
    t.set_tmember("equal", cat::exe_member(&m_equal));
    if constexpr (ordered)
        t.set_tmember("less", cat::exe_member(&m_less));
}

template <class T>
cRef<cObj> cTomValue<T>::newobj(cRef<cObj>) {
    return cRef<cObj>(new cObjD<T>(&cValueType<T>()));
}

template <class T>
cRef<cObj> cTomValue<T>::newref(cRef<cObj> obj) {
    if (!obj || obj->type_ptr() != &cValueType<T>())
        return cat::bad();
    return cRef<cObj>(new cObjDR<T>(val(*obj)));
}

template <class T>
bool cTomValue<T>::m_assign(cObj& self, cRef<cObj>& source) {
    if (!source)
        return false;
    if (self.type_ptr() == source->type_ptr()) {
        val(self) = val(*source);
        return true;
    }
    if (self.convert(*source))
        return true;
    return cat::detail::report_no_converter("assign", self, *source);
}

template <class T>
bool cTomValue<T>::m_write(cObj&, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    return os && !os->bad();
}

template <class T>
bool cTomValue<T>::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is)
        return false;
    if constexpr (std::is_same_v<T, int>) {
        return cat::read_int(*is, val(self)) && !is->bad();
    } else if constexpr (std::is_same_v<T, float>) {
        if (!cat::read_float(*is, val(self)))
            return false;
        return !is->bad();
    } else if constexpr (std::is_same_v<T, double>) {
        return cat::read_double(*is, val(self)) && !is->bad();
    } else {
        (void)self;
        return !is->bad();
    }
}

template <class T>
cRef<cObj> cTomValue<T>::size(cRef<cObj>) {
    return cRef<cObj>(new cObjD<int>(static_cast<int>(sizeof(T))));
}

template <class T>
bool cTomValue<T>::m_equal(cObj& self, cRef<cObj>& other) {
    return other && other->type_ptr() == self.type_ptr() && val(self) == val(*other);
}

template <class T>
bool cTomValue<T>::m_less(cObj& self, cRef<cObj>& other) {
    return other && other->type_ptr() == self.type_ptr() && val(self) < val(*other);
}

template <class T>
bool cTomValue<T>::m_add(cObj& self, cRef<cObj>& arg) {
    if (!arg)
        return false;
    if (self.type_ptr() == arg->type_ptr()) {
        cat::detail::add_to(val(self), val(*arg));
        return true;
    }
    cRef<cObj> tmp(new cObjD<T>(&cValueType<T>()));
    if (tmp->convert(*arg)) {
        cat::detail::add_to(val(self), val(*tmp));
        return true;
    }
    return cat::detail::report_no_converter("add", self, *arg);
}
