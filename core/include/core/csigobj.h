// Signal objects: executable objects that refer to a signal, so that a signal can be an own
// member of an object (the "changed" signal) and be emitted by calling it.
#pragma once

#include "core/cexe.h"
#include "core/csignal.h"

class cAttr;

// Refers to a signal it does not own; calling it without arguments emits the signal.
class cSignalRef : public cExeObj {
public:
    explicit cSignalRef(cSignal& s);
    ~cSignalRef() override;

    cSignal& signal() const noexcept { return *sig_; }
    // Makes the attribute's value a signal object and answers its signal; null when the
    // attribute refuses one.
    static cSignal* force(cAttr& a);

protected:
    cSignalRef();
    cRef<cObj> do_oexecute0() const override;

    cSignal* sig_;
};

// A signal object with a signal of its own.
class cSignalObj : public cSignalRef {
public:
    cSignalObj();
    ~cSignalObj() override;

private:
    cSignal own_;
};

namespace cat {
// The type "cSignal" of signal objects, made and registered on first use.
cTypeObj& type_signal();
}  // namespace cat
