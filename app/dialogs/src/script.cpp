#include "dialogs/script.h"

#include <cerrno>

#include "baslen/filesys.h"
#include "baslen/msg.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "cwin/modal.h"
#include "dialogs/commonchk.h"
#include "platform/textfile.h"
#include "project/shell.h"

namespace {
constexpr std::size_t kNameBuffer = 2048;
}  // namespace

ScriptStart script_chooser_start(const std::string& folder, const std::string& script) {
    if (script.empty())
        return {folder, ""};
    gPathstring path(script);
    path.make_absolute(folder);
    ScriptStart start{path.dir_name(), path.file_name()};
    if (start.file.size() >= kNameBuffer)
        start.file.clear();
    return start;
}

cRef<gString> open_script(const char* path) {
    if (!path)
        return cRef<gString>();
    cRef<gString> handle;
    if (cRef<gQlkIO10> reader = gQlkIO10::create())
        handle = reader->read(path, "");
    if (!handle)
        Msg::log(Msg::error) << "Could not read Quillory script: '" << path << "'" << std::endl;
    return handle;
}

std::string script_base_folder() {
    std::string folder;
    if (!read_text_setting(Qapp::options_ini / "qlp_dir", folder))
        folder = program_folder();
    return folder;
}

std::string project_script() {
    std::string script;
    read_text_setting(Qapp::options / "qlk_file", script);
    return script;
}

bool apply_script(const std::string& chosen) {
    if (!set_string_option(Qapp::options, "qlk_file", chosen))
        return false;
    set_project_modified();
    return true;
}

std::string starter_script_path() {
    gPathstring path = settings_folder();
    path.append("default.qlk");
    return path;
}

bool create_script_from_starter(const std::string& path) {
    const gPathstring target(path);
    if (gFileSystem::file_exists(target) || gFileSystem::dir_exists(target))
        return true;
    const gPathstring starter(starter_script_path());
    if (!gFileSystem::file_exists(starter)) {
        cwin::message_box(("The starter script '" + std::string(starter) + "' is missing.").c_str(),
                          cwin::MB_ICONSTOP);
        return false;
    }
    errno = 0;
    if (!gFileSystem::fcopy(starter, target, false)) {
        // The reason names another user's link on the way, which is never followed.
        const int error = errno;
        cwin::message_box(("Cannot write file '" + path + "'" +
                           (error != 0 ? ": " + platform::read_error_text(error) : "") + ".")
                              .c_str(),
                          cwin::MB_ICONSTOP);
        return false;
    }
    return true;
}

bool ask_create_script(const std::string& path) {
    if (!gFileSystem::file_exists(gPathstring(starter_script_path())))
        return false;
    const std::string question = "File '" + path +
                                 "' does not exist.\nCreate it as a copy of the starter script?";
    return cwin::message_box(question.c_str(), cwin::MB_YESNO | cwin::MB_ICONQUESTION) ==
           cwin::IDYES;
}
