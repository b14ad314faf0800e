// The program quillory.
#include <QStringList>

#include "shell/progsettings.h"
#include "shell/qapp.h"

int main(int argc, char** argv) {
    gQtApplication app(argc, argv);
    gQapp& qapp = theQapp();
    if (!qapp.InitInstance(QCoreApplication::arguments()))
        return 1;
    const int code = qapp.Run();
    qapp.shutdown();
    write_program_settings();
    return code;
}
