#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

int form_qclasses(const QString& path) {
    int n = QFileInfo(path).exists() ? 1 : 0;  // want: QFileInfo
    QSaveFile save(path);  // want: QSaveFile
    QTemporaryFile temp;  // want: QTemporaryFile
    QLockFile lock(path);  // want: QLockFile
    QSettings settings(path, QSettings::IniFormat);  // want: QSettings
    QFileSystemWatcher watcher({path});  // want: QFileSystemWatcher
    for (QDirIterator it(path); it.hasNext(); it.next())  // want: QDirIterator
        ++n;
    return n + static_cast<int>(QStandardPaths::findExecutable("x").size());  // want: QStandardPaths
}
