// Named signal maps, and a queue of calls that are to run on a given thread: any thread
// queues a call, the target thread runs it when woken (the GUI thread from its event loop).
// Worker threads reach widgets only this way.
#pragma once

#include <list>
#include <string>

#include "core/cref.h"
#include "core/csignal.h"

class QObject;

class cSignalMap : public cShared {
public:
    cSignalMap(const char* n, cSignal2<unsigned int, long>* s) : name(n ? n : ""), signal(s) {}
    std::string name;
    cSignal2<unsigned int, long>* signal;  // not owned
};

// Filled by its users; read on the GUI thread only.
extern std::list<cRef<cSignalMap>> SignalMapList;

// Emits the signal of every entry of that name, in list order.
void sendSignal(const char* name, unsigned int wparam, long lparam);

// The id of the calling thread, as the queue records it.
unsigned long current_thread_id();

// A call for a thread; the base call only reports that nothing was given to run.
class cSlotCll : public cShared {
public:
    cSlotCll(unsigned long t, unsigned long p) : thread(t), param(p) {}
    virtual ~cSlotCll() = default;
    cSlotCll(const cSlotCll&) = delete;
    cSlotCll& operator=(const cSlotCll&) = delete;
    virtual void call();

    unsigned long thread;
    unsigned long param;
};

// Runs an argument-less slot or signal on the thread. Made with new: the queue holds it
// until it has run.
class cSlotCall : public cSlotCll {
public:
    cSlotCall(cSSBase0* slot, unsigned long thread, unsigned long param);
    void call() override;

    cSSBase0* slot;  // not owned
};

// Puts a call made with new into the queue, which takes it over.
void queue_call(cSlotCll* call);

// Runs the queued calls of the calling thread, in order; others stay queued.
void _ThreadSignal();

// The thread to wake: the thread that made it, through a window of it or its own receiver.
class cSyncThread {
public:
    cSyncThread(bool main_window, QObject* wnd);
    // Drops the calling thread's pending calls without running them.
    ~cSyncThread();
    cSyncThread(const cSyncThread&) = delete;
    cSyncThread& operator=(const cSyncThread&) = delete;

    // Wakes the thread, which then runs its calls. The call must already be queued.
    void SendThreadSignal(cSlotCll* call);

    unsigned long thread() const { return thread_; }
    unsigned serial() const { return serial_; }
    static unsigned dwSyncIDNext;

private:
    QObject* target_;
    QObject* own_ = nullptr;
    unsigned long thread_;
    unsigned serial_;
};
