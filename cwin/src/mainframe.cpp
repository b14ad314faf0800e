/*
 * Runs a main window with child frames, where the active frame decides which menu, shortcuts and
 * title are shown and who receives the commands. Activating a frame rebuilds the Qt menus and
 * shortcuts from the frame's own tables, or from the main window's where the frame has none. Menu
 * entries and shortcuts both end in route_command, which sends menu commands to the active frame
 * or the main window's own handlers, and other ids to the framework and then to window_command.
 * The flags refresh_pending_ and closing_ keep rebuilds from piling up and from running during
 * destruction.
 */
#include "cwin/mainframe.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <cctype>
#include <memory>

#include "cwin/doc.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "cwin/window.h"

namespace {

// Paper has no horizontal scroll bar: the printed lines wrap, whatever the window does.
void print_wrapped(const QPlainTextEdit& text, QPrinter& printer) {
    // Works on a clone, so the changed wrapping does not show in the window.
    std::unique_ptr<QTextDocument> copy(text.document()->clone());
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    copy->print(&printer);
}

// Qt names letter keys by their upper case code, so 'p' (112) with ctrl becomes 'P' (80), which is
// Ctrl+P. The test against 128 comes first because std::islower is only defined for values that
// fit an unsigned char.
QKeySequence key_sequence(const cAccel& a) {
    int key = a.key;
    if (key < 128 && std::islower(key))
        key = std::toupper(key);
    QKeyCombination combo(Qt::NoModifier, static_cast<Qt::Key>(key));
    Qt::KeyboardModifiers mods;
    if (a.ctrl)
        mods |= Qt::ControlModifier;
    if (a.shift)
        mods |= Qt::ShiftModifier;
    if (a.alt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

}  // namespace

cMainFrame::cMainFrame(const std::string& title) : title_(title) {
    // These are the ids that window_command has cases for; the two lists belong together.
    add_framework_commands({ID_FILE_PRINT, ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE,
                            ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_NEXT_PANE,
                            ID_PREV_PANE});
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    statusBar();
    setWindowTitle(QString::fromUtf8(title_));
    cwin::set_main_window(this);
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        if (closing_)
            return;
        // Hiding the main window hides its child frames, which changes the active one while Qt
        // still walks the children: the menus and actions cannot go then, only later.
        if (isVisible())
            refresh_menus();
        else
            menu_changed();
        OnUpdateFrameTitle(true);
    });
}

cMainFrame::~cMainFrame() {
    // Set before the child frames are deleted, since each deletion may activate another frame and
    // its handler would otherwise rebuild menus in the middle of this.
    closing_ = true;
    // Child frames go first: their documents may still walk into this chain.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        delete w;
    erase();
    // Another main window may have registered itself meanwhile; its entry stays.
    if (cwin::main_window() == this)
        cwin::set_main_window(nullptr);
}

cMdiFrame* cMainFrame::active_frame() const {
    QMdiSubWindow* w = mdi_->activeSubWindow();
    // While the application is not active Qt may report no active child frame. The current one is
    // used then, so commands keep their target.
    if (!w)
        w = mdi_->currentSubWindow();
    return dynamic_cast<cMdiFrame*>(w);
}

std::string cMainFrame::active_doc_title() {
    cMdiFrame* f = active_frame();
    return f && f->document() ? f->document()->GetTitle() : std::string();
}

// Later, from the event loop: a command that changes the menu runs inside a menu action.
void cMainFrame::menu_changed() {
    // Several calls before the event loop runs lead to one rebuild. If refresh_menus is called
    // directly in between, it clears the flag and the timer finds nothing to do.
    if (closing_ || refresh_pending_)
        return;
    refresh_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refresh_pending_)
            refresh_menus();
    });
}

const cwMenu& cMainFrame::shown_menu() const {
    if (cMdiFrame* f = active_frame())
        if (cwMenu* m = f->GetTheMenu())
            return *m;
    return menu_;
}

const cAccelTable& cMainFrame::shown_accel() const {
    // The accelerators come from the frame's document template, and the main window's own table is
    // used if there is no frame, no template or no table.
    if (cMdiFrame* f = active_frame())
        if (f->GetTemplate() && f->GetTemplate()->GetTheAccel())
            return *f->GetTemplate()->GetTheAccel();
    return accel_;
}

