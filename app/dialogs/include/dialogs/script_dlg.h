// The script chooser that the menu command and the New Project dialog share.
#pragma once

#include <string>

// Runs the file chooser for a script; true when one was chosen and could be opened, and
// then script holds its path. A relative script is taken relative to folder.
// With new_name the chooser also takes the name of a file that does not exist yet.
bool choose_script(const std::string& folder, std::string& script, bool new_name = false);
