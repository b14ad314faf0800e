// The dialog "Map Files for Context Sensitive Help" without its window: the four settings of
// the group hlp that control help map files, their checks, and Add, Remove and Apply.
#pragma once

#include <string>
#include <vector>

#include "dialogs/cfgpage.h"

constexpr int kHmNameField = 1159;
constexpr int kHmBrowseButton = 1042;
constexpr int kHmBaseField = 1160;

class gDiaHMModel {
public:
    // Reads the group hlp of the project settings.
    gDiaHMModel();

    int create = 0;               // 1158
    std::string name;             // 1159
    int base = 0;                 // the base value for generated help ids
    std::string base_text;        // 1160 as shown or typed
    int hex = 1;                  // 1161
    std::vector<std::string> files;  // 1157
    bool overwrite_confirmed = false;
    bool apply_enabled = false;
    // The dialog is leaving by Cancel: every check passes from then on.
    bool cancel_pressed = false;
    // Where the last failed check put the focus.
    int focus = 0;

    // Name, ">>", base and "Hexadecimal" are enabled while a map file is generated.
    bool generation_enabled() const { return create != 0; }

    // Events of the controls.
    void click_create(bool on);
    void edit_name(const std::string& text);
    void edit_base(const std::string& text);
    void click_hex(bool on);
    // The name field lost the focus to control focus_id.
    bool leave_name(int focus_id);
    bool leave_base() { return check_base(); }
    FileChooserRunner run_chooser;
    void browse();
    void add_files();
    // Removes every selected line.
    void remove_lines(std::vector<int> rows);
    // The first idle time after the dialog is shown.
    void first_idle() { check_files(false); }
    bool press_apply();
    // True when the dialog may close.
    bool press_ok();

    void show_base();
    void complete_name();
    bool check_name();
    bool check_base();
    bool check_files(bool ask);
    bool apply();

private:
    bool checking_ = false;
};

// The command "help map files": not while a run is active; when a project is open.
bool helpmap_command_enabled();
