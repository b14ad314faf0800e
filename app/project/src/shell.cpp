/*
 * Holds the process-wide state of the project code: the program and settings folders, the modified
 * flag, and the handlers for the main title and the message boxes. A handler is called only when
 * one is set, so the code also runs without a user interface. The title update then does nothing,
 * and a message goes to standard error with a fixed answer.
 */
#include "project/shell.h"

#include <iostream>
#include <utility>

#include "platform/process.h"

namespace {

struct Folders {
    gPathstring program;
    gPathstring settings;
};

// Built on the first call, so it is ready whatever the order in which static objects are
// initialised.
Folders& folders() {
    static Folders f = [] {
        Folders init;
        init.program = platform::program_dir();
        init.settings = init.program;
        init.settings.append("ini");
        return init;
    }();
    return f;
}

bool modified = false;
std::function<void()>& title_handler() {
    static std::function<void()> h;
    return h;
}
shell::MessageBoxHandler& box_handler() {
    static shell::MessageBoxHandler h;
    return h;
}

}  // namespace

const gPathstring& program_folder() { return folders().program; }
const gPathstring& settings_folder() { return folders().settings; }

void set_program_folder(const gPathstring& folder) {
    Folders& f = folders();
    f.program = folder;
    f.settings = folder;
    f.settings.append("ini");
}

void set_project_modified() {
    modified = true;
    update_main_title();
}
void clear_project_modified() { modified = false; }
bool project_modified() { return modified; }

void update_main_title() {
    if (title_handler())
        title_handler()();
}
void set_main_title_handler(std::function<void()> handler) {
    title_handler() = std::move(handler);
}

namespace shell {

Answer message_box(const std::string& text, Buttons buttons, Icon icon) {
    if (box_handler())
        return box_handler()(text, buttons, icon);
    std::cerr << text << std::endl;
    // Without a handler nobody can choose, so a box that offers more than ok counts as declined.
    return buttons == Buttons::ok ? Answer::ok : Answer::no;
}

void set_message_box_handler(MessageBoxHandler handler) { box_handler() = std::move(handler); }

}  // namespace shell
