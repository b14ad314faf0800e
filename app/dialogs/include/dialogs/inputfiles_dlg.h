// The Input Files dialog and the Edit File Group dialog.
#pragma once

#include <string>

#include "core/cmap.h"
#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "dialogs/inputfiles.h"

class QLineEdit;
class QListWidget;

class gDefineSrc : public cwDialog {
public:
    // Without a root and groups, the dialog edits copies of the project's specification
    // that it holds itself.
    gDefineSrc(bool bind_project, std::string* root, cMapObj* groups, bool modeless,
               QWidget* parent);
    ~gDefineSrc() override;

    cInputFiles& spec() { return spec_; }
    QLineEdit* root_field() const { return root_; }
    QListWidget* list(int id) const;
    int selected() const { return selected_; }
    void select(int row);

    void OnOK() override;
    void OnCancel() override;
    void OnCommand(int id) override;

    // The group actions, as the buttons and keys start them.
    void new_group();
    void edit_group(int field);
    void delete_group();

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void update_buttons();
    void choose_root();
    void root_left();

    std::string own_root_;
    cMapObj own_groups_;
    cInputFiles spec_;
    QLineEdit* root_ = nullptr;
    QListWidget* lists_[4] = {};
    int selected_ = -1;
    int edit_field_ = 1113;
};

class gFG_Dialog : public cwDialog {
public:
    gFG_Dialog(gDefineSrc& owner, const std::string& title, int focus_id, std::string* paths,
               std::string* masks, std::string* outgrp);
    void OnOK() override;
    void OnCommand(int id) override;
    QLineEdit* field(int id) const;

protected:
    void OnInitDialog() override;

private:
    void add_folder();
    void add_files();
    void read_fields();

    gDefineSrc& owner_;
    int focus_id_;
    std::string* paths_;
    std::string* masks_;
    std::string* outgrp_;
    std::string root_;
    cErrSlot slot_;
    QLineEdit* fields_[3] = {};
};

// Runs the Input Files dialog modally on a root text and groups of the caller; nothing goes
// into the project.
void edit_input_files(std::string& root, cMapObj& groups);
// Runs it modally on copies of the project's specification; OK writes them back.
void run_input_files_dialog();
// The open modeless Input Files dialog; empty when none.
cGuardedRef<gDefineSrc>& open_input_files_dialog();
