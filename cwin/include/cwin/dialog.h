// Bases of dialogs, property sheets and pages: one protocol for OK, Cancel and Apply, the
// apply signal on which validating edit fields commit, stored window positions and the
// delete signal; and the small helpers dialogs share.
#pragma once

#include <list>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QTabWidget>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cref.h"
#include "core/csignal.h"
#include "cwin/ctrl.h"
#include "cwin/geometry.h"
#include "cwin/modal.h"

class QBoxLayout;
class QPushButton;

// The apply signal of a dialog or page.
class cwDiaSignals {
public:
    cwDiaSignals() = default;
    cwDiaSignals(const cwDiaSignals&) = delete;
    cwDiaSignals& operator=(const cwDiaSignals&) = delete;
    virtual ~cwDiaSignals();

    cSignal sig_apply;

    // The dialog or page whose window holds `w`; null when none.
    static cwDiaSignals* of(const QWidget* w);

protected:
    void mark_window(QWidget* w);
};

// Fires when the object that carries it is destroyed, after its own destructor ran.
class cwDeleteSignal : public cDeleteSignal {
public:
    cDeleteSignal& delete_signal() { return *this; }
};

// An open modeless settings window whose changes wait for its Apply: the main window asks
// for them at exit. Listed from open_pending() until close_pending() or its destruction.
class cwApplyPending {
public:
    cwApplyPending() = default;
    cwApplyPending(const cwApplyPending&) = delete;
    cwApplyPending& operator=(const cwApplyPending&) = delete;
    virtual ~cwApplyPending();

    virtual bool has_unapplied() const = 0;
    // Applies as its Apply button does; false when that was refused (the window says why).
    virtual bool apply_pending() = 0;
    // The window the question names and brings to the front.
    virtual QWidget* pending_window() const = 0;

protected:
    void open_pending();
    void close_pending();
};

// A dialog, modal or modeless. Derived dialogs build their controls in OnInitDialog.
class cwDialog : public QDialog, public cwDiaSignals, public virtual cwDeleteSignal {
public:
    cwDialog(int id, bool modal, QWidget* parent);
    ~cwDialog() override;

    // Modal: runs the dialog and answers 1 (OK) or 2 (Cancel). Modeless: shows it and
    // answers -100; the dialog deletes itself once its window is closed.
    int execute();
    void set_title(const char* title);
    void set_reshandle(void* module) { reshandle_ = module; }
    void set_posattr(const cAttr& attr) { posattr_.set(attr); }
    // Only a "Close" button (the Cancel button renamed); OK and Apply go.
    void set_close_button();
    void do_shut() { shut(0); }

    int id() const { return id_; }
    bool is_modal() const { return modal_; }
    bool window_exists() const { return created_; }
    // The parent given at construction, null when that is the main window.
    QWidget* parent_wnd() const;
    // The rectangle of child `id` in the dialog's client coordinates.
    cRect clientrect(int id) const;
    bool child_in_error_state() const;
    // The child with that id; null when the dialog has none (optional controls).
    QWidget* ddx_control(int id) const { return cwin::find_ctrl(this, id); }
    // Attaches `control` to child `id` when the dialog has one; false otherwise.
    bool ddx_control(int id, cwCtrl& control) const;

    virtual void OnOK();
    virtual void OnCancel();
    // 1 OK, 0 Cancel.
    virtual void shut(int shut_type);
    virtual void apply(bool) {}
    // Button clicks: IDOK runs OnOK, IDCANCEL OnCancel.
    virtual void OnCommand(int id);

    // A push button with `id` in `layout`, its clicks going to OnCommand.
    QPushButton* add_button(QBoxLayout* layout, int id, const char* text,
                            bool is_default = false);

    cSlot<cwDialog> shut_slot;

protected:
    // Builds the controls; runs once, before the window shows.
    virtual void OnInitDialog() {}
    // Caption, close button and stored position, after the controls exist.
    virtual void PreInitDialog();
    // The saving or loading exchange of a modal dialog; false keeps it open on OK.
    virtual bool DoDataExchange(bool) { return true; }

    void reject() override;
    void accept() override;

private:
    void create_window();
    void store_position();

    int id_;
    bool modal_;
    bool close_button_ = false;
    bool created_ = false;
    bool built_ = false;
    std::string title_;
    void* reshandle_ = nullptr;
    cAttr posattr_;
    QPointer<QWidget> parent_;
};

class cwDiasheet;

// A page of a property sheet. Derived pages build their controls in OnInitDialog.
class cwDiapage : public cwDiaSignals, public cShared {
public:
    explicit cwDiapage(unsigned id, const std::string& caption = std::string());
    ~cwDiapage() override;

    cwDiasheet* sheet() const { return sheet_; }
    // The i-th page of the sheet; null without one.
    cwDiapage* page(int i) const;
    // Writes the controls into the settings (save) or reads them; the base answers true.
    virtual bool apply(bool save);

