/*
 * Carries out the menu commands New, Open, Save and Save As, and guards unsaved changes when
 * another project is opened or the window closes. The handler classes are thin: they call the
 * shared functions, which ask, choose a file, move the project to it and write. As write_and_show
 * returns nothing, a save is judged by whether project_modified() still holds afterwards. Closing
 * works in two steps: ask_save_project_on_close settles the path without writing, and
 * save_project_on_close writes later, when no run reads the tree any more.
 */
#include "shell/projcmds.h"

#include <cerrno>
#include <iostream>

#include <sys/stat.h>

#include "baslen/globalobj.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "platform/heldfolder.h"
#include "project/projfile.h"
#include "project/projpaths.h"
#include "project/shell.h"
#include "shell/runcmds.h"
#include "cwin/modal.h"

namespace {

const char* const project_filter = "Quillory Project (*.qlp)|*.qlp|All files (*.*)|*.*||";

// Kept in a static inside a function, so that another module can install its dialog at any time,
// even while statics are still being built.
std::function<void()>& new_project_dialog() {
    static std::function<void()> d;
    return d;
}
std::function<bool()>& outdir_dialog() {
    static std::function<bool()> d;
    return d;
}


// The title comes after the write, because it shows the modified mark that a successful write
// clears.
void write_and_show() {
    write_project();
    update_main_title();
}

// The Save As chooser of the project; false without a project name or when cancelled.
bool choose_save_as_file(std::string& path) {
    if (project_name().empty())
        return false;
    cwin::cFileRequest c = project_choice(true, "Save project '" + project_name() + "'");
    // A longer name is not proposed; the chooser then opens without this suggestion.
    if (project_name().size() < 2048)
        c.initialfile = project_name();
    return cwin::choose_file(c, path);
}

class gQlpNew : public cMenuHandlerBase {
public:
    // The dialog comes from another module through set_new_project_dialog. Without one the command
    // just reports that on standard error.
    int OnCommand() override {
        if (new_project_dialog())
            new_project_dialog()();
        else
            std::cerr << "gQlpNew: the New Project dialog is not available" << std::endl;
        return 1;
    }
    int OnUpdateCommand() override { return !run_active(); }
};

class gQlpOpen : public cMenuHandlerBase {
public:
    int OnCommand() override {
        // The question comes before the chooser, so a Cancel or a failed save leaves the project
        // open and shows no chooser.
        if (query_save_project())
            open_project_dialog();
        return 1;
    }
    int OnUpdateCommand() override { return !run_active(); }
    int OnDropFile(const char* file, const cPoint&) override {
        return file && open_dropped_project(file);
    }
};

class gQlpSave : public cMenuHandlerBase {
public:
    int OnCommand() override {
        // A project that has a name but no file yet goes through the chooser, so Save acts as Save
        // As the first time.
        if (project_path().empty())
            save_project_as();
        else
            write_and_show();
        return 1;
    }
    // Writing reorders the tree that a running worker reads.
    int OnUpdateCommand() override { return !project_name().empty() && !run_active(); }
};

class gQlpSaveAs : public cMenuHandlerBase {
public:
    int OnCommand() override {
        save_project_as();
        return 1;
    }
    int OnUpdateCommand() override { return !project_name().empty() && !run_active(); }
};

cStdNew<cMenuHandlerBase, gQlpNew> new_gQlpNew("gQlpNew");
cStdNew<cMenuHandlerBase, gQlpOpen> new_gQlpOpen("gQlpOpen");
cStdNew<cMenuHandlerBase, gQlpSave> new_gQlpSave("gQlpSave");
cStdNew<cMenuHandlerBase, gQlpSaveAs> new_gQlpSaveAs("gQlpSaveAs");

}  // namespace

cwin::cFileRequest project_choice(bool save, const std::string& title) {
    cwin::cFileRequest c;
    c.open = !save;
    c.title = title;
    c.filter = project_filter;
    c.defext = "qlp";
    cat::convert_value(Qapp::options_ini / "qlp_dir", c.initialdir);
    return c;
}

// The third test covers an output whose plug-in is done while its worker still names pages and
// holds the folder. Without it the project commands would be enabled again too early.
bool run_active() { return Qapp::ana_active || Qapp::output_active || output_run_ending(); }

void set_new_project_dialog(std::function<void()> dialog) {
    new_project_dialog() = std::move(dialog);
}
void set_outdir_dialog(std::function<bool()> dialog) { outdir_dialog() = std::move(dialog); }
bool run_outdir_dialog() {
    // A dialog that was not installed gives the same answer as one the user cancelled.
    if (!outdir_dialog()) {
        std::cerr << "The output folder dialog is not available" << std::endl;
        return false;
    }
    return outdir_dialog()();
}

