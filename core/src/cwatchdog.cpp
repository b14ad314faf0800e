/*
 * Passes messages and signs of life from this process to a watchdog thread. While the id is 0,
 * posted messages collect in a queue; SetWatchDogID stores the id and sends them on, and with
 * cNoWatchDog posting does nothing. Id and queue share one mutex, and the poster is called after
 * it is released.
 */
#include "core/cwatchdog.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/watchdog.h"

unsigned long idWatchDog = 0;

cSignal sig_progbegin;
cSignal2<int, int> sig_proginit;

namespace {

std::mutex watchdog_lock;  // guards the queue and the id while the functions below use them
std::vector<cMSG> queue;   // freed by its own destructor when the library is unloaded

void platform_post(unsigned long thread, const cMSG& m) {
    platform::post_thread_message(thread, m.message, m.wParam, m.lParam);
}
std::atomic<cThreadPoster> poster{&platform_post};

// A process started by a watchdog carries the title "WatchDog"; any other has no watchdog.
void detect_watchdog() {
    if (platform::startup_title() != "WatchDog") {
        std::lock_guard<std::mutex> hold(watchdog_lock);
        idWatchDog = cNoWatchDog;
    }
}

struct WatchdogGlobals {
    cWatchDogSend sender;
    cFunctionSlot<> detect{&detect_watchdog};
};
// Raw storage: the empty constructor and destructor leave g alone, so watchdog_load and
// watchdog_unload alone decide how long it lives.
union WatchdogHolder {
    constexpr WatchdogHolder() : none() {}
    ~WatchdogHolder() {}
    char none;
    WatchdogGlobals g;
};
constinit WatchdogHolder holder;
bool made = false;

}  // namespace

cSignal& sig_progstep = holder.g.sender.signal();

void PostWatchDog(unsigned int msg, unsigned int wParam, long lParam) {
    unsigned long id;
    {
        // The lock ends with this block, so a poster that calls back into these functions does not
        // deadlock on the mutex.
        std::lock_guard<std::mutex> hold(watchdog_lock);
        id = idWatchDog;
        if (id == 0) {
            queue.push_back(cMSG{msg, wParam, lParam});
            return;
        }
    }
    if (id != cNoWatchDog)
        poster.load()(id, cMSG{msg, wParam, lParam});
}

void SetWatchDogID(unsigned long id) {
    std::vector<cMSG> waiting;
    {
        std::lock_guard<std::mutex> hold(watchdog_lock);
        // The first non-zero id stays; later calls change nothing.
        if (idWatchDog != 0)
            return;
        idWatchDog = id;
        // A copy, so cWatchDogQueue still returns these messages afterwards.
        waiting = queue;
    }
    if (id == 0 || id == cNoWatchDog)
        return;
    for (const cMSG& m : waiting)
        poster.load()(id, m);
}

std::vector<cMSG> cWatchDogQueue() {
    std::lock_guard<std::mutex> hold(watchdog_lock);
    return queue;
}

cThreadPoster cSetWatchDogPoster(cThreadPoster p) {
    // Returns the former poster for the caller to restore; null selects the platform's.
    return poster.exchange(p ? p : &platform_post);
}

cWatchDogSend::cWatchDogSend()
    : event_(platform::open_named_event("EreignisOrvanta")), slot_(this, &cWatchDogSend::send) {
    signal_.connect(slot_);
}

cWatchDogSend::~cWatchDogSend() {
    if (event_)
        platform::close_named_event(event_);
}

void cWatchDogSend::send() {
    PostWatchDog(cWatchDogAlive, 0, 0);
    if (event_)
        platform::set_named_event(event_);
}

namespace cat {

void watchdog_load() {
    if (made)
        return;
    new (&holder.g) WatchdogGlobals;
    made = true;
    sig_init.connect(holder.g.detect);
}

void watchdog_unload() {
    if (!made)
        return;
    made = false;
    holder.g.~WatchdogGlobals();
}

}  // namespace cat
