#include <QDir>

bool form_qdir_change(const QString& p) {
    QDir dir(p);
    return dir.mkpath("a") && dir.removeRecursively() && !dir.entryList().isEmpty();  // want: QDir::mkpath
}
// want: QDir::removeRecursively
// want: QDir::entryList
