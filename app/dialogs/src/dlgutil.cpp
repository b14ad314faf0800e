/*
 * Small building blocks for dialogs made in code: controls with ids, the button row, and text and
 * selection setters that do not notify. Widgets are created with a parent, which then owns them.
 * The setters block signals, so code that loads a dialog does not set off its change handlers.
 */
#include "dialogs/dlgutil.h"

#include <cstdio>

#include <QBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "cwin/ctrl.h"
#include "cwin/dialog.h"
#include "shell/projcmds.h"

QLineEdit* dlg_edit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    cwin::set_ctrl_id(e, id);
    return e;
}

QListWidget* dlg_list(QWidget* parent, int id) {
    auto* l = new QListWidget(parent);
    cwin::set_ctrl_id(l, id);
    return l;
}

void dlg_ok_cancel(cwDialog* dialog, QBoxLayout* outer) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The final argument, passed for OK alone, marks it as the default button.
    dialog->add_button(row, cwin::IDOK, "&OK", true);
    dialog->add_button(row, cwin::IDCANCEL, "&Cancel");
    outer->addLayout(row);
}

// The timer belongs to the window and ends with it. The direct call at the end applies the state
// at once, before the first 250 ms have passed.
void dlg_disable_during_runs(QWidget* window) {
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window,
                     [window] { window->setEnabled(!run_active()); });
    timer->start(250);
    window->setEnabled(!run_active());
}

int dlg_menu_param(const std::string& params, int dflt) {
    int value = dflt;
    // Text without a leading number gives dflt: with dflt 3, "7" gives 7, while "x" and an empty
    // string give 3.
    if (std::sscanf(params.c_str(), "%d", &value) != 1)
        value = dflt;
    return value;
}

std::string dlg_text(const QLineEdit* edit) { return edit->text().toStdString(); }

void dlg_set_text(QLineEdit* edit, const std::string& text) {
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(text));
}

void dlg_select_row(QListWidget* list, int row) {
    const QSignalBlocker block(list);
    // A row outside the list removes both the selection and the current row; they are separate
    // states in the widget.
    if (row < 0 || row >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(row);
    }
}
