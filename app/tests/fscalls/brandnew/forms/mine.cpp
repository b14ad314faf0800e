#include <QPluginLoader>
#include <QProcess>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>

// Five forms more: a handle of a file by its name, a watch on a name, a library loaded into
// a namespace of its own, a plug-in and a program run by name.
int form_mine(const char* name, const QString& q) {
    int mount = 0;
    int n = name_to_handle_at(-100, name, nullptr, &mount, 0);  // want: name_to_handle_at
    n += inotify_add_watch(0, name, IN_MODIFY);  // want: inotify_add_watch
    n += dlmopen(LM_ID_NEWLM, name, RTLD_NOW) != nullptr;  // want: dlmopen
    QPluginLoader loader(q);  // want: QPluginLoader::QPluginLoader
    n += loader.load();  // want: QPluginLoader::load
    QProcess::startDetached(q, {});  // want: QProcess::startDetached
    return n;
}
// want: QPluginLoader::~QPluginLoader
