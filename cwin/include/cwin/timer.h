// Timers that call back after a duration on the GUI thread. Before the main window exists a
// started timer waits on the idle signal and starts for real on the first idle pass that
// finds one.
#pragma once

#include <memory>

#include "core/csignal.h"

class QTimer;

class cwTimer {
public:
    cwTimer();
    cwTimer(unsigned duration, bool start, bool restart);
    virtual ~cwTimer();
    cwTimer(const cwTimer&) = delete;
    cwTimer& operator=(const cwTimer&) = delete;

    virtual void start();
    virtual void kill();
    // Emits both expiry signals; subclasses add their own work.
    virtual void ontimer();

    bool running() const { return running_; }
    bool idle_mode() const { return idle_; }
    unsigned duration() const { return duration_; }
    void duration(unsigned ms) { duration_ = ms; }
    bool restart() const { return restart_; }
    void restart(bool on) { restart_ = on; }
    unsigned id() const { return id_; }
    unsigned systime() const { return systime_; }

    cSignal1<cwTimer*> expired;
    cSignal expired_plain;

    // The one expiry procedure: runs the listed timer of that id; unknown ids are ignored.
    static void timer_proc(unsigned id);

private:
    std::unique_ptr<QTimer> timer_;
    bool running_ = false;
    bool idle_ = false;
    unsigned id_;
    unsigned systime_ = 0;
    unsigned duration_ = 0;
    bool restart_ = false;
    cSlot<cwTimer> idle_slot_;
};

// A one-second timer that keeps the watchdog informed while a modal dialog runs.
class cDlgIdleTimer : public cwTimer {
public:
    cDlgIdleTimer();
    ~cDlgIdleTimer() override;
    void ontimer() override;

private:
    void* event_;
};