    unsigned id() const { return id_; }
    const std::string& caption() const { return caption_; }
    // The page's widget while its sheet shows.
    QWidget* window() const { return wnd_.data(); }
    void SetModified(bool on = true);
    bool is_modified() const { return modified_; }

protected:
    virtual void OnInitDialog() {}

private:
    friend class cwDiasheet;
    QWidget* create_window(QWidget* parent);

    unsigned id_;
    std::string caption_;
    cwDiasheet* sheet_ = nullptr;
    QPointer<QWidget> wnd_;
    bool modified_ = false;
};

class cSheetFrame;

// A property sheet: shared, keeps its pages alive, shown modally or in a cSheetFrame.
class cwDiasheet : public cShared,
                   public std::list<cRef<cwDiapage>>,
                   public cwApplyPending,
                   public virtual cwDeleteSignal {
public:
    // Button flags: 1 Help, 2 Apply, 4 Cancel, 8 OK.
    cwDiasheet(bool modal, int buttons, QWidget* parent);
    ~cwDiasheet() override;

    std::list<cRef<cwDiapage>>& pages() { return *this; }
    void addpage(cRef<cwDiapage> page);
    void startpage(int index) { startpage_ = index; }
    void set_reshandle(void* module) { reshandle_ = module; }
    void set_posattr(const cAttr& attr) { posattr_.set(attr); }
    void set_title(const char* title);

    // Modal: runs the sheet, answers 1 (OK) or 2 (Cancel). Modeless: shows it in a new
    // frame and answers -1 (0 when the frame cannot be made).
    int execute();
    int execute(void* module);

    virtual bool do_sheetcommand(int id);
    virtual bool apply(bool save);
    virtual void shut(int shut_type);
    void do_shut() { shut(0); }

    void remove_idc(int id);
    void set_defbutton_ok();
    void goto_page(cwDiapage* page, int id);
    bool focus_oncancel() const;

    bool is_modal() const { return modal_; }
    bool window_exists() const { return !sheetwnd_.isNull() && !shutting_; }
    // The window that is shown: the modal dialog or the modeless frame.
    QDialog* frame() const;
    QWidget* sheet_window() const { return sheetwnd_.data(); }
    QTabWidget* tabs() const { return tabs_.data(); }
    QPushButton* button(int id) const;
    int active_page() const;
    // Apply is enabled while a page is marked modified.
    void update_apply();
    // A modeless sheet: a page holds changes not applied yet.
    bool has_unapplied() const override;
    bool apply_pending() override;
    QWidget* pending_window() const override { return frame(); }

    cSlot<cwDiasheet> shut_slot;

    // The buttons of a flag set from right to left, starting at Help's place.
    static std::list<int> button_order(int buttons);

protected:
    // Builds the pages and buttons, places the window and activates the start page.
    virtual void OnInitDialog();

private:
    friend class cSheetFrame;
    bool create_sheet(QDialog* frame);

    bool modal_;
    int buttons_;
    int startpage_ = 0;
    std::string title_;
    void* reshandle_ = nullptr;
    cAttr posattr_;
    bool shutting_ = false;
    QPointer<QWidget> parent_;
    QPointer<QDialog> frame_;
    QPointer<QWidget> sheetwnd_;
    QPointer<QTabWidget> tabs_;
};

// The window that shows a sheet; keeps it alive until the window goes.
class cSheetFrame : public QDialog {
public:
    explicit cSheetFrame(cwDiasheet* sheet, QWidget* parent = nullptr);
    ~cSheetFrame() override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    cRef<cwDiasheet> sheet_;
};

// The settings windows open with changes not applied yet, in the order they opened.
std::vector<cwApplyPending*> unapplied_windows();
// Asks for each of them, as for an edited document: Yes (`apply` gets the window), No (its
// changes go with it), Cancel (false, `apply` empty; the rest is not asked).
bool ask_apply_windows(std::vector<cwApplyPending*>& apply);
// Applies each window of `windows` that is still open; false when one refused and its
// changes are still unapplied.
bool apply_windows(const std::vector<cwApplyPending*>& windows);

// Shows the error's text with the stop icon; -1 without a box for a handled error.
int err_messagebox(cErr& err);
// Newlines of `text` as an edit control takes them.
void cConvertNl(std::string& text);
// Moves `rect` (its size kept) beside `window`: side 0 right, 1 above, 2 left, 3 below;
// the asked side, then the opposite one, then the asked one clamped to the work area.
void place_aside(cRect& rect, QWidget* window, int side, int gap);
// The same with the window's rectangle and the work area given; without a work area the
// rectangle stays and a line goes to the standard error stream.
void place_aside(cRect& rect, const cRect& window, const cRect* workarea, int side, int gap);
// Moves `window` to `fraction` of the main window's height (0 < fraction < 1).
void winpos2height(QWidget* window, float fraction);
