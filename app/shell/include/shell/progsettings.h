// The program settings file "quillory.ini": its defaults, where it lies, reading it at
// start-up and writing it at exit.
#pragma once

#include <string>

#include "baslen/pathstring.h"

// The editor that source links start when none is set: it exists on every desktop here and
// opens a file in the user's editor.
extern const char* const kDefaultEditorCmd;

// Puts the defaults of the program options into Qapp::options_ini (htmhelp off, qlp_last and
// warn_outdir on, the source-link editor); values read from the file replace them.
void default_program_options();

// Sets the program's folders from the program file's path, makes or reads the settings
// folder "ini" and fixes qlp_dir (the user's home folder when it names no folder). Answers
// false when the settings cannot be kept anywhere.
bool init_program_settings(const std::string& program_path);

// The file the settings are read from and written to: "quillory.ini" in the settings folder,
// or in the per-user settings folder when the program folder cannot hold it.
const std::string& program_settings_file();

// Writes Qapp::options_ini to program_settings_file() in one piece; false when that fails,
// with why (the file and the reason: another user's link named) in refusal, or, without
// one, on the standard error stream of the process.
bool write_program_settings(std::string* refusal = nullptr);

// Whether the settings are still to be written at exit: not yet written as the main window
// closed (nor given up there by the user).
bool program_settings_pending();
void set_program_settings_pending(bool pending);

// The program help map: "quilbo.map" in doc/htm of the program folder.
gPathstring help_map_path();
