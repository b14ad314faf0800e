#include <QFile>

bool form_qfile(const QString& path) {
    QFile file(path);  // want: QFile::QFile
    return file.open(QIODevice::ReadOnly) && QFile::remove(path + "~");  // want: QFile::open
}
// want: QFile::remove
