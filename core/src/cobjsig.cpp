/*
 * Makes signals with an object argument, and the slots that receive them, available as objects. A
 * signal reference is an executable whose run emits the signal it points to, while the signal
 * object derived from it carries the signal itself. A slot object joins a target to a function and
 * calls it when a connected signal is emitted. The types are created on first request and kept in
 * the standard objects.
 */
#include "core/cobjsig.h"

#include "core/cattr.h"
#include "core/ctype.h"

// ---------------------------------------------------------------------------------------------
// Signals with an object argument

cSignalRef1::cSignalRef1(cSignal1<cObj&>& s, bool member)
    : cExeObj(0, member, false, &cat::type_signal1()), sig_(&s) {}

// The new reference points to the same signal and does not own it, so the signal must outlive
// both.
cSignalRef1::cSignalRef1(cSignalRef1& other)
    : cExeObj(0, other.s(), false, &cat::type_signal1()), sig_(other.sig_) {}

cSignalRef1::cSignalRef1(bool member)
    : cExeObj(0, member, false, &cat::type_signal1()), sig_(nullptr) {}

cSignalRef1::~cSignalRef1() = default;

bool cSignalRef1::do_pexecute1(cObj& x) const {
    if (sig_)
        (*sig_)(x);
    return true;
}

cSignal1<cObj&>* cSignalRef1::force(cAttr& a) {
    cRef<cObj> v = a.force_type(cat::type_signal1());
    auto* s = dynamic_cast<cSignalRef1*>(v.get());
    return s ? &s->signal() : nullptr;
}

// The base is constructed before own_, so it starts with a null pointer that is set once own_
// exists.
cSignalObj1::cSignalObj1(bool member) : cSignalRef1(member) { sig_ = &own_; }

// own_ is destroyed before the base part, so the pointer is cleared first and the base never holds
// a dead signal.
cSignalObj1::~cSignalObj1() { sig_ = nullptr; }

// ---------------------------------------------------------------------------------------------
// Object slots

cObjSlot::cObjSlot(cObj& target, function_type f)
    : cObj(&cat::type_slot1()), function_(f), target_(&target), slot_(this, &cObjSlot::do_slot) {}

cObjSlot::cObjSlot(cObj& target, function_type f, const cSignal& s) : cObjSlot(target, f) {
    connect(s);
}

// The connection is cut first, so that no emission reaches an object that is being taken down.
cObjSlot::~cObjSlot() { slot_.disconnect(); }

void cObjSlot::do_slot() {
    if (function_)
        function_(*target_);
}

cObjSlot1::cObjSlot1(cObj& target, function_type f)
    : cObj(&cat::type_slot2()), function_(f), target_(&target), slot_(this, &cObjSlot1::do_slot) {}

cObjSlot1::cObjSlot1(cObj& target, function_type f, const cSignal1<cObj&>& s)
    : cObjSlot1(target, f) {
    connect(s);
}

cObjSlot1::~cObjSlot1() { slot_.disconnect(); }

void cObjSlot1::do_slot(cObj& x) {
    if (!function_)
        return;
    cRef<cObj> arg(x);
    function_(*target_, arg);
}

// ---------------------------------------------------------------------------------------------
// Types

namespace {
cRef<cObj> new_signal1(cRef<cObj>) { return cRef<cObj>(new cSignalObj1(false)); }

cRef<cObj> ref_signal1(cRef<cObj> source) {
    auto* s = dynamic_cast<cSignalRef1*>(source.get());
    // The type is tested as well as the class, so a derived object that carries another type is
    // refused.
    if (!s || source->type_ptr() != &cat::type_signal1())
        return cat::bad();
    return cRef<cObj>(new cSignalRef1(*s));
}

void signal1_init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&new_signal1));
    t.set_tmember("newref", cat::exe_member(&ref_signal1));
}

cRef<cObj> new_siginfo(cRef<cObj>) {
    return cRef<cObj>(new cObjD<cSigInfo>(&cTypeOf(static_cast<cSigInfo*>(nullptr))));
}

cRef<cObj> ref_siginfo(cRef<cObj> source) {
    auto* r = dynamic_cast<cObjDR<cSigInfo>*>(source.get());
    if (!r)
        return cat::bad();
    return cRef<cObj>(new cObjDR<cSigInfo>(r->value()));
}

void siginfo_init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&new_siginfo));
    t.set_tmember("newref", cat::exe_member(&ref_siginfo));
}

// A type kept in the standard objects, so that it goes with them.
cTypeObj& lazy_type(cTypeObj* cStdObjects::*field, const char* name, cTypeObj::init_fn init,
                    int flags, bool registered) {
    cStdObjects& so = cat::stdobj();
    if (!(so.*field)) {
        auto* t = new cTypeObj(name, init);
        t->setflags(flags);
        // The field is set before the insertion, so a request for the same type made during it
        // finds this one and creates no second.
        so.*field = t;
        if (registered)
            cTypeInsert::insert(cRef<cTypeObj>(*t), true);
    }
    return *(so.*field);
}
}  // namespace

cTypeObj& cat::type_signal1() {
    // tf_freeexe lets cObj::set_omember() store such a signal as a member although it is not a
    // cExeMember.
    return lazy_type(&cStdObjects::t_signal1, "cSignal1", &signal1_init,
                     cObjBase::tf_exe | cObjBase::tf_freeexe, true);
}

cTypeObj& cat::type_slot1() {
    return lazy_type(&cStdObjects::t_slot1, "objslot1", nullptr, 0, false);
}

cTypeObj& cat::type_slot2() {
    return lazy_type(&cStdObjects::t_slot2, "objslot2", nullptr, 0, false);
}

cTypeObj& cTypeOf(cSigInfo*) {
    return lazy_type(&cStdObjects::t_siginfo, "cSigInfo", &siginfo_init, 0, true);
}
