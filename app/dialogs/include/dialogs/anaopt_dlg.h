// The analysis Options dialog and its command, which keeps at most one open.
#pragma once

#include "cwin/controls.h"
#include "cwin/dialog.h"
#include "cwin/edit.h"
#include "cwin/guardedref.h"
#include "dialogs/anaopt.h"

class gDiaAnaopt : public cwDialog {
public:
    gDiaAnaopt(bool modal, QWidget* parent);
    void OnOK() override;

    cAnaOptions opts;

protected:
    void OnInitDialog() override;

private:
    cwCheckbox enum_box_;
    cwCheckbox num_box_;
    cwCheckbox par_box_;
    cwEditInt tab_;
    cwEditInt indent_;
};

// The open analysis options dialog; empty when none.
cGuardedRef<gDiaAnaopt>& open_anaopt_dialog();
