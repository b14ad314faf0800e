// The application object: start-up in its fixed order, the message loop with idle time and
// the thrown-text box, the main window title, and program help.
#pragma once

#include <functional>

#include <QApplication>
#include <QMetaObject>
#include <memory>
#include <string>

#include "core/csignal.h"

class gQappFrame;

// The program's version, the one text that the banner, the About box and --help show.
inline constexpr const char kProgramVersion[] = "2.2.0";

// The line that `quillory --help` prints.
std::string usage_text();

// The Qt application of the program. A text thrown out of any event handler ends in the
// thrown-text box and an orderly exit instead of a crash.
class gQtApplication : public QApplication {
public:
    gQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class gQapp {
public:
    gQapp();
    ~gQapp();
    gQapp(const gQapp&) = delete;
    gQapp& operator=(const gQapp&) = delete;

    // Brings the program up; false when the main frame could not be made. `args` are the
    // program's path and its command line (Qt's own options removed).
    bool InitInstance(const QStringList& args);
    // The loop until the main window has closed; its exit code.
    int Run();
    // Closes and destroys the main window, waits for a running worker; for tests and exit.
    void shutdown();

    gQappFrame* frame() const { return frame_; }
    // The help finder: the default page of the program help.
    void OnHelpFinder();
    // A help request of a message line or an editor: the help index for 57666, else the
    // page of that help context (a message number without a page of its own: the page on
    // messages).
    void OnHelpContext(int context);

    // Shows "Unbehandelte C++-Ausnahme ..." with the text and closes the main window.
    void thrown_text(const char* text);

private:
    void on_idle();

    cSlot<gQapp> helpfinder_slot_;
    cSlot1<gQapp, int> helpcontext_slot_;
    gQappFrame* frame_ = nullptr;
    QMetaObject::Connection idle_;
};

// The one application object.
gQapp& theQapp();

// The main window title: the application name, two blanks, the project file name in
// brackets, " *" inside them when the project is modified.
std::string main_title_text();

// The About box: the dialog installed by the dialogs' module, else a box with the name and
// version.
void run_about_box();
void set_about_box(std::function<void()> box);
