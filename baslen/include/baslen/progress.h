// Progress of a long run and the status bar text of the main window.
#pragma once

#include <functional>

#include "baslen/gstring.h"

// A progress line: the label, the percentage done and "%". Every change of the total or the
// position shows the line as the status text.
class gProgress {
public:
    explicit gProgress(int total);

    int total() const { return total_; }
    int pos() const { return pos_; }
    const gString& text() const { return text_; }
    // Each answers the old total or position, or the new one after an addition.
    int total(int t);
    int inc_total(int n);
    int pos(int p);
    int step(int n);
    // Shown from the next change on.
    void set_text(const gString& label);

    // The line as it would be shown now.
    gString line() const;

private:
    void update() const;

    int total_;
    int pos_;
    gString text_;
};

namespace Baslen {

// The status bar is reached through a sink that the main frame registers. Without a sink
// the text is only recorded. Callable from any thread; the sink runs on the calling thread.
using StatusSink = std::function<void(const gString& text)>;
void SetStatusSink(StatusSink sink);

// remember = true for status messages and restored texts, false for progress lines.
void SetStatus(const gString& text, bool remember);
// The text last set, empty before any.
gString GetStatus();
// The text last set with remember = true.
gString GetRememberedStatus();
// Shows the remembered text again, but only where the text last set is still own (the
// caller's own progress line): a text set since by anyone else stays. One step, under the
// lock that orders every change; true when it was restored.
bool RestoreStatus(const gString& own);

}  // namespace Baslen
