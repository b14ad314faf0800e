// The watchdog link: a process supervised by a watchdog reports that it is alive by posting
// a message to the watchdog's thread and setting a named event. Also the progress signals.
#pragma once

#include <vector>

#include "core/csignal.h"

struct cMSG {
    unsigned int message;
    unsigned int wParam;
    long lParam;
};

// The alive message: the first user message number plus 3.
constexpr unsigned int cWatchDogAlive = 1027;

// The watchdog's thread: 0 while not yet known (messages wait in the queue), all bits set
// when there is no watchdog (messages are dropped), else where messages are posted.
extern unsigned long idWatchDog;
constexpr unsigned long cNoWatchDog = ~0ul;

void PostWatchDog(unsigned int msg, unsigned int wParam, long lParam);
// Only while the id is 0: takes the id and posts every queued message to it, in order.
void SetWatchDogID(unsigned long id);
// The messages queued so far (they stay queued after SetWatchDogID).
std::vector<cMSG> cWatchDogQueue();

// How a message reaches a thread (the platform's by default); tests put their own here.
using cThreadPoster = void (*)(unsigned long thread, const cMSG& msg);
cThreadPoster cSetWatchDogPoster(cThreadPoster poster);

// The sender of alive reports: a signal whose every emission posts the alive message and sets
// the event "EreignisOrvanta" when it exists.
class cWatchDogSend {
public:
    cWatchDogSend();
    ~cWatchDogSend();
    cWatchDogSend(const cWatchDogSend&) = delete;
    cWatchDogSend& operator=(const cWatchDogSend&) = delete;

    void send();
    cSignal& signal() { return signal_; }

private:
    void* event_;
    cSlot<cWatchDogSend> slot_;
    cSignal signal_;
};

// Progress signals; every emission of sig_progstep sends one alive report.
extern cSignal sig_progbegin;
extern cSignal2<int, int> sig_proginit;
extern cSignal& sig_progstep;

namespace cat {
// Made when the library is loaded (after the output buffer), undone when it is unloaded.
void watchdog_load();
void watchdog_unload();
}  // namespace cat
