/*
 * Ties documents, the views on them, the MDI frames around the views and the templates that create
 * them into one web of mutual pointers. A template builds a document, then a view that registers
 * with it, then a frame, while destruction may start at any of them, so each destructor unhooks
 * itself from its partners before going on. A change signal marks the title as modified and
 * refreshes the views. Menu commands enter at the frame, which records itself as the template's
 * active frame and passes them to the template's handler chain, whose end hands them to the main
 * window's chain.
 */
#include "cwin/doc.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "baslen/pathstring.h"
#include "core/cfname.h"
#include "cwin/mainframe.h"
#include "cwin/menufile.h"
#include "cwin/modal.h"
#include "cwin/window.h"
#include "platform/heldfolder.h"

namespace {

// A null path counts as empty. SetPathName and existingdocument both convert through this
// function, so their paths can be compared as plain strings.
std::string full_path(const char* path) {
    gPathstring p(path ? path : "");
    p.make_absolute().normalize();
    return std::string(p.c_str());
}

const char* const kMark = " *";

}  // namespace

// Returns true only after telling the user that the file exists without its owner write bit. A
// path that cannot be examined gives false, so saving to a new name is not held up.
bool readonly_error(const char* path, const char* format) {
    if (!path || !*path)
        return false;
    struct stat st;
    if (platform::stat_at(path, st) != 0 || (st.st_mode & S_IWUSR))
        return false;
    // Only the first %s is replaced, as plain text and not by printf, so percent signs in the path
    // stay as they are.
    std::string text(format ? format : "%s");
    if (std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    cwin::message_box(text.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
    return true;
}

void setwindowtext(QWidget* wnd, const char* text) {
    const QString t = QString::fromUtf8(text ? text : "");
    if (wnd && wnd->windowTitle() != t)
        wnd->setWindowTitle(t);
}

// ---- cDoc ----

cDoc::cDoc() : datachanged(this, &cDoc::do_datachanged) {}

cDoc::~cDoc() {
    // Set before any frame is deleted: ~cMdiFrame deletes a document left without views unless
    // this flag is up, and would otherwise delete this one a second time.
    closing_ = true;
    deletesignal.emit();
    deletesignal.disconnect();
    // Frames still showing the document go with it.
    while (!views_.empty()) {
        // The view leaves the list and loses its document pointer before its frame is deleted, so
        // ~cViewBase does not search views_ while this loop is emptying it. A view without a frame
        // is only detached.
        cViewBase* v = views_.back();
        views_.pop_back();
        v->doc_ = nullptr;
        if (v->frame_)
            delete v->frame_;
    }
    if (template_)
        template_->docs_.remove(this);
    erase();
}

void cDoc::SetTitle(const std::string& title) {
    title_ = title;
    for (cViewBase* v : views_)
        if (v->frame_)
            v->frame_->OnUpdateFrameTitle(true);
}

void cDoc::SetPathName(const std::string& path, bool) {
    // The title is rebuilt from the new path without a mark, so setmodified_title must follow to
    // put the mark back and refresh the frames.
    path_ = full_path(path.c_str());
    title_ = path_as_title_ ? path_ : extractFileName(path_.c_str(), true);
    setmodified_title(IsModified());
}

// The base version reads nothing and only records the path. An override that returns false makes
// OpenDocumentFile delete the document.
bool cDoc::OnOpenDocument(const char* path) {
    SetPathName(path ? path : "");
    return true;
}

// Writes no data: it only clears the modified state. Overrides do the actual saving, and their
// result becomes the answer of SaveModified.
bool cDoc::OnSaveDocument(const char*) {
    setmodified_title(false);
    return true;
}

void cDoc::OnCloseDocument() {
    if (!isblockeddelete())
        OnCloseDocument(true);
}

// Force skips the check for blocked deletion. The object may be gone on return, so callers must
// not touch it afterwards; closing_ stops a second delete when the call comes from within the
// destructor.
void cDoc::OnCloseDocument(bool force) {
    if (!force && isblockeddelete())
        return;
    if (!closing_)
        delete this;
}

void cDoc::setmodified_title(bool modified) {
    modified_ = modified;
    std::string t = title_;
    const std::size_t mark = t.find(kMark);
    // The mark counts only at the very end. In "a.txt *" it is found at 5 and the size is 7, so 5
    // + 2 matches, and clearing the state cuts the title back to "a.txt".
    const bool present = mark != std::string::npos && mark + 2 == t.size();
    if (modified && !present)
        t += kMark;
    else if (!modified && present)
        t.erase(t.size() - 2);
    title_ = t;
    for (cViewBase* v : views_)
        if (v->frame_)
            v->frame_->OnUpdateFrameTitle(true);
}

void cDoc::do_datachanged() {
    setmodified_title(true);
    UpdateAllViews();
}

void cDoc::UpdateAllViews() {
    for (cViewBase* v : views_)
        v->OnUpdate();
}

// True means the caller may go on: nothing was modified, the user declined to save, or saving
// succeeded. False covers a cancel, a failed save and a blocked document; cancelled_ is set for
// the cancel alone, which saveallmodified relies on.
bool cDoc::SaveModified() {
    cancelled_ = false;
    if (!IsModified())
        return true;
    if (isblockeddelete())
        return false;
    // Brings the document's first frame forward so that the user sees which document the question
    // is about.
    if (!views_.empty() && views_.front()->frame_) {
        cMdiFrame* f = views_.front()->frame_;
        f->showNormal();
        if (f->mdiArea())
            f->mdiArea()->setActiveSubWindow(f);
    }
    const std::string text = save_question();
    switch (cwin::message_box(text.c_str(), cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION |
                                                save_question_default())) {
    case cwin::IDNO: return true;
    case cwin::IDYES: return OnSaveDocument(path_.c_str());
    default: cancelled_ = true; return false;
    }
}

std::string cDoc::save_question() const { return "Save modified document? \n" + path_; }

// ---- cViewBase ----

cViewBase::cViewBase(cDoc* doc) : startsave_slot(this, &cViewBase::do_startsave), doc_(doc) {
    // The order of registration matters later: a view's place in views_ becomes the number in its
    // frame title. The startsave connection lets the view apply its pending input before a save.
    if (doc_) {
        doc_->views_.push_back(this);
        doc_->startsave.connect(startsave_slot);
    }
}

cViewBase::~cViewBase() {
    deletesignal.emit();
    deletesignal.disconnect();
    if (doc_)
        doc_->views_.erase(std::remove(doc_->views_.begin(), doc_->views_.end(), this),
                           doc_->views_.end());
    // The frame must forget the view here, since ~cMdiFrame would otherwise delete the widget of a
    // view already destroyed.
    if (frame_)
        frame_->view_ = nullptr;
    erase();
}

// Once one view has refused, ok stays false and the views after it are not asked to apply.
void cViewBase::do_startsave(bool& ok) { ok = ok && apply(true); }

int cViewBase::DoMouse(const cPoint& at, int a, int b) {
    // The document's handlers get the event whatever the view returned, and the results are added
    // up. DoSetCursor works the same way.
    int r = OnMouse(at, a, b);
    if (cHandlerList* l = doclist())
        r += l->begin()->DoMouse(at, a, b);
    return r;
}

int cViewBase::DoSetCursor(const cPoint& at) {
    int r = OnSetCursor(at);
    if (cHandlerList* l = doclist())
        r += l->begin()->DoSetCursor(at);
    return r;
}

// ---- cMdiFrame ----

cMdiFrame::cMdiFrame(cMdiTemplate* tmpl, cViewBase* view)
    : close_slot(this, &cMdiFrame::doclose), template_(tmpl), view_(view) {
    // Closing the frame deletes it, and its destructor then takes the view and perhaps the
    // document along.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (view_) {
        view_->frame_ = this;
        layout->addWidget(view_->widget(), 1);
    }
    status_ = new QStatusBar(body);
    layout->addWidget(status_);
    setWidget(body);
    if (QMainWindow* main = cwin::main_window()) {
        // The frame starts at 80% of the client area: 1000 by 700 gives 800 by 560. Without a main
        // window the size is left to Qt.
        const QSize client = main->centralWidget() ? main->centralWidget()->size() : main->size();
        resize(int(client.width() * 0.8), int(client.height() * 0.8));
    }
    // Maximised, its title stands in the main window's by Qt's hand: the main title changes,
    // after Qt has put back the title it kept while the frame was maximised.
    QObject::connect(
        this, &QMdiSubWindow::windowStateChanged, this,
        [this] {
            if (auto* main = dynamic_cast<cMainFrame*>(cwin::main_window()))
                if (main->active_frame() == this)
                    main->OnUpdateFrameTitle(true);
        },
        Qt::QueuedConnection);
}

cMdiFrame::~cMdiFrame() {
    // A stale pointer here would let the template go on forwarding commands for a dead frame.
    if (template_ && template_->active_ == this)
        template_->active_ = nullptr;
    // Fetched while the view still exists, because the view is deleted before the document is
    // checked below. That check works because ~cViewBase has by then taken the view out of views_.
    cDoc* doc = document();
    if (view_) {
        view_->frame_ = nullptr;
        delete view_->widget();  // the view goes with its frame
    }
    // The last view of a document takes the document with it.
    if (doc && !doc->closing_ && doc->views_.empty())
        delete doc;
}

void cMdiFrame::closeEvent(QCloseEvent* event) {
    cDoc* doc = document();
    // Only the last view asks about saving, since the document outlives the closing of any other.
    // A refusal ignores the event and the frame stays open.
    if (doc && doc->views_.size() == 1 && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

int cMdiFrame::_DoCommand(int id) {
    if (!template_ || !is_menu_command_id(id))
        return 0;
    // Must be set before the chain runs: the template's own handlers at the end of it forward to
    // the main window only while active_ is set.
    template_->active_ = this;
    return template_->begin()->DoCommand(id);
}

cCmdUI cMdiFrame::_DoCommandUpdate(int id) {
    if (!template_ || !is_menu_command_id(id))
        return cCmdUI{};
    template_->active_ = this;
    return cmd_ui(template_->begin()->DoUpdateCommand(id));
}

bool cMdiFrame::GetMessageString(int id, std::string& text) {
    if (!template_)
        return false;
    template_->active_ = this;
    return template_->begin()->DoGetMessageString(id, text) != 0;
}

void cMdiFrame::OnUpdateFrameTitle(bool add) {
    if (auto* main = dynamic_cast<cMainFrame*>(cwin::main_window())) {
        cDoc* d = document();
        main->OnUpdateFrameTitle(add && (!d || d->add_doctitle_to_maintitle()));
    }
    // With add false only the main window's title is touched; the frame keeps its own.
    if (!add)
        return;
    cDoc* d = document();
    std::string t = d ? d->GetTitle() : windowTitle().toStdString();
    // Several views on one document are told apart by position, counted from 1: the second view of
    // "a.txt" is titled "a.txt:2".
    if (d && d->views_.size() > 1) {
        auto it = std::find(d->views_.begin(), d->views_.end(), view_);
        t += ':';
        t += std::to_string(it - d->views_.begin() + 1);
    }
    setwindowtext(this, t.c_str());
}

void cMdiFrame::doclose() { close(); }

cwMenu* cMdiFrame::GetTheMenu() const { return template_ ? template_->GetTheMenu() : nullptr; }

cHandler* cMdiFrame::begin() const { return template_ ? template_->begin() : nullptr; }

const cHandler* cMdiFrame::end() const { return template_ ? template_->end() : nullptr; }

// ---- cMdiTemplate ----

cMdiTemplate::cMdiTemplate(int resource_id, DocFactory doc, ViewFactory view,
                           bool (*test)(const char*))
    : resource_id_(resource_id), doc_factory_(std::move(doc)), view_factory_(std::move(view)),
      test_(test) {}

cMdiTemplate::~cMdiTemplate() {
    // The loop ends because ~cDoc removes itself from docs_, so the front is a different document
    // each time.
    while (!docs_.empty())
        delete docs_.front();
    erase();
}

void cMdiTemplate::RemoveDocument(cDoc* doc) { docs_.remove(doc); }

cDoc* cMdiTemplate::OpenDocumentFile(const char* path) {
    auto* main = dynamic_cast<cMainFrame*>(cwin::main_window());
    if (!main || !doc_factory_ || !view_factory_)
        return nullptr;
    cDoc* doc = doc_factory_();
    if (!doc)
        return nullptr;
    // The document is linked in before loading, so deleting it on a later failure also takes it
    // off the list. A null path skips loading and gives a new document. Paths already open are not
    // looked for here; existingdocument does that.
    doc->template_ = this;
    docs_.push_back(doc);
    if (path && !doc->OnOpenDocument(path)) {
        delete doc;
        return nullptr;
    }
    cViewBase* view = view_factory_(doc);
    if (!view) {
        delete doc;
        return nullptr;
    }
    cMdiFrame* frame = frame_factory ? frame_factory(this, view) : new cMdiFrame(this, view);
    main->mdiArea()->addSubWindow(frame);
    frame->OnUpdateFrameTitle(true);
    frame->show();
    main->mdiArea()->setActiveSubWindow(frame);
    return doc;
}

// An already open document wins over the other tests. The path is compared as given with the
// absolute names the documents hold, so pass it in absolute form. If a test function is set it
// decides alone, and the extension counts only without one; an empty extension matches nothing.
cMdiTemplate::Confidence cMdiTemplate::MatchDocType(const char* path, cDoc*& match) const {
    const std::string p = path ? path : "";
    match = nullptr;
    for (cDoc* d : docs_)
        if (d->GetPathName() == p) {
            match = d;
            return yesAlreadyOpen;
        }
    if (test_)
        return test_(p.c_str()) ? yesAttemptNative : noAttempt;
    return !extension.empty() && extractExtension(p.c_str()) == extension ? yesAttemptNative
                                                                          : noAttempt;
}

cDoc* cMdiTemplate::existingdocument(const char* path, bool activate) const {
    const std::string full = full_path(path);
    for (cDoc* d : docs_)
        if (d->GetPathName() == full) {
            if (activate && !d->views_.empty() && d->views_.front()->frame_) {
                cMdiFrame* f = d->views_.front()->frame_;
                if (f->mdiArea())
                    f->mdiArea()->setActiveSubWindow(f);
            }
            return d;
        }
    return nullptr;
}

bool cMdiTemplate::saveallmodified(bool closing) {
    // The loop runs over a copy, so its iterators do not depend on changes to docs_ made while
    // saving.
    const std::list<cDoc*> docs = docs_;
    for (cDoc* d : docs) {
        // When closing, blocks are lifted so that SaveModified reaches its question, and only a
        // cancel stops the run. Otherwise the first view that refuses or document that is not
        // saved ends it.
        if (closing)
            d->clear_blocks();
        bool ok = true;
        d->startsave.emit(ok);
        if (!ok && !closing)
            return false;
        const bool saved = d->SaveModified();
        if (closing && d->cancelled_)
            return false;
        if (!closing && !saved)
            return false;
    }
    return true;
}

bool cMdiTemplate::LoadMenuA(const char* file) {
    // The first call gives the template its own copy of the main menu, so items from the file are
    // added there and not to the main window's. The copy stays even if the file is not found.
    if (!menu_) {
        auto* main = dynamic_cast<cMainFrame*>(cwin::main_window());
        menu_ = main ? main->GetTheMenu()->clone() : std::make_unique<cwMenu>();
    }
    const char* found = pGetCfgFileName(file, true);
    if (!found)
        return false;
    const std::string path = found;
    if (!CreateMenuFromFile(this, path.c_str()))
        return false;
    // Remembers the first file that loaded; later files extend the menu but do not replace this
    // name.
    if (menufile_.empty())
        menufile_ = path;
    return true;
}

cAccelTable& cMdiTemplate::accel_table() {
    // The first accelerator of its own starts from the main window's table.
    if (!own_accel_) {
        // The copy is made once, so later changes to the main window's table do not reach this
        // one. The second copy, inherited_, stays as the reference for inherited_accel.
        own_accel_ = true;
        if (auto* main = dynamic_cast<cMainFrame*>(cwin::main_window()))
            accel_ = inherited_ = main->accel_table();
    }
    return accel_;
}

// Both the command and the keys must agree: a copied command given another key counts as the
// template's own.
bool cMdiTemplate::inherited_accel(const cAccel& a) const {
    return std::any_of(inherited_.begin(), inherited_.end(), [&a](const cAccel& i) {
        return i.id == a.id && i.same_keys(a);
    });
}

void cMdiTemplate::menu_changed() {
    if (auto* main = dynamic_cast<cMainFrame*>(cwin::main_window()))
        main->menu_changed();
}

std::string cMdiTemplate::active_doc_title() {
    return active_ && active_->document() ? active_->document()->GetTitle() : std::string();
}

// The end of the template's chain: on to the main window's chain.
int cMdiTemplate::DoCommand(int id) {
    // Casting to cHandlerList accepts a main window of another class than cMainFrame, as long as
    // it has a handler chain. Without an active frame the result is 0, meaning not handled.
    auto* main = dynamic_cast<cHandlerList*>(cwin::main_window());
    return active_ && main ? main->begin()->DoCommand(id) : 0;
}

int cMdiTemplate::DoUpdateCommand(int id) {
    auto* main = dynamic_cast<cHandlerList*>(cwin::main_window());
    return active_ && main ? main->begin()->DoUpdateCommand(id) : 0;
}

int cMdiTemplate::DoGetMessageString(int id, std::string& text) {
    auto* main = dynamic_cast<cHandlerList*>(cwin::main_window());
    return active_ && main ? main->begin()->DoGetMessageString(id, text) : 0;
}
