#include <QIcon>
#include <QPixmap>

bool form_qpixmap(const QString& path, QPixmap& p) {
    return p.load(path) && p.save(path + ".png") && !QIcon(path).isNull();  // want: QPixmap::load
}
// want: QPixmap::save
// want: QIcon::QIcon
