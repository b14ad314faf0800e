// Signals with an object argument as executable objects, and object slots: objects that own
// a slot and, on each call of it, run a plain function on a fixed target object.
#pragma once

#include "core/csigobj.h"
#include "core/cvop.h"

class cAttr;

// Refers to a signal with one object argument; pexecute(x) emits it with x.
class cSignalRef1 : public cExeObj {
public:
    cSignalRef1(cSignal1<cObj&>& s, bool member);
    cSignalRef1(cSignalRef1& other);
    ~cSignalRef1() override;

    cSignal1<cObj&>& signal() const noexcept { return *sig_; }
    // Makes the attribute's value a "cSignal1" object and answers its signal; null when the
    // attribute refuses one.
    static cSignal1<cObj&>* force(cAttr& a);

protected:
    explicit cSignalRef1(bool member);
    bool do_pexecute1(cObj& x) const override;

    cSignal1<cObj&>* sig_;
};

class cSignalObj1 : public cSignalRef1 {
public:
    explicit cSignalObj1(bool member = false);
    ~cSignalObj1() override;

private:
    cSignal1<cObj&> own_;
};

// Runs f(target) on every call of its slot. The target is not counted: it must outlive the
// slot, or clear the function first. Destroying the object disconnects the slot.
class cObjSlot : public cObj {
public:
    using function_type = bool (*)(cObj&);

    cObjSlot(cObj& target, function_type f);
    cObjSlot(cObj& target, function_type f, const cSignal& s);
    cObjSlot(const cObjSlot&) = delete;
    cObjSlot& operator=(const cObjSlot&) = delete;
    ~cObjSlot() override;

    void function(function_type f) noexcept { function_ = f; }
    function_type function() const noexcept { return function_; }
    cObj& target() const noexcept { return *target_; }
    const cSlot<cObjSlot>& slot() const noexcept { return slot_; }
    void connect(const cSignal& s) const { s.connect(slot_); }

private:
    void do_slot();

    function_type function_;
    cObj* target_;
    cSlot<cObjSlot> slot_;
};

// Runs f(target, x) on every emission of x.
class cObjSlot1 : public cObj {
public:
    using function_type = bool (*)(cObj&, cRef<cObj>&);

    cObjSlot1(cObj& target, function_type f);
    cObjSlot1(cObj& target, function_type f, const cSignal1<cObj&>& s);
    cObjSlot1(const cObjSlot1&) = delete;
    cObjSlot1& operator=(const cObjSlot1&) = delete;
    ~cObjSlot1() override;

    void function(function_type f) noexcept { function_ = f; }
    function_type function() const noexcept { return function_; }
    cObj& target() const noexcept { return *target_; }
    const cSlot1<cObjSlot1, cObj&>& slot() const noexcept { return slot_; }
    void connect(const cSignal1<cObj&>& s) const { s.connect(slot_); }

private:
    void do_slot(cObj& x);

    function_type function_;
    cObj* target_;
    cSlot1<cObjSlot1, cObj&> slot_;
};

namespace cat {
cTypeObj& type_signal1();
cTypeObj& type_slot1();  // "objslot1", of cObjSlot
cTypeObj& type_slot2();  // "objslot2", of cObjSlot1
}  // namespace cat

// The value type of cSigInfo objects.
cTypeObj& cTypeOf(cSigInfo*);
