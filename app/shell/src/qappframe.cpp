#include "shell/qappframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/dialog.h"
#include "cwin/modal.h"
#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "cwin/deliveredevent.h"
#include "cwin/queuedcall.h"
#include "cwin/textdlg.h"
#include "cwin/toolbar.h"
#include "msgwindow/editor.h"
#include "msgwindow/msgwindow.h"
#include "shell/progsettings.h"
#include "shell/projcmds.h"
#include "shell/qapp.h"
#include "shell/runcmds.h"

namespace {

// The buttons of the tool bar "Standard"; menu lines claim them by number.
std::vector<cToolButton> standard_buttons() {
    struct Button {
        QStyle::StandardPixmap icon;
        const char* text;
    };
    const Button buttons[] = {
        {QStyle::SP_FileIcon, "New project"},
        {QStyle::SP_DialogOpenButton, "Open project"},
        {QStyle::SP_DialogSaveButton, "Save project"},
        {QStyle::SP_CustomBase, nullptr},
        {QStyle::SP_MediaPlay, "Start analysis"},
        {QStyle::SP_MediaStop, "Break analysis"},
        {QStyle::SP_CustomBase, nullptr},
        {QStyle::SP_DriveNetIcon, "HTML output"},
        {QStyle::SP_FileDialogDetailedView, "RTF output"},
        {QStyle::SP_FileDialogInfoView, "WinHelp output"},
        {QStyle::SP_BrowserStop, "Break output"},
        {QStyle::SP_CustomBase, nullptr},
        {QStyle::SP_DialogHelpButton, "Help"},
    };
    std::vector<cToolButton> out;
    for (const Button& b : buttons) {
        cToolButton t;
        t.separator = b.text == nullptr;
        if (!t.separator) {
            t.image = static_cast<int>(b.icon);
            t.text = b.text;
        }
        out.push_back(t);
    }
    return out;
}

// The handler of the help topics item.
class gQappHelp : public cMenuHandlerBase {
public:
    int OnCommand() override {
        theQapp().OnHelpFinder();
        return 1;
    }
};
cStdNew<cMenuHandlerBase, gQappHelp> new_gQappHelp("gQappHelp");

// A menu item that shows one page of the guide, named by its parameters.
class gQappHelpPage : public cMenuHandlerBase {
public:
    int OnCommand() override {
        std::string page = GetParameters();
        while (!page.empty() && page.front() == ' ')
            page.erase(0, 1);
        if (gQappFrame* f = theQapp().frame())
            f->show_help_page(page.empty() ? std::string("index.htm") : page);
        return 1;
    }
};
cStdNew<cMenuHandlerBase, gQappHelpPage> new_gQappHelpPage("gQappHelpPage");

// F1 in a dialog or property page opens the page of that dialog.
class DialogHelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (cwin::delivered_type(watched, event) != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        gQappFrame* frame = theQapp().frame();
        if (!w || !frame || !qobject_cast<QDialog*>(w->window()))
            return false;
        const int id = dialog_help_id(w);
        if (id <= 0)
            return false;
        frame->WinHelp(HID_BASE + static_cast<unsigned long>(id), HELP_CONTEXT);
        return true;
    }
};

int setting_int(const char* key, bool& ok) {
    int value = -1;
    ok = ok && cat::convert_value(Qapp::options_ini / key, value) && value >= 0;
    return value;
}

}  // namespace

int dialog_help_id(const QWidget* w) {
    auto id_of = [](cwDiaSignals* s) -> int {
        if (auto* page = dynamic_cast<cwDiapage*>(s))
            return static_cast<int>(page->id());
        if (auto* dialog = dynamic_cast<cwDialog*>(s))
            return dialog->id();
        return 0;
    };
    if (!w)
        return 0;
    if (const int id = id_of(cwDiaSignals::of(w)))
        return id;
    // The buttons of a property sheet stand beside its pages: the page in front answers.
    auto* tabs = w->window()->findChild<QTabWidget*>();
    QWidget* page = tabs ? tabs->currentWidget() : nullptr;
    if (!page)
        return 0;
    if (const int id = id_of(cwDiaSignals::of(page)))
        return id;
    for (QWidget* child : page->findChildren<QWidget*>())
        if (const int id = id_of(cwDiaSignals::of(child)))
            return id;
    return 0;
}

