#include "msgwindow/msgwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "baslen/errtag.h"
#include "core/ccout.h"
#include "cwin/mainframe.h"
#include "cwin/menuhandler.h"
#include "cwin/queuedcall.h"
#include "cwin/window.h"
#include "msgwindow/editor.h"
#include "msgwindow/txtout.h"
#include "platform/heldfolder.h"

cSignal sig_onhelpfinder;
cSignal1<int> sig_onhelpcontext;

namespace {

// The receiver on the GUI thread that drains the queue.
class cMsgPump : public QObject {
public:
    ~cMsgPump() override;
};

void drain_queue();

// Every piece of the output stream buffer, from any thread, in the order it came; the GUI
// thread hands the pieces to the message views. No writer waits for the GUI.
//
// A run writes tens of thousands of lines: the views take everything queued in one edit, and
// the next edit comes a short pause later at the earliest, so that a view's work grows with
// the time the output streams in, not with its lines.
class cMsgQueue {
public:
    using clock = std::chrono::steady_clock;

    cMsgQueue() : feeder_(this, &cMsgQueue::push) { cOutSigStreambuf.sig_out.connect(feeder_); }
    ~cMsgQueue() {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.clear();
        pending_bytes_ = 0;
    }

    // Made on the GUI thread by the first message view.
    void start() {
        std::lock_guard<std::mutex> hold(lock_);
        if (!pump_ && qApp) {
            pump_ = new cMsgPump;
            pump_->setParent(qApp);  // goes with the application
            timer_ = new QTimer(pump_);
            timer_->setSingleShot(true);
            QObject::connect(timer_, &QTimer::timeout, pump_, [this] { drain(true); });
        }
    }
    void pump_gone(cMsgPump* pump) {
        std::lock_guard<std::mutex> hold(lock_);
        if (pump_ == pump) {
            pump_ = nullptr;
            timer_ = nullptr;
            pending_.clear();
            pending_bytes_ = 0;
            posted_ = false;
        }
    }

    // Message views come and go on the GUI thread.
    void attach() { ++views_; }
    void detach() { --views_; }

    // Runs on the writing thread: queues and wakes the GUI thread, never waits for it.
    // Without a message view the text goes to the process's own error output, as it would
    // without the window.
    void push(const char* text) {
        if (!text || !*text)
            return;
        if (views_.load() == 0) {
            to_stderr(text);
            return;
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (!pump_) {
            to_stderr(text);
            return;
        }
        pending_.emplace_back(text);
        pending_bytes_ += pending_.back().size();
        // A GUI thread that is long busy must not make the queue grow without end: what the
        // window could not keep anyway goes first.
        while (pending_bytes_ > max_pending && pending_.size() > 1) {
            pending_bytes_ -= pending_.front().size();
            pending_.pop_front();
        }
        if (!posted_) {
            posted_ = true;
            cwin::invoke(pump_, [] { drain_queue(); });
        }
    }

    // GUI thread: every queued piece, in order, in one emission. Unless `now`, a drain within
    // a pause after the last waits for the rest of it.
    void drain(bool now) {
        const clock::time_point at = clock::now();
        if (!now && at < quiet_until_ && timer_) {
            if (!timer_->isActive())
                timer_->start(static_cast<int>(
                    std::chrono::ceil<std::chrono::milliseconds>(quiet_until_ - at).count()));
            return;
        }
        if (timer_)
            timer_->stop();
        std::vector<std::string> batch;
        {
            std::lock_guard<std::mutex> hold(lock_);
            posted_ = false;
            batch.reserve(pending_.size());
            for (std::string& piece : pending_)
                batch.push_back(std::move(piece));
            pending_.clear();
            pending_bytes_ = 0;
        }
        if (batch.empty())
            return;
        quiet_until_ = at + pause;
        if (views_.load() == 0) {
            for (const std::string& piece : batch)
                to_stderr(piece.c_str());
            return;
        }
        shown.emit(&batch);
    }

    // Emitted on the GUI thread only; the message views listen.
    cSignal1<const std::vector<std::string>*> shown;

private:
    cSlot1<cMsgQueue, const char*> feeder_;
    std::mutex lock_;
    static void to_stderr(const char* text) {
        std::size_t rest = std::strlen(text);
        while (rest > 0) {
            const ssize_t n = ::write(STDERR_FILENO, text, rest);
            if (n <= 0)
                return;
            text += n;
            rest -= static_cast<std::size_t>(n);
        }
    }

    static constexpr std::size_t max_pending = 1 << 20;
    // The shortest time between two drains that the GUI thread asks for itself.
    static constexpr std::chrono::milliseconds pause{40};

    std::deque<std::string> pending_;
    std::size_t pending_bytes_ = 0;
    cMsgPump* pump_ = nullptr;
    bool posted_ = false;
    std::atomic<int> views_{0};
    // GUI thread only.
    QTimer* timer_ = nullptr;
    clock::time_point quiet_until_{};
};

cMsgQueue msg_queue;

void drain_queue() { msg_queue.drain(false); }

cMsgPump::~cMsgPump() { msg_queue.pump_gone(this); }

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool path_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && platform::stat_at(path, st) == 0;
}

cMainFrame* main_frame() { return dynamic_cast<cMainFrame*>(cwin::main_window()); }

std::string caret_line_text(const QPlainTextEdit* edit, int max) {
    return edit->textCursor().block().text().left(max).toStdString();
}

}  // namespace

