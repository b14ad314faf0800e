/*
 * Opens text files in MDI editor windows, saves them, and brings a status-bar editor to the file
 * and line of a message. cwEditData holds the text with CR-LF line ends and remembers the file's
 * own style. cwEditView::apply copies between that text and the widget in both directions. Before
 * a save or a save question, startsave makes the views store their edits, so the data is current
 * when it is written. Each cwEditDocu keeps a stamp of its file from the last read or save; the
 * file watcher and the save path compare it with the disk to notice another program's change.
 * Closing is deferred past the current event, because commands and keys run inside the views that
 * are to go.
 */
#include "msgwindow/editor.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

#include "baslen/errtag.h"
#include "cwin/mainframe.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "cwin/queuedcall.h"
#include "cwin/window.h"
#include "msgwindow/msgwindow.h"
#include "msgwindow/txtout.h"
#include "platform/heldfolder.h"
#include "platform/replacefile.h"
#include "platform/textfile.h"

namespace {

const char* const kReadOnly = "Cannot write\nFile '%s' is read-only";
const char* const kNewerOnDisk =
    "Another program changed the file '%s' since it was read.\n"
    "Write the text of the editor over the newer file?";

// The format must contain "%s": replace throws when find gives npos. The path goes in as plain
// text, so a percent sign in it has no effect.
std::string with_path(const char* format, const std::string& path) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    return text;
}