gQappFrame::gQappFrame(const std::string& help_map_path)
    : help_map_(help_map_path), state_timer_(new QTimer(this)) {
    qApp->installEventFilter(new DialogHelpKey(this));
    add_framework_commands({ID_APP_EXIT, ID_HELP_INDEX, ID_CONTEXT_HELP, ID_HELP, ID_HELP_USING,
                            ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_APP_ABOUT});
    setAcceptDrops(true);
    statusBar()->setObjectName(QStringLiteral("status"));
    // Worker threads report status text too: it reaches the bar on this window's thread, and
    // the buttons follow the run flags that changed with it. Queued from every thread, this one
    // too, so that the texts reach the bar in the order they were set.
    QPointer<gQappFrame> self = this;
    Baslen::SetStatusSink([self](const gString& text) {
        QString shown = QString::fromUtf8(std::string(text));
        // A status the run keeps (not a progress step) comes after every line the run wrote
        // before it: the message windows show those first.
        const bool kept = Baslen::GetRememberedStatus() == text;
        // Moved, so that no reference of this thread is dropped after the hand-off: the bar's
        // release of the text, in Qt, is then the last.
        cwin::invoke(qApp, [self, shown = std::move(shown), kept] {
            if (!self)
                return;
            if (kept)
                flush_msgwindow();
            self->statusBar()->showMessage(shown);
            self->update_toolbar_state();
        });
    });
    // Not every change of the run flags comes with a status text.
    QObject::connect(state_timer_, &QTimer::timeout, this, [this] { update_toolbar_state(); });
    state_timer_->start(300);
}

gQappFrame::~gQappFrame() {
    Baslen::SetStatusSink(nullptr);
    // The bars are widgets of this window: the list must not keep them past it.
    for (auto it = toolBarList.bars().begin(); it != toolBarList.bars().end();) {
        cSymbToolBar* bar = *it;
        ++it;
        if (bar->ControlBar() && bar->ControlBar()->parent() == this)
            toolBarList.Remove(bar);
    }
}

void gQappFrame::load_frame_menu() {
    cwMenu& menu = *GetTheMenu();
    auto popup = [](const char* text, std::vector<std::pair<const char*, int>> items) {
        cwMenuEntry e;
        e.text = text;
        e.popup = std::make_unique<cwMenu>();
        for (const auto& [item, id] : items) {
            cwMenuEntry i;
            i.text = item;
            i.id = id;
            e.popup->insert(e.popup->size(), std::move(i));
        }
        return e;
    };
    menu.insert(menu.size(), popup("&File", {{"E&xit", ID_APP_EXIT}}));
    menu.insert(menu.size(),
                popup("&View", {{"&Toolbar", ID_VIEW_TOOLBAR}, {"&Status Bar", ID_VIEW_STATUS_BAR}}));
    menu.insert(menu.size(), popup("", {{"S&ymbolleiste", ID_VIEW_TOOLBAR}}));
    menu.insert(menu.size(), popup("&?", {{"&About Quillory...", ID_APP_ABOUT}}));

    auto accel = [this](int key, bool ctrl, bool shift, bool alt, int id) {
        cAccel a;
        a.key = key;
        a.ctrl = ctrl;
        a.shift = shift;
        a.alt = alt;
        a.id = id;
        accel_table().push_back(a);
    };
    accel(Qt::Key_F1, false, false, false, ID_HELP);
    accel(Qt::Key_F1, false, true, false, ID_CONTEXT_HELP);
    accel(Qt::Key_F6, false, false, false, ID_NEXT_PANE);
    accel(Qt::Key_F6, false, true, false, ID_PREV_PANE);
    accel('P', true, false, false, ID_FILE_PRINT);
    menu_changed();
}

void gQappFrame::load_standard_toolbar() {
    load_toolbar(this, standard_buttons(), "Standard", "");
}

void gQappFrame::update_toolbar_state() {
    for (cSymbToolBar* bar : toolBarList.bars()) {
        QToolBar* q = bar->ControlBar();
        if (!q || q->parent() != this)
            continue;
        const QList<QAction*> actions = q->actions();
        const std::vector<cToolButton>& buttons = bar->buttons();
        for (qsizetype i = 0; i < actions.size() && i < qsizetype(buttons.size()); ++i)
            if (!buttons[std::size_t(i)].separator)
                actions[i]->setEnabled(update_command(buttons[std::size_t(i)].id).enabled);
    }
}