// ---- cwMsgStruct ----

bool cwMsgStruct::parse(const char* msgline) {
    const std::string s = msgline ? msgline : "";
    const std::size_t open = s.find('(');
    if (open == std::string::npos)
        return false;
    const std::size_t close = s.find(')', open);
    if (close == std::string::npos)
        return false;
    std::size_t p = open + 1;
    while (p < close && std::isspace(static_cast<unsigned char>(s[p])))
        ++p;
    const std::size_t digits = p;
    while (p < close && std::isdigit(static_cast<unsigned char>(s[p])))
        ++p;
    if (p < close && !std::isspace(static_cast<unsigned char>(s[p])))
        return false;
    const int number = p > digits ? std::atoi(s.substr(digits, p - digits).c_str()) : 0;
    const std::string name = trimmed(s.substr(0, open));
    if (!path_exists(name))
        return false;
    std::size_t t = close + 1;
    while (t < s.size() && (std::isspace(static_cast<unsigned char>(s[t])) || s[t] == ':'))
        ++t;
    file = name;
    line = number;
    text = s.substr(t);
    return true;
}

std::ostream& operator<<(std::ostream& os, const cwMsgStruct& msg) {
    return os << msg.file << " (" << msg.line << "): " << msg.text;
}

int msg_help_context(const char* text) {
    constexpr int help_index = 57666;
    const std::string s = text ? text : "";
    std::size_t at = std::string::npos;
    for (const char* word : {"ERROR", "DOC ERROR", "WARNING"})
        if ((at = s.find(word)) != std::string::npos)
            break;
    if (at == std::string::npos)
        return help_index;
    const std::size_t blank = s.find(' ', at);
    const std::size_t colon = blank == std::string::npos ? blank : s.find(':', blank);
    if (colon == std::string::npos)
        return help_index;
    const std::string number = trimmed(s.substr(blank, colon - blank));
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != 0 || n < 0 || n > 0xFFFF)
        return help_index;
    return 589824 + static_cast<int>(n);
}

// ---- cTxtOut ----

namespace {

// The limits count the text as the window holds it on disk and in the clipboard: every line
// break is CR-LF, two characters.
int crlf_length(const QTextDocument& d) { return d.characterCount() - 1 + d.blockCount() - 1; }

// The position in the document of the character that stands at `chars` in that count; a
// count that falls inside a line break gives the break.
int crlf_to_position(const QTextDocument& d, int chars) {
    int counted = 0;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        const int text = b.length() - 1;
        if (chars <= counted + text || !b.next().isValid())
            return b.position() + std::min(chars - counted, text);
        if (chars < counted + text + 2)
            return b.position() + text;
        counted += text + 2;
    }
    return 0;
}

// Takes a text apart at lines as a cut of the window does: at least cut_chars characters
// from the front, then the rest of the line the cut ends in. Counted as crlf_length does.
std::size_t cut_length(const std::string& text) {
    const std::size_t cut = static_cast<std::size_t>(cTxtOut::cut_chars());
    std::size_t counted = 0, at = 0;
    for (; at < text.size(); ++at) {
        const std::size_t width = text[at] == '\n' ? 2 : 1;
        if (counted + width > cut)
            break;
        counted += width;
    }
    const std::size_t end = text.find('\n', at);
    return end == std::string::npos ? text.size() : end + 1;
}

