// The documentation script of the project (qlk_file): where its chooser starts, opening a
// chosen script through the script reader, and storing the choice.
#pragma once

#include <string>

#include "ana/anarun.h"
#include "core/cref.h"

// The start of the script chooser: an empty script starts in folder without a file name;
// otherwise the script made absolute against folder gives the start folder and, when it is
// shorter than 2048 characters, the initial file name.
struct ScriptStart {
    std::string folder;
    std::string file;
};
ScriptStart script_chooser_start(const std::string& folder, const std::string& script);

// A handle of the script reader on path; empty for a null path (nothing reported) or when
// the reader or the handle cannot be made ("Could not read Quillory script: '<path>'").
cRef<gString> open_script(const char* path);

// The folder a relative script refers to for the menu command: qlp_dir, else the program
// folder.
std::string script_base_folder();
// The project's qlk_file as text; empty when absent.
std::string project_script();
// Stores a chosen script into qlk_file; marks the project modified when it changed.
bool apply_script(const std::string& chosen);

// The starter script installed beside the program: "default.qlk" in the settings folder.
std::string starter_script_path();
// Writes a copy of the starter script to path; false (with a message box) when there is no
// starter or the copy cannot be written. An existing file is left alone and answers true.
bool create_script_from_starter(const std::string& path);
// Asks whether the missing script path shall become a copy of the starter; false without a
// starter script, or when the user says No.
bool ask_create_script(const std::string& path);
