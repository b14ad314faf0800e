/*
 * Shows the message settings as two level lists and one number field. OnInitDialog carries the
 * values from opts_ to the widgets, and OnOK carries them back and closes the dialog only when
 * opts_.ok accepts them. Leaving the number field runs the same check early through leave_max. The
 * menu handler at the end creates a new dialog for each command, so edits from a cancelled run are
 * not kept.
 */
#include "dialogs/msgopts_dlg.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"

namespace {

void fill_levels(QListWidget* list, int selected) {
    // Stays -1 when the level is not among msglevel_choices, so no item is picked for it.
    int row = -1;
    for (std::size_t i = 0; i < msglevel_choices.size(); ++i) {
        list->addItem(QString::fromUtf8(msglevel_choices[i].second));
        if (msglevel_choices[i].first == selected)
            row = static_cast<int>(i);
    }
    dlg_select_row(list, row);
}

// The row is used as an index into msglevel_choices, which holds because fill_levels adds the
// items in that order. Without a current row the result is -1, which cMsgOptions::ok turns into 0.
int selected_level(const QListWidget* list) {
    const int row = list->currentRow();
    return row >= 0 && row < static_cast<int>(msglevel_choices.size())
               ? msglevel_choices[row].first
               : -1;
}

}  // namespace

gDiaMsgoptions::gDiaMsgoptions(QWidget* parent) : cwDialog(155, true, parent) {
    set_title("Configure Messages");
}

void gDiaMsgoptions::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox("Minimum level for output", this);
    auto* form = new QFormLayout(group);
    disp_ = dlg_list(group, 1078);
    file_ = dlg_list(group, 1079);
    cwin::add_plain_row(form, "Message window", disp_);
    cwin::add_plain_row(form, "Log file", file_);
    outer->addWidget(group);
    auto* maxrow = new QFormLayout;
    max_ = dlg_edit(this, 1080);
    cwin::add_plain_row(maxrow, "Maximum number of errors", max_);
    outer->addLayout(maxrow);
    dlg_ok_cancel(this, outer);
    fill_levels(disp_, opts_.lvl_disp);
    fill_levels(file_, opts_.lvl_file);
    // Makes each list just high enough for its rows: with six levels, a row height of 17 and a
    // frame width of 1 that is 17 * 6 + 2 * 1 + 2 = 106.
    for (QListWidget* l : {disp_, file_})
        l->setFixedHeight(l->sizeHintForRow(0) * l->count() + 2 * l->frameWidth() + 2);
    dlg_set_text(max_, opts_.err_max.text);
    QObject::connect(max_, &QLineEdit::editingFinished, this, [this] { leave_max(); });
}

void gDiaMsgoptions::refuse() {
    QApplication::beep();
    max_->setFocus();
}

// An accepted text comes back in its plain form, so "007" is shown as "7".
void gDiaMsgoptions::leave_max() {
    opts_.err_max.text = dlg_text(max_);
    if (!opts_.leave_max_field())
        refuse();
    else
        dlg_set_text(max_, opts_.err_max.text);
}

void gDiaMsgoptions::OnOK() {
    opts_.err_max.text = dlg_text(max_);
    opts_.lvl_disp = selected_level(disp_);
    opts_.lvl_file = selected_level(file_);
    if (!opts_.ok()) {
        refuse();
        return;
    }
    shut(1);
}

namespace {

class gMsgOptions : public cMenuHandlerBase {
public:
    int OnCommand() override {
        gDiaMsgoptions dialog(nullptr);
        dialog.execute();
        return 1;
    }
    int OnUpdateCommand() override { return gMsgOptions_enabled(); }
};

cStdNew<cMenuHandlerBase, gMsgOptions> new_gMsgOptions("gMsgOptions");

}  // namespace