void gQappFrame::update_toolbar_tips() {
    for (cSymbToolBar* bar : toolBarList.bars()) {
        QToolBar* q = bar->ControlBar();
        if (!q || q->parent() != this)
            continue;
        const QList<QAction*> actions = q->actions();
        const std::vector<cToolButton>& buttons = bar->buttons();
        for (qsizetype i = 0; i < actions.size() && i < qsizetype(buttons.size()); ++i) {
            std::string tip;
            if (buttons[std::size_t(i)].separator || !message_string(buttons[std::size_t(i)].id, tip))
                continue;
            cwin::set_tip(actions[i], QString::fromUtf8(tip));
            actions[i]->setStatusTip(QString::fromUtf8(tip));
            // Context help on a button (Shift+F1, then the button) shows this text too.
            cwin::set_whats_this(actions[i], QString::fromUtf8(tip));
        }
    }
}

int gQappFrame::framework_command(int id) {
    switch (id) {
    case ID_APP_EXIT:
        close();
        return 1;
    case ID_VIEW_TOOLBAR:
        for (QToolBar* bar : findChildren<QToolBar*>())
            bar->setVisible(!bar->isVisible());
        return 1;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        return 1;
    case ID_APP_ABOUT:
        run_about_box();
        return 1;
    case ID_HELP_INDEX:
    case ID_HELP_USING:
        WinHelp(0, HELP_INDEX);
        return 1;
    case ID_HELP:
        // The main window's own help id: its resource number on the resource base.
        WinHelp(HID_BASE + 128, HELP_CONTEXT);
        return 1;
    case ID_CONTEXT_HELP:
        // The next click names the thing clicked: a tool bar button shows its status text.
        QWhatsThis::enterWhatsThisMode();
        return 1;
    default:
        return 0;
    }
}

cCmdUI gQappFrame::framework_update(int id) {
    switch (id) {
    case ID_VIEW_TOOLBAR: {
        bool shown = false;
        for (QToolBar* bar : findChildren<QToolBar*>())
            shown = shown || !bar->isHidden();
        return cCmdUI{true, shown ? 1 : 0};
    }
    case ID_VIEW_STATUS_BAR: return cCmdUI{true, statusBar()->isHidden() ? 0 : 1};
    default: return cMainFrame::framework_update(id);
    }
}

void gQappFrame::WinHelp(unsigned long help_id, unsigned command) {
    std::string address;
    if (command == HELP_CONTEXT)
        help_map_.find(static_cast<int>(help_id), address);
    else if (command == HELP_INDEX)
        address = help_map_.index_page();
    if (address.empty())
        address = help_map_.default_page();
    open_help(address);
}

void gQappFrame::show_help_page(const std::string& reference) {
    std::string address = reference;
    help_map_.make_url(address);
    open_help(address);
}

void gQappFrame::open_help(const std::string& address) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool shown = browser_.open(address);
    QApplication::restoreOverrideCursor();
    if (!shown)
        cwin::message_box("Failed to launch help.", cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
}

void gQappFrame::drop_files(const std::vector<std::string>& files, const cPoint& at) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string& f : files)
        if (!empty())
            begin()->DoDropFile(f.c_str(), at);
    QApplication::restoreOverrideCursor();
}

void gQappFrame::store_placement() {
    const QRect r = frameGeometry();
    Qapp::options_ini["wnd_left"] = cat::make_valobj(r.left());
    Qapp::options_ini["wnd_top"] = cat::make_valobj(r.top());
    Qapp::options_ini["wnd_right"] = cat::make_valobj(r.left() + r.width());
    Qapp::options_ini["wnd_bottom"] = cat::make_valobj(r.top() + r.height());
}