// The wait cursor while a file is read or written.
class WaitCursor {
public:
    // Override cursors form a stack, so on_ records whether this object pushed one and the
    // destructor has one to pop.
    WaitCursor() : on_(qApp != nullptr) {
        if (on_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// A document's frames go after the current event, so that a command or key handler of one
// of its views never runs on in a deleted view. The document goes with its last frame.
void close_document_later(cDoc* doc) {
    // The frames are gathered before the first is touched, so the walk over views() is over by
    // then. Views without a frame are passed over.
    std::vector<QPointer<cMdiFrame>> frames;
    for (cViewBase* v : doc->views())
        if (v->frame())
            frames.emplace_back(v->frame());
    for (QPointer<cMdiFrame>& f : frames) {
        f->hide();
        f->deleteLater();
    }
}

// Views store their edits, then the save question; false when the user cancelled.
bool query_save(cDoc* doc) {
    bool ok = true;
    // A view that cannot store clears ok, and the save question is then not asked.
    doc->startsave.emit(ok);
    return ok && doc->SaveModified();
}

// Null for a null document, for one without views, and when its first view is of another class.
cwEditView* first_view(cDoc* doc) {
    return doc && !doc->views().empty() ? dynamic_cast<cwEditView*>(doc->views().front())
                                        : nullptr;
}

// The plain and the status-bar template differ in id and frame class; documents, views, file test
// and menu are the same.
std::unique_ptr<cMdiTemplate> make_template(int id, bool status_bar) {
    auto tmpl = std::make_unique<cMdiTemplate>(
        id, [] { return new cwEditDocu; },
        [](cDoc* d) {
            auto* v = new cwEditView(d);
            v->OnUpdate();
            return v;
        },
        &cwEditData::testfile);
    tmpl->extension = ".txt";
    if (status_bar)
        tmpl->frame_factory = [](cMdiTemplate* t, cViewBase* v) { return new cwEditFrameSB(t, v); };
    else
        tmpl->frame_factory = [](cMdiTemplate* t, cViewBase* v) { return new cwEditFrame(t, v); };
    tmpl->LoadMenuA("edite.mnu");
    return tmpl;
}

// Steps to the file and line of a message: a file open in the plain editor moves to the
// status-bar editor (after the save question when it holds edits). Null when nothing opened.
cwEditView* editor_at(const std::string& given, int line) {
    const std::string file = trimmed(given);
    if (file.empty())
        return nullptr;
    // Stays null when the file was open in the plain editor, so that it is read again from disk
    // below, after the user has saved or dropped the edits.
    cDoc* doc = nullptr;
    if (cDoc* plain = ed_template()->existingdocument(file.c_str(), false)) {
        if (!query_save(plain))
            return nullptr;
        close_document_later(plain);
    } else {
        doc = ed_template_sb()->existingdocument(file.c_str(), true);
    }
    if (!doc) {
        doc = ed_template_sb()->OpenDocumentFile(file.c_str());
        if (!doc) {
            cwin::message_box(with_path("Error reading file '%s'", file).c_str(),
                              cwin::MB_OK | cwin::MB_ICONSTOP);
            return nullptr;
        }
        doc->SetTitle(file);
    }
    cwEditView* view = first_view(doc);
    if (!view)
        return nullptr;
    view->goto_line(line);
    view->setFocus();
    view->ensureCursorVisible();
    return view;
}

// Passes null through, so callers can hand over the result of editor_at unchecked.
cwEditFrameSB* sb_frame(cwEditView* view) {
    return view ? dynamic_cast<cwEditFrameSB*>(view->frame()) : nullptr;
}

const char* level_word(int type) {
    switch (type) {
    case 1: return "INFO";
    case 2: return "STAT";
    case 3: return "HINT";
    case 4: return "WARN";
    case 5: return "HINT";
    case 6: return "DOC";
    case 7: return "ERR";
    default: return "";
    }
}

void show_errtag(const gErrTag& tag, int state) {
    cwEditView* view = editor_at(tag.file, tag.line);
    cwEditFrameSB* frame = sb_frame(view);
    if (!frame)
        return;
    // A line of 0 or less shows as 1, which is also where goto_line puts the caret.
    frame->set_pane(0, "Ln " + std::to_string(std::max(tag.line, 1)));
    frame->set_pane(1, level_word(tag.type));
    // States 1 and 2 put the list's limit in the text pane in place of the message.
    if (state == 1 || state == 2) {
        frame->set_pane(2, state == 1 ? "Beginning of error list" : "End of error list");
        QApplication::beep();
    } else {
        frame->set_pane(2, tag.text);
    }
}

// The error-tag list moved: the editor follows on the GUI thread.
void errtag_changed() {
    gErrTagList& list = Msg::cur_errtaglist();
    if (list.empty() || !list.curvalid() || !qApp)
        return;
    // Tag and state are copied here, because the queued call may run after the list has moved on
    // or changed.
    const gErrTag tag = list.curvalue();
    const int state = list.end_state();
    if (QThread::currentThread() == qApp->thread())
        show_errtag(tag, state);
    else
        cwin::invoke(qApp, [tag, state] { show_errtag(tag, state); });
}

// Connected during static initialisation, when there may be no application object yet;
// errtag_changed tests qApp for that.
cFunctionSlot<> errtag_slot(&errtag_changed, Msg::cur_errtaglist().sig_change);

// The files of the open documents are watched, so that a change by another program is seen.
// Set while the program's application object lives.
QFileSystemWatcher* watcher = nullptr;

void schedule_check() {
    // Signals that come while a check is pending are absorbed by it: changes at 0, 50 and 150 ms
    // give one check at 200 ms.
    static bool pending = false;
    if (pending || !qApp)
        return;
    pending = true;
    // A writer may still be at it: the check comes after a short quiet moment.
    QTimer::singleShot(200, qApp, [] {
        // Cleared before the check, so that a change arriving during it schedules another.
        pending = false;
        ed_check_files();
    });
}

QFileSystemWatcher* file_watcher() {
    if (!watcher && qApp) {
        watcher = new QFileSystemWatcher(qApp);
        // The watcher is a child of qApp and dies with it; without this the pointer would dangle.
        QObject::connect(watcher, &QObject::destroyed, [] { watcher = nullptr; });
        QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher,
                         [](const QString&) { schedule_check(); });
        // Coming back to the program checks too, so a change is found even when no fileChanged
        // signal came for it.
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, watcher,
                         [](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 schedule_check();
                         });
    }
    return watcher;
}

// The editor's templates made so far; asking for one makes it.
cMdiTemplate* made_templates[2] = {nullptr, nullptr};

// Watches the files of the open documents, and no others; a file replaced by renaming another
// over it is watched again.
void rewatch() {
    QFileSystemWatcher* w = file_watcher();
    if (!w)
        return;
    QStringList wanted;
    for (cMdiTemplate* t : made_templates)
        if (t)
            for (cDoc* d : t->documents())
                if (!d->GetPathName().empty())
                    wanted << QString::fromStdString(d->GetPathName());
    // A snapshot: the loops below compare against the paths watched before any was removed.
    const QStringList watched = w->files();
    for (const QString& f : watched)
        if (!wanted.contains(f))
            w->removePath(f);
    struct stat st;
    // QFileSystemWatcher drops a path once its file is removed or renamed over, so it is missing
    // from `watched` and is added again here. A file that does not exist at the moment is tried at
    // the next call.
    for (const QString& f : wanted)
        if (!watched.contains(f) && platform::stat_at(f.toStdString(), st) == 0)
            w->addPath(f);
}


}  // namespace

