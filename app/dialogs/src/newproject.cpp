/*
 * Holds the texts of a new project, checks them and sets the project up from them. exchange tests
 * the characters and keeps the folder and the proposed script name in step with the project file,
 * while three check methods examine one field each. ok runs all of these, asks about the old
 * project, makes the script if that was agreed, and only then calls load_project and fills the
 * options. The callbacks are optional and are tested before they are called.
 */
#include "dialogs/newproject.h"

#include <algorithm>

#include "baslen/filesys.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/outdir.h"
#include "dialogs/script.h"
#include "project/projfile.h"
#include "project/shell.h"

namespace {

// A file name without any folder.
bool bare_name(const std::string& path) {
    return !path.empty() && std::none_of(path.begin(), path.end(), [](char c) {
        return gPathstring::is_sep(c);
    });
}

}  // namespace

cNewProject::cNewProject() : groups_(new cMapObj()) {
    proposed_folder_ = script_base_folder();
    // The text starts as a folder ending in a separator, so that the user has only the file name
    // to add.
    project_file = proposed_folder_;
    if (project_file.empty() || !gPathstring::is_sep(project_file.back()))
        project_file += gPathstring::Dir_sep;
    read_text_setting(Qapp::options_ini / "qlk_file", script);
    project_folder_ = folder_of(project_file);
    script_proposed = script.empty();
}

// A bare name counts as lying in the proposed folder: "demo.qlp" gives proposed_folder_, while a
// path with a separator gives its own folder part.
std::string cNewProject::folder_of(const std::string& file) const {
    return bare_name(file) ? proposed_folder_ : std::string(gPathstring(file).dir_name());
}

// Derives the script name from the project file, so "demo.qlp" leads to "demo.qlk". The result is
// true only when script has changed.
bool cNewProject::propose_script() {
    // A text other than the last proposal was typed by the user: it stays.
    if (script_proposed && script != proposal_)
        script_proposed = false;
    if (!script_proposed)
        return false;
    gPathstring name = gPathstring(project_file).file_name();
    std::string proposal;
    if (!name.empty()) {
        name.set_extension("qlk");
        proposal = name;
    }
    // Stored even when script already equals it, because the next call compares script with this
    // value to tell a proposal from typed text.
    proposal_ = proposal;
    if (proposal == script)
        return false;
    script = proposal;
    return true;
}

// The result is false in each case, so that a check can report and return in one statement.
bool cNewProject::fail(int field, const std::string& text) {
    cwin::message_box(text.c_str(), cwin::MB_ICONSTOP);
    if (on_focus)
        on_focus(field);
    return false;
}

bool cNewProject::exchange() {
    bool ok = true;
    const std::pair<const std::string*, int> fields[] = {
        {&project_file, np_project_file}, {&script, np_script}, {&out_folder, np_out_folder}};
    // The loop goes on after a bad field: each one gets its own message, and the focus ends on the
    // last.
    for (const auto& [text, id] : fields) {
        cErr err;
        if (!check_path_chars(*text, err))
            ok = fail(id, err.text);
    }
    project_folder_ = folder_of(project_file);
    propose_script();
    return ok;
}

bool cNewProject::check_project_file() {
    Hold hold(*this);
    // A hold that is not active lets the check pass without looking at the texts; the other two
    // checks begin the same way.
    if (!hold.active())
        return true;
    // With the proposed folder /work, the name "demo" becomes /work/demo here and /work/demo.qlp
    // once the default extension is added below.
    if (bare_name(project_file)) {
        gPathstring in(proposed_folder_);
        in.append(project_file);
        project_file = in;
        project_folder_ = folder_of(project_file);
        if (on_texts_changed)
            on_texts_changed();
    }
    gPathstring path(project_file);
    if (!path.is_absolute())
        return fail(np_project_file,
                    "Please enter an absolute path name or\nchoose a folder with the button "
                    "\">>\".");
    if (!gFileSystem::dir_exists(gPathstring(project_folder_)))
        return fail(np_project_file,
                    fill_in("Folder '%s' does not exist.\nPlease enter the path of an existent "
                            "folder.",
                            project_folder_));
    // This test has to come before the default extension is set: a folder named demo would
    // otherwise be looked up as demo.qlp and go unnoticed.
    if (gFileSystem::dir_exists(path))
        return fail(np_project_file,
                    fill_in("'%s' is a folder.\nPlease add the file name.", project_file));
    path.set_extension_default("qlp");
    if (path != project_file) {
        project_file = path;
        if (on_texts_changed)
            on_texts_changed();
    }
    // A Yes clears ask_overwrite, so the check that ok runs later does not ask about the same file
    // again.
    if (ask_overwrite && gFileSystem::file_exists(path)) {
        if (cwin::message_box(fill_in("File '%s' already exists.\nOverwrite?", path).c_str(),
                              cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) !=
            cwin::IDYES) {
            if (on_focus)
                on_focus(np_project_file);
            return false;
        }
        ask_overwrite = false;
    }
    return true;
}

