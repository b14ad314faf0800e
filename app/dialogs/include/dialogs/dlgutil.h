// Small pieces the configuration dialogs' windows share.
#pragma once

#include <string>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class cwDialog;

// A line edit with a control id.
QLineEdit* dlg_edit(QWidget* parent, int id);
// A list with a control id.
QListWidget* dlg_list(QWidget* parent, int id);
// A row of "&OK" (default) and "&Cancel" at the dialog's right.
void dlg_ok_cancel(cwDialog* dialog, QBoxLayout* outer);
// While a run is active the window is disabled: the run's worker reads the settings the
// window writes.
void dlg_disable_during_runs(QWidget* window);
// The menu parameter read with "%d"; dflt when it holds no number.
int dlg_menu_param(const std::string& params, int dflt);
// The window text of a line edit as UTF-8, and back.
std::string dlg_text(const QLineEdit* edit);
void dlg_set_text(QLineEdit* edit, const std::string& text);
// Selects row in the list without a notification; -1 clears the selection.
void dlg_select_row(QListWidget* list, int row);
