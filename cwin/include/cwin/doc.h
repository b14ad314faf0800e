// Documents, views, MDI child frames and document templates tied to the handler chains.
// A document is a chain of its own, with a modified mark in its title, a save question and a
// delete block; a child frame routes menu commands into its template's chain, whose end
// passes them on to the main frame's chain.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QMdiSubWindow>

#include "core/cref.h"
#include "core/csignal.h"
#include "cwin/handler.h"
#include "cwin/menu.h"
#include "cwin/menuhandler.h"

class QStatusBar;
class cMdiTemplate;
class cMdiFrame;
class cViewBase;

// False for an empty path, a missing file or one that can be written; otherwise shows the
// error box (`format` takes the path as "%s") and answers true.
bool readonly_error(const char* path, const char* format);
// Sets the window title, leaving the window alone when the text is unchanged.
void setwindowtext(QWidget* wnd, const char* text);

class cDoc : public cHandlerList {
public:
    cDoc();
    // Fires the delete signal, closes the frames still showing it, deletes its handlers.
    ~cDoc() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return path_; }
    virtual void SetPathName(const std::string& path, bool add_to_mru = true);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { setmodified_title(modified); }

    virtual bool OnNewDocument() { return false; }
    virtual bool OnOpenDocument(const char* path);
    // Writes the document; the base only clears the modified mark.
    virtual bool OnSaveDocument(const char* path);
    // Nothing while blocked.
    virtual void OnCloseDocument();
    virtual void OnCloseDocument(bool force);
    // The save question; false keeps the document open.
    virtual bool SaveModified();
    // Its text: "Save modified document?" and the path.
    virtual std::string save_question() const;
    // The default button of that question (0 or cwin::MB_DEFBUTTON2/3): where Yes would
    // destroy something, Enter must not.
    virtual unsigned save_question_default() const { return 0; }

    virtual void setmodified_title(bool modified);
    virtual bool add_doctitle_to_maintitle() const { return true; }
    virtual bool saveasdialog(std::string&) { return false; }
    virtual void do_datachanged();
    // Every view shows the document anew.
    virtual void UpdateAllViews();

    bool blockdelete() { return blocks_++ == 0; }
    bool unblockdelete() { return blocks_ > 0 && --blocks_ == 0; }
    bool isblockeddelete() const { return blocks_ > 0; }
    void clear_blocks() { blocks_ = 0; }
    bool path_as_title() const { return path_as_title_; }
    void path_as_title(bool on) { path_as_title_ = on; }
    bool cancelled() const { return cancelled_; }

    const std::vector<cViewBase*>& views() const { return views_; }
    cMdiTemplate* GetDocTemplate() const { return template_; }
    const cDeleteSignal& delete_signal() const { return deletesignal; }

    cDeleteSignal deletesignal;
    cSlot<cDoc> datachanged;
    cSignal1<bool&> startsave;

private:
    friend class cViewBase;
    friend class cMdiTemplate;
    friend class cMdiFrame;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    int blocks_ = 0;
    bool path_as_title_ = false;
    bool cancelled_ = false;
    bool closing_ = false;
    std::vector<cViewBase*> views_;
    cMdiTemplate* template_ = nullptr;
};

// A document holding a counted data object.
template <class T>
class cDocT : public cDoc {
public:
    cRef<T> data;
};

// Mixed into views: the view's own chain, and its say in a save.
class cViewBase : public cHandlerList {
public:
    explicit cViewBase(cDoc* doc);
    ~cViewBase() override;

    virtual QWidget* widget() = 0;
    virtual void OnUpdate() {}
    virtual void do_startsave(bool& ok);
    virtual bool apply_is_active() { return false; }
    virtual bool apply(bool) { return true; }
    // The document's chain, walked after the view's own mouse and cursor handlers.
    virtual cHandlerList* doclist() { return nullptr; }
    int DoMouse(const cPoint& at, int a, int b) override;
    int DoSetCursor(const cPoint& at) override;

    cDoc* GetDocument() const { return doc_; }
    cMdiFrame* frame() const { return frame_; }
    const cDeleteSignal& delete_signal() const { return deletesignal; }

    cSlot1<cViewBase, bool&> startsave_slot;
    cDeleteSignal deletesignal;

private:
    friend class cMdiFrame;
    friend class cMdiTemplate;
    friend class cDoc;
    cDoc* doc_;
    cMdiFrame* frame_ = nullptr;
};

