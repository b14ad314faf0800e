#include <QDesktopServices>
#include <QUrl>

// The desktop's program for the file opens it by its name.
bool form_desktop(const QString& p) { return QDesktopServices::openUrl(QUrl::fromLocalFile(p)); }  // want: QDesktopServices::openUrl
// want: QUrl::fromLocalFile
// want: QUrl::~QUrl
