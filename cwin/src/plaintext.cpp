#include "cwin/plaintext.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QWidget>

namespace cwin {

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    set_plain_text(l, text);
    return l;
}

void set_plain_text(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void add_plain_row(QFormLayout* form, const QString& label, QWidget* field) {
    form->addRow(plain_label(label), field);
}

QLabel* link_label(const QString& text, const QString& address, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                   .arg(address.toHtmlEscaped(),
                        text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))));
    // The link is the program's own control's to open, never Qt's, and not selectable text.
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    set_tip(l, address);
    return l;
}

QString plain_tip(const QString& text) {
    // Qt reads a tip as rich text when its first tag is one it knows: such a text is escaped
    // into a paragraph, rich text that shows the text as it reads. Any other stays as it is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void set_tip(QWidget* w, const QString& text) {
    w->setToolTip(plain_tip(text));
}

void set_tip(QAction* a, const QString& text) {
    // toolTip() is the action's text, '&' and a trailing "..." taken away, until one is set.
    a->setToolTip(plain_tip(text.isEmpty() ? a->toolTip() : text));
}

void set_whats_this(QAction* a, const QString& text) {
    a->setWhatsThis(plain_tip(text));
}

QVariant plain_item_data(const QString& text, int role) {
    if (role == Qt::ToolTipRole || role == Qt::WhatsThisRole)
        return plain_tip(text);
    return text;
}

void set_box_text(QMessageBox& box, const QString& text, const QString& informative) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // The informative text's label is Qt's own, made on first use in the automatic format.
    for (QLabel* l : box.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
}

}  // namespace cwin
