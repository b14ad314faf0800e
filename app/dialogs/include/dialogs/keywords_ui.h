// The window of the dialog "Define Keyword".
#pragma once

#include <QPointer>

#include "cwin/dialog.h"
#include "dialogs/keywords.h"

#include <QLineEdit>

class gKwdDialogWnd : public cwDialog {
public:
    explicit gKwdDialogWnd(gKwdDialog& model, QWidget* parent = nullptr);

    QLineEdit* keyword_field() const { return keyword_; }
    QLineEdit* separators_field() const { return separators_; }
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    gKwdDialog& model_;
    QPointer<QLineEdit> keyword_;
    QPointer<QLineEdit> separators_;
};

// Runs the dialog modally over the model; true when it ended with OK.
bool run_kwd_dialog(gKwdDialog& model);
