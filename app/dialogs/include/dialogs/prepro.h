// The preprocessor settings as the pages of the preprocessor sheet edit them: file name
// extensions and comment frame characters of the C/C++ and Pascal/Delphi front ends, and the
// C/C++ macros with their actions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ana/cppkw.h"
#include "core/cerr.h"
#include "core/cmap.h"
#include "core/csignal.h"

// The "C/C++" and "Pascal/Delphi" pages.
class cPreFiles {
public:
    enum Filtered { line_cleaned = 1, frame_cleaned = 2, ext_cleaned = 4 };

    explicit cPreFiles(bool cpp);
    // Reads the three settings; a missing or unconvertible one leaves its text empty.
    void load();
    // Writes line, frame and extensions when they differ; marks the project modified.
    void save();
    // The data exchange's cleaning: repeated characters, letters, digits and white space
    // leave the character fields; refused characters leave the extensions, which shows the
    // file-name message. Answers the fields to show anew.
    int filter();

    std::string frame;
    std::string ext;
    std::string line;

private:
    const char* key_line_;
    const char* key_frame_;
    const char* key_ext_;
};

// Texts of the macro page's lists.
extern const std::vector<std::pair<int, const char*>> macro_actions;  // in list order
extern const std::vector<std::pair<int, const char*>> macro_codes;

// The "C/C++ Macros" page: a working copy of cppmacros.
class cMacroEdit {
public:
    cMacroEdit();
    cMacroEdit(const cMacroEdit&) = delete;
    cMacroEdit& operator=(const cMacroEdit&) = delete;
    ~cMacroEdit();

    std::vector<std::string> names() const;
    // Makes a macro current (none for a name not in the copy) and shows its properties.
    void select(const std::string& name);
    gCppMacro* current();
    const std::string& current_name() const { return current_; }
    // "Properties of %s" with a current macro, else "Properties".
    std::string group_title() const;
    // The action list's selection (-1 none) and whether the interpretation list is usable.
    int action_selected() const { return current_.empty() ? -1 : action_sel_; }
    bool code_enabled();
    bool modified = false;

    // The new-macro name check, reporting on error_signal: empty (handled), not an
    // identifier, already defined.
    void check_macro_name(std::string& name);
    cSignal1<cErr&> error_signal;
    // Adds a new macro under an accepted name and makes it current.
    void add_macro(const std::string& name);
    // Asks "Delete macro %s?"; true when the current macro went.
    bool delete_current();
    // The check box and the two lists.
    void set_parameterized(bool on);
    void set_action(int key);
    void set_code(int key);

    // OK and Apply: the copy into the project when it differs.
    void apply();

private:
    bool check_keep_parameters();

    cMapObj work_;
    std::string current_;
    int action_sel_ = -1;
};
