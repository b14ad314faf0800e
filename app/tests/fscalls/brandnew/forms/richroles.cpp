#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidgetItem>
#include <QMetaObject>
#include <QMetaProperty>

// Text that Qt shows as a tip, or sets by a property's index, may be taken as rich text: an
// <img> in it names a file Qt opens. An item's data in the tip's role, an action's text (a
// tool button's tip), a label's text written through the meta-object call.
void form_richroles(QComboBox* box, QAction* a, QLabel* l, const QString& p) {
    QString html = "<img src=\"" + p + "\">";
    box->setItemData(0, html, Qt::ToolTipRole);  // want: QComboBox::setItemData
    QListWidgetItem item;
    item.setData(Qt::ToolTipRole, html);  // want: QListWidgetItem::setData
    a->setText(html);  // want: QAction::setText
    const int text = l->metaObject()->indexOfProperty("text");
    void* argv[] = {&html, nullptr};
    QMetaObject::metacall(l, QMetaObject::WriteProperty, text, argv);  // want: QMetaObject::metacall
}
