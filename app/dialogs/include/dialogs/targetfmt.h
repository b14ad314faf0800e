// The sheet "Target Format Options" without its window: the pages "HTML", "RTF", "WinHelp"
// and "Other" with their settings, the file fields that may be left at their default, and
// the checks of those files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "baslen/pathstring.h"
#include "dialogs/cfgpage.h"

enum class gFileKind { script, style, help_project, folder };

// One file setting of a page: key (text) and key + "_default" (a flag).
struct gFileField {
    std::string key;
    gFileKind kind;
    gPathstring (*default_path)();
    int check_id;
    int edit_id;
    int browse_id;
    int use_default = 0;
    std::string path;  // as typed
};

class gTargetPage : public gPageModel {
public:
    enum class Target { html, rtf, winhelp, other };

    // Loads the page's settings from the project.
    explicit gTargetPage(Target target);

    Target target() const { return target_; }
    const char* caption() const;
    // The group of the project settings; "" for the top level.
    const char* group() const;

    std::vector<gFileField>& fields() { return fields_; }
    const gFileField& field(std::size_t i) const { return fields_.at(i); }
    // The edit and ">>" of a field are enabled while "Use default" is off.
    bool field_enabled(std::size_t i) const { return fields_.at(i).use_default == 0; }

    // Scalar settings as the controls show them.
    std::string splitlevel;  // 1077, an integer 1 to 9
    int simpleindex = 0;
    std::string indexsep;
    int hieratounit = 0;
    std::string indexsubst;

    // Events of the controls.
    void edit_path(std::size_t i, const std::string& text);
    void set_use_default(std::size_t i, bool on);
    void scalar_changed() { set_modified(); }
    // A field's edit lost the focus to the control focus_id.
    bool leave_path(std::size_t i, int focus_id);

    // The sheet's Cancel has the focus, or the sheet is closing: checks pass.
    bool cancel_focus = false;
    bool closing = false;
    // The check of the page's fields in order; the first failure stops it.
    bool check(int focus_id = 0);
    // Where the last failed check left the focus.
    int focus() const { return focus_; }

    // ">>" of a field, through the file or folder chooser.
    FileChooserRunner run_chooser;
    void browse(std::size_t i);
    gFileChoice choice_for(std::size_t i) const;

    // save false loads from the project, save true writes what differs; false when a check
    // or the range of the split level refuses.
    bool apply(bool save);

private:
    bool check_field(std::size_t i, int focus_id);
    bool valid_splitlevel(int& level);

    Target target_;
    std::vector<gFileField> fields_;
    int focus_ = 0;
};

class gTargetSheetModel {
public:
    gTargetSheetModel();
    gTargetPage html;
    gTargetPage rtf;
    gTargetPage winhelp;
    gTargetPage other;
    // OK and Apply: every page in order; stops at the first that refuses.
    bool apply();
};

// The command of the sheet: not while one is open or a run is active; when a project is
// open.
bool targetfmt_command_enabled(bool sheet_open);
