/*
 * Shows the analysis options and stores them on OK. The controls are bound to the members of opts,
 * OnInitDialog() creates the widgets and attaches them, and OnOK() has opts.apply() write the
 * settings. The menu handler opens the dialog modal or modeless and keeps a reference that its
 * update method reads.
 */
#include "dialogs/anaopt_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"

gDiaAnaopt::gDiaAnaopt(bool modal, QWidget* parent)
    : cwDialog(152, modal, parent),
      enum_box_(opts.auto_enum, nullptr),
      num_box_(opts.auto_num, nullptr),
      par_box_(opts.start_on_par, nullptr),
      tab_(opts.tab_width, nullptr, cwin::EN_CHANGE),
      indent_(opts.verb_indent, nullptr, cwin::EN_CHANGE) {
    set_title("Options");
    tab_.set_range(3, cAnaOptions::tab_min, cAnaOptions::tab_max);
    indent_.set_range(3, cAnaOptions::indent_min, cAnaOptions::indent_max);
}

void gDiaAnaopt::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto box = [this](QLayout* l, int id, const char* text, cwCheckbox& ctrl) {
        auto* b = new QCheckBox(QString::fromUtf8(text), this);
        cwin::set_ctrl_id(b, id);
        l->addWidget(b);
        ctrl.attach(b);
    };
    auto* lists = new QGroupBox("Enumerations and numberings", this);
    auto* ll = new QVBoxLayout(lists);
    box(ll, 1072, "Enumerated item by \"- \" at line beginning", enum_box_);
    box(ll, 1073, "Numbered item by \"-. \" at line beginning", num_box_);
    outer->addWidget(lists);
    auto* units = new QGroupBox("Recognition of text units", this);
    auto* ul = new QVBoxLayout(units);
    box(ul, 1074, "Recognize text unit keywords without '@' after an empty line, too", par_box_);
    outer->addWidget(units);
    auto* source = new QGroupBox("Source format and verbatim blocks", this);
    auto* sl = new QFormLayout(source);
    QLineEdit* tab = dlg_edit(source, 1075);
    QLineEdit* indent = dlg_edit(source, 1076);
    cwin::add_plain_row(sl, "Number of spaces replacing a tabulator", tab);
    cwin::add_plain_row(sl, "Number of spaces for indentation of verbatim blocks", indent);
    tab_.attach(tab);
    indent_.attach(indent);
    outer->addWidget(source);
    dlg_ok_cancel(this, outer);
    // A modal dialog already blocks the rest of the user interface, so only a modeless one has to
    // be disabled during runs.
    if (!is_modal())
        dlg_disable_during_runs(this);
}

// Both edit fields must pass DDX() before opts.apply() runs. The first step that returns false
// ends the method without shut(), so the dialog stays open for a correction.
void gDiaAnaopt::OnOK() {
    if (!tab_.DDX(true) || !indent_.DDX(true))
        return;
    if (!opts.apply())
        return;
    shut(1);
}

cGuardedRef<gDiaAnaopt>& open_anaopt_dialog() {
    static cGuardedRef<gDiaAnaopt> open;
    return open;
}

namespace {

class gAnaopt : public cMenuHandlerBase {
public:
    int OnCommand() override {
        const bool modal = dlg_menu_param(GetParameters(), 1) != 0;
        auto* dialog = new gDiaAnaopt(modal, nullptr);
        open_anaopt_dialog() = dialog;
        dialog->execute();
        // A modal execute() returns when the dialog is finished, so it can be deleted here. A
        // modeless one may still be on screen and has to outlive this call.
        if (modal)
            delete dialog;
        return 1;
    }
    int OnUpdateCommand() override {
        return gAnaopt_enabled(static_cast<bool>(open_anaopt_dialog()));
    }
};

cStdNew<cMenuHandlerBase, gAnaopt> new_gAnaopt("gAnaopt");

}  // namespace
