#include <QTextDocument>

// An image of rich text is loaded from the file it names.
int form_richtext(const QString& p) {
    QTextDocument doc;  // want: QTextDocument::QTextDocument
    doc.setHtml("<img src=\"" + p + "\">");  // want: QTextDocument::setHtml
    return doc.blockCount();
}
// want: QTextDocument::~QTextDocument
