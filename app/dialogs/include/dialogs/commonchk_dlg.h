// The one-line text dialog of the configuration dialogs: a caption, a subtitle over the
// entry, and validators on check_text that may change the text or refuse it through the
// error slot.
#pragma once

#include <string>

#include "core/csignal.h"
#include "cwin/dialog.h"
#include "dialogs/commonchk.h"

class QLineEdit;

class cTxtDialog : public cwDialog {
public:
    cTxtDialog(std::string* target, const std::string& caption, const std::string& subtitle,
               int template_id, QWidget* parent);
    QLineEdit* entry() const { return edit_; }
    void OnOK() override;

    cErrSlot error_slot;
    cSignal1<std::string&> check_text;

protected:
    void OnInitDialog() override;

private:
    std::string subtitle_;
    std::string* target_;
    std::string text_;
    QLineEdit* edit_ = nullptr;
};
