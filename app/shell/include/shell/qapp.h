// The application object: start-up in its fixed order, the message loop with idle time and
// the thrown-text box, the main window title, and program help.
#pragma once

#include <QApplication>
#include <QMetaObject>
#include <memory>
#include <string>

#include "core/csignal.h"

class gQappFrame;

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

    // Shows "Unbehandelte C++-Ausnahme ..." with the text and closes the main window.
    void thrown_text(const char* text);

private:
    void on_idle();

    cSlot<gQapp> helpfinder_slot_;
    gQappFrame* frame_ = nullptr;
    QMetaObject::Connection idle_;
};

// The one application object.
gQapp& theQapp();

// The main window title: the application name, two blanks, the project file name in
// brackets, " *" inside them when the project is modified.
std::string main_title_text();

// The About box; until its dialog is built, a box with the name and version.
void run_about_box();
