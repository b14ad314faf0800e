// The program options dialog "Options" without its window: HTML help, reopening the last
// project, the warning before an output folder is emptied, and the editor that the source
// links of RTF and WinHelp documentation start.
#pragma once

#include <string>

class cAttr;

// The editor of source links when none is set; it exists on every desktop here and opens a
// file in the user's editor. Its arguments: "$file", "$line" stand for the location.
extern const char* const kDefaultEditorCmd;
extern const char* const kDefaultEditorArgs;

// Web sites of two editors the dialog links to.
extern const char* const kGvimAddress;
extern const char* const kTextpadAddress;

// Puts the defaults of the program options into Qapp::options_ini where the stored value
// is missing or of another type; run before the program settings file is read.
void default_program_options();
// Forces the setting to a text (giving it the default when one is given) and answers it.
std::string ensure_string_setting(cAttr setting, const std::string* default_text);

class gDiaExtraOpt {
public:
    // Reads the program settings.
    gDiaExtraOpt();

    int reload_last = 1;  // 1109
    int warn_outdir = 1;  // 1162
    int htmhelp = 0;      // 1174
    std::string editor_cmd = kDefaultEditorCmd;    // 1186
    std::string editor_args = kDefaultEditorArgs;  // 1185

    // Writes the settings; empty editor fields take their defaults.
    void ok();
};
