#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

int form_qclasses(const QString& path) {
    int n = QFileInfo(path).exists() ? 1 : 0;  // want: QFileInfo::QFileInfo
    QSaveFile save(path);  // want: QSaveFile::QSaveFile
    QTemporaryFile temp;  // want: QTemporaryFile::QTemporaryFile
    QLockFile lock(path);  // want: QLockFile::QLockFile
    QSettings settings(path, QSettings::IniFormat);  // want: QSettings::QSettings
    QFileSystemWatcher watcher({path});  // want: QFileSystemWatcher::QFileSystemWatcher
    for (QDirIterator it(path); it.hasNext(); it.next())  // want: QDirIterator::QDirIterator
        ++n;
    return n + static_cast<int>(QStandardPaths::findExecutable("x").size());  // want: QStandardPaths::findExecutable
}
