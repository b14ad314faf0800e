// A small text editor in MDI child frames: two templates over one document and view class,
// the one with a status bar showing the line and message of an error tag.
#pragma once

#include <string>

#include <QPlainTextEdit>

#include "core/cref.h"
#include "core/csignal.h"
#include "cwin/doc.h"

class QLabel;

// The text of an editor document, with CR-LF line ends in memory. A file is written back
// with the line ends it had when read (LF, CR-LF or CR; LF for a new file or one of mixed
// ends).
class cwEditData : public cShared {
public:
    cwEditData() = default;
    cwEditData(const cwEditData&) = delete;
    cwEditData& operator=(const cwEditData&) = delete;

    std::string& txt() { return txt_; }
    const std::string& txt() const { return txt_; }
    // Whether the file's line ends are CR-LF.
    bool crlf() const { return crlf_; }

    // True for the extensions the editor takes (case-sensitive).
    static bool testfile(const char* path);
    // Replaces the text by the file's and emits `changed`; false when it cannot be read.
    bool read(const char* path);
    // Replaces the file by the text; false when that fails (the file is then unchanged, unless
    // placed is set: the new file stands, but its folder could not be synced).
    bool write(const char* path, bool* placed = nullptr) const;

    // The text was replaced as a whole.
    cSignal changed;

private:
    std::string txt_;
    bool crlf_ = false;
    bool cr_ = false;  // the file's line ends are lone CRs
};

// What identifies a file's state on the disk; a file that is not there has none.
struct cwDiskStamp {
    bool exists = false;
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtime_s = 0, mtime_ns = 0;

    static cwDiskStamp of(const std::string& path);
    bool operator==(const cwDiskStamp&) const = default;
};

class cwEditDocu : public cDocT<cwEditData> {
public:
    bool OnOpenDocument(const char* path) override;
    // An empty path asks for a name first. Writing over its own file that another program
    // changed since it was read asks first, unless the save question said so already.
    bool OnSaveDocument(const char* path) override;
    bool SaveModified() override;
    std::string save_question() const override;
    unsigned save_question_default() const override;
    bool saveasdialog(std::string& path) override;
    bool OnNewDocument() override { return false; }
    // Takes `d` as its data (connected to its change slot) and shows it in every view.
    void set_data(cRef<cwEditData> d);
    // Whether the last save failed in writing the file (not by a refusal or a cancel).
    bool write_failed() const { return write_failed_; }
    // The box text of that failure, with the system's reason.
    std::string write_error(const std::string& path) const;

    // Whether its file on the disk is no longer the one it read or wrote last.
    bool changed_on_disk() const;
    // Its file changed on the disk: without edits it reads the file again; with edits it
    // keeps them, and saving asks. True when it read the file again.
    bool follow_disk();

private:
    bool write_failed_ = false;
    int write_errno_ = 0;
    bool newer_told_ = false;
    cwDiskStamp stamp_;
};

class cwEditView : public QPlainTextEdit, public cViewBase {
public:
    explicit cwEditView(cDoc* doc);

    QWidget* widget() override { return this; }
    void OnUpdate() override { apply(false); }
    // false: shows the data's text; true: stores an edited text into the data.
    bool apply(bool store) override;
    // 1 save and close, 2 discard and close, 4 read the file again.
    virtual void docommand(int type);
    // Puts the caret at the start of the line (1 is the first; past the end: the end).
    void goto_line(int line);
    int caret_line() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    cDocT<cwEditData>* editdoc() const;
    bool loading_ = false;
    bool latin1_ = false;  // the text is no UTF-8: one character per byte
};

// An editor frame: before it closes, its view stores its text, so the save question sees it.
class cwEditFrame : public cMdiFrame {
public:
    cwEditFrame(cMdiTemplate* tmpl, cViewBase* view);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// With a status bar of three panes: line, message level, message text.
class cwEditFrameSB : public cwEditFrame {
public:
    cwEditFrameSB(cMdiTemplate* tmpl, cViewBase* view);
    void set_pane(int pane, const std::string& text);
    std::string pane(int pane) const;

private:
    QLabel* panes_[3];
};

// The plain editor and the one with a status bar; each made once, on first use.
cMdiTemplate* ed_template();
cMdiTemplate* ed_template_sb();

// Opens a file in the plain editor, or activates it when it is open there already.
bool open_file(const char* path);

// Asks for every editor document with edits, as closing it does (save, discard, cancel);
// false when the user cancelled or a save failed, and the documents after it are not asked.
// Nothing closes here.
bool ed_query_save_all();

// Every editor document whose file changed on the disk follows it (cwEditDocu::follow_disk).
// Runs by itself when a watched file changes and when the program becomes active again.
void ed_check_files();

// The editor's file chooser: the window framework's one file chooser, so a test answers it
// from the same queue ("file" entries).
bool ed_file_dialog(bool save, const std::string& title, const std::string& filter,
                    std::string& path, const std::string& folder = std::string());
