// The Configure Messages dialog.
#pragma once

#include "cwin/dialog.h"
#include "dialogs/msgopts.h"

// A window over a cMsgOptions held by value, which decides whether an entered maximum is
// acceptable and OK may close the dialog.
class QLineEdit;
class QListWidget;

class gDiaMsgoptions : public cwDialog {
public:
    explicit gDiaMsgoptions(QWidget* parent);
    QListWidget* display_list() const { return disp_; }
    QListWidget* file_list() const { return file_; }
    QLineEdit* max_field() const { return max_; }
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    void leave_max();
    void refuse();

    // Its constructor reads the settings, so they are loaded before OnInitDialog can run.
    cMsgOptions opts_;
    QListWidget* disp_ = nullptr;
    QListWidget* file_ = nullptr;
    QLineEdit* max_ = nullptr;
};
