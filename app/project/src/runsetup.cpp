#include "project/runsetup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baslen/filesys.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "project/defaults.h"

namespace {

std::string text_setting(const cRef<cObj>& value) {
    std::string text;
    cat::convert_value(value, text);
    return text;
}

bool flag_setting(const cRef<cObj>& value) {
    bool on = false;
    cat::convert_value(value, on);
    return on;
}

gPathstring absolute_qlp(const cRef<cObj>& value) {
    std::string path = text_setting(value);
    Qapp::make_absolute_qlp(path);
    return gPathstring(path);
}

bool writable_dir(const gPathstring& folder) {
    return ::access(folder.native().c_str(), W_OK | X_OK) == 0;
}

gPathstring normalized(gPathstring path) {
    path.normalize();
    return path;
}

bool fail(cErr& err, ana_start_error code, const std::string& text) {
    err.set_code(code);
    err.set_string(text);
    return false;
}

// The output folder as the messages name it, with the system's reason when there is one.
bool fail_folder(cErr& err, ana_start_error code, const gPathstring& folder, const char* what,
                 int error) {
    std::string text = "Folder '" + std::string(normalized(folder)) + "' " + what;
    if (error != 0)
        text += std::string(": ") + std::strerror(error);
    return fail(err, code, text + ".");
}

// A link on the way to the output folder would have the run clear and write what lies
// behind it; the project folder's own path is the user's to choose and is not looked at.
bool refuse_link(cErr& err, const gPathstring& folder) {
    const gPathstring link = gFileSystem::first_link(folder, gPathstring(Qapp::project_dir()));
    if (link.empty())
        return false;
    fail(err, ana_start_protected,
         "Refused to use output folder '" + std::string(normalized(folder)) + "': '" +
             std::string(normalized(link)) + "' is a symbolic link.");
    return true;
}

// What an earlier analysis leaves at the top of its output folder.
bool written_by_a_run(const std::string& name, const gPathstring& folder) {
    if (name != "ana.log" && gPathstring(name).extension() != "atc")
        return false;
    struct stat st;
    return ::lstat((folder.native() + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file list that keeps its complaints to itself: missing folders are the analysis's to
// report.
class QuietFileList : public gFileList {
protected:
    void report(const gString&) override {}
};

// Protects, for its lifetime, the folders that hold the project's script and input files.
class ProtectInputs {
public:
    ProtectInputs() {
        gPathstring script = absolute_qlp(Qapp::options / "qlk_file");
        add(script.dir_name());

        std::string root = text_setting(Qapp::options / "inputcurdir");
        if (root.empty())
            root = Qapp::project_dir();
        Qapp::make_absolute_qlp(root);
        QuietFileList files;
        if (!files.cur_dir(root))
            return;
        cRef<cObj> groups = Qapp::options / "inputfiles";
        for (cIterObj it = groups->begin(); it.valid(); ++it) {
            cRef<cObj> group = it.valref();
            if (!group->is_map())
                continue;
            files.add(text_setting(*group / "path"), text_setting(*group / "files"),
                      gFileList::Files);
        }
        for (const gFileInfo& f : files.entries())
            add(f.path.dir_name());
    }
    ~ProtectInputs() {
        for (const std::string& dir : dirs_)
            gFileSystem::remove_protected_dir(dir);
    }
    ProtectInputs(const ProtectInputs&) = delete;
    ProtectInputs& operator=(const ProtectInputs&) = delete;

private:
    void add(const std::string& dir) {
        if (dirs_.insert(dir).second)
            gFileSystem::add_protected_dir(dir);
    }
    std::set<std::string> dirs_;
};

// Asks, checks and then clears or makes the output folder. The run clears only a folder of
// its own, so that a mistyped setting never costs the user a file.
bool prepare_output_folder(cErr& err, bool warn, const OutdirQuestion& ask) {
    gPathstring folder = absolute_qlp(Qapp::options / "out_dir");
    if (refuse_link(err, folder))
        return false;
    if (!gFileSystem::dir_exists(folder)) {
        if (!gFileSystem::mk_dir(folder) || !writable_dir(folder))
            return fail(err, ana_start_cannot_create,
                        "Folder '" + std::string(folder) + "' could not be created.");
        return true;
    }
    if (warn && ask && !ask(folder, is_own_output_folder(folder)))
        return fail(err, ana_start_cancelled, "");
    folder = absolute_qlp(Qapp::options / "out_dir");
    if (refuse_link(err, folder))
        return false;
    ProtectInputs guard;
    if (gFileSystem::is_protected_dir(folder))
        return fail(err, ana_start_protected,
                    "Refused to clear a protected folder: " + std::string(folder));
    if (!is_own_output_folder(folder))
        return fail(err, ana_start_foreign,
                    "Folder '" + std::string(normalized(folder)) +
                        "' holds files that were not written by Quillory: it was not cleared, "
                        "and the analysis did not start. Choose an empty or a new output "
                        "folder.");
    if (!gFileSystem::clear_dir(folder, true))
        return fail_folder(err, ana_start_cannot_create, folder, "could not be cleared", errno);
    if (gFileSystem::dir_exists(folder) && !writable_dir(folder))
        return fail_folder(err, ana_start_cannot_create, folder, "could not be cleared", errno);
    return true;
}

Msg::type level_setting(const cRef<cObj>& value) {
    int level = 0;
    cat::convert_value(value, level);
    return static_cast<Msg::type>(std::clamp(level, 0, 7));
}

}  // namespace

bool is_own_output_folder(const gPathstring& folder) {
    DIR* d = ::opendir(folder.native().c_str());
    if (!d)
        return errno == ENOENT;
    bool empty = true;
    bool own = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        empty = false;
        if (written_by_a_run(name, folder)) {
            own = true;
            break;
        }
    }
    ::closedir(d);
    return empty || own;
}

bool prepare_analysis_start(cErr& err, const OutdirQuestion& ask) {
    cRef<cObj> inputs = Qapp::options / "inputfiles";
    if (cat::is_void(inputs) || !inputs->is_container() || !inputs->begin().valid())
        return fail(err, ana_start_no_input_files, "No input files specified.");
    if (text_setting(Qapp::options / "qlk_file").empty())
        return fail(err, ana_start_no_script, "No script file specified.");
    if (text_setting(Qapp::options / "out_dir").empty())
        return fail(err, ana_start_no_out_dir, "No output folder specified.");
    const bool warn = flag_setting(Qapp::options_ini / "warn_outdir");

    if (!prepare_output_folder(err, warn, ask)) {
        // Whatever an earlier analysis left is not this folder's: the outputs wait for a new
        // one. A cancelled question changed nothing.
        if (err.code() != ana_start_cancelled) {
            Qapp::ana_success = false;
            Qapp::options["atc_file"] = cat::make_valobj(std::string());
        }
        return false;
    }
    err.set_code(0);
    Qapp::user_break = false;
    return true;
}

void copy_target_file_setting(const std::string& key, const gPathstring& default_path) {
    cMapObj& group = Qapp::options.submap(text_setting(Qapp::options / "target"));
    std::string value;
    if (flag_setting(group / (key + "_default")))
        value = default_path;
    else
        value = absolute_qlp(group / key);
    group["cur_" + key] = cat::make_valobj(value);
}

void open_output_log() {
    gPathstring log = absolute_qlp(Qapp::options / "out_dir");
    log.append(text_setting(Qapp::options / "target"));
    log.set_extension("log");
    Msg::log.open_logfile(log);
    cRef<cObj> msg = Qapp::options / "msg";
    if (cat::is_void(msg) || !msg->is_map())
        return;
    Msg::log.minlvl_disp(level_setting(*msg / "lvl_disp"));
    Msg::log.minlvl_file(level_setting(*msg / "lvl_file"));
    int err_max = 0;
    cat::convert_value(*msg / "err_max", err_max);
    Msg::log.err_max(err_max);
}

gPathstring master_of_this_folder() {
    const gPathstring master(text_setting(Qapp::options / "atc_file"));
    if (master.wsp_only() || !gFileSystem::file_exists(master))
        return gPathstring();
    const gPathstring folder = normalized(absolute_qlp(Qapp::options / "out_dir"));
    return normalized(gPathstring(master.dir_name())) == folder ? master : gPathstring();
}

bool prepare_output_run(const std::string& target, cErr& err) {
    if (target != "htm" && target != "rtf" && target != "hlp") {
        err.set_string("Unknown output target: " + target);
        return false;
    }
    if (master_of_this_folder().empty()) {
        err.set_string("There is no ATX master file of a successful analysis in folder '" +
                       std::string(normalized(absolute_qlp(Qapp::options / "out_dir"))) +
                       "': the output did not start. Start the analysis first.");
        return false;
    }
    err.set_string("");
    Qapp::options["target"] = cat::make_valobj(target);
    gPathstring out_dir = absolute_qlp(Qapp::options / "out_dir");
    out_dir.append(text_setting(Qapp::options / "target"));
    cMapObj& group = Qapp::options.submap(target);
    group["out_dir"] = cat::make_valobj(std::string(out_dir));

    if (target == "htm") {
        copy_target_file_setting("qlt", default_htm_qlt_path());
        std::string helpers = flag_setting(group / "helpers_dir_default")
                                  ? std::string(default_htm_helpers_dir())
                                  : text_setting(group / "helpers_dir");
        group["cur_helpers_dir"] = cat::make_valobj(helpers);
    } else if (target == "rtf") {
        copy_target_file_setting("qlt", default_rtf_qlt_path());
        copy_target_file_setting("style", default_rtf_style_path());
    } else {
        copy_target_file_setting("qlt", default_hlp_qlt_path());
        copy_target_file_setting("style", default_hlp_style_path());
        copy_target_file_setting("hpj", default_hlp_hpj_path());
    }
    open_output_log();
    Qapp::user_break = false;
    return true;
}

OutputEntry OutputEntry::started_now(const std::string& target) {
    // File times are coarse on some file systems: a second of slack.
    return {target, text_setting(Qapp::options.submap(target) / "out_dir"),
            std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1)};
}

std::string OutputEntry::report() const {
    const std::string text = output_entry_text(target, output_entry_pages(target, folder, started));
    if (!text.empty())
        Msg::log() << text << std::endl;
    return text;
}

std::vector<std::string> output_entry_pages(const std::string& target, const std::string& folder,
                                            std::filesystem::file_time_type since) {
    namespace fs = std::filesystem;
    std::vector<std::string> pages;
    std::error_code ec;
    auto fresh = [&](const fs::path& p) {
        std::error_code e;
        return fs::is_regular_file(p, e) && fs::last_write_time(p, e) >= since && !e;
    };
    if (target == "htm") {
        if (fresh(fs::path(folder) / "index.htm"))
            pages.push_back((fs::path(folder) / "index.htm").string());
        return pages;
    }
    std::vector<std::string> projects;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!fresh(p))
            continue;
        const std::string ext = p.extension().string();
        if ((target == "rtf" && ext == ".rtf") || (target == "hlp" && ext == ".hlp"))
            pages.push_back(p.string());
        else if (target == "hlp" && ext == ".hpj")
            projects.push_back(p.string());
    }
    if (pages.empty())
        pages = projects;
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string output_entry_text(const std::string& target, const std::vector<std::string>& pages) {
    if (pages.empty())
        return std::string();
    std::string text = target == "htm" ? "HTML manual: " : target == "rtf" ? "RTF manual: "
                                                                            : "WinHelp manual: ";
    for (std::size_t i = 0; i < pages.size(); ++i)
        text += (i ? "; " : "") + pages[i];
    return text;
}
