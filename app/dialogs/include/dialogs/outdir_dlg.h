// The Output Directory dialog.
#pragma once

#include "cwin/dialog.h"

// A window with one line edit for a folder, which can be typed or chosen.
class QLineEdit;

class gDefineOutdir : public cwDialog {
public:
    explicit gDefineOutdir(QWidget* parent);
    QLineEdit* field() const { return field_; }
    void OnOK() override;
    void OnCommand(int id) override;

protected:
    void OnInitDialog() override;

private:
    void choose_folder();

    // UTF-8 or other bytes, whereas the line edit holds a QString, so the text is converted
    // between them.
    std::string folder_;
    QLineEdit* field_ = nullptr;
};