QRect window_placement(const QRect& desk) {
    bool ok = true;
    const int left = setting_int("wnd_left", ok);
    const int top = ok ? setting_int("wnd_top", ok) : 0;
    const int right = ok ? setting_int("wnd_right", ok) : 0;
    const int bottom = ok ? setting_int("wnd_bottom", ok) : 0;
    if (ok)
        return QRect(left, top, std::abs(right - left), std::abs(bottom - top));
    const int l = desk.left() + 30, t = desk.top() + 200;
    const int r = desk.left() + desk.width() - 30, b = desk.top() + desk.height() - 30;
    const int w = static_cast<int>(0.75 * (r - l));
    return QRect(r - w, t, w, b - t);
}

void gQappFrame::place_window() {
    // The work area: a panel of the desktop must not hide the status bar.
    QRect desk(0, 0, 1024, 768);
    if (QScreen* s = QApplication::primaryScreen())
        desk = s->availableGeometry();
    wanted_ = window_placement(desk);
    apply_placement();
    // A window manager reports the frame some time after the window shows, a slow one late.
    correction_.await_frame();
}

QSize gQappFrame::frame_margins() const {
    return QSize(frameGeometry().width() - width(), frameGeometry().height() - height());
}

gFrameCorrection::Frame gQappFrame::frame_now() const {
    return {frameGeometry().topLeft(), size(), frame_margins()};
}

void gQappFrame::apply_placement() {
    // The rectangle is the outer one, frame included.
    const QSize margins = frame_margins();
    placing_ = true;
    move(wanted_.topLeft());
    resize(std::max(0, wanted_.width() - margins.width()),
           std::max(0, wanted_.height() - margins.height()));
    placing_ = false;
    correction_.placed(frame_now());
}

bool gQappFrame::event(QEvent* e) {
    const bool done = cMainFrame::event(e);
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible() &&
        !placing_ && correction_.needs_correction(frame_now()))
        apply_placement();
    return done;
}

void gQappFrame::closeEvent(QCloseEvent* event) {
    // The questions come first: a running run, open settings windows, the editor's
    // documents, then the project with the changes still to apply. A cancel leaves
    // everything as it was, a running run included.
    std::vector<cwApplyPending*> settings;
    std::string project_file;
    if (!ask_stop_run() || !ask_apply_windows(settings) || !ed_query_save_all() ||
        ask_save_project_on_close(project_file, !settings.empty()) == CloseSave::cancel) {
        event->ignore();
        return;
    }
    // Applying and saving rewrite the tree that a worker reads, and the placement goes into
    // the settings that it reads too: the run ends first.
    end_runs();
    if (!apply_windows(settings)) {
        event->ignore();
        return;
    }
    if (!project_file.empty() && !save_project_on_close(project_file)) {
        event->ignore();
        return;
    }
    store_placement();
    // The settings are written while the window is there: a refusal (another user's link on
    // the way to the file) is told, and No keeps the program to set it right.
    std::string refusal, dialogs;
    write_program_settings(&refusal);
    if (!cwAttrDialog::settings().save(dialogs))
        refusal += (refusal.empty() ? "" : "\n") + dialogs;
    if (!refusal.empty() &&
        cwin::message_box((refusal + "\n\nExit without saving the program settings?").c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION | cwin::MB_DEFBUTTON2) !=
            cwin::IDYES) {
        event->ignore();
        return;
    }
    // Written, or given up by the user: nothing more is tried as the program ends.
    set_program_settings_pending(false);
    if (!dialogs.empty())
        cwAttrDialog::settings().drop();
    // The settings windows still open go with the program: none outlives this window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<QDialog*>(w))
            w->close();
    event->accept();
    QMainWindow::closeEvent(event);
    // The loop ends with the main window, whatever other windows are open.
    QCoreApplication::quit();
}

bool gQappFrame::ask_stop_run() {
    const char* question = Qapp::ana_active      ? "An analysis is running. Stop it and exit?"
                           : Qapp::output_active ? "An output is running. Stop it and exit?"
                                                 : nullptr;
    // A run that costs time to do again is never stopped by Enter alone.
    return !question || cwin::message_box(question, cwin::MB_YESNO | cwin::MB_ICONQUESTION |
                                                        cwin::MB_DEFBUTTON2) == cwin::IDYES;
}

void gQappFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void gQappFrame::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    const QPoint at = event->position().toPoint();
    drop_files(files, cPoint(at.x(), at.y()));
    event->acceptProposedAction();
}
