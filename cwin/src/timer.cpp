/*
 * Runs cwTimer objects on single-shot QTimers. A timeout arrives by number at timer_proc(), which
 * finds the timer in the list of running ones, stops it, calls ontimer() and starts it again if it
 * is set to repeat. While there is no main window, start() waits on sig_idle and tries again when
 * that fires. A timer may be destroyed inside its own ontimer().
 */
#include "cwin/timer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <list>
#include <set>

#include "core/cwatchdog.h"
#include "cwin/window.h"
#include "platform/watchdog.h"

namespace {

// Running timers, in the order they were last started.
std::list<cwTimer*>& timer_list() {
    static std::list<cwTimer*> list;
    return list;
}

unsigned next_timer_id = 0xDEADBEE;

// Every timer that exists, so that an expiry notices a timer destroyed by its own ontimer.
std::set<cwTimer*>& live_timers() {
    static std::set<cwTimer*> set;
    return set;
}

// The QTimer whose timeout is being delivered: it must outlive that delivery.
QTimer* firing = nullptr;

}  // namespace

// Counts up before use, so the first timer gets 0xDEADBEF.
cwTimer::cwTimer() : id_(++next_timer_id), idle_slot_(this, &cwTimer::start) {
    live_timers().insert(this);
}

cwTimer::cwTimer(unsigned duration, bool start_now, bool restart) : cwTimer() {
    duration_ = duration;
    restart_ = restart;
    if (start_now)
        start();
}

cwTimer::~cwTimer() {
    kill();
    timer_list().remove(this);
    live_timers().erase(this);
    // Deleting a QTimer inside its own timeout would pull the sender from under Qt, so the event
    // loop deletes it later.
    if (timer_ && timer_.get() == firing)
        timer_.release()->deleteLater();
}

void cwTimer::start() {
    if (running_)
        kill();
    if (!QCoreApplication::instance())
        return;
    if (cwin::main_window()) {
        if (idle_) {
            sig_idle.disconnect(idle_slot_, true);
            idle_ = false;
        }
        timer_list().remove(this);
        timer_list().push_back(this);
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setSingleShot(true);
            const unsigned id = id_;
            // Captures the number, not the object: a number no longer in the list is ignored.
            QObject::connect(timer_.get(), &QTimer::timeout, [id] { cwTimer::timer_proc(id); });
        }
        timer_->start(static_cast<int>(duration_));
        running_ = true;
        return;
    }
    if (!sig_idle.isconnected(idle_slot_))
        sig_idle.connect(idle_slot_);
    idle_ = true;
}

void cwTimer::kill() {
    if (idle_) {
        sig_idle.disconnect(idle_slot_, true);
        idle_ = false;
    }
    if (running_) {
        timer_list().remove(this);
        timer_->stop();
        running_ = false;
    }
}

void cwTimer::ontimer() {
    expired.emit(this);
    expired_plain.emit();
}

void cwTimer::timer_proc(unsigned id) {
    for (cwTimer* t : timer_list()) {
        if (t->id_ != id)
            continue;
        t->systime_ = static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch());
        // Stopped before ontimer(), so that ontimer() may call start() itself.
        t->kill();
        // Kept for nesting: an ontimer() that runs an event loop can let another timer fire
        // meanwhile.
        QTimer* saved = firing;
        firing = t->timer_.get();
        t->ontimer();
        firing = saved;
        if (live_timers().count(t) && t->restart_)
            t->start();
        return;
    }
}

// The base starts a repeating one-second timer before event_ is open; ontimer() can't come in
// between, as timeouts need the event loop.
cDlgIdleTimer::cDlgIdleTimer() : cwTimer(1000, true, true),
      event_(platform::open_named_event("EreignisOrvanta")) {}

cDlgIdleTimer::~cDlgIdleTimer() {
    if (event_)
        platform::close_named_event(event_);
}

void cDlgIdleTimer::ontimer() {
    PostWatchDog(1027, 0, 0);
    if (event_)
        platform::set_named_event(event_);
}
