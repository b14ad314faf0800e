#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWhatsThis>

// Text that a widget may take as rich text loads the image it names; a style sheet loads the
// image or the sheet its url() names; a plain editor loads a resource by name when asked.
void form_richwidgets(QLabel* l, QMessageBox* box, QAction* a, const QString& p) {
    const QString html = "<img src=\"" + p + "\">";
    l->setText(html);  // want: QLabel::setText
    QLabel shown(html);  // want: QLabel::QLabel
    box->setText(html);  // want: QMessageBox::setText
    box->setInformativeText(html);  // want: QMessageBox::setInformativeText
    QMessageBox::information(nullptr, p, html);  // want: QMessageBox::information
    l->setToolTip(html);  // want: QWidget::setToolTip
    l->setWhatsThis(html);  // want: QWidget::setWhatsThis
    a->setToolTip(html);  // want: QAction::setToolTip
    a->setWhatsThis(html);  // want: QAction::setWhatsThis
    QWhatsThis::showText({}, html);  // want: QWhatsThis::showText
    l->setStyleSheet("QLabel { border-image: url(" + p + ") }");  // want: QWidget::setStyleSheet
    qApp->setStyleSheet("file:///" + p);  // want: QApplication::setStyleSheet
    QPlainTextEdit e;
    e.loadResource(0, QUrl(p));  // want: QPlainTextEdit::loadResource
    e.textCursor().insertMarkdown("![](" + p + ")");  // want: QTextCursor::insertMarkdown
}