// ---- cwEditData ----

bool cwEditData::testfile(const char* path) {
    // The comparison is case-sensitive and looks at the end of the name: "main.cpp" passes through
    // ".cpp", "MAIN.CPP" does not pass. A null path gives false.
    const std::string p = path ? path : "";
    for (const char* ext : {".txt", ".c", ".cpp", ".h", ".pas", ".p", ".ini", ".cfg", ".col"}) {
        const std::string e = ext;
        if (p.size() >= e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

// Builds the whole text aside and swaps it in at the end, so a failed read leaves the old text and
// line-end style in place.
bool cwEditData::read(const char* path) {
    std::string raw;
    if (!path || platform::read_regular_file(path, raw) != 0)
        return false;
    std::string text;
    // The extra sixteenth leaves room for added CRs: 1600 bytes reserve 1700.
    text.reserve(raw.size() + raw.size() / 16);
    bool any_lf = false, all_crlf = true, any_cr = false;
    // As the analysis reads a file.
    platform::LineEnds ends;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;  // the LF brings its own CR
        // A lone CR that LineEnds does not take as a line end falls through and is kept as an
        // ordinary character.
        if (c == '\r' && ends.ends_line(true)) {
            any_cr = true;
            text += "\r\n";
            continue;
        }
        if (c == '\n') {
            ends.ends_line(false);
            any_lf = true;
            // One LF without a CR before it settles the matter: "a\r\nb\n" leaves all_crlf false,
            // and the file will be saved with LF throughout.
            all_crlf = all_crlf && i > 0 && raw[i - 1] == '\r';
            text += '\r';
        }
        text += c;
    }
    txt_.swap(text);
    // The two flags exclude each other, since one needs an LF and the other needs none. Mixed
    // files and files without line ends have both false, which write takes as LF.
    crlf_ = any_lf && all_crlf && !any_cr;
    cr_ = any_cr && !any_lf;
    changed.emit();
    return true;
}

// The reverse of read. For "a\r\nb" the CR before the LF is skipped, then the LF becomes CR-LF
// with crlf_, CR with cr_, and stays LF with neither. A CR not followed by LF is written as it is.
bool cwEditData::write(const char* path, bool* placed) const {
    std::string out;
    out.reserve(txt_.size());
    for (std::size_t i = 0; i < txt_.size(); ++i) {
        if (txt_[i] == '\r' && i + 1 < txt_.size() && txt_[i + 1] == '\n')
            continue;
        if (txt_[i] == '\n' && (crlf_ || cr_))
            out += '\r';
        if (txt_[i] != '\n' || !cr_)
            out += txt_[i];
    }
    return platform::replace_file(path ? path : "", out, platform::Links::write_through, placed);
}

// ---- cwEditDocu ----

cwDiskStamp cwDiskStamp::of(const std::string& path) {
    // Without a path, or when stat fails, the stamp keeps exists false. Device and inode are
    // recorded besides size and time, so a file renamed over the old one differs even with equal
    // size and time.
    cwDiskStamp s;
    struct stat st;
    if (path.empty() || platform::stat_at(path, st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtime_s = st.st_mtim.tv_sec;
    s.mtime_ns = st.st_mtim.tv_nsec;
    return s;
}

bool cwEditDocu::OnOpenDocument(const char* path) {
    WaitCursor wait;
    if (!data)
        set_data(cRef<cwEditData>(new cwEditData));
    // Taken before the read: a change while reading shows as a change afterwards.
    const cwDiskStamp before = cwDiskStamp::of(path ? path : "");
    // A failed read returns before stamp, path and modified state are touched, so the document
    // still describes what it held.
    if (!data->read(path))
        return false;
    stamp_ = before;
    SetPathName(path, true);
    setmodified_title(false);
    rewatch();
    return true;
}

// Both stamps must exist: a document without a file, or one whose file has been deleted, does not
// count as changed and causes neither a reload nor a question.
bool cwEditDocu::changed_on_disk() const {
    const cwDiskStamp now = cwDiskStamp::of(GetPathName());
    return stamp_.exists && now.exists && !(now == stamp_);
}

// Reloads a document without edits. One with edits is left alone, and the newer file comes up when
// the user saves.
bool cwEditDocu::follow_disk() {
    if (IsModified() || !changed_on_disk())
        return false;
    return OnOpenDocument(GetPathName().c_str());
}

bool cwEditDocu::SaveModified() {
    // Set just while the base class asks. Meanwhile save_question adds its warning, the default
    // button changes, and OnSaveDocument does not ask about the newer file a second time.
    newer_told_ = IsModified() && changed_on_disk();
    const bool saved = cDoc::SaveModified();
    newer_told_ = false;
    return saved;
}

std::string cwEditDocu::save_question() const {
    std::string text = cDoc::save_question();
    if (newer_told_)
        text += "\n\nAnother program changed the file since it was read: Yes writes this text "
                "over the newer file.";
    return text;
}

// Yes would write over the other program's change and No would drop the edits: Enter keeps both.
unsigned cwEditDocu::save_question_default() const {
    return newer_told_ ? unsigned(cwin::MB_DEFBUTTON3) : 0u;
}

// For use after write_failed() gave true, when write_errno_ holds the reason; a zero adds none.
std::string cwEditDocu::write_error(const std::string& path) const {
    std::string text = with_path("Error writing file '%s'", path);
    if (write_errno_ != 0)
        text += std::string(": ") + platform::read_error_text(write_errno_);
    return text;
}

void cwEditDocu::set_data(cRef<cwEditData> d) {
    // The old data is let go first, or its later changes would still reach this document.
    if (data)
        data->changed.disconnect(datachanged, true);
    data = d;
    if (data)
        data->changed.connect(datachanged);
    UpdateAllViews();
}

bool cwEditDocu::OnSaveDocument(const char* path) {
    // Reset at the start, so that after a false return it tells a failed write from a cancelled
    // dialog, a read-only file or a declined question. Callers show write_error just for the
    // failed write.
    write_failed_ = false;
    std::string target = path ? path : "";
    if (target.empty() && !saveasdialog(target))
        return false;
    if (readonly_error(target.c_str(), kReadOnly))
        return false;
    if (!data)
        return true;
    // Asked when the document's own file is overwritten, not when saving under another name. The
    // default button is No, so Enter leaves the newer file as it is.
    if (target == GetPathName() && !newer_told_ && changed_on_disk() &&
        cwin::message_box(with_path(kNewerOnDisk, target).c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION | cwin::MB_DEFBUTTON2) !=
            cwin::IDYES)
        return false;
    bool ok = true;
    // The views store their text after the questions and before the write; without this the file
    // would get the text of the last store.
    startsave.emit(ok);
    if (!ok)
        return false;
    {
        WaitCursor wait;
        // Cleared so that a failure which sets no errno is not reported with an older error.
        errno = 0;
        // Tells two failures apart: false means the file was not replaced, true that the new text
        // is in place and the save goes on to its end.
        bool placed = false;
        if (!data->write(target.c_str(), &placed)) {
            if (!placed) {
                write_errno_ = errno;
                write_failed_ = true;
                return false;
            }
            // Saved, but perhaps not yet on the disk: said as it is, not as a failed save.
            const int error = errno;
            const std::string text =
                with_path("File '%s' was written, but its folder could not be synced to the disk",
                          target) + ": " + std::strerror(error != 0 ? error : EIO) + ".";
            cwin::message_box(text.c_str(), cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
        }
    }
    // Taken after the write, so the watcher's signal for this save finds an equal stamp and causes
    // no reload.
    stamp_ = cwDiskStamp::of(target);
    SetPathName(target, true);
    setmodified_title(false);
    rewatch();
    return true;
}

bool cwEditDocu::saveasdialog(std::string& path) {
    // A name of 2048 characters or more is not offered, and the dialog starts empty. `path`
    // changes just when a name was chosen.
    std::string name = path.size() < 2048 ? path : std::string();
    if (!ed_file_dialog(true, "Save File As", "All Files (*.*)|*.*||", name) || name.empty())
        return false;
    path = name;
    return true;
}

// ---- cwEditView ----

cwEditView::cwEditView(cDoc* doc) : cViewBase(doc) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The caret's line stands out, so that the line of a message is seen at once.
    QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        QTextEdit::ExtraSelection line;
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlpha(40);
        line.format.setBackground(tint);
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = textCursor();
        // With the selection cleared, the full-width format tints the line of the caret rather
        // than the selected text.
        line.cursor.clearSelection();
        setExtraSelections({line});
    });
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
        cDoc* d = GetDocument();
        // setPlainText emits textChanged as typing does; loading_ keeps a fresh load from marking
        // the document modified. The title changes at the first edit, not at each one.
        if (!loading_ && d && !d->IsModified())
            d->setmodified_title(true);
    });
}

