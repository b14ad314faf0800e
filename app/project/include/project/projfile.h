// Project files: loading a project file into Qapp::options, writing it back, the identity of
// the open project and the derived values of the attribute definitions.
#pragma once

#include <functional>
#include <string>

#include "baslen/pathstring.h"

class cMapObj;

// Full path of the open project file and its file name part; both empty when none is
// recorded.
const gPathstring& project_path();
const std::string& project_name();

// Sets up a project: the defaults, then (file given) the project file read over them, the
// unit configuration and the derived attribute values. A file that cannot be read (a
// damaged one, no regular file) answers false and leaves the open project as it was, or the
// defaults where none was open; bad attribute definitions found after the read leave the
// defaults in place, no recorded project and false.
bool load_project(const char* file);
// Rebuilds attr/<name>/val of every definition from valpre and then the values of valusr not
// yet there. Throws cException "Bad project file" on a definition that is not a map.
void merge_attr_values(cMapObj& attrs);
// Records path as the open project, also in the program settings (qlp_file, qlp_dir).
void set_project_file(const gPathstring& path);
// Writes the open project to project_path, atomically, without derived values and with the
// top-level keys sorted; reports a read-only file or a failed write in a message box.
// True when the file was written.
bool write_project();

// The first error that the last failed read of a project file reported, its place first
// ("/p/x.qlp(31): ..."); empty when none was reported.
const std::string& project_read_error();
// The message box for a project file that was not read; `why` (project_read_error() in a
// window, where the log line is out of sight) goes into the box.
void report_project_read_error(const std::string& path, const std::string& why = {});

// The check that the loaded project's input specification still resolves, and the dialog
// that repairs it. Without a check the input files are taken as they are.
void set_input_spec_handlers(std::function<bool()> check, std::function<void()> repair);
