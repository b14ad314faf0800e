// The windows of the sheet "Source Patterns": its four pages over the sheet's model and the
// menu handler gAnaSrcpat that opens it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "cwin/menuhandler.h"
#include "dialogs/srcpat_sheet.h"

class gSrcpatSheet : public cwDiasheet {
public:
    explicit gSrcpatSheet(bool modal);
    ~gSrcpatSheet() override;

    gSrcpatSheetModel& model() { return *model_; }

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<gSrcpatSheetModel> model_;
    int shown_page_ = 0;
};

// The one modeless "Source Patterns" sheet while it exists.
cGuardedRef<cwDiasheet>& srcpat_sheet_guard();

class gAnaSrcpat : public cMenuHandlerBase {
public:
    int OnCommand() override;
    int OnUpdateCommand() override;
};

// The one-line text dialog through the framework's prompt: shown again with the checked
// text until the check lets it pass or the user cancels.
bool run_text_dialog(const std::string& caption, const std::string& label, std::string& text,
                     const std::function<bool(std::string&)>& check);
