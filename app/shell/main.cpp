// The program quillory.
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <cstdio>
#include <cstring>

#include "platform/startmemory.h"
#include "platform/stopsignal.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/runcmds.h"

namespace {

// The window system's own options, which QApplication takes off the command line (with one
// dash or two): those that take a value, as the next word or after '='; those that take none.
const char* const qt_valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                 "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                 "display", "geometry", "title", "icon", "name", "visual",
                                 "style", "stylesheet", "qmljsdebugger"};
const char* const qt_flags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb",
                                "testability"};

// How many words the window system's option at argv[i] takes; 0 where it is none of them.
int qt_option_words(int argc, char** argv, int i) {
    const char* a = argv[i] + 1;
    if (*a == '-')
        ++a;
    const char* eq = std::strchr(a, '=');
    const std::size_t n = eq ? static_cast<std::size_t>(eq - a) : std::strlen(a);
    for (const char* o : qt_valued)
        if (std::strlen(o) == n && std::strncmp(a, o, n) == 0)
            return eq ? 1 : i + 1 < argc ? 2 : 0;
    for (const char* o : qt_flags)
        if (!eq && std::strcmp(a, o) == 0)
            return 1;
    return 0;
}

// The address space the window system's start takes beside what the program has mapped when
// main begins, but for the threads of its pool: its plugins, fonts and first window. Offscreen
// it takes about 11 MiB; the rest is for a display's libraries, which load more.
constexpr long window_start_kib = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
    platform::start_done();
    // Before anything is written: a closed standard error (a pipe without a reader) fails
    // the write of a warning instead of ending the program.
    platform::ignore_write_signals();
    // Asked before the window system: a terminal without a display answers too, and a wrong
    // command line is one as qlrun's is (a project whose name starts with '-' is named as
    // ./-name.qlp).
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n", usage_text().c_str());
            return 0;
        }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            continue;
        const int words = qt_option_words(argc, argv, i);
        if (words == 0) {
            std::fprintf(stderr, "%s\n", usage_text().c_str());
            return 2;
        }
        i += words - 1;
    }
    // The window system says nothing where the memory runs out as it starts (a null image, a
    // thread of its own that does not start, and waits for it): the room its start takes is
    // asked first. Its threads take the stack the programs take, not the stack limit's, which
    // may be far larger.
    QThreadPool::globalInstance()->setStackSize(static_cast<uint>(platform::start_stack_kib) * 1024);
    platform::need_start_room(window_start_kib +
                              QThread::idealThreadCount() * platform::start_stack_kib);
    gQtApplication app(argc, argv);
    gQapp& qapp = theQapp();
    // The program's folder is where the program file is, however it was started.
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.front() = QCoreApplication::applicationFilePath();
    stop_on_signals();
    if (!qapp.InitInstance(args))
        return 1;
    const int code = qapp.Run();
    qapp.shutdown();
    // Written as the main window closed, where a refusal could still be told; the program
    // that ends otherwise (a signal) writes them here.
    if (program_settings_pending())
        write_program_settings();
    return code;
}
