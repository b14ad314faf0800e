/*
 * Wraps C++ functions as executable objects and calls them, directly or by global name, with a
 * check of the argument count. An executable records its count c and whether it is a procedure, p,
 * which works on an object and returns bool. The do_ methods of cExeFunction compare both with the
 * form being called before they cast the stored pointer back; a mismatch ends in the bad-prototype
 * report of cExeObj. cat::call() looks the name up, checks the entry and its count in
 * call_global(), and turns a procedure's bool into nil or bad.
 */
#include "core/cexe.h"

#include "ckernel.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/ctype.h"

cExeObj::cExeObj(unsigned c, bool s, bool p, cTypeObj* type)
    : cObj(type ? type : &cat::type_exe()), c_(c), s_(s), p_(p) {}

cExeObj::~cExeObj() = default;

// The result of the report decides: nil if report() returns true, bad otherwise.
cRef<cObj> cExeObj::bad() const { return bbad() ? cat::nil() : cat::bad(); }

bool cExeObj::bbad() const {
    return cat::report(0x44000000u, "Executable, key '" + name_ + "', called with bad prototype");
}

bool cExeObj::validate_exe(cObj*) const { return true; }

cRef<cObj> cExeObj::do_oexecute3(cRef<cObj>, cRef<cObj>, cRef<cObj>) const { return bad(); }
cRef<cObj> cExeObj::do_oexecute2(cRef<cObj>, cRef<cObj>) const { return bad(); }
cRef<cObj> cExeObj::do_oexecute1(cRef<cObj>) const { return bad(); }
cRef<cObj> cExeObj::do_oexecute0() const { return bad(); }
bool cExeObj::do_pexecute3(cObj&, cRef<cObj>&, cRef<cObj>&) const { return bbad(); }
bool cExeObj::do_pexecute2(cObj&, cRef<cObj>&) const { return bbad(); }
bool cExeObj::do_pexecute1(cObj&) const { return bbad(); }

// ---------------------------------------------------------------------------------------------

cExeFunction::cExeFunction(cExeFn0 f, bool s) : cExeObj(0, s, false), f_(kernel::any_fn(f)) {}
// Count and flag must match the signature of f exactly, as they are all that later tells the do_
// methods which type to cast f_ back to.
cExeFunction::cExeFunction(cExeFn1 f, bool s) : cExeObj(1, s, false), f_(kernel::any_fn(f)) {}
cExeFunction::cExeFunction(cExeFn2 f, bool s) : cExeObj(2, s, false), f_(kernel::any_fn(f)) {}
cExeFunction::cExeFunction(cExeFn3 f, bool s) : cExeObj(3, s, false), f_(kernel::any_fn(f)) {}
// For procedures the object counts as an argument: cExeProc1 takes nothing but the object and has
// c = 1.
cExeFunction::cExeFunction(cExeProc1 f, bool s) : cExeObj(1, s, true), f_(kernel::any_fn(f)) {}
cExeFunction::cExeFunction(cExeProc2 f, bool s) : cExeObj(2, s, true), f_(kernel::any_fn(f)) {}
cExeFunction::cExeFunction(cExeProc3 f, bool s) : cExeObj(3, s, true), f_(kernel::any_fn(f)) {}

cExeFunction::~cExeFunction() = default;

// Only names of standard methods have a prescribed prototype to check; under other names any
// function is accepted. Without an owner or its type, the check gets an empty type name.
bool cExeFunction::validate_exe(cObj* owner) const {
    cTypeObj::method_id id;
    if (!cTypeObj::is_stdmethod(name(), id))
        return true;
    const char* tname = owner && owner->type_ptr() ? owner->type().name().c_str() : "";
    return cTypeObj::validate_exe(id, *this, tname);
}

// Each form runs only on the prototype it was made with; any other form is a bad prototype.
cRef<cObj> cExeFunction::do_oexecute3(cRef<cObj> a, cRef<cObj> b, cRef<cObj> c) const {
    // Calling through a pointer of the wrong function type is undefined, so this test must precede
    // the cast. The parameter c hides the method, hence this->c().
    if (p() || this->c() != 3)
        return bad();
    return reinterpret_cast<cExeFn3>(f_)(std::move(a), std::move(b), std::move(c));
}

