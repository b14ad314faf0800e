// The program quillory.
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "platform/startmemory.h"
#include "platform/stopsignal.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/runcmds.h"

int main(int argc, char** argv) {
    platform::start_done();
    // Before anything is written: a closed standard error (a pipe without a reader) fails
    // the write of a warning instead of ending the program.
    platform::ignore_write_signals();
    // Asked before the window system: a terminal without a display answers too.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n", usage_text().c_str());
            return 0;
        }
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