bool query_save_project() {
    if (!project_modified())
        return true;
    // A project without a file is shown by its name, since there is no path to show.
    const std::string shown = project_path().empty() ? project_name() : std::string(project_path());
    // Yes alone leaves the switch and goes on to the save. Cancel keeps the project, and No takes
    // the default branch, where true lets the caller replace the project and its changes are lost.
    switch (shell::message_box("Save changes in project '" + shown + "'?",
                               shell::Buttons::yes_no_cancel, shell::Icon::question)) {
    case shell::Answer::yes: break;
    case shell::Answer::cancel: return false;
    default: return true;
    }
    if (project_path().empty())
        return save_project_as();
    write_and_show();
    // Still modified after the write means that the write failed, so the caller must not replace
    // the project.
    return !project_modified();
}

CloseSave ask_save_project_on_close(std::string& path, bool changes_pending) {
    // Cleared first, so that no old path is left in it when there is nothing to save.
    path.clear();
    if (!project_modified() && !changes_pending)
        return CloseSave::nothing;
    // Cancelling the chooser keeps the program, as Cancel does.
    if (project_path().empty()) {
        // The Save As chooser needs a project name. With neither file nor name the answer is
        // nothing, even when changes_pending is set.
        if (project_name().empty())
            return CloseSave::nothing;
        return choose_save_as_file(path) ? CloseSave::save : CloseSave::cancel;
    }
    switch (shell::message_box("Save changes in project '" + std::string(project_path()) + "'?",
                               shell::Buttons::yes_no_cancel, shell::Icon::question)) {
    case shell::Answer::yes: path = project_path(); return CloseSave::save;
    case shell::Answer::cancel: return CloseSave::cancel;
    default: return CloseSave::nothing;
    }
}

bool save_project_on_close(const std::string& path) {
    // The write takes no path of its own, so a path from the Save As chooser has to become the
    // project's file first. For the path the project already has, the move is skipped.
    if (path != std::string(project_path()))
        move_project_file(gPathstring(path));
    write_and_show();
    return !project_modified();
}

bool save_project_as() {
    std::string path;
    // A cancelled chooser returns before anything is touched, so the project keeps its old file
    // and its modified state.
    if (!choose_save_as_file(path))
        return false;
    move_project_file(gPathstring(path));
    write_and_show();
    return !project_modified();
}

void open_project_dialog() {
    for (;;) {
        std::string path;
        if (!cwin::choose_file(project_choice(false, "Open Project"), path))
            return;
        // The title is renewed only after a load; a cancel leaves both project and title as they
        // were.
        if (load_project(path.c_str())) {
            update_main_title();
            return;
        }
        // The project that was open stays until another one is loaded.
        report_project_read_error(path, project_read_error());
    }
}

// True says that the file was taken as a project file, not that it was opened: a refusal during a
// run, a Cancel and a failed load return true as well. False is kept for another extension.
bool open_dropped_project(const std::string& path) {
    if (gPathstring(path).extension() != "qlp")
        return false;
    if (run_active()) {
        shell::message_box("A project cannot be opened while a run is active.",
                           shell::Buttons::ok, shell::Icon::stop);
        return true;
    }
    // Asked after the check for a run, because a Yes writes the project and must not do so while a
    // worker reads the tree.
    if (!query_save_project())
        return true;
    if (!load_project(path.c_str())) {
        report_project_read_error(path, project_read_error());
        // Offers another file after the failed load. The save question has been answered by now
        // and is not asked again.
        open_project_dialog();
    }
    return true;
}

void init_and_reopen_last_project() {
    // A project that is already open, such as one named on the command line, goes before the last
    // one.
    if (project_path().empty()) {
        bool last = false;
        cat::convert_value(Qapp::options_ini / "qlp_last", last);
        std::string file;
        if (last && cat::convert_value(Qapp::options_ini / "qlp_file", file) && !file.empty()) {
            // A project gone since the last run is no fault of this start: it says so quietly.
            struct stat st;
            // Just these two errors mean that the file is gone. Any other, such as EACCES, goes on
            // to load_project, whose failure is shown in a box and followed by the Open dialog.
            if (platform::stat_at(file, st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
                // Emptied so that the vanished file is not looked for again.
                Qapp::options_ini["qlp_file"] = cRef<cObj>();
                Msg::log() << "The last project '" << file << "' no longer exists; no project is open."
                           << std::endl;
            } else if (!load_project(file.c_str())) {
                report_project_read_error(file, project_read_error());
                open_project_dialog();
            }
        }
    }
    // Runs whether or not a project was opened, so the title is set in either case.
    update_main_title();
}
