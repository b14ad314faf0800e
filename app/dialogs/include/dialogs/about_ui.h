// The About box.
#pragma once

#include "cwin/controls.h"
#include "cwin/dialog.h"
#include "dialogs/about.h"

class gAboutDialog : public cwDialog {
public:
    explicit gAboutDialog(QWidget* parent = nullptr);
    ~gAboutDialog() override;

protected:
    void OnInitDialog() override;

private:
    cwLinkCtrl product_;
    cwLinkCtrl platform_;
    cwLinkCtrl maker_;
};

// Runs the About box modally; the program's About command runs it.
void run_about_dialog();
