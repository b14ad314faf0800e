#include <QAbstractItemModel>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolBar>

// Wider members that take text Qt may show as rich text: a form's row label is a label, a
// tool bar's action text is its button's tip, a model's data may be any item's tip.
void form_richforms(QFormLayout* form, QToolBar* bar, QAbstractItemModel* model, const QString& p) {
    const QString html = "<img src=\"" + p + "\">";
    form->addRow(html, new QLineEdit);  // want: QFormLayout::addRow
    bar->addAction(html);  // want: QWidget::addAction
    model->QAbstractItemModel::setData(model->index(0, 0), html, Qt::ToolTipRole);  // want: QAbstractItemModel::setData
}