std::size_t crlf_size(const std::string& text) {
    return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::atomic<int> window_max_chars{cTxtOut::default_max_chars};

}  // namespace

int cTxtOut::max_chars() { return window_max_chars.load(); }
int cTxtOut::cut_chars() { return max_chars() - max_chars() / 4; }
void cTxtOut::set_max_chars(int chars) { window_max_chars = std::max(chars, least_max_chars); }

cTxtOut::cTxtOut(cDoc* doc)
    : cViewBase(doc), out_slot(this, &cTxtOut::out), batch_slot(this, &cTxtOut::out_batch) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing is undone in a view that only appends: a run's lines must not pile up there.
    document()->setUndoRedoEnabled(false);
    // The whole of every message is seen: a long one wraps, at a blank or, in a long path,
    // anywhere.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QScrollBar* bar = verticalScrollBar();
    // Only the user moves the view away from the end or back to it: a value that a shorter
    // range clamped (the text was cut) is no move of theirs.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        const bool clamped = range_value_ > bar->maximum() && value == bar->maximum();
        range_value_ = -1;
        if (!own_move_ && !clamped) {
            follow_ = value >= bar->maximum();
            top_ = QTextCursor();  // where the user put it now, not where it was
            // A key that moves the caret to the end scrolls the view there in steps: once they
            // are done, a view that shows the last line follows.
            if (!follow_)
                recheck_end();
        }
    });
    // Paging with the bar moves the view without telling the bar's listeners.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { recheck_end(); });
    // Lines are laid out after they are added, and wrapped lines and a resize change the
    // range then: a view that follows stays at the end, also once Qt has put its view back
    // where its first line was.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        range_value_ = bar->value();  // the bar clamps it right after this
        if (follow_) {
            to_end();
            to_end_later();
        }
    });
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    msg_queue.start();
    msg_queue.shown.connect(batch_slot);
    msg_queue.attach();
    std::cerr.flush();
}

cTxtOut::~cTxtOut() { msg_queue.detach(); }

void cTxtOut::out(const char* text) {
    if (!text || !*text)
        return;
    out(std::vector<std::string>{text});
}

void cTxtOut::out(const std::vector<std::string>& texts) {
    QTextDocument* d = document();
    // The texts joined as they would stand, each after the window's cut before it.
    std::string added;
    std::size_t last = 0;       // where the last text starts in `added`
    bool last_starts_line = false;
    bool bell = false;
    int length = d->characterCount() - 1;
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        const char* from = text.c_str();
        const bool empty = length == 0 && added.empty();
        if (empty)
            while (*from == '\n' || *from == '\r')
                ++from;
        bool rang = false;
        std::string converted = cConvertNl(from, &rang);
        std::erase(converted, '\r');  // the widget keeps LF line ends
        bell = bell || rang;
        last = added.size();
        last_starts_line = (text[0] == '\n' || text[0] == '\r') && !empty;
        added += converted;
    }
    if (added.empty())
        return;
    // What is added past the limit is cut in the same steps; then nothing older stays.
    bool drop_old = false;
    std::size_t dropped = 0;
    const long max = max_chars();
    while (crlf_size(added) > static_cast<std::size_t>(max)) {
        const std::size_t n = cut_length(added);
        added.erase(0, n);
        dropped += n;
        drop_old = true;
    }

    cDoc* doc = GetDocument();
    const bool modified = doc && doc->IsModified();
    // A view the user scrolled keeps showing the same line while older lines are cut above it:
    // a cursor at that line moves with the edit.
    if (!follow_)
        hold_top();
    own_move_ = true;

    QTextCursor c(d);
    c.beginEditBlock();
    if (drop_old) {
        c.select(QTextCursor::Document);
        c.removeSelectedText();
    } else {
        // The window's text before the new: cut while it is over the limit, as it would be
        // before each piece of the batch came: all but the last piece count.
        const long before_last = static_cast<long>(crlf_size(added.substr(0, last)));
        while (crlf_length(*d) > 0 && crlf_length(*d) + before_last > max) {
            // Cut a block at once, then the rest of the line the cut ends in.
            c.setPosition(0);
            c.setPosition(crlf_to_position(*d, cut_chars()), QTextCursor::KeepAnchor);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }
    length = d->characterCount() - 1;
    c.movePosition(QTextCursor::End);
    c.insertText(QString::fromUtf8(added));
    c.endEditBlock();
    // The caret stands where the last text begins (a text that begins a line: on its line).
    std::size_t caret = 0;
    if (last >= dropped)
        caret = QString::fromUtf8(added.data(), static_cast<qsizetype>(last - dropped)).size() +
                (last_starts_line ? 1 : 0);
    c.setPosition(std::min(length + static_cast<int>(caret), d->characterCount() - 1));
    setTextCursor(c);
    // At the end the view follows the newest line; elsewhere it stays where the user put it.
    if (follow_) {
        to_end();
        to_end_later();
    } else {
        to_top();
        to_top_later();
    }
    own_move_ = false;
    if (bell)
        QApplication::beep();
    d->setModified(false);
    if (doc && doc->IsModified() != modified)
        doc->setmodified_title(modified);
}

