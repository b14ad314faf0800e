#include <QIcon>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

// An image named by a character's format is read from its file once a rich layout draws it
// (a printed copy of a plain document); Qt's own helper looks for an image's @2x file.
void form_imageformat(QPlainTextEdit* e, const QString& p) {
    QTextCharFormat f;
    f.setObjectType(QTextFormat::ImageObject);
    f.setProperty(QTextFormat::ImageName, p);  // want: QTextFormat::setProperty
    e->textCursor().insertText(QString(QChar::ObjectReplacementCharacter), f);
    qt_findAtNxFile(p, 2.0);  // want: qt_findAtNxFile
}