// An MDI child frame: the view above a status bar.
class cMdiFrame : public QMdiSubWindow {
public:
    cMdiFrame(cMdiTemplate* tmpl, cViewBase* view);
    // Clears the template's active frame; the document goes with its last view.
    ~cMdiFrame() override;

    // Command ids of menu handlers: this frame becomes the template's active frame and the
    // template's chain is walked. Other ids answer 0.
    int _DoCommand(int id);
    cCmdUI _DoCommandUpdate(int id);
    bool GetMessageString(int id, std::string& text);
    void OnUpdateFrameTitle(bool add);
    void doclose();

    cwMenu* GetTheMenu() const;
    QStatusBar* StatusBar() const { return status_; }
    cMdiTemplate* GetTemplate() const { return template_; }
    cHandler* begin() const;
    const cHandler* end() const;
    cViewBase* view() const { return view_; }
    cDoc* document() const { return view_ ? view_->GetDocument() : nullptr; }

    cSlot<cMdiFrame> close_slot;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class cViewBase;
    cMdiTemplate* template_;
    cViewBase* view_;
    QStatusBar* status_;
};

class cMdiTemplate : public cHandlerList, public cMenuOwner {
public:
    using DocFactory = std::function<cDoc*()>;
    using ViewFactory = std::function<cViewBase*(cDoc*)>;
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign,
                      yesAttemptNative, yesAlreadyOpen };

    cMdiTemplate(int resource_id, DocFactory doc, ViewFactory view,
                 bool (*test)(const char*) = nullptr);
    // Closes its documents, then deletes the handlers of its chain.
    ~cMdiTemplate() override;

    // Opens the file in a new document shown in a new frame; null when that fails.
    cDoc* OpenDocumentFile(const char* path);
    Confidence MatchDocType(const char* path, cDoc*& match) const;
    cDoc* existingdocument(const char* path, bool activate) const;
    bool saveallmodified(bool closing);
    bool SaveAllModified() { return saveallmodified(true); }
    // Copies the main window's menu and adds the menu file's items to it.
    bool LoadMenuA(const char* file);

    int DoCommand(int id) override;
    int DoUpdateCommand(int id) override;
    int DoGetMessageString(int id, std::string& text) override;

    cwMenu* GetTheMenu() override { return menu_.get(); }
    cAccelTable& accel_table() override;
    // An entry of the main window's table that this template's table still holds unchanged.
    bool inherited_accel(const cAccel& a) const override;
    void menu_changed() override;
    std::string active_doc_title() override;
    // Its own accelerators; null when it has none.
    const cAccelTable* GetTheAccel() const { return own_accel_ ? &accel_ : nullptr; }
    cMdiFrame* GetActiveFrame() const { return active_; }
    void SetActiveFrame(cMdiFrame* frame) { active_ = frame; }
    const std::list<cDoc*>& documents() const { return docs_; }
    const std::string& menufile() const { return menufile_; }
    int resource_id() const { return resource_id_; }
    // Files of this extension are its own when no file test is given (".txt").
    std::string extension;
    // Makes the child frames of its documents; a plain cMdiFrame when empty.
    std::function<cMdiFrame*(cMdiTemplate*, cViewBase*)> frame_factory;

private:
    friend class cMdiFrame;
    friend class cDoc;
    void RemoveDocument(cDoc* doc);

    int resource_id_;
    DocFactory doc_factory_;
    ViewFactory view_factory_;
    bool (*test_)(const char*);
    cMdiFrame* active_ = nullptr;
    std::string menufile_;
    std::unique_ptr<cwMenu> menu_;
    cAccelTable accel_;
    cAccelTable inherited_;  // the main window's table when this one was made from it
    bool own_accel_ = false;
    std::list<cDoc*> docs_;
};

// A menu handler acting on documents of type cDocT<T>, found through the active frame of
// the template whose chain holds it.
template <class T>
class cMenuHandlerT : public cMenuHandlerBase {
public:
    virtual cMdiTemplate* mditemplate() { return dynamic_cast<cMdiTemplate*>(list()); }
    virtual cMdiFrame* frame() {
        cMdiTemplate* t = mditemplate();
        return t ? t->GetActiveFrame() : nullptr;
    }
    virtual cViewBase* view() {
        cMdiFrame* f = frame();
        return f ? f->view() : nullptr;
    }
    virtual cDocT<T>* doc() {
        cMdiFrame* f = frame();
        return f ? dynamic_cast<cDocT<T>*>(f->document()) : nullptr;
    }
    virtual cRef<T> data() {
        cDocT<T>* d = doc();
        return d ? d->data : cRef<T>();
    }
};
