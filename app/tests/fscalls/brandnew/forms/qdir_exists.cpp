#include <QDir>

bool form_qdir(const QString& p) { return QDir(p).exists(); }  // want: QDir::exists
