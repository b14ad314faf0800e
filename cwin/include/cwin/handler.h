// Handler chains: every window, document and template that takes commands owns a circular,
// doubly linked chain of handlers headed by a cHandlerList. Each kind of request has its own
// rule for combining the handlers' answers and for stopping (see handler.cpp).
#pragma once

#include <string>

#include "core/csignal.h"
#include "cwin/geometry.h"

class QPainter;
class cHandlerList;
class cwMenuColl;
class cUpdateRgns;  // passed by pointer only

class cHandler {
public:
    // Unlinked; with `where`, linked in front of it (at the end when `where` is a head).
    explicit cHandler(cHandler* where = nullptr);
    // Leaves the chain (emitting `removed`), then fires `deleted`.
    virtual ~cHandler();
    cHandler(const cHandler&) = delete;
    cHandler& operator=(const cHandler&) = delete;

    virtual int OnClipBg(QPainter&) { return 0; }
    virtual int DoClipBg(QPainter& dc);
    virtual int OnEraseBg(QPainter&) { return 0; }
    virtual int DoEraseBg(QPainter& dc);
    virtual int OnDraw(QPainter&, const cUpdateRgns*) { return 0; }
    virtual int DoDraw(QPainter& dc, const cUpdateRgns* rgns);
    virtual int OnCommand() { return 0; }
    virtual int DoCommand(int id);
    virtual int OnUpdateCommand() { return 0; }
    virtual int DoUpdateCommand(int id);
    virtual int DoDropFile(const char* file, const cPoint& at);
    virtual int OnDropFile(const char*, const cPoint&) { return 0; }
    virtual int OnGetMessageString(std::string&) { return 0; }
    virtual int DoGetMessageString(int id, std::string& text);
    virtual int OnMouse(const cPoint&, int, int) { return 0; }
    virtual int DoMouse(const cPoint& at, int a, int b);
    virtual int OnSetCursor(const cPoint&) { return 0; }
    virtual int DoSetCursor(const cPoint& at);
    virtual int OnEnter(const cPoint&) { return 0; }
    virtual int DoEnter(const cPoint& at);
    virtual int OnCreatePopup(const cPoint&, cwMenuColl&) { return 0; }
    virtual int DoCreatePopup(const cPoint& at, cwMenuColl& menu);

    // Does nothing for null; otherwise leaves the current chain (as unlink) and goes in
    // front of `where`, taking its head, then emits `inserted`.
    void link(cHandler* where);
    // Closes the gap, points to itself, clears the head, then emits `removed`.
    void unlink();

    cHandler* next() const noexcept { return next_; }
    cHandler* prev() const noexcept { return prev_; }
    cHandlerList* base() const noexcept { return base_; }
    cHandlerList* list() const noexcept { return base_; }
    bool is_linked() const noexcept { return next_ != this && base_ != nullptr; }
    // A walk stops here: no head, or the head itself.
    bool is_end() const noexcept;

    const cDeleteSignal& delete_signal() const noexcept { return deleted; }

    // Declared first so that it fires last, after the other members are gone.
    cDeleteSignal deleted;
    cSignal1<cHandler*> inserted;
    cSignal2<cHandler*, cHandlerList*> removed;

protected:
    // The head of a chain of one.
    struct head_tag {};
    explicit cHandler(head_tag) noexcept;

private:
    friend class cHandlerList;
    cHandler* next_;
    cHandler* prev_;
    cHandlerList* base_ = nullptr;
};

// The head of a chain. Deleting it deletes every handler still in its chain, first to last.
class cHandlerList : public cHandler {
public:
    cHandlerList() noexcept;
    ~cHandlerList() override;

    cHandler* begin() const noexcept { return next(); }
    cHandler* rbegin() const noexcept { return next(); }
    const cHandler* end() const noexcept { return this; }
    const cHandler* rend() const noexcept { return this; }
    bool empty() const noexcept { return next() == this; }
    void erase();
};

// A handler that suspends and resumes every signaled handler of its chain through its
// `suspend` signal; the walk rules ignore the count.
class cSignaledHandler : public cHandler {
public:
    explicit cSignaledHandler(cHandler* where = nullptr);

    virtual void Suspend(cSignaledHandler* from, bool on);
    int iGetSuspend() const noexcept { return suspended_; }

    cSignal2<cSignaledHandler*, bool> suspend;
    cSlot2<cSignaledHandler, cSignaledHandler*, bool> suspend_slot;

private:
    int suspended_ = 0;
};

class cManipulator : public cSignaledHandler {
public:
    explicit cManipulator(cHandler* where = nullptr) : cSignaledHandler(where) {}
    virtual int Manipulate() = 0;
    virtual cHandler* pGetFirst() { return nullptr; }
};
