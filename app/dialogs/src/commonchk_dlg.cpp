/*
 * Asks for one line of text and lets connected checks accept or correct it before it reaches the
 * caller's string. The text is copied in at construction, edited in the single field and written
 * back on acceptance, so Cancel leaves the target as it was. A null target is allowed and gives an
 * empty field.
 */
#include "dialogs/commonchk_dlg.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/dlgutil.h"

cTxtDialog::cTxtDialog(std::string* target, const std::string& caption,
                       const std::string& subtitle, int template_id, QWidget* parent)
    : cwDialog(template_id, true, parent), subtitle_(subtitle), target_(target),
      text_(target ? *target : std::string()) {
    set_title(caption.c_str());
}

void cTxtDialog::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromStdString(subtitle_), this);
    cwin::set_ctrl_id(group, 112);
    auto* gl = new QVBoxLayout(group);
    edit_ = dlg_edit(group, 111);
    edit_->setMinimumWidth(300);
    dlg_set_text(edit_, text_);
    gl->addWidget(edit_);
    outer->addWidget(group);
    dlg_ok_cancel(this, outer);
}

void cTxtDialog::OnOK() {
    std::string s = dlg_text(edit_);
    if (!txt_dialog_accept(s, check_text, error_slot)) {
        // Handlers may have corrected the text, so the field shows their version while the dialog
        // stays open.
        text_ = s;
        dlg_set_text(edit_, s);
        edit_->setFocus();
        return;
    }
    if (target_)
        *target_ = s;
    shut(1);
}
