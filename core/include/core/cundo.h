// A stop watch on the high-resolution counter, and undo lists bounded by the cost of their
// entries.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>

class cStopWatch {
public:
    cStopWatch() { Start(); }
    cStopWatch(const cStopWatch&) = default;
    cStopWatch& operator=(const cStopWatch&) = default;

    // Both readings become now.
    void Start();
    // Seconds from the mark to now; the mark moves to now (a lap).
    double operator()() const;
    // Seconds from the mark to now, moving nothing.
    double Elapsed() const;

    // Seconds per counter tick; 0 until first needed.
    static double freq;

protected:
    std::int64_t clock() const;
    static void queryfreq();

private:
    std::int64_t start_ = 0;
    mutable std::int64_t mark_ = 0;
};

// Writes a lap (moving the mark) as seconds with six decimals and " s".
std::ostream& operator<<(std::ostream& os, const cStopWatch& watch);

// The key that undo entries are looked up by.
class cUndoInfoBase {
public:
    virtual ~cUndoInfoBase();
};

// One change that can be undone.
class cUndo {
public:
    cUndo() = default;
    cUndo(const cUndo&) = default;
    cUndo& operator=(const cUndo&) = default;

    // Undoes the change when the entry belongs to info; true when done.
    virtual bool apply(cUndoInfoBase* info) = 0;
    virtual bool concerns(cUndoInfoBase* info) = 0;
    // The entry that would undo this one's undoing; not used by the lists.
    virtual cUndo* counterpart() = 0;
    // What the list bounds the sum of.
    virtual int costs() = 0;
    // A text for the user; not used by the lists.
    virtual std::string description() const = 0;
    virtual ~cUndo();

    int tag = 0;  // free for the entry's owner
};

// An owning list of undo (or redo) entries, newest first, whose total cost is kept under
// cost_limit when an entry is added.
class cUndoGlobalList {
public:
    static constexpr long long cost_limit = 33554432;  // 2^25

    explicit cUndoGlobalList(bool undo);
    virtual ~cUndoGlobalList();
    cUndoGlobalList(const cUndoGlobalList&) = delete;
    cUndoGlobalList& operator=(const cUndoGlobalList&) = delete;

    bool fActive() const { return active_; }
    bool fIsUndo() const { return undo_; }
    // Switching off deletes every entry.
    void setActive(bool on);
    // Takes u as the newest entry after pushing out the oldest ones while the total is at the
    // limit; false (u stays the caller's) when the list is not active.
    bool add(cUndo* u);
    // Undoes with the newest entry that accepts info and deletes that entry.
    void makeUndo(cUndoInfoBase* info);
    bool fIsUndo(cUndoInfoBase* info) const;
    // The newest entry that concerns info, or null.
    cUndo* find(cUndoInfoBase* info) const;
    // Removes and deletes u when it is in the list.
    void remove(cUndo* u);
    std::size_t size() const { return entries_.size(); }

private:
    long long costs() const;
    void clear();

    bool active_ = true;
    bool undo_;
    std::list<cUndo*> entries_;
};

extern cUndoGlobalList undoGlobalList;
extern cUndoGlobalList redoGlobalList;
