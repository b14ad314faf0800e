// The windows of the sheet "Target Format Options" and its menu handler gOutOptions.
#pragma once

#include <memory>

#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "cwin/menuhandler.h"
#include "dialogs/targetfmt.h"

class gTargetSheet : public cwDiasheet {
public:
    explicit gTargetSheet(bool modal);
    ~gTargetSheet() override;
    gTargetSheetModel& model() { return *model_; }

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<gTargetSheetModel> model_;
};

// The one modeless "Target Format Options" sheet while it exists.
cGuardedRef<cwDiasheet>& targetfmt_sheet_guard();

class gOutOptions : public cMenuHandlerBase {
public:
    int OnCommand() override;
    int OnUpdateCommand() override;
};
