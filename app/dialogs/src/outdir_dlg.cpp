/*
 * Lets the user type or choose the root folder for output files. The member folder_ mirrors the
 * field at each change, and OnOK passes it to apply_outdir, which checks and stores it. The dialog
 * is reached in two ways: through the menu handler and through the function installed for the
 * analysis start, which learns from the result whether OK was pressed.
 */
#include "dialogs/outdir_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "baslen/qapp.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"
#include "dialogs/outdir.h"
#include "shell/projcmds.h"

namespace {
constexpr int kChooseButton = 1115;
}  // namespace

gDefineOutdir::gDefineOutdir(QWidget* parent)
    : cwDialog(166, true, parent), folder_(initial_outdir_text()) {
    set_title("Output Directory");
}

void gDefineOutdir::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(cwin::plain_label("Root folder for output files", this));
    auto* row = new QHBoxLayout;
    field_ = dlg_edit(this, 1116);
    field_->setMinimumWidth(360);
    dlg_set_text(field_, folder_);
    // textChanged is emitted for setText as well as for typing, so a folder set by choose_folder
    // reaches folder_ without further code.
    QObject::connect(field_, &QLineEdit::textChanged, this,
                     [this](const QString& t) { folder_ = t.toStdString(); });
    row->addWidget(field_, 1);
    add_button(row, kChooseButton, ">>");
    outer->addLayout(row);
    dlg_ok_cancel(this, outer);
}

void gDefineOutdir::OnCommand(int id) {
    if (id == kChooseButton)
        choose_folder();
    else
        cwDialog::OnCommand(id);
}

void gDefineOutdir::choose_folder() {
    // This must be a copy: show sets the field, and the textChanged handler then overwrites
    // folder_, which would lose the text to go back to.
    const std::string before = folder_;
    std::string start;
    // With no folder set, start stays empty and the chooser gets no start folder.
    if (!before.empty()) {
        start = before;
        Qapp::make_absolute_qlp(start);
    }
    auto show = [this](const std::string& f) { field_->setText(QString::fromStdString(f)); };
    std::string chosen;
    if (cwin::choose_folder("Output Folder", start, chosen, show, nullptr, this))
        show(chosen);
    else
        show(before);
}

void gDefineOutdir::OnOK() {
    folder_ = dlg_text(field_);
    // A refusal leaves the dialog open with the text unchanged, so another folder can be tried.
    if (apply_outdir(folder_))
        shut(1);
}

namespace {

class gDefOutdir : public cMenuHandlerBase {
public:
    int OnCommand() override {
        gDefineOutdir dialog(nullptr);
        dialog.execute();
        return 1;
    }
    int OnUpdateCommand() override { return gDefOutdir_enabled(); }
};

cStdNew<cMenuHandlerBase, gDefOutdir> new_gDefOutdir("gDefOutdir");

// The analysis start lets the user choose another folder through this dialog.
const bool outdir_installed = [] {
    set_outdir_dialog([] {
        // The result is true only after OK, and OnOK closes the dialog only once the folder has
        // been accepted and stored.
        gDefineOutdir dialog(nullptr);
        return dialog.execute() == cwin::IDOK;
    });
    return true;
}();

}  // namespace
