/*
 * Makes signals usable as objects: executing a cSignalRef without arguments emits the signal it
 * points to and answers nil. A plain reference points at a signal owned elsewhere, which has to
 * outlive it, while cSignalObj points at its own. The type object is built on first request and
 * offers newobj and newref.
 */
#include "core/csigobj.h"

#include "core/cattr.h"
#include "core/ctype.h"

cSignalRef::cSignalRef(cSignal& s) : cExeObj(0, false, false, &cat::type_signal()), sig_(&s) {}

cSignalRef::cSignalRef() : cExeObj(0, false, false, &cat::type_signal()), sig_(nullptr) {}

cSignalRef::~cSignalRef() = default;

cRef<cObj> cSignalRef::do_oexecute0() const {
    if (sig_)
        (*sig_)();
    return cat::nil();
}

cSignal* cSignalRef::force(cAttr& a) {
    cRef<cObj> v = a.force_type(cat::type_signal());
    auto* s = dynamic_cast<cSignalRef*>(v.get());
    return s ? &s->signal() : nullptr;
}

cSignalObj::cSignalObj() { sig_ = &own_; }

cSignalObj::~cSignalObj() { sig_ = nullptr; }

namespace {
cRef<cObj> new_signal(cRef<cObj>) { return cRef<cObj>(new cSignalObj); }

cRef<cObj> ref_signal(cRef<cObj> source) {
    auto* s = dynamic_cast<cSignalRef*>(source.get());
    if (!s || source->type_ptr() != &cat::type_signal())
        return cat::bad();
    return cRef<cObj>(new cSignalRef(s->signal()));
}

void signal_init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&new_signal));
    t.set_tmember("newref", cat::exe_member(&ref_signal));
}
}  // namespace

cTypeObj& cat::type_signal() {
    cStdObjects& so = cat::stdobj();
    if (!so.t_signal) {
        auto* t = new cTypeObj("cSignal", &signal_init);
        t->setflags(cObjBase::tf_exe | cObjBase::tf_freeexe);
        // Stored before the insert, so a call of type_signal from inside it would find this type
        // instead of building a second one.
        so.t_signal = t;
        cTypeInsert::insert(cRef<cTypeObj>(*t), true);
    }
    return *so.t_signal;
}
