/*
 * Finds, reads, completes and writes the program settings, which live in the map
 * Qapp::options_ini. init_program_settings chooses the file and keeps its path, which
 * write_program_settings needs later: without a path it writes nothing. default_program_options
 * fills the gaps in the map. The pending flag is separate from all this: writing does not clear
 * it, so the caller has to.
 */
#include "shell/progsettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "baslen/filesys.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cvop.h"
#include "msgwindow/txtout.h"
#include "platform/fileops.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"
#include "project/shell.h"

namespace {

std::string& settings_file() {
    static std::string path;
    return path;
}

// A value of another type counts as missing, so default_program_options replaces it as it does an
// absent one.
template <class T>
bool holds(const cRef<cObj>& value) {
    return !cat::is_void(value) && cat::value_of<T>(value) != nullptr;
}

// Creating a file in a folder takes both write and search permission.
bool writable_dir(const std::string& dir) { return platform::access_at(dir, W_OK | X_OK) == 0; }

// The per-user place of the settings when the program folder is not ours to write.
std::string user_settings_file() {
    // The result is empty when there is no per-user folder; the caller then stays with the file it
    // had. Mode 0700 keeps a new folder to its owner.
    std::string dir = platform::user_settings_dir();
    if (dir.empty())
        return std::string();
    platform::make_folder(dir, 0700);
    return dir + "/quillory.ini";
}

}  // namespace

const char* const kDefaultEditorCmd = "xdg-open";

void default_program_options() {
    // Entries of the right type are left alone, so values already set survive and a second call
    // changes nothing.
    cMapObj& ini = Qapp::options_ini;
    if (!holds<bool>(ini / "htmhelp"))
        ini["htmhelp"] = cRef<cObj>(new cObjD<bool>(false));
    if (!holds<bool>(ini / "qlp_last"))
        ini["qlp_last"] = cRef<cObj>(new cObjD<bool>(true));
    if (!holds<bool>(ini / "warn_outdir"))
        ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    if (!holds<std::string>(ini / "srclink_editor_cmd"))
        ini["srclink_editor_cmd"] = cat::make_valobj(std::string(kDefaultEditorCmd));
    if (!holds<std::string>(ini / "srclink_editor_args"))
        ini["srclink_editor_args"] = cat::make_valobj(std::string("$file"));
    // The kilobytes of text the message window keeps before it cuts the oldest lines.
    if (!holds<int>(ini / "msg_window_kb"))
        ini["msg_window_kb"] = cat::make_valobj(cTxtOut::default_max_chars / 1024);
}

bool init_program_settings(const std::string& program_path) {
    gPathstring program(program_path);
    gPathstring folder = program.dir_name();
    if (folder.empty())
        folder = gPathstring(".");
    // Made absolute at the start, since a later change of the working directory would make a
    // relative folder mean another place.
    folder.make_absolute();
    set_program_folder(folder);

    const std::string ini_dir = settings_folder();
    bool read = true;
    if (platform::make_folder(ini_dir, 0777) == 0)
        read = false;  // a fresh folder holds no settings yet
    std::string file = ini_dir + "/quillory.ini";
    const bool exists = platform::access_at(file, F_OK) == 0;
    // An existing file that refuses writing sends the settings to the user's folder just as a
    // closed folder does, so that a later write has a place to go.
    if (!writable_dir(ini_dir) || (exists && platform::access_at(file, W_OK) != 0)) {
        const std::string user = user_settings_file();
        // Without a user folder the first file stays chosen; it may still be readable.
        if (!user.empty()) {
            file = user;
            // The user's file may exist from an earlier start even when the first folder was made
            // just now, so reading is switched on again.
            read = true;
        }
    }
    settings_file() = file;
    // No settings file yet is the normal first start, not a fault to report.
    if (read && platform::access_at(file, F_OK) == 0)
        file2map(file.c_str(), Qapp::options_ini);

    // Where new projects and the choosers start: the last project's folder, else the user's
    // own (an installed program's folder is not the user's to write).
    std::string qlp_dir;
    // A stored folder that has since vanished is replaced like a missing one.
    if (!cat::convert_value(Qapp::options_ini / "qlp_dir", qlp_dir) || qlp_dir.empty() ||
        !gFileSystem::dir_exists(gPathstring(qlp_dir))) {
        std::string home = platform::user_home_dir();
        // The program folder is the last resort, for a home folder that is unknown or gone.
        if (home.empty() || !gFileSystem::dir_exists(gPathstring(home)))
            home = program_folder();
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(home);
    }
    return !file.empty();
}

const std::string& program_settings_file() { return settings_file(); }

// Without a chosen file the result is false, with no message and `refusal` untouched. After a
// failed write the reason goes into `refusal`, or to standard error when the caller passed none.
bool write_program_settings(std::string* refusal) {
    const std::string& file = settings_file();
    if (file.empty())
        return false;
    bool synced = true;
    std::string why;
    if (write_settings_file(Qapp::options_ini, file, false, false, "program settings", why,
                            &synced)) {
        // A folder that could not be synced is a warning and not a failure: the new contents are
        // in the file, though a power loss might still undo them.
        if (!synced)
            std::fprintf(stderr,
                         "The program settings file '%s' was written, but its folder could not "
                         "be synced to the disk.\n",
                         file.c_str());
        return true;
    }
    if (refusal)
        *refusal = why;
    else
        std::fprintf(stderr, "%s\n", why.c_str());
    return false;
}

namespace {
// True from the start, so main writes the settings after the message loop unless something has
// cleared the flag by then.
bool settings_pending = true;
}  // namespace

bool program_settings_pending() { return settings_pending; }
void set_program_settings_pending(bool pending) { settings_pending = pending; }

// Builds on program_folder(), so init_program_settings has to run first.
gPathstring help_map_path() {
    gPathstring path = program_folder();
    path.append("doc");
    path.append("htm");
    path.append("quilbo.map");
    return path;
}
