// The title dialog.
#pragma once

#include "cwin/dialog.h"

class QLineEdit;

class fDefineTitle : public cwDialog {
public:
    explicit fDefineTitle(QWidget* parent);
    QLineEdit* field() const { return field_; }
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    std::string title_;
    // Starts out null, so callers of field() get no edit until a control has been stored here.
    QLineEdit* field_ = nullptr;
};
