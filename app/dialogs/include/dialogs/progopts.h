// The program options dialog "Options" without its window: HTML help, reopening the last
// project, the warning before an output folder is emptied, and the editor that the source
// links of RTF and WinHelp documentation start.
#pragma once

#include <string>

#include "shell/progsettings.h"

// The arguments of the source-link editor when none are set; "$file" and "$line" stand for
// the location.
extern const char* const kDefaultEditorArgs;

// Web site of the editor the dialog links to.
extern const char* const kGvimAddress;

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