bool cTxtOut::shows_end() const {
    // The last line's caret, as Qt brings it into view: a font whose rows are taller than its
    // caret (a leading, a fractional height) leaves the row's foot below the view while the
    // line is shown whole, which the bar counts as a row not reached.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QRect r = cursorRect(end);
    return r.top() >= 0 && r.bottom() <= viewport()->height();
}

void cTxtOut::recheck_end() {
    if (recheck_queued_)
        return;
    recheck_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        recheck_queued_ = false;
        const bool at_end = verticalScrollBar()->value() >= verticalScrollBar()->maximum() || shows_end();
        if (at_end != follow_)
            top_ = QTextCursor();
        follow_ = at_end;
    });
}

// Qt scrolls to the caret without telling the bar's listeners: where a key took the view is
// looked at once it is there.
void cTxtOut::keyPressEvent(QKeyEvent* event) {
    QPlainTextEdit::keyPressEvent(event);
    recheck_end();
}

void cTxtOut::to_end() {
    const bool own = own_move_;
    own_move_ = true;
    // Qt counts a line that is not laid out yet as one row: the last lines that fill the view
    // are laid out first, or the end of the range stops short of the end of a wrapped text.
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout()) {
        qreal height = 0;
        for (QTextBlock b = document()->lastBlock(); b.isValid() && height <= viewport()->height();
             b = b.previous())
            height += layout->blockBoundingRect(b).height();
        // Laying out does not tell the view: its range follows the rows only when told.
        if (!sizing_) {
            sizing_ = true;
            Q_EMIT layout->documentSizeChanged(layout->documentSize());
            sizing_ = false;
        }
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    // A text replaced as a whole leaves the bar at its old value and the view at the top: a
    // bar that did not move moves the view no more.
    if (bar->maximum() > 0 && !shows_end()) {
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
    }
    own_move_ = own;
}

void cTxtOut::to_end_later() {
    if (end_queued_)
        return;
    end_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        end_queued_ = false;
        if (follow_)
            to_end();
    });
}

void cTxtOut::hold_top() {
    const QTextBlock top = firstVisibleBlock();
    if (!top.isValid())
        return;
    top_ = QTextCursor(top);
    // The row of that line at the top; after a resize the bar may still count the old rows.
    top_row_ = verticalScrollBar()->value() - top.firstLineNumber();
    if (top_row_ < 0 || top_row_ >= std::max(top.lineCount(), 1))
        top_row_ = 0;
}

void cTxtOut::to_top() {
    if (top_.isNull())
        return;
    const bool own = own_move_;
    own_move_ = true;
    const QTextBlock block = top_.block();
    verticalScrollBar()->setValue(block.firstLineNumber() + std::min(top_row_, block.lineCount() - 1));
    own_move_ = own;
}

// Qt puts its view back at the row it showed before an edit, some time after it: the line the
// user put at the top is shown again then.
void cTxtOut::to_top_later() {
    if (top_queued_)
        return;
    top_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        top_queued_ = false;
        if (!follow_)
            to_top();
    });
}

void cTxtOut::follow() {
    follow_ = true;
    to_end();
}

void cTxtOut::clr() {
    cDoc* doc = GetDocument();
    const bool modified = doc && doc->IsModified();
    follow_ = true;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    setTextCursor(c);
    ensureCursorVisible();
    document()->setModified(false);
    if (doc && doc->IsModified() != modified)
        doc->setmodified_title(modified);
}

