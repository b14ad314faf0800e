// Executable objects: plain functions wrapped as objects, stored as members of objects, of
// types or of the global methods, and called by name or as standard methods.
#pragma once

#include <string>
#include <utility>

#include "core/cobj.h"

// The seven prototypes. Functions take and return counted references; procedures take the
// object by reference and answer bool.
using cExeFn0 = cRef<cObj> (*)();
using cExeFn1 = cRef<cObj> (*)(cRef<cObj>);
using cExeFn2 = cRef<cObj> (*)(cRef<cObj>, cRef<cObj>);
using cExeFn3 = cRef<cObj> (*)(cRef<cObj>, cRef<cObj>, cRef<cObj>);
using cExeProc1 = bool (*)(cObj&);
using cExeProc2 = bool (*)(cObj&, cRef<cObj>&);
using cExeProc3 = bool (*)(cObj&, cRef<cObj>&, cRef<cObj>&);
// Untyped form of any of them; called only after a cast back to the stored prototype.
using cExeAnyFn = void (*)();

// Base of every executable. The call operations answer "called with bad prototype" unless a
// derived class supports that form; derived classes override the do_ hooks.
class cExeObj : public cObj {
public:
    cExeObj(const cExeObj&) = delete;
    cExeObj& operator=(const cExeObj&) = delete;
    ~cExeObj() override;

    unsigned c() const noexcept { return c_; }  // parameters, the object included
    bool s() const noexcept { return s_; }      // takes the object it is called on
    bool p() const noexcept { return p_; }      // procedure style
    const std::string& name() const noexcept { return name_; }
    void set_name(const std::string& n) { name_ = n; }

    cRef<cObj> oexecute(cRef<cObj> a, cRef<cObj> b, cRef<cObj> c) const {
        return do_oexecute3(std::move(a), std::move(b), std::move(c));
    }
    cRef<cObj> oexecute(cRef<cObj> a, cRef<cObj> b) const {
        return do_oexecute2(std::move(a), std::move(b));
    }
    cRef<cObj> oexecute(cRef<cObj> a) const { return do_oexecute1(std::move(a)); }
    cRef<cObj> oexecute() const { return do_oexecute0(); }
    bool pexecute(cObj& o, cRef<cObj>& a, cRef<cObj>& b) const { return do_pexecute3(o, a, b); }
    bool pexecute(cObj& o, cRef<cObj>& a) const { return do_pexecute2(o, a); }
    bool pexecute(cObj& o) const { return do_pexecute1(o); }
    // Whether the executable may be stored into an object whose member map belongs to owner.
    virtual bool validate_exe(cObj* owner) const;

    // Report "called with bad prototype"; nil (or true) when a handler accepted it.
    cRef<cObj> bad() const;
    bool bbad() const;

protected:
    // A null type means "exe".
    cExeObj(unsigned c, bool s, bool p, cTypeObj* type = nullptr);

    virtual cRef<cObj> do_oexecute3(cRef<cObj>, cRef<cObj>, cRef<cObj>) const;
    virtual cRef<cObj> do_oexecute2(cRef<cObj>, cRef<cObj>) const;
    virtual cRef<cObj> do_oexecute1(cRef<cObj>) const;
    virtual cRef<cObj> do_oexecute0() const;
    virtual bool do_pexecute3(cObj&, cRef<cObj>&, cRef<cObj>&) const;
    virtual bool do_pexecute2(cObj&, cRef<cObj>&) const;
    virtual bool do_pexecute1(cObj&) const;

private:
    unsigned c_;
    bool s_;
    bool p_;
    std::string name_;
};

// An executable over one plain function of the seven prototypes.
class cExeFunction : public cExeObj {
public:
    cExeFunction(cExeFn0 f, bool s);
    cExeFunction(cExeFn1 f, bool s);
    cExeFunction(cExeFn2 f, bool s);
    cExeFunction(cExeFn3 f, bool s);
    cExeFunction(cExeProc1 f, bool s);
    cExeFunction(cExeProc2 f, bool s);
    cExeFunction(cExeProc3 f, bool s);
    ~cExeFunction() override;

    cExeAnyFn fpt() const noexcept { return f_; }
    // Any prototype under another name; under a standard method's name the prototype
    // of that method.
    bool validate_exe(cObj* owner) const override;

protected:
    cRef<cObj> do_oexecute3(cRef<cObj> a, cRef<cObj> b, cRef<cObj> c) const override;
    cRef<cObj> do_oexecute2(cRef<cObj> a, cRef<cObj> b) const override;
    cRef<cObj> do_oexecute1(cRef<cObj> a) const override;
    cRef<cObj> do_oexecute0() const override;
    bool do_pexecute3(cObj& o, cRef<cObj>& a, cRef<cObj>& b) const override;
    bool do_pexecute2(cObj& o, cRef<cObj>& a) const override;
    bool do_pexecute1(cObj& o) const override;

private:
    cExeAnyFn f_;
};

// A plain function, called without the object.
class cExeGlobal : public cExeFunction {
public:
    template <class F>
    explicit cExeGlobal(F f) : cExeFunction(f, false) {}
    ~cExeGlobal() override;
};

// A member function: its first parameter is the object it is called on.
class cExeMember : public cExeFunction {
public:
    template <class F>
    explicit cExeMember(F f) : cExeFunction(f, true) {}
    ~cExeMember() override;
};

namespace cat {
// Calls of the global methods by name.
cRef<cObj> call(const std::string& name);
cRef<cObj> call(const std::string& name, cRef<cObj> a1);
cRef<cObj> call(const std::string& name, cRef<cObj> a1, cRef<cObj> a2);

// A counted reference to a new cExeMember on f, as the registrations install them.
template <class F>
cRef<cObj> exe_member(F f) {
    return cRef<cObj>(new cExeMember(f));
}
}  // namespace cat
