// The New Project dialog.
#pragma once

#include "cwin/dialog.h"
#include "dialogs/newproject.h"

// A window over the cNewProject it owns: texts pass between the line edits and that object, whose
// ordered checks decide whether OK may finish.
class QLineEdit;

class gDefineNewqlp : public cwDialog {
public:
    explicit gDefineNewqlp(QWidget* parent);
    cNewProject& project() { return np_; }
    QLineEdit* field(int id) const;
    void OnOK() override;
    void OnCancel() override;
    void OnCommand(int id) override;

protected:
    void OnInitDialog() override;

private:
    void show_texts();
    void take_texts();
    void left(int id);
    void choose_project_file();
    void choose_script_file();
    void choose_out_folder();

    // Not copyable, so callbacks plugged into it stay with this one object.
    cNewProject np_;
};
