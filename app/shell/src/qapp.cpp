/*
 * Brings the program up around one main window, runs the Qt event loop and takes everything down
 * again. Static objects set the option defaults and the message box mapping before main;
 * InitInstance then builds and shows the frame and emits the start signals, Run enters the loop,
 * and shutdown ends the workers before the frame goes. The help, title and exception paths share
 * frame_ and test it first, since it is null before InitInstance and after shutdown.
 */
#include "shell/qapp.h"

#include <QAbstractEventDispatcher>
#include <QStatusBar>
#include <QTimer>
#include <sys/stat.h>
#include <cstdio>
#include <iostream>

#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "cwin/menufile.h"
#include "cwin/modal.h"
#include "cwin/window.h"
#include "msgwindow/msgwindow.h"
#include "platform/heldfolder.h"
#include "project/projfile.h"
#include "project/shell.h"
#include "shell/progsettings.h"
#include "shell/projcmds.h"
#include "shell/qappframe.h"
#include "shell/runcmds.h"

namespace {

unsigned box_type(shell::Buttons buttons, shell::Icon icon) {
    unsigned type = cwin::MB_OK;
    switch (buttons) {
    case shell::Buttons::ok: type = cwin::MB_OK; break;
    case shell::Buttons::yes_no: type = cwin::MB_YESNO; break;
    case shell::Buttons::yes_no_cancel: type = cwin::MB_YESNOCANCEL; break;
    case shell::Buttons::yes_no_cancel_default_no:
        // No is the second button, so Enter alone does not answer Yes.
        type = cwin::MB_YESNOCANCEL | cwin::MB_DEFBUTTON2;
        break;
    case shell::Buttons::choose_folder_cancel: type = cwin::MB_CHOOSEFOLDERCANCEL; break;
    }
    switch (icon) {
    case shell::Icon::stop: type |= cwin::MB_ICONSTOP; break;
    case shell::Icon::exclamation: type |= cwin::MB_ICONEXCLAMATION; break;
    case shell::Icon::question: type |= cwin::MB_ICONQUESTION; break;
    case shell::Icon::information: type |= cwin::MB_ICONINFORMATION; break;
    }
    return type;
}

shell::Answer box_answer(int button) {
    switch (button) {
    case cwin::IDYES: return shell::Answer::yes;
    case cwin::IDNO: return shell::Answer::no;
    case cwin::IDOK: return shell::Answer::ok;
    // Cancel and every number without a case above end here; ask_outdir, for one, then returns
    // false.
    default: return shell::Answer::cancel;
    }
}

// What runs before main: the program options' defaults, the banner, the project code's
// boxes on the framework's one entry, the reopening at sig_init. The settings file is
// written by the program's exit path.
struct StaticInit {
    StaticInit() {
        default_program_options();
        shell::set_message_box_handler(
            [](const std::string& text, shell::Buttons b, shell::Icon i) {
                return box_answer(cwin::message_box(text.c_str(), box_type(b, i)));
            });
        std::cerr << "Quillory " << kProgramVersion << std::endl;
    }
};
const StaticInit static_init;
// The slot runs inside InitInstance, at its sig_init.emit(), when the frame is already shown.
const cFunctionSlot<> reopen_at_init(&init_and_reopen_last_project, sig_init);

}  // namespace

gQapp& theQapp() {
    static gQapp app;
    return app;
}

// The object exists from static initialisation on, so the message window's help request
// finds it at any time.
[[maybe_unused]] const gQapp& the_app_at_start = theQapp();

gQtApplication::gQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Only a thrown const char* is caught here; other exception types pass through. Returning true
// tells Qt that the event was handled.
bool gQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const char* text) {
        theQapp().thrown_text(text);
        return true;
    }
}

std::string usage_text() {
    return std::string("Usage: quillory [PROJECT.qlp]   (Quillory ") + kProgramVersion +
           "; opens the main window, with the project when one is named)";
}

gQapp::gQapp()
    : helpfinder_slot_(this, &gQapp::OnHelpFinder),
      helpcontext_slot_(this, &gQapp::OnHelpContext) {
    sig_onhelpfinder.connect(helpfinder_slot_);
    sig_onhelpcontext.connect(helpcontext_slot_);
}

// The slots are members, so they leave the global signals before they are destroyed.
gQapp::~gQapp() {
    sig_onhelpcontext.disconnect(helpcontext_slot_, true);
    sig_onhelpfinder.disconnect(helpfinder_slot_, true);
}

// A modified project demo gives the application name, two spaces and "[demo *]".
std::string main_title_text() {
    std::string title = QCoreApplication::applicationName().toStdString();
    title += "  [" + project_name();
    if (project_modified())
        title += " *";
    return title + "]";
}

