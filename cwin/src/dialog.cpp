/*
 * Runs dialogs and tabbed sheets on top of QDialog, keeps the list of modeless sheets that may
 * hold unapplied changes, and places windows beside others. Dialog buttons go through OnCommand()
 * to OnOK() or OnCancel() and on to shut(); sheet buttons go through do_sheetcommand() to apply()
 * and shut(). Modal windows block in exec() and yield IDOK or IDCANCEL, while modeless ones return
 * at once and are deleted later by the event loop. A defined position attribute carries the
 * window's place from one opening to the next.
 */
#include "cwin/dialog.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>

#include "core/ccout.h"
#include "core/cvop.h"
#include "cwin/window.h"

namespace {

const char* const diasignals_property = "cw_diasignals";

cRef<cObj> point_object(const QPoint& p) { return cRef<cObj>(new cObjD<cPoint>(cPoint(p.x(), p.y()))); }

// The stored point of `attr`; false for any other value.
bool stored_point(const cAttr& attr, QPoint& out) {
    if (!attr.is_defined())
        return false;
    const cPoint* p = cat::value_of<cPoint>(attr.getattr());
    if (!p)
        return false;
    out = QPoint(p->x, p->y);
    return true;
}

// The settings windows that wait for an Apply, in the order they opened. Never destroyed: a
// window may go after the static objects.
std::vector<cwApplyPending*>& pending_windows() {
    static auto* windows = new std::vector<cwApplyPending*>;
    return *windows;
}

// Compares addresses only, so it may be asked about a window that has already been destroyed.
bool is_pending(const cwApplyPending* w) {
    const std::vector<cwApplyPending*>& all = pending_windows();
    return std::find(all.begin(), all.end(), w) != all.end();
}

}  // namespace

// ---- cwDiaSignals ----

cwDiaSignals::~cwDiaSignals() = default;

void cwDiaSignals::mark_window(QWidget* w) {
    // The pointer is stored as a cwDiaSignals* turned void*, and of() must cast back to exactly
    // that type; storing a derived pointer could give a wrong address.
    w->setProperty(diasignals_property, QVariant::fromValue(static_cast<void*>(this)));
}

