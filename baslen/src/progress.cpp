#include "baslen/progress.h"

#include <mutex>

namespace {

struct StatusState {
    std::mutex lock;
    // Held from a text's change to its hand-off to the sink: the sink gets the texts in the
    // order they were set, whichever threads set them. Recursive, for a sink that sets one.
    std::recursive_mutex order;
    Baslen::StatusSink sink;
    gString text;
    gString remembered;
    gString shown;  // the last text handed to the sink
};

StatusState& status_state() {
    static StatusState state;
    return state;
}

// Under the state's lock: text is shown from now on; the sink to hand it to, outside the lock,
// for the sink may ask for the status text itself.
Baslen::StatusSink show(StatusState& s, const gString& text) {
    s.text = text;
    s.shown = text;
    return s.sink;
}

}  // namespace

gProgress::gProgress(int total) : total_(total), pos_(0) {}

int gProgress::total(int t) {
    int old = total_;
    total_ = t;
    update();
    return old;
}

int gProgress::inc_total(int n) {
    total_ += n;
    update();
    return total_;
}

int gProgress::pos(int p) {
    int old = pos_;
    pos_ = p;
    update();
    return old;
}

int gProgress::step(int n) {
    pos_ += n;
    update();
    return pos_;
}

void gProgress::set_text(const gString& label) { text_ = label; }

gString gProgress::line() const {
    long percent = total_ == 0 ? 0 : long(pos_) * 100 / total_;
    return text_ + mString(percent) + "%";
}

void gProgress::update() const { Baslen::SetStatus(line(), false); }

namespace Baslen {

void SetStatusSink(StatusSink sink) {
    StatusState& s = status_state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = std::move(sink);
    s.shown.clear();
}

void SetStatus(const gString& text, bool remember) {
    StatusState& s = status_state();
    std::lock_guard<std::recursive_mutex> order(s.order);
    StatusSink sink;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A progress step that leaves its line as it was (a page of thousands) shows nothing new
        // to the sink that was handed it: the window would get thousands of texts for a hundred
        // changes.
        if (!remember && s.sink && s.shown == text)
            return;
        if (remember)
            s.remembered = text;
        sink = show(s, text);
    }
    if (sink)
        sink(text);
}

bool RestoreStatus(const gString& own) {
    StatusState& s = status_state();
    std::lock_guard<std::recursive_mutex> order(s.order);
    StatusSink sink;
    gString text;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.text != own)
            return false;
        text = s.remembered;
        sink = show(s, text);
    }
    if (sink)
        sink(text);
    return true;
}

gString GetStatus() {
    StatusState& s = status_state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.text;
}

gString GetRememberedStatus() {
    StatusState& s = status_state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.remembered;
}

}  // namespace Baslen