cDocT<cwEditData>* cwEditView::editdoc() const {
    return dynamic_cast<cDocT<cwEditData>*>(GetDocument());
}

// Loads the data's text into the widget when store is false and stores the widget's text when it
// is true. It has no failure of its own: even a view without data returns true.
bool cwEditView::apply(bool store) {
    cDocT<cwEditData>* doc = editdoc();
    if (!doc || !doc->data)
        return true;
    if (!store) {
        // Reloading keeps the caret and the view where they were, as far as the text goes.
        const int pos = textCursor().position();
        const int scroll = verticalScrollBar()->value();
        std::string text;
        const std::string& src = doc->data->txt();
        text.reserve(src.size());
        // Drops the CR of each CR-LF pair, since the widget works with LF; other CRs go through.
        for (std::size_t i = 0; i < src.size(); ++i)
            if (src[i] != '\r' || i + 1 >= src.size() || src[i + 1] != '\n')
                text += src[i];
        // A file that is no UTF-8 is taken byte for byte, so that saving it changes no byte.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString shown = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
        latin1_ = utf8.hasError();
        if (latin1_)
            shown = QString::fromLatin1(text.data(), qsizetype(text.size()));
        loading_ = true;
        setPlainText(shown);
        loading_ = false;
        QTextCursor c = textCursor();
        // characterCount includes the final block's separator, so the last position is one less:
        // for a new text "ab" the count is 3, and a caret that stood at 7 goes to 2.
        c.setPosition(std::min(pos, document()->characterCount() - 1));
        setTextCursor(c);
        // Comes last because setting the caret can scroll the view.
        verticalScrollBar()->setValue(scroll);
    } else if (document()->isModified()) {
        // Reached just for an edited widget, so a second, unedited view of the same document does
        // not put its older text over the data.
        std::string text;
        const QString shown = toPlainText();
        // Goes back by the encoding that the load settled on, so untouched bytes of a file that is
        // not UTF-8 come out as they were.
        const QByteArray bytes = latin1_ ? shown.toLatin1() : shown.toUtf8();
        for (char ch : bytes) {
            // Restores the form cwEditData keeps: "a\nb" is stored as "a\r\nb".
            if (ch == '\n')
                text += '\r';
            text += ch;
        }
        doc->data->txt().swap(text);
        // Cleared before the signal, so that a store during the emission would find nothing to do
        // here.
        document()->setModified(false);
        doc->data->changed.emit();
    }
    document()->setModified(false);
    return true;
}

