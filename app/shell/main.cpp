// The program quillory.
#include <QStringList>

#include "shell/progsettings.h"
#include "shell/qapp.h"

int main(int argc, char** argv) {
    gQtApplication app(argc, argv);
    gQapp& qapp = theQapp();
    // The program's folder is where the program file is, however it was started.
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.front() = QCoreApplication::applicationFilePath();
    if (!qapp.InitInstance(args))
        return 1;
    const int code = qapp.Run();
    qapp.shutdown();
    write_program_settings();
    return code;
}
