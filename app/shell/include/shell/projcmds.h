// The project commands of the main menu and what they share: the save question, Save As,
// the Open dialog, opening a dropped project file and reopening the last project.
#pragma once

#include <functional>
#include <string>

#include "cwin/modal.h"

// Whether an analysis or output run is active; commands that replace or rewrite the
// project settings are disabled then, since the worker reads them without a lock.
bool run_active();

// Asks before unsaved changes are lost when another project takes the place of this one:
// Yes saves, No discards, Cancel keeps the project. False on Cancel and when the save did not
// happen (its chooser cancelled, the write failed). The main window's close asks with
// ask_save_project_on_close.
bool query_save_project();
// The save question when the main window closes: Yes, No and Cancel; without a project file
// the Save As chooser at once, whose cancel is a Cancel. Nothing is written here,
// since a run may still read the tree: `path` gets the file that save_project_on_close writes.
// `changes_pending`: settings changes that are applied before the save count as modified.
enum class CloseSave { nothing, save, cancel };
CloseSave ask_save_project_on_close(std::string& path, bool changes_pending = false);
// Writes the project into `path`, from then on its file; false when it could not be written
// (the box has been shown) and the changes are still unsaved.
bool save_project_on_close(const std::string& path);
// The save dialog, then the write; the paths the project names are kept pointing at the same
// files. False without a project name, when cancelled or when the write failed.
bool save_project_as();
// What the Open and Save As choosers of project files are asked for.
cwin::cFileRequest project_choice(bool save, const std::string& title);
// The Open dialog, shown again until a project loads or the user cancels.
void open_project_dialog();
// A project file dropped on the main window or named on the command line; false when the
// file is not a project file (extension other than "qlp").
bool open_dropped_project(const std::string& path);
// At sig_init: the global tables, then the last project when no project is open yet and
// qlp_last is on.
void init_and_reopen_last_project();

// The New Project dialog, installed by the dialog's module.
void set_new_project_dialog(std::function<void()> dialog);
// The output folder dialog for the analysis start: true when the user confirmed a folder.
void set_outdir_dialog(std::function<bool()> dialog);
bool run_outdir_dialog();
