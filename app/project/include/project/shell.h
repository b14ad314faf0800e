// What the project code needs of the application shell: the program's folders, the
// project-modified flag, the main window title and message boxes. The window system plugs
// its title and message boxes in here; without it, boxes go to the standard error stream.
#pragma once

#include <functional>
#include <string>

#include "baslen/pathstring.h"

// Folder of the program file, and its subfolder "ini". Until set_program_folder runs they
// derive from the running executable's folder.
const gPathstring& program_folder();
const gPathstring& settings_folder();
void set_program_folder(const gPathstring& folder);

// The project-modified flag. set_project_modified also refreshes the main window title.
void set_project_modified();
void clear_project_modified();
bool project_modified();

// Refreshes the main window title through the installed handler; nothing without one.
void update_main_title();
void set_main_title_handler(std::function<void()> handler);

namespace shell {

// yes_no_cancel_default_no: No is the default button.
enum class Buttons {
    ok,
    yes_no,
    yes_no_cancel,
    yes_no_cancel_default_no,
    choose_folder_cancel,  // "Choose another folder…" (answers yes) and Cancel
};
enum class Icon { stop, exclamation, question, information };
enum class Answer { ok, yes, no, cancel };

using MessageBoxHandler = std::function<Answer(const std::string& text, Buttons, Icon)>;

// Shows a message box through the installed handler. Without one the text goes to the
// standard error stream as one line and the answer is OK, or No where there is no OK.
Answer message_box(const std::string& text, Buttons buttons, Icon icon);
// An empty handler restores the default.
void set_message_box_handler(MessageBoxHandler handler);

}  // namespace shell
