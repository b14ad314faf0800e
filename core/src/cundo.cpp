/*
 * Provides a stopwatch and the global undo and redo lists. The stopwatch counts steady_clock
 * ticks, unaffected by changes to the system time, and scales them to seconds. Each list owns its
 * entries, newest at the front, and drops the oldest when their total cost reaches a limit.
 */
#include "core/cundo.h"

#include <chrono>
#include <mutex>

// ---- cStopWatch ----

double cStopWatch::freq = 0;

namespace {
std::once_flag freq_once;
}

void cStopWatch::queryfreq() {
    std::call_once(freq_once, [] {
        using period = std::chrono::steady_clock::period;
        // Despite its name, freq is seconds per tick: a period of 1/1000000000 gives 1e-9.
        freq = static_cast<double>(period::num) / static_cast<double>(period::den);
    });
}

std::int64_t cStopWatch::clock() const {
    if (freq == 0)
        queryfreq();
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void cStopWatch::Start() { start_ = mark_ = clock(); }

// A lap reading: it moves mark_, so the next call counts from here. Elapsed() reads without moving
// it.
double cStopWatch::operator()() const {
    std::int64_t now = clock();
    double seconds = static_cast<double>(now - mark_) * freq;
    mark_ = now;
    return seconds;
}

double cStopWatch::Elapsed() const { return static_cast<double>(clock() - mark_) * freq; }

// Printing takes a lap too, and so restarts the interval. The stream's precision and flags are put
// back afterwards.
std::ostream& operator<<(std::ostream& os, const cStopWatch& watch) {
    std::streamsize precision = os.precision();
    std::ios::fmtflags flags = os.flags();
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(6);
    os << watch() << " s";
    os.precision(precision);
    os.flags(flags);
    return os;
}

// ---- undo ----

cUndoInfoBase::~cUndoInfoBase() = default;

cUndo::~cUndo() = default;

cUndoGlobalList undoGlobalList(true);
cUndoGlobalList redoGlobalList(false);

cUndoGlobalList::cUndoGlobalList(bool undo) : undo_(undo) {}

cUndoGlobalList::~cUndoGlobalList() { clear(); }

void cUndoGlobalList::clear() {
    while (!entries_.empty()) {
        cUndo* u = entries_.back();
        entries_.pop_back();
        delete u;
    }
}

// Switching off also deletes the entries held so far.
void cUndoGlobalList::setActive(bool on) {
    active_ = on;
    if (!on)
        clear();
}

long long cUndoGlobalList::costs() const {
    long long sum = 0;
    for (cUndo* u : entries_)
        sum += u->costs();
    return sum;
}

// On true the list owns u; on false the caller still does. The cost of u is not counted first:
// with the others one below cost_limit nothing is dropped, and the total may pass the limit.
bool cUndoGlobalList::add(cUndo* u) {
    if (!active_)
        return false;
    while (!entries_.empty() && costs() >= cost_limit) {
        cUndo* oldest = entries_.back();
        entries_.pop_back();
        delete oldest;
    }
    entries_.push_front(u);
    return true;
}

void cUndoGlobalList::makeUndo(cUndoInfoBase* info) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        cUndo* u = *it;
        if (u->apply(info)) {
            // Unlinking invalidates the iterator, so the loop must end here. Entries whose apply()
            // returned false stay listed.
            entries_.remove(u);
            delete u;
            return;
        }
    }
}

bool cUndoGlobalList::fIsUndo(cUndoInfoBase* info) const { return find(info) != nullptr; }

// Returns the newest match, which the list still owns.
cUndo* cUndoGlobalList::find(cUndoInfoBase* info) const {
    for (cUndo* u : entries_)
        if (u->concerns(info))
            return u;
    return nullptr;
}

// Deletes u as well as unlinking it; a pointer not in the list is ignored.
void cUndoGlobalList::remove(cUndo* u) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (*it == u) {
            entries_.erase(it);
            delete u;
            return;
        }
    }
}
