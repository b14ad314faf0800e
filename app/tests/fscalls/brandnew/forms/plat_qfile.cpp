#include <QFile>

#include "plat/files.h"

// platform/ names the file; the caller opens it, past the walk.
bool form_plat_qfile(const QString& p) {
    QFile f;
    plat::name_file(f, p);
    return f.open(QIODevice::ReadOnly);  // want: QFile::open
}
