// Method bodies of a type whose objects hold a T that is copied, compared with == and read
// with >>; Put writes it. Objects of any other type are refused.
#pragma once

#include <istream>
#include <ostream>

#include "core/cexe.h"
#include "core/ctype.h"
#include "core/cvop.h"

template <class T, cTypeObj& (*Type)(), void (*Put)(std::ostream&, const T&)>
struct cStreamedValue {
    static T* of(const cObj& o) {
        if (o.type_ptr() != &Type())
            return nullptr;
        return static_cast<const cObjDR<T>&>(o).referent();
    }

    static cRef<cObj> newobj(cRef<cObj>) { return cRef<cObj>(new cObjD<T>(&Type())); }

    static cRef<cObj> newref(cRef<cObj> obj) {
        T* v = obj ? of(*obj) : nullptr;
        if (!v)
            return cat::bad();
        return cRef<cObj>(new cObjDR<T>(&Type(), *v));
    }

    static bool assign(cObj& self, cRef<cObj>& source) {
        T* target = of(self);
        T* from = source ? of(*source) : nullptr;
        if (!target || !from)
            return false;
        if (target != from)
            *target = *from;
        return true;
    }

    static bool write(cObj& self, cRef<cObj>& stream) {
        T* v = of(self);
        std::ostream* os = cat::ostream_of(stream);
        if (!v || !os)
            return false;
        Put(*os, *v);
        return !os->bad();
    }

    // A failed read leaves the value as it was. Text left behind the value fails it too, so
    // that the reader reports it instead of dropping it.
    static bool read(cObj& self, cRef<cObj>& stream) {
        T* v = of(self);
        std::istream* is = cat::istream_of(stream);
        if (!v || !is)
            return false;
        T got;
        *is >> got;
        if (is->fail())
            return false;
        *is >> std::ws;
        if (is->peek() != std::char_traits<char>::eof())
            return false;
        *v = got;
        return true;
    }

    static bool equal(cObj& self, cRef<cObj>& other) {
        T* a = of(self);
        T* b = other ? of(*other) : nullptr;
        return a && b && *a == *b;
    }

    static void init(cTypeObj& t) {
        t.set_tmember("newobj", cat::exe_member(&newobj));
        t.set_tmember("newref", cat::exe_member(&newref));
        t.set_tmember("assign", cat::exe_member(&assign));
        t.set_tmember("write", cat::exe_member(&write));
        t.set_tmember("read", cat::exe_member(&read));
        t.set_tmember("equal", cat::exe_member(&equal));
    }
};
