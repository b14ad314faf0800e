// The output folder of the project (out_dir): the dialog's first text, the check of a chosen
// folder that the new project dialog shares, and storing the folder.
#pragma once

#include <string>

// out_dir when it is a non-empty text (other values converted); else qlp_dir (or the
// program folder) with "output" appended.
std::string initial_outdir_text();
// Whether the folder may be used, by the analysis's own check: never a folder that the
// analysis refuses (a box says why in its words), nor an empty text. With warn_outdir on,
// a missing folder is made ("Could not create folder '%s'." when that fails) and a folder
// of an earlier analysis asks whether to choose another (Yes answers false).
bool check_output_folder(const std::string& folder);
// OK of the dialog: the check, then out_dir as entered; true when the dialog may close.
bool apply_outdir(const std::string& folder);