bool cTxtOut::treatline(const char* line) {
    cwMsgStruct msg;
    if (!msg.parse(line))
        return false;
    open_editor_on_msg(msg);
    return true;
}

void cTxtOut::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::string line =
        cursorForPosition(event->position().toPoint()).block().text().left(240).toStdString();
    if (!line.empty() && treatline(line.c_str())) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

// ---- gMsgDoc, gMsgView ----

bool gMsgDoc::SaveModified() { return !isblockeddelete() && cDoc::SaveModified(); }

bool gMsgView::treatline(const char* line) {
    gErrTag tag;
    gErrTag::parse_string(line ? line : "", tag);
    if (tag.file.empty() || tag.line <= 0)
        return false;
    Msg::cur_errtaglist().goto_errtag(tag);
    return true;
}

bool gMsgView::event(QEvent* event) {
    // F1 and F4 belong to the view, not to shortcuts of the frame.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_F4) {
            event->accept();
            return true;
        }
    }
    return cTxtOut::event(event);
}

void gMsgView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_F1:
        if (shift)
            sig_onhelpcontext.emit(msg_help_context(caret_line_text(this, 1023).c_str()));
        else
            sig_onhelpfinder.emit();
        return;  // the system's help request is swallowed
    case Qt::Key_F4:
        Msg::cur_errtaglist().goto_inputkey(shift ? -gErrTagList::key_f4 : gErrTagList::key_f4);
        break;
    default: break;
    }
    cTxtOut::keyPressEvent(event);
}

// ---- the template and the entry points ----

cMdiTemplate* msg_template() {
    static std::unique_ptr<cMdiTemplate> tmpl;
    if (!tmpl)
        tmpl = std::make_unique<cMdiTemplate>(
            200, [] { return new gMsgDoc; }, [](cDoc* d) { return new gMsgView(d); });
    return tmpl.get();
}

void show_msgwindow(bool maximize) {
    cMdiTemplate* tmpl = msg_template();
    if (tmpl->documents().empty())
        return;
    cDoc* doc = tmpl->documents().front();
    if (doc->views().empty() || !doc->views().front()->frame())
        return;
    cMdiFrame* frame = doc->views().front()->frame();
    if (frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    if (maximize)
        frame->showMaximized();
    else
        frame->showNormal();
    // Every run is followed, wherever the user left the view in the one before.
    if (auto* view = dynamic_cast<cTxtOut*>(doc->views().front()))
        view->follow();
}

void flush_msgwindow() { msg_queue.drain(true); }

void clear_msgwindow() {
    cMainFrame* main = main_frame();
    cMdiFrame* frame = main ? main->active_frame() : nullptr;
    if (auto* view = dynamic_cast<cTxtOut*>(frame ? frame->view() : nullptr))
        view->clr();
}

// ---- handlers ----

namespace {

class gMsgWndOpen : public cMenuHandlerBase {
public:
    gMsgWndOpen() : init_slot_(this, &gMsgWndOpen::at_init) { sig_inittemplates.connect(init_slot_); }

    int OnCommand() override {
        cDoc* doc = msg_template()->OpenDocumentFile(nullptr);
        if (!doc || doc->views().empty() || !doc->views().front()->frame())
            return 1;
        doc->SetTitle(count_ == 0 ? std::string("Messages")
                                  : "Messages " + std::to_string(count_));
        cMdiFrame* frame = doc->views().front()->frame();
        frame->showMaximized();
        if (count_ == 0)
            doc->blockdelete();
        ++count_;
        return 1;
    }

private:
    void at_init() {
        sig_inittemplates.disconnect(init_slot_, true);
        OnCommand();
    }

    int count_ = 0;
    cSlot<gMsgWndOpen> init_slot_;
};

class gMsgWndClear : public cMenuHandlerBase {
public:
    int OnCommand() override {
        clear_msgwindow();
        return 1;
    }
};

cStdNew<cMenuHandlerBase, gMsgWndOpen> new_gMsgWndOpen("gMsgWndOpen");
cStdNew<cMenuHandlerBase, gMsgWndClear> new_gMsgWndClear("gMsgWndClear");

// The templates exist before the first window opens.
void make_templates() {
    msg_template();
    ed_template();
    ed_template_sb();
}
cFunctionSlot<> templates_at_init(&make_templates, sig_inittemplates);

}  // namespace
