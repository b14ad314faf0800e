/*
 * Links handlers into a circular, doubly linked ring whose head is the cHandlerList itself, and
 * passes drawing, mouse and command calls along it. A call enters at one handler and follows next_
 * until is_end, which holds for the head and for a handler in no list. The Do methods differ in
 * when they ask their own handler and in whether answers are added up or the first non-zero one
 * wins. Signaled handlers are also joined by signals, so that one can suspend the others.
 */
#include "cwin/handler.h"

cHandler::cHandler(cHandler* where) : next_(this), prev_(this) { link(where); }

cHandler::cHandler(head_tag) noexcept : next_(this), prev_(this) {}

cHandler::~cHandler() {
    // Kept aside because base_ is cleared before the signal goes out, and the listeners still need
    // to learn which list was left.
    cHandlerList* former = base_;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    next_ = prev_ = this;
    base_ = nullptr;
    removed.emit(this, former);
}

bool cHandler::is_end() const noexcept {
    return base_ == nullptr || static_cast<const cHandler*>(base_) == this;
}

void cHandler::link(cHandler* where) {
    if (!where || where == this)
        return;
    // A handler whose next_ is itself is alone. One that is linked elsewhere leaves there first,
    // so a move emits removed and then inserted.
    if (next_ != this)
        unlink();
    // The new place is directly before where. With the head as where that is the end of the list:
    // A, B, head becomes A, B, this, head.
    prev_ = where->prev_;
    next_ = where;
    where->prev_->next_ = this;
    where->prev_ = this;
    base_ = where->base_;
    inserted.emit(this);
}

void cHandler::unlink() {
    cHandlerList* former = base_;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    next_ = prev_ = this;
    base_ = nullptr;
    removed.emit(this, former);
}

// Own answer first, then the rest; the sum.
int cHandler::DoClipBg(QPainter& dc) {
    int r = OnClipBg(dc);
    return is_end() ? r : r + next_->DoClipBg(dc);
}

int cHandler::DoEraseBg(QPainter& dc) {
    int r = OnEraseBg(dc);
    return is_end() ? r : r + next_->DoEraseBg(dc);
}

int cHandler::DoEnter(const cPoint& at) {
    int r = OnEnter(at);
    return is_end() ? r : r + next_->DoEnter(at);
}

int cHandler::DoCreatePopup(const cPoint& at, cwMenuColl& menu) {
    int r = OnCreatePopup(at, menu);
    return is_end() ? r : r + next_->DoCreatePopup(at, menu);
}

// The rest draws first, so that this handler draws on top of those nearer the head.
int cHandler::DoDraw(QPainter& dc, const cUpdateRgns* rgns) {
    int r = is_end() ? 0 : next_->DoDraw(dc, rgns);
    return r + OnDraw(dc, rgns);
}

// The successor is taken first: a handler may unlink itself in OnMouse.
int cHandler::DoMouse(const cPoint& at, int a, int b) {
    cHandler* successor = is_end() ? nullptr : next_;
    int r = OnMouse(at, a, b);
    return successor ? r + successor->DoMouse(at, a, b) : r;
}

// The first non-zero answer stops the walk.
int cHandler::DoSetCursor(const cPoint& at) {
    int r = OnSetCursor(at);
    return r || is_end() ? r : next_->DoSetCursor(at);
}

int cHandler::DoDropFile(const char* file, const cPoint& at) {
    int r = OnDropFile(file, at);
    return r || is_end() ? r : next_->DoDropFile(file, at);
}

// A plain handler only passes these on.
int cHandler::DoCommand(int id) { return is_end() ? 0 : next_->DoCommand(id); }

int cHandler::DoUpdateCommand(int id) { return is_end() ? 0 : next_->DoUpdateCommand(id); }

int cHandler::DoGetMessageString(int id, std::string& text) {
    return is_end() ? 0 : next_->DoGetMessageString(id, text);
}

// The head is its own base, which is how is_end recognises it.
cHandlerList::cHandlerList() noexcept : cHandler(head_tag{}) { base_ = this; }

cHandlerList::~cHandlerList() { erase(); }

// The list owns its handlers, so they must come from new. Each destructor takes its handler out of
// the ring, which moves next() on until only the head is left.
void cHandlerList::erase() {
    while (next() != this)
        delete next();
}

cSignaledHandler::cSignaledHandler(cHandler* where)
    : cHandler(where), suspend_slot(this, &cSignaledHandler::Suspend) {
    if (!where)
        return;
    // The base constructor has already linked this handler, so the round trip from where also
    // meets it. Its own signal is then connected to its own slot once, and the s != this test
    // prevents a second connection.
    cHandler* h = where;
    do {
        if (auto* s = dynamic_cast<cSignaledHandler*>(h)) {
            s->suspend.connect(suspend_slot);
            if (s != this)
                suspend.connect(s->suspend_slot);
        }
        h = h->next();
    } while (h != where);
}

// Counts rather than switches: on, on, off leaves 1, still suspended. An off without a matching on
// is ignored, so the count does not drop below zero.
void cSignaledHandler::Suspend(cSignaledHandler*, bool on) {
    if (on)
        ++suspended_;
    else if (suspended_ > 0)
        --suspended_;
}
