// The window of the program options dialog "Options" and its menu handler gExtraOpt.
#pragma once

#include <QPointer>

#include "cwin/controls.h"
#include "cwin/dialog.h"
#include "cwin/menuhandler.h"
#include "dialogs/progopts.h"

#include <QLineEdit>

#include <string>
#include <vector>

// "xdg-open", then the graphical editors found on the search path.
std::vector<std::string> editors_on_this_system();

class gDiaExtraOptWnd : public cwDialog {
public:
    explicit gDiaExtraOptWnd(QWidget* parent = nullptr);
    ~gDiaExtraOptWnd() override;

    gDiaExtraOpt& model() { return model_; }
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    gDiaExtraOpt model_;
    cwCheckbox reload_;
    cwCheckbox warn_;
    cwCheckbox htmhelp_;
    cwLinkCtrl gvim_;
    QPointer<QLineEdit> program_;
    QPointer<QLineEdit> arguments_;
};

class gExtraOpt : public cMenuHandlerBase {
public:
    int OnCommand() override;
    int OnUpdateCommand() override;
};
