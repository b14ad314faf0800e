// The window of the dialog "Map Files for Context Sensitive Help" and its menu handler gOutHM.
#pragma once

#include <QPointer>

#include "cwin/dialog.h"
#include "cwin/menuhandler.h"
#include "dialogs/helpmap.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// A window over a model it holds by value: the model keeps the settings and runs the checks, while
// the window owns the controls and passes their events on through OnCommand, OnOK and OnCancel.
class gDiaHM : public cwDialog {
public:
    explicit gDiaHM(QWidget* parent = nullptr);
    ~gDiaHM() override;

    gDiaHMModel& model() { return model_; }
    void OnOK() override;
    void OnCancel() override;
    void OnCommand(int id) override;

protected:
    void OnInitDialog() override;

private:
    void show_values();
    void focus_error();

    gDiaHMModel model_;
    // A QPointer turns null when Qt destroys its widget, so a late event finds null here, not a
    // dangling address.
    QPointer<QCheckBox> create_;
    QPointer<QLineEdit> name_;
    QPointer<QPushButton> browse_;
    QPointer<QLineEdit> base_;
    QPointer<QCheckBox> hex_;
    QPointer<QListWidget> files_;
    QPointer<QPushButton> apply_;
};

class gOutHM : public cMenuHandlerBase {
public:
    int OnCommand() override;
    int OnUpdateCommand() override;
};
