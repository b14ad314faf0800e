// The settings of a project that name files and folders relative to the project's folder,
// kept naming the same ones when the project file moves to another folder (Save As).
#pragma once

#include <string>

#include "baslen/pathstring.h"

class cMapObj;

// `path`, relative to folder `from`, as the project in folder `to` names the same file:
// relative when it lies in or below `to`, else absolute. An absolute or empty path stays.
std::string rebased_path(const std::string& path, const gPathstring& from, const gPathstring& to);

// The output folder of a project moved from folder `from` to folder `to`: a folder of the
// old project's own (relative, or absolute in or below `from`) becomes the same place under
// `to`; an absolute one elsewhere stays, as the user chose it.
std::string moved_output_folder(const std::string& path, const gPathstring& from,
                                const gPathstring& to);

// Rebases every path setting of `tree` from folder `from` to folder `to`: the script, the
// input root (empty: the project folder itself), the target files that are not the
// defaults, and the help map files name the same files; the output folder becomes one of the
// new project's own (moved_output_folder).
void rebase_project_paths(cMapObj& tree, const gPathstring& from, const gPathstring& to);

// Records `path` as the open project as set_project_file does, its path settings rebased from
// the folder of the project file recorded so far.
void move_project_file(const gPathstring& path);
