/*
 * Carries signals by name and deferred calls between threads. sendSignal() emits the signals in
 * SignalMapList that are filed under a name. Deferred calls wait in one mutex-guarded queue,
 * tagged with a thread number. cSyncThread::SendThreadSignal() has _ThreadSignal() run through its
 * target object, and that takes out and runs the calls tagged with the running thread.
 */
#include "cwin/sigmap.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <iostream>
#include <mutex>
#include <pthread.h>

#include "cwin/queuedcall.h"
#include "cwin/window.h"

std::list<cRef<cSignalMap>> SignalMapList;
unsigned cSyncThread::dwSyncIDNext = 0;

namespace {

// A function-local static exists from its first use, so calls can be queued while other files'
// globals are still being built.
std::mutex& queue_lock() {
    static std::mutex m;
    return m;
}

std::list<cRef<cSlotCll>>& call_queue() {
    static std::list<cRef<cSlotCll>> q;
    return q;
}

}  // namespace

void sendSignal(const char* name, unsigned int wparam, long lparam) {
    const std::string n = name ? name : "";
    for (const cRef<cSignalMap>& m : SignalMapList)
        if (m->name == n && m->signal)
            m->signal->emit(wparam, lparam);
}

unsigned long current_thread_id() { return static_cast<unsigned long>(pthread_self()); }

void cSlotCll::call() { std::cout << "pure Funktion erwischt" << std::endl; }

cSlotCall::cSlotCall(cSSBase0* s, unsigned long t, unsigned long p)
    : cSlotCll(t, p), slot(s) {
    std::lock_guard<std::mutex> lock(queue_lock());
    call_queue().push_back(cRef<cSlotCll>(static_cast<cSlotCll*>(this)));  // adopts the first count
}

void cSlotCall::call() {
    if (slot)
        (*slot)();
}

void queue_call(cSlotCll* call) {
    std::lock_guard<std::mutex> lock(queue_lock());
    call_queue().push_back(cRef<cSlotCll>(call));
}

void _ThreadSignal() {
    const unsigned long self = current_thread_id();
    // The calls run outside the lock, so that they may queue further calls.
    std::list<cRef<cSlotCll>> mine;
    {
        std::lock_guard<std::mutex> lock(queue_lock());
        auto& q = call_queue();
        // splice() moves the node without copying the reference, and it++ steps on before the node
        // leaves q.
        for (auto it = q.begin(); it != q.end();)
            if ((*it)->thread == self)
                mine.splice(mine.end(), q, it++);
            else
                ++it;
    }
    for (const cRef<cSlotCll>& c : mine)
        c->call();
}

cSyncThread::cSyncThread(bool main_window, QObject* wnd)
    : target_(wnd), thread_(current_thread_id()), serial_(dwSyncIDNext++) {
    if (main_window && !target_)
        target_ = cwin::main_window();
    if (!target_)
        target_ = own_ = new QObject;
}

// Takes out the calls tagged with the destroying thread, whichever cSyncThread they were meant
// for. They are released after the lock is gone, since a call whose destructor queued another
// would block on the same mutex.
cSyncThread::~cSyncThread() {
    const unsigned long self = current_thread_id();
    std::list<cRef<cSlotCll>> dropped;
    {
        std::lock_guard<std::mutex> lock(queue_lock());
        auto& q = call_queue();
        for (auto it = q.begin(); it != q.end();)
            if ((*it)->thread == self)
                dropped.splice(dropped.end(), q, it++);
            else
                ++it;
    }
    delete own_;
}

void cSyncThread::SendThreadSignal(cSlotCll*) {
    cwin::invoke(target_, [] { _ThreadSignal(); });
}
