#include "dialogs/outdir.h"

#include "baslen/filesys.h"
#include "baslen/pathstring.h"
#include "core/cvop.h"
#include "baslen/qapp.h"
#include "dialogs/commonchk.h"
#include "dialogs/script.h"
#include "cwin/modal.h"
#include "project/shell.h"

namespace {

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

}  // namespace

std::string initial_outdir_text() {
    std::string text;
    if (read_text_setting(Qapp::options / "out_dir", text) && !text.empty())
        return text;
    gPathstring folder(script_base_folder());
    folder.append("output");
    return folder;
}

bool check_output_folder(const std::string& folder) {
    cRef<cObj> stored = Qapp::options_ini / "warn_outdir";
    bool flag = true;
    if (cat::convert_value<bool>(stored, flag) && !flag)
        return true;
    std::string text = trim_right(folder);
    if (text.empty())
        return false;
    Qapp::make_absolute_qlp(text);
    gPathstring path(text);
    if (!gFileSystem::dir_exists(path)) {
        if (gFileSystem::mk_dir(path))
            return true;
        cwin::message_box(fill_in("Could not create folder '%s'.", text).c_str(),
                          cwin::MB_ICONSTOP);
        return false;
    }
    gPathstring pattern(path);
    pattern.append("*");
    gFileInfo info;
    void* h = gFileSystem::find_first(pattern, info);
    if (h == gFileSystem::invalid_handle())
        return true;
    gFileSystem::find_close(h);
    const std::string question = fill_in(
        "Folder '%s' already exists.\nThe contents of this folder will be deleted.\n\n"
        "Do you want to choose a different folder?",
        text);
    return cwin::message_box(question.c_str(), cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION) !=
           cwin::IDYES;
}

bool apply_outdir(const std::string& folder) {
    if (!check_output_folder(folder))
        return false;
    if (set_string_option(Qapp::options, "out_dir", folder))
        set_project_modified();
    return true;
}