void cwEditView::docommand(int type) {
    auto* doc = dynamic_cast<cwEditDocu*>(GetDocument());
    if (!doc)
        return;
    switch (type) {
    case 1:
        // Save and close. When the save returned false without a failed write, the user cancelled
        // or has been told, so no further message comes.
        if (doc->OnSaveDocument(doc->GetPathName().c_str()))
            close_document_later(doc);
        else if (doc->write_failed())
            cwin::message_box(doc->write_error(doc->GetPathName()).c_str(),
                              cwin::MB_OK | cwin::MB_ICONSTOP);
        break;
    case 2:
        // Closes without saving: with the modified mark gone, the edits are given up.
        doc->setmodified_title(false);
        close_document_later(doc);
        break;
    case 4:
        // Reads the file again and gives up the edits; a document without a path has nothing to
        // return to.
        if (doc->data && !doc->GetPathName().empty())
            doc->OnOpenDocument(doc->GetPathName().c_str());
        break;
    default: break;
    }
}

void cwEditView::goto_line(int line) {
    QTextBlock b = document()->findBlockByNumber(std::max(line - 1, 0));
    QTextCursor c(document());
    if (b.isValid())
        c.setPosition(b.position());
    else
        c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

int cwEditView::caret_line() const { return textCursor().blockNumber() + 1; }

void cwEditView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // Shift passes the negated key. The step may close this very view's document; its frames
        // are deleted after the event, so the base class call below still has a live view.
        Msg::cur_errtaglist().goto_inputkey(shift ? -gErrTagList::key_f4 : gErrTagList::key_f4);
    } else if (event->key() == Qt::Key_F1) {
        if (event->modifiers() & Qt::ShiftModifier)
            sig_onhelpcontext.emit(57666);
        return;  // the system's help request is swallowed
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool cwEditView::event(QEvent* event) {
    // F4 is no shortcut of the frame while an editor has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || key->key() == Qt::Key_F1) {
            // Accepting the override makes Qt deliver the key to keyPressEvent as an ordinary
            // press.
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

// ---- frames ----

cwEditFrame::cwEditFrame(cMdiTemplate* tmpl, cViewBase* view) : cMdiFrame(tmpl, view) {
    StatusBar()->hide();
}

void cwEditFrame::closeEvent(QCloseEvent* event) {
    // The edits are stored before the base class handles the close. A frame without a view, or
    // whose view cannot store, stays open.
    if (!view() || !view()->apply(true)) {
        event->ignore();
        return;
    }
    cMdiFrame::closeEvent(event);
}

cwEditFrameSB::cwEditFrameSB(cMdiTemplate* tmpl, cViewBase* view) : cwEditFrame(tmpl, view) {
    QStatusBar* bar = StatusBar();
    const int widths[3] = {40, 45, 0};
    for (int i = 0; i < 3; ++i) {
        panes_[i] = cwin::plain_label({}, bar);
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        // Widths are in sixths of an average character: at 9 pixels, 40 gives 60 and 45 gives 67.
        // The last pane has no minimum and takes the remaining room through its stretch of 1.
        if (widths[i])
            panes_[i]->setMinimumWidth(bar->fontMetrics().averageCharWidth() * widths[i] / 6);
        bar->addWidget(panes_[i], i == 2 ? 1 : 0);
    }
    // Undoes the hide in the constructor of cwEditFrame, which has run by now.
    bar->show();
}

// Panes count from 0 to 2; another number is ignored here and gives an empty string in pane().
void cwEditFrameSB::set_pane(int pane, const std::string& text) {
    if (pane >= 0 && pane < 3)
        cwin::set_plain_text(panes_[pane], QString::fromUtf8(text));
}

std::string cwEditFrameSB::pane(int pane) const {
    return pane >= 0 && pane < 3 ? panes_[pane]->text().toStdString() : std::string();
}

// ---- templates and opening ----

namespace {

// A template takes its menu, its keys and its command ids from the main window it is made
// under: a later main window gets templates of its own, and the template goes with its
// window, giving back what its handlers hold.
struct MadeTemplate {
    std::unique_ptr<cMdiTemplate> tmpl;
    QPointer<QMainWindow> main;
    // Needed because `main` is null both for a template made without a main window and for one
    // whose window is gone.
    bool made_without_main = false;
};

cMdiTemplate* template_of(MadeTemplate& made, int slot, int id, bool status_bar) {
    QMainWindow* main = cwin::main_window();
    // A template made without a main window is replaced once there is one; a template made under a
    // window is replaced when the current one is another or none.
    const bool stale = made.tmpl && (made.made_without_main ? main != nullptr : made.main != main);
    if (stale) {
        // The slot is emptied before the template is deleted, so that rewatch and ed_check_files
        // do not meet a dangling pointer.
        made_templates[slot] = nullptr;
        made.tmpl.reset();
    }
    if (!made.tmpl) {
        made.tmpl = make_template(id, status_bar);
        made.main = main;
        made.made_without_main = main == nullptr;
        made_templates[slot] = made.tmpl.get();
        if (main)
            QObject::connect(main, &QObject::destroyed, [&made, slot, tmpl = made.tmpl.get()] {
                // The old window may be destroyed after a newer template took this place; the
                // newer one must stay.
                if (made.tmpl.get() != tmpl)
                    return;
                made_templates[slot] = nullptr;
                made.tmpl.reset();
            });
    }
    return made.tmpl.get();
}

}  // namespace

cMdiTemplate* ed_template() {
    // Static because the destroyed handler in template_of keeps a reference to it beyond this
    // call. The slot number must differ from that of the other template.
    static MadeTemplate made;
    return template_of(made, 0, 202, false);
}

cMdiTemplate* ed_template_sb() {
    static MadeTemplate made;
    return template_of(made, 1, 201, true);
}

bool open_file(const char* path) {
    cMdiTemplate* tmpl = ed_template();
    const std::string p = path ? path : "";
    // A file already open counts as success and is not read again.
    if (tmpl->existingdocument(p.c_str(), true))
        return true;
    cDoc* doc = tmpl->OpenDocumentFile(p.c_str());
    if (!doc) {
        cwin::message_box(with_path("Error opening file '%s'", p).c_str(),
                          cwin::MB_OK | cwin::MB_ICONSTOP);
        return false;
    }
    doc->SetTitle(doc->GetPathName());
    return true;
}

bool ed_query_save_all() {
    for (cMdiTemplate* t : {ed_template(), ed_template_sb()}) {
        // A copy, so that the loop does not depend on the template's own list while questions are
        // open.
        const std::list<cDoc*> docs = t->documents();
        for (cDoc* d : docs) {
            if (query_save(d))
                continue;
            // Stops at the first document not settled. A cancelled question ends here silently, a
            // failed write with its reason.
            auto* edit = dynamic_cast<cwEditDocu*>(d);
            if (edit && edit->write_failed())
                cwin::message_box(edit->write_error(d->GetPathName()).c_str(),
                                  cwin::MB_OK | cwin::MB_ICONSTOP);
            return false;
        }
    }
    return true;
}

void ed_check_files() {
    for (cMdiTemplate* t : made_templates) {
        if (!t)
            continue;
        const std::list<cDoc*> docs = t->documents();
        for (cDoc* d : docs)
            if (auto* edit = dynamic_cast<cwEditDocu*>(d))
                edit->follow_disk();
    }
    // Also needed when nothing was reloaded: a replaced file has lost its watch even if its
    // document kept its edits.
    rewatch();
}

void open_editor_on_msg(const cwMsgStruct& msg) {
    cwEditFrameSB* frame = sb_frame(editor_at(msg.file, msg.line));
    // Null after a blank name, a cancelled save question or a failed open; editor_at has already
    // reported the last.
    if (!frame)
        return;
    frame->set_pane(0, "Line " + std::to_string(msg.line));
    frame->set_pane(2, msg.text);
}

// `path` is the name first offered and receives the chosen one; on cancel or an empty choice it
// keeps its value and the result is false.
bool ed_file_dialog(bool save, const std::string& title, const std::string& filter,
                    std::string& path, const std::string& folder) {
    cwin::cFileRequest request;
    request.open = !save;
    request.title = title;
    request.filter = filter;
    request.initialdir = folder;
    request.initialfile = path;
    std::string chosen;
    if (!cwin::choose_file(request, chosen, cwin::main_window()) || chosen.empty())
        return false;
    path = chosen;
    return true;
}