bool gQapp::InitInstance(const QStringList& args) {
    if (frame_)
        return false;
    const std::string program = args.isEmpty() ? std::string() : args.front().toStdString();
    gPathstring program_path(program);
    if (!program_path.empty())
        program_path.make_absolute().normalize();
    init_program_settings(program_path.native());

    set_main_title_handler([this] {
        if (frame_)
            frame_->set_title(main_title_text());
    });

    frame_ = new gQappFrame(help_map_path());
    frame_->setObjectName(QStringLiteral("gQappFrame"));
    frame_->load_frame_menu();
    // Must come before the menu file is read: its lines claim these buttons by number.
    frame_->load_standard_toolbar();

    gPathstring menu_file = program_folder();
    menu_file.append("qle.mnu");
    struct stat st;
    if (platform::stat_at(menu_file.native(), st) == 0 && S_ISREG(st.st_mode))
        CreateMenuFromFile(frame_, menu_file.c_str());
    else
        CreateMenuFromFile(frame_, "qle.mnu");

    frame_->place_window();
    frame_->set_title(main_title_text());
    frame_->show();
    // Only a shown window knows the size of its frame.
    frame_->place_window();
    // aboutToBlock comes each time the loop has run out of events and is about to sleep. The
    // connection is kept so that shutdown can cut it.
    idle_ = QObject::connect(QAbstractEventDispatcher::instance(qApp->thread()),
                             &QAbstractEventDispatcher::aboutToBlock, [this] { on_idle(); });

    sig_inittemplates.emit();

    // Starts at 1 to skip the program name and takes the first argument without a leading dash: of
    // "-x a.qlp b.qlp" only a.qlp is dropped on the frame.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith('-'))
            continue;
        frame_->drop_files({a.toStdString()}, cPoint(0, 0));
        break;
    }

    sig_init.emit();
    // The slots of sig_init may have opened a project, so the command states are read after them.
    frame_->refresh_menus();
    frame_->update_toolbar_tips();
    frame_->update_toolbar_state();
    return true;
}

void gQapp::on_idle() {
    if (sig_idle.isconnected())
        sig_idle.emit();
}

int gQapp::Run() {
    if (!frame_)
        return 1;
    return QApplication::exec();
}

void gQapp::shutdown() {
    QObject::disconnect(idle_);
    end_runs();
    // end_runs joins workers only if a run was still active; this also waits for those whose run
    // has ended but which are still tidying up.
    join_workers();
    if (frame_) {
        gQappFrame* f = frame_;
        // Cleared before the delete, so that a title change or help request during destruction
        // finds null and not a half-destroyed window.
        frame_ = nullptr;
        delete f;
    }
    set_main_title_handler(nullptr);
}

void gQapp::OnHelpFinder() {
    if (frame_)
        frame_->WinHelp(0, HELP_FINDER);
}

void gQapp::OnHelpContext(int context) {
    if (!frame_)
        return;
    if (context == ID_HELP_INDEX) {
        frame_->WinHelp(0, HELP_INDEX);
        return;
    }
    // Message numbers share one page unless the map names a page for the number.
    constexpr int message_base = 0x90000;
    std::string address;
    // With no entry of its own, 0x90005 becomes 0x90000; 0x90000 itself and lower numbers go on
    // unchanged.
    if (context > message_base && !frame_->help_map().find(context, address))
        context = message_base;
    frame_->WinHelp(static_cast<unsigned long>(context), HELP_CONTEXT);
}

void gQapp::thrown_text(const char* text) {
    char message[1024];
    // A longer text is cut to 1023 characters and the terminator.
    std::snprintf(message, sizeof message, "Unbehandelte C++-Ausnahme\nProgramm wird beendet\n%s",
                  text ? text : "");
    cwin::message_box(message, cwin::MB_OK | cwin::MB_ICONSTOP);
    // Queued, so the failed event unwinds before the window closes. With the frame as context, the
    // call is dropped if the frame is deleted first. closeEvent still asks its questions, and a
    // cancel there keeps the program running.
    if (frame_)
        QTimer::singleShot(0, frame_, [f = frame_] { f->close(); });
}

namespace {
std::function<void()>& about_box() {
    static std::function<void()> box;
    return box;
}
}  // namespace

void set_about_box(std::function<void()> box) { about_box() = std::move(box); }

void run_about_box() {
    // An empty function counts as none set, and the built-in text is shown.
    if (about_box()) {
        about_box()();
        return;
    }
    const std::string text = std::string("Quillory ") + kProgramVersion +
                             "\nA documentation generator for C/C++ and Pascal/Delphi.";
    cwin::message_box(text.c_str(), cwin::MB_OK | cwin::MB_ICONINFORMATION);
}
