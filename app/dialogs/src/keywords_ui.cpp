/*
 * Shows the keyword model in a small modal window and leaves the decisions to gKwdDialog. OnOK
 * copies the fields into the model and asks it to check them.
 */
#include "dialogs/keywords_ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>

#include "cfgui.h"
#include "cwin/plaintext.h"
#include "cwin/window.h"

using cfgui::qs;
using cfgui::ss;

// Keeps a reference to the model, which must outlive the window.
gKwdDialogWnd::gKwdDialogWnd(gKwdDialog& model, QWidget* parent)
    : cwDialog(177, true, parent), model_(model) {
    set_title(model.caption.c_str());
}

void gKwdDialogWnd::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    keyword_ = cfgui::with_id(new QLineEdit(qs(model_.keyword), this), kKwdKeywordField);
    separators_ =
        cfgui::with_id(new QLineEdit(qs(model_.separators), this), kKwdSeparatorsField);
    cwin::add_plain_row(form, QStringLiteral("Keyword"), keyword_);
    cwin::add_plain_row(form, QStringLiteral("Separators"), separators_);
    outer->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "&OK", true);
    add_button(row, cwin::IDCANCEL, "&Cancel");
    outer->addLayout(row);
    (model_.initial_focus == kKwdSeparatorsField ? separators_ : keyword_)->setFocus();
    resize(360, sizeHint().height());
}

void gKwdDialogWnd::OnOK() {
    model_.keyword = ss(keyword_->text());
    model_.separators = ss(separators_->text());
    if (model_.ok()) {
        shut(1);
        return;
    }
    // A failed check may have normalized the texts, so both fields are refreshed before the focus
    // goes to the one at fault.
    keyword_->setText(qs(model_.keyword));
    separators_->setText(qs(model_.separators));
    (model_.focus == kKwdSeparatorsField ? separators_ : keyword_)->setFocus();
}

// A refused OK has already changed the model, so after a later Cancel the caller must go by the
// false result, not by the texts.
bool run_kwd_dialog(gKwdDialog& model) {
    gKwdDialogWnd dialog(model, cwin::main_window());
    return dialog.execute() == cwin::IDOK;
}
