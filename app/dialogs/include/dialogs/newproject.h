// The New Project dialog without its window: the four path texts, their checks in the order
// OK runs them, and the fresh project that OK makes of them.
#pragma once

#include <functional>
#include <string>

#include "core/cmap.h"
#include "dialogs/inputfiles.h"

// Control ids the checks put the focus on.
enum NewProjectField { np_project_file = 1053, np_script = 1060, np_out_folder = 1061 };

class cNewProject : public cBlockState {
public:
    // The first texts: qlp_dir (the last project's folder, else the user's home or the
    // program folder) with a separator, qlk_file of the program settings, and no output
    // folder. A project file typed as a bare name goes into that proposed folder. Without
    // qlk_file the script is proposed: the project's name with ".qlk", in the project
    // folder, made from the starter script.
    cNewProject();
    cNewProject(const cNewProject&) = delete;
    cNewProject& operator=(const cNewProject&) = delete;

    std::string project_file;
    std::string script;
    std::string out_folder;
    const std::string& project_folder() const { return project_folder_; }
    std::string& input_root() { return input_root_; }
    cMapObj& groups() { return *groups_; }
    bool ask_overwrite = true;
    // The script text follows the project file's name until the user edits it.
    bool script_proposed = false;
    // The script (absolute) that OK makes as a copy of the starter; empty when none.
    const std::string& script_to_create() const { return create_script_; }

    // Where a failed check wants the focus; the fields that show a completed path.
    std::function<void(int field)> on_focus;
    std::function<void()> on_texts_changed;
    // Run by OK before the project is replaced; the shell plugs in its save question (false:
    // cancelled, OK does nothing) and the clearing of the message window.
    std::function<bool()> query_save;
    std::function<void()> clear_messages;

    // The character check of the three texts (each refused one shown, with the focus on
    // it) and the project folder taken from the project file. True when all passed.
    bool exchange();
    // The proposed script name for the project file's name; true when the text changed.
    bool propose_script();
    bool check_project_file();
    bool check_script();
    bool check_out_folder();
    // Before the first use of "Define input files" the root becomes the project folder.
    void prepare_input_files();
    // The checks in order, then the new project; false keeps the dialog open.
    bool ok();

private:
    bool fail(int field, const std::string& text);
    // The folder of a project file text: the proposed folder for a bare name.
    std::string folder_of(const std::string& file) const;

    std::string proposed_folder_;
    std::string project_folder_;
    std::string create_script_;
    std::string proposal_;
    std::string input_root_;
    cRef<cMapObj> groups_;
    bool root_derived_ = false;
};