bool cNewProject::check_script() {
    Hold hold(*this);
    if (!hold.active())
        return true;
    if (script.empty())
        return fail(np_script, "Please specify a script file.");
    gPathstring path(script);
    path.set_extension_default("qlk");
    if (path != script) {
        script = path;
        if (on_texts_changed)
            on_texts_changed();
    }
    // Only the local path becomes absolute; script keeps the relative form that the user sees and
    // that ok stores.
    path.make_absolute(project_folder_);
    if (gFileSystem::file_exists(path))
        return true;
    // A new script is a copy of the starter, made at OK.
    if (std::string(path) == create_script_ || ask_create_script(path)) {
        // Remembering the path lets a second check pass without asking again and tells ok which
        // file to make.
        create_script_ = path;
        return true;
    }
    return fail(np_script, fill_in("File '%s' does not exist.", path));
}

bool cNewProject::check_out_folder() {
    Hold hold(*this);
    if (!hold.active())
        return true;
    while (!out_folder.empty() && out_folder.back() == ' ')
        out_folder.pop_back();
    if (out_folder.empty())
        return true;
    gPathstring folder(out_folder);
    // The check gets the absolute folder, while out_folder stays as typed, apart from the cut
    // spaces.
    folder.make_absolute(project_folder_);
    if (check_output_folder(folder))
        return true;
    if (on_focus)
        on_focus(np_out_folder);
    return false;
}

// The root is derived once, at the first call. A project file changed after that does not move it,
// so groups already defined keep their root.
void cNewProject::prepare_input_files() {
    if (root_derived_)
        return;
    root_derived_ = true;
    if (!project_file.empty())
        input_root_ = folder_of(project_file);
}

bool cNewProject::ok() {
    // A refused character keeps the dialog open too, not only a failed check.
    if (!exchange())
        return false;
    if (!check_project_file() || !check_script() || !check_out_folder())
        return false;
    // The old project's question comes before anything is made for the new one: its Cancel
    // leaves the old project and the dialog as they were.
    cancel_pressed = true;
    if (query_save && !query_save()) {
        // The dialog stays open after a refusal, so the flag is taken back; left set, it would
        // keep the field checks from running.
        cancel_pressed = false;
        return false;
    }
    gPathstring script_path(script);
    script_path.make_absolute(project_folder_);
    // The starter is copied only for the path agreed to in check_script. A failed copy returns
    // here, before load_project touches the old project.
    if (std::string(script_path) == create_script_ && !create_script_from_starter(create_script_)) {
        cancel_pressed = false;
        if (on_focus)
            on_focus(np_script);
        return false;
    }
    // The entries for the new project go into Qapp::options after this call; written earlier they
    // would land in the options of the old one.
    load_project(nullptr);
    set_project_file(gPathstring(project_file));
    Qapp::options["inputcurdir"] = cat::make_valobj(input_root_);
    Qapp::options.submap("inputfiles").assign(*groups_);
    // An empty text writes no entry at all rather than an empty one.
    if (!out_folder.empty())
        Qapp::options["out_dir"] = cat::make_valobj(out_folder);
    if (!script.empty())
        Qapp::options["qlk_file"] = cat::make_valobj(script);
    update_main_title();
    if (clear_messages)
        clear_messages();
    set_project_modified();
    return true;
}