// Called with the menu bar first and then with each popup, so one of qbar and qmenu is set and the
// other null.
void cMainFrame::build_menu(QWidget* bar, const cwMenu& menu) {
    auto* qbar = qobject_cast<QMenuBar*>(bar);
    auto* qmenu = qobject_cast<QMenu*>(bar);
    for (const cwMenuEntry& e : menu.items()) {
        if (e.separator) {
            qbar ? qbar->addSeparator() : qmenu->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(e.text);
        if (e.popup) {
            QMenu* sub = qbar ? qbar->addMenu(text) : qmenu->addMenu(text);
            if (qbar)
                menus_.push_back(sub);  // nested popups go with their parent
            build_menu(sub, *e.popup);
            // The enabled tests run each time a popup opens.
            QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] {
                for (QAction* a : sub->actions()) {
                    bool ok = false;
                    const int id = a->data().toInt(&ok);
                    if (!ok || a->menu() || a->isSeparator())
                        continue;
                    const cCmdUI ui = update_command(id);
                    a->setEnabled(ui.enabled);
                    // A negative check means the handler has no say about the mark, and the entry
                    // keeps the one it has.
                    if (ui.check >= 0) {
                        a->setCheckable(true);
                        a->setChecked(ui.check != 0);
                    }
                }
            });
            continue;
        }
        QAction* a = qbar ? qbar->addAction(text) : qmenu->addAction(text);
        cwin::set_tip(a);
        // The id is stored in the action because the aboutToShow handler above reads it back from
        // there. Actions without a number are passed over by its ok test.
        a->setData(e.id);
        if (e.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        a->setEnabled(!e.grayed);
        // Copied for the lambdas, which run long after the loop and must not refer to the menu
        // entry.
        const int id = e.id;
        actions_[id] = a;
        QObject::connect(a, &QAction::triggered, this, [this, id] { route_command(id); });
        QObject::connect(a, &QAction::hovered, this, [this, id] {
            std::string msg;
            if (message_string(id, msg))
                statusBar()->showMessage(QString::fromUtf8(msg));
        });
    }
}

void cMainFrame::refresh_menus() {
    refresh_pending_ = false;
    // The map holds plain pointers to actions that are about to be deleted, so it is emptied
    // first.
    actions_.clear();
    QMenuBar* bar = menuBar();
    bar->clear();
    // Clearing the bar removes the entries but does not delete the popup menus, which would pile
    // up with each rebuild.
    for (QMenu* m : menus_)
        delete m;
    menus_.clear();
    build_menu(bar, shown_menu());
    // The old shortcuts go before the new ones are made; Qt treats two actions with the same key
    // in one window as ambiguous and triggers neither.
    for (QAction* a : shortcuts_) {
        removeAction(a);
        delete a;
    }
    shortcuts_.clear();
    for (const cAccel& acc : shown_accel()) {
        auto* a = new QAction(this);
        a->setShortcut(key_sequence(acc));
        a->setShortcutContext(Qt::WindowShortcut);
        const int id = acc.id;
        QObject::connect(a, &QAction::triggered, this, [this, id] { route_command(id); });
        addAction(a);
        shortcuts_.push_back(a);
    }
}

// Returns null for an id that is not in the menu shown now. The pointer is good until the next
// refresh_menus.
QAction* cMainFrame::command_action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

cCmdUI cMainFrame::update_command(int id) {
    if (!is_menu_command_id(id))
        return framework_update(id);
    if (cMdiFrame* f = active_frame())
        return f->_DoCommandUpdate(id);
    return cmd_ui(begin()->DoUpdateCommand(id));
}

// Returns 1 for a command it carried out and 0 otherwise, so route_command can hand the result on.
int cMainFrame::window_command(int id) {
    switch (id) {
    case ID_WINDOW_ARRANGE:
        // Qt keeps minimised child frames in a row by itself.
        return 1;
    case ID_WINDOW_CASCADE: mdi_->cascadeSubWindows(); return 1;
    case ID_WINDOW_TILE_HORZ:
    // Qt offers a single way to tile, so both commands lead to it.
    case ID_WINDOW_TILE_VERT: mdi_->tileSubWindows(); return 1;
    case ID_NEXT_PANE: mdi_->activateNextSubWindow(); return 1;
    case ID_PREV_PANE: mdi_->activatePreviousSubWindow(); return 1;
    case ID_FILE_PRINT: {
        cMdiFrame* f = active_frame();
        auto* text = f && f->view() ? qobject_cast<QPlainTextEdit*>(f->view()->widget())
                                    : nullptr;
        // Printing works for a frame whose view is a plain text editor; without one the command
        // counts as not handled.
        if (!text)
            return 0;
        cwin::print_dialog(
            active_doc_title(), [text](QPrinter& p) { print_wrapped(*text, p); }, this);
        return 1;
    }
    default: return 0;
    }
}

int cMainFrame::route_command(int id) {
    if (!is_menu_command_id(id)) {
        const int done = framework_command(id);
        return done ? done : window_command(id);
    }
    // Asked again here because a shortcut arrives without a popup having been opened, so its
    // action was never disabled.
    if (!update_command(id).enabled)
        return 0;
    if (cMdiFrame* f = active_frame())
        return f->_DoCommand(id);
    return begin()->DoCommand(id);
}

bool cMainFrame::message_string(int id, std::string& text) {
    if (cMdiFrame* f = active_frame())
        return f->GetMessageString(id, text);
    return begin()->DoGetMessageString(id, text) != 0;
}

void cMainFrame::OnUpdateFrameTitle(bool add_doc) {
    // With title "App" and an active document "Notes" the result is "App - Notes". Without add_doc
    // it stays "App".
    std::string t = title_;
    cMdiFrame* f = active_frame();
    // A maximised frame's title joins the main window's by Qt's own hand ("- [title]").
    if (add_doc && f && !f->isMaximized() && f->document() &&
        f->document()->add_doctitle_to_maintitle())
        t += " - " + f->document()->GetTitle();
    setWindowTitle(QString::fromUtf8(t));
}

void cMainFrame::set_title(const std::string& title) {
    title_ = title;
    OnUpdateFrameTitle(false);
}

void cMainFrame::trigger(QMainWindow* frame, int id) {
    if (auto* main = dynamic_cast<cMainFrame*>(frame))
        main->route_command(id);
}
