// The read-only text view behind the message window, and message lines taken apart.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QPlainTextEdit>

#include "core/csignal.h"
#include "cwin/doc.h"

class cMdiTemplate;

// One message line taken apart: "file (line): text".
struct cwMsgStruct {
    cwMsgStruct() = default;
    explicit cwMsgStruct(const std::string& s) : text(s) {}

    // Takes "file (line): text" apart; false when the line has no such form or no file or
    // folder of that name exists.
    bool parse(const char* line);

    std::string file;
    int line = 0;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const cwMsgStruct& msg);

// Appends every text of the message display. Texts reach it on the GUI thread only: any
// thread's output goes through one ordered queue that the GUI thread drains.
class cTxtOut : public QPlainTextEdit, public cViewBase {
public:
    // The most characters kept before a cut, and how many a cut removes at least: a quarter
    // of the limit is kept. The limit holds a large run's messages by default; the program
    // sets it from its settings. The smallest limit is 32768.
    static constexpr int default_max_chars = 4 << 20;
    static constexpr int least_max_chars = 32768;
    static int max_chars();
    static int cut_chars();
    // Takes effect at the next text; clamped to at least least_max_chars.
    static void set_max_chars(int chars);

    explicit cTxtOut(cDoc* doc);
    ~cTxtOut() override;

    QWidget* widget() override { return this; }
    // Appends a text; null and empty texts are ignored.
    void out(const char* text);
    // Appends the texts as out() one by one would, in one edit of the document and with one
    // move of the view.
    void out(const std::vector<std::string>& texts);
    // Empties the view, keeping the document's modified state.
    void clr();
    // A double-clicked line: true when it was taken care of.
    virtual bool treatline(const char* line);
    // Shows the newest line and keeps showing the newest lines as they come, until the user
    // scrolls away from the end (a new run calls it).
    void follow();
    bool following() const { return follow_; }

    cSlot1<cTxtOut, const char*> out_slot;
    cSlot1<cTxtOut, const std::vector<std::string>*> batch_slot;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void to_end();
    // Whether the bottom of the last line is in the view.
    bool shows_end() const;
    // Once the events that moved the view are done: it follows when it shows the end.
    void recheck_end();
    // Once Qt has laid out what changed: a view that follows is at the very end then.
    void to_end_later();
    // The line at the top of a view the user scrolled away from the end, kept through edits.
    void hold_top();
    void to_top();
    void to_top_later();
    void out_batch(const std::vector<std::string>* texts) { out(*texts); }

    // The view shows the newest line: set by the user's scrolling to the end, cleared by
    // scrolling away; not by the view's own moves while it lays out or cuts its text.
    bool follow_ = true;
    bool own_move_ = false;
    bool end_queued_ = false;
    bool sizing_ = false;
    bool top_queued_ = false;
    bool recheck_queued_ = false;
    QTextCursor top_;
    int top_row_ = 0;
    // The bar's value when its range last changed, until its value changes: a value past the
    // new maximum is clamped by a shorter text, not moved by the user.
    int range_value_ = -1;
};

// The message window's document and view.
class gMsgDoc : public cDoc {
public:
    // The first message window's document refuses to close while it is blocked.
    bool SaveModified() override;
};

class gMsgView : public cTxtOut {
public:
    explicit gMsgView(cDoc* doc) : cTxtOut(doc) {}
    bool treatline(const char* line) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The template of the message windows, made on first use.
cMdiTemplate* msg_template();

// The help context of a message line: 589824 plus the number after "ERROR", "DOC ERROR" or
// "WARNING", else 57666 (the help index).
int msg_help_context(const char* line);

// Opens the message's file in the status-bar editor at its line.
void open_editor_on_msg(const cwMsgStruct& msg);
