/*
 * Reads an image file by constructing a QImage from its path; a failed load leaves it null, giving
 * false.
 */
#include <QImage>

bool form_qimage(const QString& path) { return !QImage(path).isNull(); }  // want: QImage::QImage