cRef<cObj> cExeFunction::do_oexecute2(cRef<cObj> a, cRef<cObj> b) const {
    if (p() || c() != 2)
        return bad();
    return reinterpret_cast<cExeFn2>(f_)(std::move(a), std::move(b));
}

cRef<cObj> cExeFunction::do_oexecute1(cRef<cObj> a) const {
    if (p() || c() != 1)
        return bad();
    return reinterpret_cast<cExeFn1>(f_)(std::move(a));
}

cRef<cObj> cExeFunction::do_oexecute0() const {
    if (p() || c() != 0)
        return bad();
    return reinterpret_cast<cExeFn0>(f_)();
}

bool cExeFunction::do_pexecute3(cObj& o, cRef<cObj>& a, cRef<cObj>& b) const {
    if (!p() || c() != 3)
        return bbad();
    return reinterpret_cast<cExeProc3>(f_)(o, a, b);
}

bool cExeFunction::do_pexecute2(cObj& o, cRef<cObj>& a) const {
    if (!p() || c() != 2)
        return bbad();
    return reinterpret_cast<cExeProc2>(f_)(o, a);
}

bool cExeFunction::do_pexecute1(cObj& o) const {
    if (!p() || c() != 1)
        return bbad();
    return reinterpret_cast<cExeProc1>(f_)(o);
}

cExeGlobal::~cExeGlobal() = default;
cExeMember::~cExeMember() = default;

// ---------------------------------------------------------------------------------------------
// Calls of global methods. The given arguments are passed as they are: for a member
// executable the first of them is the object, so a call never reaches a function with fewer
// arguments than it takes.

namespace {
// The array a holds n arguments, and the callers below pass n from 0 to 2. Every failure gives
// bad(), except that a wrong count gives nil if the report returns true.
cRef<cObj> call_global(const std::string& name, int n, cRef<cObj>* a) {
    cRef<cObj> m = cat::gmember(name);
    if (cat::is_bad(m)) {
        cat::report(0x44000000u,
                    "Bad call of global method '" + name + "'  Executable does not exist");
        return cat::bad();
    }
    const cExeObj* e = m->is_exe() ? dynamic_cast<const cExeObj*>(m.get()) : nullptr;
    if (!e) {
        cat::report(0x44000000u,
                    "Bad call of global method '" + name +
                        "'  This entry is not executable, it's of type: " + m->type().name());
        return cat::bad();
    }
    // The calls below rely on this check. With n = 1 for an executable of two arguments, the
    // mismatch is reported and nothing is called.
    if (e->c() != unsigned(n)) {
        bool accepted = cat::report(0x44000000u, "Call of global method '" + e->name() +
                                                     "'  with bad arg count: " + std::to_string(n));
        return accepted ? cat::nil() : cat::bad();
    }
    if (!e->p()) {
        switch (n) {
        case 0:
            return e->oexecute();
        case 1:
            return e->oexecute(a[0]);
        // Reached only with n = 2, so both elements exist.
        default:
            return e->oexecute(a[0], a[1]);
        }
    }
    // A procedure takes its object by reference, so a null first argument has to be refused before
    // it is dereferenced.
    if (!a[0])
        return cat::bad();
    bool ok = n == 1 ? e->pexecute(*a[0]) : e->pexecute(*a[0], a[1]);
    return ok ? cat::nil() : cat::bad();
}
}  // namespace

cRef<cObj> cat::call(const std::string& name) { return call_global(name, 0, nullptr); }

cRef<cObj> cat::call(const std::string& name, cRef<cObj> a1) {
    cRef<cObj> args[1] = {std::move(a1)};
    return call_global(name, 1, args);
}

cRef<cObj> cat::call(const std::string& name, cRef<cObj> a1, cRef<cObj> a2) {
    // Procedures take their further arguments by reference, which needs named storage. If one
    // replaces such a reference, the change stays in this array and does not reach the caller.
    cRef<cObj> args[2] = {std::move(a1), std::move(a2)};
    return call_global(name, 2, args);
}
