/*
 * Lets the user edit the documentation title and supplies the menu handler that opens the dialog.
 * The title is read on construction, shown when the controls are built and stored only in OnOK.
 */
#include "dialogs/title_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"
#include "dialogs/title.h"

fDefineTitle::fDefineTitle(QWidget* parent) : cwDialog(210, true, parent), title_(read_title()) {
    set_title("Title");
}

void fDefineTitle::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(cwin::plain_label("Title of Documentation", this));
    field_ = dlg_edit(this, 1179);
    field_->setMinimumWidth(360);
    dlg_set_text(field_, title_);
    outer->addWidget(field_);
    dlg_ok_cancel(this, outer);
}

// The text is fetched before shut(1) ends the dialog. apply_title ignores a title equal to
// projecttitle(), so confirming it unchanged does not mark the project modified.
void fDefineTitle::OnOK() {
    title_ = dlg_text(field_);
    apply_title(title_);
    shut(1);
}

namespace {

class fDefTitle : public cMenuHandlerBase {
public:
    int OnCommand() override {
        fDefineTitle dialog(nullptr);
        dialog.execute();
        return 1;
    }
    int OnUpdateCommand() override { return fDefTitle_enabled(); }
};

cStdNew<cMenuHandlerBase, fDefTitle> new_fDefTitle("fDefTitle");

}  // namespace