cwDiaSignals* cwDiaSignals::of(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (void* p = w->property(diasignals_property).value<void*>())
            return static_cast<cwDiaSignals*>(p);
        // A dialog's parentWidget() is its owner, so climbing past the window would find the
        // signals of another dialog.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// ---- cwDialog ----

cwDialog::cwDialog(int id, bool modal, QWidget* parent)
    : QDialog(modal ? parent : nullptr), shut_slot(this, &cwDialog::do_shut), id_(id),
      modal_(modal), parent_(parent) {
    mark_window(this);
}

cwDialog::~cwDialog() = default;

void cwDialog::set_title(const char* title) {
    title_ = title ? title : "";
    if (created_ && !title_.empty())
        setWindowTitle(QString::fromUtf8(title_));
}

void cwDialog::set_close_button() {
    close_button_ = true;
    // Before the window exists only the flag is kept; PreInitDialog() calls again and changes the
    // buttons then.
    if (!created_)
        return;
    auto* cancel = qobject_cast<QPushButton*>(cwin::find_ctrl(this, cwin::IDCANCEL));
    if (!cancel)
        return;
    cancel->setText(QStringLiteral("Close"));
    for (int id : {int(cwin::IDOK), int(cwin::ID_APPLY_NOW)})
        if (QWidget* w = cwin::find_ctrl(this, id)) {
            w->hide();
            w->setEnabled(false);
        }
}

// The main window counts as no parent, so the result is null for it.
QWidget* cwDialog::parent_wnd() const {
    QWidget* main = cwin::main_window();
    return parent_.data() == main ? nullptr : parent_.data();
}

cRect cwDialog::clientrect(int id) const {
    QWidget* w = cwin::find_ctrl(this, id);
    if (!w)
        return {};
    // mapTo() gives coordinates relative to the dialog however deeply the control is nested. Right
    // and bottom lie one past the last pixel.
    const QPoint tl = w->mapTo(this, QPoint(0, 0));
    cRect r{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

bool cwDialog::child_in_error_state() const {
    for (QWidget* w : findChildren<QWidget*>())
        if (cwCtrl* c = cwCtrl::of(w); c && c->in_error_state())
            return true;
    return false;
}

bool cwDialog::ddx_control(int id, cwCtrl& control) const {
    QWidget* w = ddx_control(id);
    if (!w)
        return false;
    // Attaching again to the same widget would run PreSubclassWindow() a second time, so an
    // existing bond is left alone.
    if (control.window() != w)
        control.attach(w);
    return true;
}

void cwDialog::create_window() {
    // OnInitDialog() runs once per object. A second execute() reuses the controls built then and
    // repeats only PreInitDialog().
    if (!built_) {
        built_ = true;
        OnInitDialog();
    }
    // Must be set before PreInitDialog(), because set_close_button() does nothing to the buttons
    // while it is false.
    created_ = true;
    PreInitDialog();
}

void cwDialog::PreInitDialog() {
    if (!title_.empty())
        setWindowTitle(QString::fromUtf8(title_));
    if (close_button_)
        set_close_button();
    QPoint p;
    if (stored_point(posattr_, p))
        move(p);
}

// A modal run returns IDOK or IDCANCEL, any other result counting as IDCANCEL. A modeless dialog
// returns -100 as soon as it is shown, which says nothing about the user's answer.
int cwDialog::execute() {
    create_window();
    if (modal_) {
        const int r = exec();
        created_ = false;
        return r == cwin::IDOK ? cwin::IDOK : cwin::IDCANCEL;
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
    show();
    return -100;
}

void cwDialog::OnOK() {
    // The signal goes out first so that its slots can put a control into an error state, which
    // then keeps the dialog open.
    sig_apply.emit();
    if (!child_in_error_state())
        shut(1);
}

void cwDialog::OnCancel() { shut(0); }

void cwDialog::store_position() {
    // The created_ test keeps the position of a window that was not opened from replacing the
    // stored one.
    if (created_ && posattr_.is_defined())
        posattr_ = point_object(pos());
}

// A type of 1 means OK, any other value cancel. A modeless dialog deletes itself here, so it must
// have been made with new; a repeated call finds created_ false and does not schedule the deletion
// again.
void cwDialog::shut(int shut_type) {
    store_position();
    if (!modal_) {
        // The handler that ends the dialog may still run inside it.
        if (created_) {
            created_ = false;
            hide();
            deleteLater();
        }
        return;
    }
    if (shut_type == 1) {
        // When the exchange fails the dialog stays open, though its position has already been
        // stored.
        if (!DoDataExchange(true))
            return;
        // Goes to QDialog::done() directly, since accept() and reject() are overridden here and
        // would lead back into shut().
        QDialog::done(cwin::IDOK);
    } else {
        QDialog::done(cwin::IDCANCEL);
    }
}

void cwDialog::OnCommand(int id) {
    if (id == cwin::IDOK)
        OnOK();
    else if (id == cwin::IDCANCEL)
        OnCancel();
}

// Qt calls this for Escape and for the window's close box, so both take the same path as the
// Cancel button.
void cwDialog::reject() { OnCancel(); }

void cwDialog::accept() { OnOK(); }

QPushButton* cwDialog::add_button(QBoxLayout* layout, int id, const char* text,
                                  bool is_default) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    cwin::set_ctrl_id(b, id);
    b->setDefault(is_default);
    QObject::connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    // Without a layout the button is still a child of the dialog, and the caller has to place it.
    if (layout)
        layout->addWidget(b);
    return b;
}

// ---- cwDiapage ----

cwDiapage::cwDiapage(unsigned id, const std::string& caption) : id_(id), caption_(caption) {}

cwDiapage::~cwDiapage() {
    // The widget can outlive the page; clearing the mark keeps cwDiaSignals::of() from returning a
    // destroyed object.
    if (wnd_)
        wnd_->setProperty(diasignals_property, QVariant());
}

cwDiapage* cwDiapage::page(int i) const {
    if (!sheet_ || i < 0)
        return nullptr;
    for (const cRef<cwDiapage>& p : sheet_->pages())
        if (i-- == 0)
            return p.get();
    return nullptr;
}

bool cwDiapage::apply(bool) { return true; }

void cwDiapage::SetModified(bool on) {
    modified_ = on;
    if (sheet_)
        sheet_->update_apply();
}

QWidget* cwDiapage::create_window(QWidget* parent) {
    auto* w = new QWidget(parent);
    // The window and its mark are set before OnInitDialog(), so page code can already use both.
    wnd_ = w;
    mark_window(w);
    OnInitDialog();
    return w;
}

// ---- cwDiasheet ----

cwDiasheet::cwDiasheet(bool modal, int buttons, QWidget* parent)
    : shut_slot(this, &cwDiasheet::do_shut), modal_(modal), buttons_(buttons), parent_(parent) {}

// ---- cwApplyPending ----

cwApplyPending::~cwApplyPending() { close_pending(); }

void cwApplyPending::open_pending() {
    // A sheet that is opened again keeps its single entry and its place in the order.
    if (!is_pending(this))
        pending_windows().push_back(this);
}

void cwApplyPending::close_pending() {
    std::vector<cwApplyPending*>& all = pending_windows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

cwDiasheet::~cwDiasheet() {
    close_pending();
    // Pages are reference counted and may outlive the sheet; with sheet_ null, page() and
    // SetModified() leave the sheet alone.
    for (cRef<cwDiapage>& p : pages())
        p->sheet_ = nullptr;
}

void cwDiasheet::addpage(cRef<cwDiapage> page) {
    if (!page)
        return;
    page->sheet_ = this;
    pages().push_back(page);
}

void cwDiasheet::set_title(const char* title) {
    title_ = title ? title : "";
    if (frame_)
        frame_->setWindowTitle(QString::fromUtf8(title_));
}

QDialog* cwDiasheet::frame() const { return frame_.data(); }

// Lists the wanted buttons in the order Help, Apply, Cancel, OK. For example 14 = 2 + 4 + 8 gives
// Apply, Cancel, OK.
std::list<int> cwDiasheet::button_order(int buttons) {
    std::list<int> order;
    if (buttons & 1)
        order.push_back(cwin::IDHELP);
    if (buttons & 2)
        order.push_back(cwin::ID_APPLY_NOW);
    if (buttons & 4)
        order.push_back(cwin::IDCANCEL);
    if (buttons & 8)
        order.push_back(cwin::IDOK);
    return order;
}

bool cwDiasheet::create_sheet(QDialog* frame) {
    // The frame and the sheet widget must be stored before OnInitDialog(), which reads both.
    frame_ = frame;
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new QWidget(frame);
    outer->addWidget(sheet);
    sheetwnd_ = sheet;
    OnInitDialog();
    return true;
}

void cwDiasheet::OnInitDialog() {
    QWidget* sheet = sheetwnd_.data();
    auto* layout = new QVBoxLayout(sheet);
    auto* tabs = new QTabWidget(sheet);
    tabs_ = tabs;
    layout->addWidget(tabs);
    for (cRef<cwDiapage>& p : pages()) {
        QWidget* w = p->create_window(tabs);
        tabs->addTab(w, QString::fromUtf8(p->caption()));
    }
    // Left to right OK, Cancel, Apply, Help; the unwanted ones hidden and disabled, so the
    // wanted ones stand right-aligned from Help's place.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const struct {
        int id;
        int flag;
        const char* text;
    } standard[] = {{cwin::IDOK, 8, "OK"},
                    {cwin::IDCANCEL, 4, "Cancel"},
                    {cwin::ID_APPLY_NOW, 2, "&Apply"},
                    {cwin::IDHELP, 1, "Help"}};
    for (const auto& s : standard) {
        auto* b = new QPushButton(QString::fromUtf8(s.text), sheet);
        cwin::set_ctrl_id(b, s.id);
        row->addWidget(b);
        const int id = s.id;
        QObject::connect(b, &QPushButton::clicked, b, [this, id] { do_sheetcommand(id); });
        if (!(buttons_ & s.flag)) {
            b->hide();
            b->setEnabled(false);
        }
    }
    layout->addLayout(row);
    set_defbutton_ok();
    // Pages may have called SetModified() while they were being built, when there was no Apply
    // button yet; this brings the button in line with them.
    update_apply();

    QDialog* target = frame_.data();
    // Comes before the move, because centring needs the final size.
    target->adjustSize();
    QPoint p;
    // A defined attribute that holds no point leaves the placing to Qt; only an undefined one
    // centres on the main window. With a main window at x 100 and 800 wide, the centre is 499, and
    // a frame 300 wide goes to 499 - 150 = 349.
    if (posattr_.is_defined()) {
        if (stored_point(posattr_, p))
            target->move(p);
    } else if (QWidget* main = cwin::main_window()) {
        const QRect m = main->frameGeometry();
        target->move(m.center() - QPoint(target->width() / 2, target->height() / 2));
    }
    // A start page out of range leaves the tab that is already current.
    if (startpage_ >= 0 && startpage_ < tabs->count())
        tabs->setCurrentIndex(startpage_);
    set_title(title_.c_str());
}

int cwDiasheet::execute(void* module) {
    reshandle_ = module;
    return execute();
}

// Modal sheets return IDOK or IDCANCEL; modeless ones return -1 once shown, or 0 if the sheet
// could not be created. Clearing shutting_ lets the same sheet be run again.
int cwDiasheet::execute() {
    shutting_ = false;
    if (modal_) {
        // This frame lives on the stack, which is why shut() ends a modal sheet with done() and
        // schedules no deletion.
        cSheetFrame frame(this, parent_.data());
        create_sheet(&frame);
        const int r = frame.exec();
        return r == cwin::IDOK ? cwin::IDOK : cwin::IDCANCEL;
    }
    auto* frame = new cSheetFrame(this, cwin::main_window());
    if (!create_sheet(frame)) {
        delete frame;
        return 0;
    }
    frame->show();
    open_pending();
    return -1;
}

// Returns whether the id was recognised, not whether the command succeeded: a page that refuses
// still gives true. After a refusal OK leaves the sheet open.
bool cwDiasheet::do_sheetcommand(int id) {
    switch (id) {
    case cwin::IDOK:
        if (apply(true))
            shut(1);
        return true;
    case cwin::IDCANCEL:
        shut(0);
        return true;
    case cwin::ID_APPLY_NOW:
        if (apply(true))
            set_defbutton_ok();
        return true;
    default:
        return false;
    }
}

// Stops at the first page that refuses. If the second of three does, the first stays applied with
// its flag cleared, while the other two keep theirs.
bool cwDiasheet::apply(bool save) {
    for (cRef<cwDiapage>& p : pages()) {
        if (!p->apply(save))
            return false;
        p->SetModified(false);
    }
    return true;
}

void cwDiasheet::shut(int shut_type) {
    // shutting_ stops a second close command that arrives while the first is being carried out.
    if (!frame_ || shutting_)
        return;
    shutting_ = true;
    if (posattr_.is_defined())
        posattr_ = point_object(frame_->pos());
    if (modal_) {
        frame_->done(shut_type == 1 ? cwin::IDOK : cwin::IDCANCEL);
        return;
    }
    // Leaves the list at once, as the frame itself lives on until the event loop deletes it.
    close_pending();
    // The command that shuts the sheet runs inside the frame.
    frame_->hide();
    frame_->deleteLater();
}

QPushButton* cwDiasheet::button(int id) const {
    return qobject_cast<QPushButton*>(cwin::find_ctrl(sheetwnd_.data(), id));
}

void cwDiasheet::remove_idc(int id) {
    if (QWidget* w = cwin::find_ctrl(sheetwnd_.data(), id)) {
        w->hide();
        w->setEnabled(false);
    }
}

void cwDiasheet::set_defbutton_ok() {
    if (QPushButton* ok = button(cwin::IDOK)) {
        ok->setDefault(true);
        if (QPushButton* apply_button = button(cwin::ID_APPLY_NOW))
            apply_button->setDefault(false);
    }
}

// Apply is enabled while at least one page is modified. A sheet created without bit 2 keeps its
// hidden button disabled.
void cwDiasheet::update_apply() {
    QPushButton* b = button(cwin::ID_APPLY_NOW);
    if (!b || !(buttons_ & 2))
        return;
    bool any = false;
    for (cRef<cwDiapage>& p : pages())
        any = any || p->is_modified();
    b->setEnabled(any);
}

void cwDiasheet::goto_page(cwDiapage* page, int id) {
    if (!frame_)
        return;
    if (!modal_ && QApplication::activeWindow() != frame_.data())
        frame_->activateWindow();
    // The tab is switched before the focus is set, because a control on a hidden tab cannot take
    // the focus yet.
    if (page && page->window() && tabs_ && tabs_->currentWidget() != page->window())
        tabs_->setCurrentWidget(page->window());
    if (id != 0 && page)
        if (QWidget* w = cwin::find_ctrl(page->window(), id))
            w->setFocus();
}

bool cwDiasheet::focus_oncancel() const {
    QWidget* cancel = button(cwin::IDCANCEL);
    return cancel && cancel->hasFocus();
}

int cwDiasheet::active_page() const { return tabs_ ? tabs_->currentIndex() : -1; }

// ---- cSheetFrame ----

cSheetFrame::cSheetFrame(cwDiasheet* sheet, QWidget* parent) : QDialog(parent), sheet_(*sheet) {}

cSheetFrame::~cSheetFrame() = default;

void cSheetFrame::reject() { sheet_->do_sheetcommand(cwin::IDCANCEL); }

void cSheetFrame::closeEvent(QCloseEvent* e) {
    // Qt must not close the frame by itself; the cancel command does it through shut(), which also
    // stores the position.
    e->ignore();
    sheet_->do_sheetcommand(cwin::IDCANCEL);
}

bool cwDiasheet::has_unapplied() const {
    const std::list<cRef<cwDiapage>>& all = *this;
    // Flags left on the pages do not count once the window is gone.
    return window_exists() && std::any_of(all.begin(), all.end(), [](const cRef<cwDiapage>& p) {
               return p->is_modified();
           });
}

bool cwDiasheet::apply_pending() {
    do_sheetcommand(cwin::ID_APPLY_NOW);
    // do_sheetcommand() returns true even when a page refuses, so success is read from the
    // modified flags.
    return !has_unapplied();
}

// ---- Free functions ----

std::vector<cwApplyPending*> unapplied_windows() {
    // The result is a separate list, so callers can loop over it while windows open or close and
    // change the register.
    std::vector<cwApplyPending*> out;
    for (cwApplyPending* w : pending_windows())
        if (w->has_unapplied())
            out.push_back(w);
    return out;
}

// Only collects the answers; apply_windows() does the applying. Yes adds the window and No skips
// it, while any other answer empties the list and returns false, so earlier Yes answers are
// dropped too.
bool ask_apply_windows(std::vector<cwApplyPending*>& apply) {
    apply.clear();
    for (cwApplyPending* w : unapplied_windows()) {
        QWidget* window = w->pending_window();
        if (window) {
            window->raise();
            window->activateWindow();
        }
        const std::string title = window ? window->windowTitle().toStdString() : std::string();
        const std::string text = "Apply the changes in '" + title + "'?";
        switch (cwin::message_box(text.c_str(), cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION)) {
        case cwin::IDYES: apply.push_back(w); break;
        case cwin::IDNO: break;
        default: apply.clear(); return false;
        }
    }
    return true;
}

bool apply_windows(const std::vector<cwApplyPending*>& windows) {
    for (cwApplyPending* w : windows)
        if (is_pending(w) && w->has_unapplied() && !w->apply_pending())
            return false;
    return true;
}

int err_messagebox(cErr& err) {
    // An error already handled shows no box and gives -1 in place of a button id.
    if (err.handled())
        return -1;
    return cwin::message_box(err.as_string().c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
}

void cConvertNl(std::string& text) {
    std::string converted = cConvertNl(text.c_str(), nullptr);
    if (converted != text)
        text = converted;
}

// Places rect beside W within the screen area A. Side 0 is right, 1 above, 2 left and 3 below, and
// any other value counts as right. A side without room passes to the opposite one, and if that
// fails too, the third round returns to the requested side and pins rect to the screen edge. With
// W from 200 to 900, width 300, gap 10 and a screen up to 1024, right needs 1210 and left has only
// 190, so rect ends at 724 to 1024.
void place_aside(cRect& rect, const cRect& W, const cRect* A, int side, int gap) {
    if (!A) {
        std::cerr << "place_aside: Größe des Bildschirmes ist nicht ermittelbar" << std::endl;
        return;
    }
    const int w = rect.width();
    const int h = rect.height();
    if (side < 0 || side > 3)
        side = 0;
    for (int tries = 0;; ) {
        switch (side) {
        case 0: {  // right
            const int x = W.right + w + gap;
            // Tops are aligned unless rect would pass the bottom of the screen: with W.top 600,
            // height 300 and a limit of 768 it spans 468 to 768.
            const int bottom = std::min(A->bottom, W.top + h);
            if (x <= A->right) {
                rect = {x - w, bottom - h, x, bottom};
                return;
            }
            if (tries == 2) {
                rect = {A->right - w, bottom - h, A->right, bottom};
                return;
            }
            ++tries;
            side = 2;
            break;
        }
        case 2: {  // left
            const int x = W.left - gap;
            const int bottom = std::min(A->bottom, W.top + h);
            if (x >= w) {
                rect = {x - w, bottom - h, x, bottom};
                return;
            }
            if (tries == 2) {
                rect = {0, bottom - h, w, bottom};
                return;
            }
            ++tries;
            side = 0;
            break;
        }
        case 1: {  // above
            // Left edges are aligned, but rect moves left when it would pass the right edge of the
            // screen.
            const int right = std::min(A->right, W.left + w);
            const int y = W.top - gap;
            if (y >= h) {
                rect = {right - w, y - h, right, y};
                return;
            }
            if (tries == 2) {
                rect = {right - w, 0, right, h};
                return;
            }
            ++tries;
            side = 3;
            break;
        }
        default: {  // below
            const int right = std::min(A->right, W.left + w);
            // y is the lower edge of rect, hence its height is added to the gap.
            const int y = W.bottom + h + gap;
            if (y <= A->bottom) {
                rect = {right - w, y - h, right, y};
                return;
            }
            if (tries == 2) {
                rect = {right - w, A->bottom - h, right, A->bottom};
                return;
            }
            ++tries;
            side = 1;
            break;
        }
        }
    }
}

void place_aside(cRect& rect, QWidget* window, int side, int gap) {
    if (!window)
        return;
    const QRect g = window->frameGeometry();
    // Edges are computed from width and height because QRect::right() and bottom() are one less
    // than left plus width and top plus height.
    const cRect W{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        place_aside(rect, W, nullptr, side, gap);
        return;
    }
    const QRect a = screen->availableGeometry();
    const cRect A{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    place_aside(rect, W, &A, side, gap);
}

void winpos2height(QWidget* window, float fraction) {
    // Written as a negation so that NaN is rejected along with 0, 1 and values outside them.
    if (!window || !(fraction > 0 && fraction < 1))
        return;
    QMainWindow* main = cwin::main_window();
    if (!main)
        return;
    const QRect m = main->frameGeometry();
    // The fraction is measured down the main window's height: top 100, height 800 and 0.25 give
    // 100 + 200 = 300. The x position stays as it is.
    const int top = static_cast<int>(m.top() + (m.bottom() + 1 - m.top()) * fraction);
    window->move(window->pos().x(), top);
}
