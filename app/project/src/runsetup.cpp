#include "project/runsetup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/openat.h"
#include "platform/outputdir.h"
#include "platform/process.h"
#include "platform/walk.h"
#include "platform/tempfile.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"
#include "project/defaults.h"
#include "removals.h"

gPathstring master_of_this_folder();

namespace {

// The outputs, each with a manual of its own in a folder of the output folder.
constexpr const char* output_targets[] = {"htm", "rtf", "hlp"};

const char* target_title(const std::string& target);

// "The earlier HTML and RTF manuals stay until the output of their kind replaces them.", with
// `where` after the manuals.
std::string earlier_manuals_stay(const std::vector<std::string>& titles, const std::string& where = "") {
    std::string names;
    for (std::size_t i = 0; i < titles.size(); ++i)
        names += (i == 0 ? "" : i + 1 == titles.size() ? " and " : ", ") + titles[i];
    const bool one = titles.size() == 1;
    return "The earlier " + names + (one ? " manual" : " manuals") + where + (one ? " stays" : " stay") +
           " until the output of " + (one ? "its" : "their") + " kind replaces " + (one ? "it." : "them.");
}

// Another user as a message names them: by the account's name where the system knows one,
// and always by the number (" (uid 65534)", or ", nobody (uid 65534)").
std::string another_user(uid_t uid) {
    const std::string number = " (uid " + std::to_string(uid) + ")";
    const std::string name = platform::account_name(uid);
    return name.empty() ? number : ", " + name + number;
}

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

// ".." at the end leaves a separator behind, which a message need not show.
gPathstring normalized(gPathstring path) {
    path.normalize();
    while (path.size() > 1 && gPathstring::is_sep(path.back()))
        path.pop_back();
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

// A text that a shell reads as one word, whatever the folder's name holds.
std::string shell_word(const std::string& text) {
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A limit of the process or the system that stopped the use of the temporary folder tmp, in
// words that name it and not the folder; empty for an error of the folder's own.
std::string limit_refusal(const std::string& tmp, int error) {
    const std::string in = " while the temporary folder '" + tmp + "' was tried";
    switch (error) {
    case EFBIG: {
        const std::uintmax_t limit = platform::file_size_limit();
        return "The file-size limit (ulimit -f) of " +
               (limit == UINTMAX_MAX ? std::string("this process")
                                     : std::to_string(limit / 1024) + " KiB") +
               " stopped the run's first temporary file" + in + ": a run's files take at least " +
               std::to_string(platform::temp_room / 1024) + " KiB. Raise the limit.";
    }
    case EMFILE:
        return "The limit of open files (ulimit -n) of " +
               std::to_string(platform::descriptor_limit()) + " was reached" + in +
               ". Raise the limit, or start the run with fewer files open.";
    case ENFILE:
        return "The system's table of open files is full" + in +
               ". Close other programs' files and start the run again.";
    case ENOMEM:
        return "There was too little memory" + in + " (" + std::strerror(error) +
               "). Raise the address-space limit (ulimit -v), or close other programs.";
    default:
        return std::string();
    }
}

// Why the temporary folder tmp cannot serve the run, in words for the user that name TMPDIR
// (or the mask or a limit, where that is the cause) and the way on.
std::string temp_folder_refusal(const std::string& tmp, const platform::TempFolderStop& stop,
                                const std::string& out_dir) {
    using What = platform::TempFolderStop::What;
    if (stop.what == What::not_writable || stop.what == What::no_file ||
        (stop.what == What::unreachable &&
         stop.guard.why == platform::GuardStop::Why::failed))
        if (std::string limit = limit_refusal(tmp, stop.error); !limit.empty())
            return limit;
    const std::string said = "The temporary folder '" + tmp + "' (TMPDIR) ";
    const std::string cannot = said + "cannot be used (" + std::strerror(stop.error) +
                               "). Set TMPDIR to a folder of your own.";
    switch (stop.what) {
    case What::none:
        return std::string();
    case What::not_writable:
    case What::no_file:
        return cannot;
    case What::in_output:
        return said + "lies in the output folder '" + out_dir +
               "', which the analysis clears: nothing was removed. Set TMPDIR to a folder "
               "outside it.";
    case What::mask: {
        // Not the folder's fault: the same mask fails in any folder.
        char mask[8];
        std::snprintf(mask, sizeof mask, "%04o", unsigned(stop.mask & 0777));
        return std::string("The file-creation mask (umask ") + mask +
               ") leaves you without the right to read or write the files you make: the run "
               "could make no file that it can write and read back. Run with a umask that "
               "lets you read and write your own files, e.g. umask 022.";
    }
    case What::unreachable:
        break;
    }
    const platform::GuardStop& why = stop.guard;
    const std::string at = stop.itself ? std::string() : "'" + why.at + "' ";
    const std::string part = stop.itself ? std::string("it") : "'" + why.at + "'";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(why.mode & 07777));
    switch (why.why) {
    case platform::GuardStop::Why::other_owner:
        return said + "cannot be used: " + (at.empty() ? "it " : at) +
               "belongs to another user" + another_user(why.owner) +
               ", who could replace the run's temporary files. Set TMPDIR to a folder of "
               "your own whose path only you and root may change.";
    case platform::GuardStop::Why::shared:
        return said + (at.empty() ? std::string() : "cannot be used: " + at) +
               "may be written by other users and has no sticky bit (mode " + mode +
               "): another user could replace the run's temporary files. Set TMPDIR to a "
               "folder of your own, or take the others' right to write " + part +
               " (chmod go-w '" + why.at + "') or give it the sticky bit (chmod +t '" +
               why.at + "').";
    case platform::GuardStop::Why::others_link:
        return said + "cannot be used: '" + why.at + "' is a symbolic link of another "
               "user" + another_user(why.owner) + ", who could point it "
               "elsewhere. Set TMPDIR to the folder it leads to, or to a folder of your own.";
    case platform::GuardStop::Why::unmapped:
        return said + "cannot be used: " + (at.empty() ? "it " : at) +
               "belongs to a user this namespace does not map (shown as uid " +
               std::to_string(why.owner) + "): root, or another user who could replace the "
               "run's temporary files, and nothing inside the namespace tells which. Set "
               "TMPDIR to a folder of your own.";
    case platform::GuardStop::Why::untold:
        return said + "cannot be used: " + platform::untold_owners_text() + ", and " +
               (at.empty() ? "it shows" : at + "on its way shows") +
               " that id: it may be another user's, who could replace the run's temporary "
               "files. " + platform::untold_owners_advice();
    case platform::GuardStop::Why::failed:
    case platform::GuardStop::Why::none:
        break;
    }
    if (why.error == ENOENT)
        return said + "does not exist" +
               (at.empty() ? std::string() : " ('" + why.at + "' is missing)") +
               ". Make it, or set TMPDIR to a folder of your own.";
    if (why.error == ENOTDIR)
        return said + "is not a folder" +
               (at.empty() ? std::string() : " ('" + why.at + "' is a file)") +
               ". Set TMPDIR to a folder of your own.";
    const std::string where = at.empty() ? std::string() : at.substr(0, at.size() - 1) + ": ";
    return said + "cannot be used (" + where + std::strerror(why.error) +
           "). Set TMPDIR to a folder of your own.";
}

// Entries at the top of folder named like the folders in which a run keeps the earlier manual,
// but not made there by a run (a folder of the user's, a copy, what an earlier version set
// aside): never touched, and in the way of a run's own.
std::string unmarked_fact(const std::string& folder, const std::vector<std::string>& names) {
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += std::string(i == 0 ? "'" : i + 1 == names.size() ? " and '" : ", '") + folder +
                  "/" + names[i] + "'";
    return "Folder '" + folder + "' holds " + listed + ", which no run of Quillory set aside " +
           "there (" + (names.size() == 1 ? "it bears" : "they bear") + " no mark of one)";
}

std::string unmarked_advice(std::size_t count) {
    const char* it = count == 1 ? "it" : "them";
    return std::string("Nothing was moved or removed. It may be an earlier manual that an earlier "
                       "version of Quillory set aside, a copy, or files of your own: take what "
                       "you need from ") +
           it + " and move " + it + " out of the output folder, or choose another output folder.";
}

// The clearing of the output folder did not empty it: which entry stopped it, and how to go
// on. A refused clearing removed nothing.
bool fail_clearing(cErr& err, const std::string& folder, const platform::ClearStop& why) {
    using Why = platform::ClearStop::Why;
    const std::string entry = why.entry.empty() ? folder : folder + "/" + why.entry;
    const std::string not_started = ": it was not cleared, and the analysis did not start. ";
    switch (why.why) {
    case Why::mount_point:
        return fail(err, ana_start_foreign,
                    "Folder '" + folder + "' holds a mount point, '" + entry +
                        "', where another file system or folder is mounted" + not_started +
                        "Nothing in it was removed. Unmount '" + entry +
                        "', or choose another output folder.");
    case Why::other_owner:
        return fail(err, ana_start_foreign,
                    "Folder '" + folder + "' holds '" + entry +
                        "', which belongs to another user" + not_started +
                        "Nothing in it was removed. Choose another output folder.");
    case Why::moved:
        return fail(err, ana_start_cannot_create,
                    "Folder '" + entry + "' was moved or replaced while folder '" + folder +
                        "' was being cleared: the clearing stopped there, and the analysis did "
                        "not start.");
    case Why::stopped:
        return fail(err, ana_start_stopped,
                    "The clearing of folder '" + folder +
                        "' was stopped: what it had set aside was put back, and the analysis "
                        "did not start.");
    case Why::failed:
        // A folder of the user's own that the user may not read or change: said with the
        // way on, not as a bare refusal.
        if (why.error == EACCES && !why.entry.empty())
            return fail(err, ana_start_cannot_create,
                        "Folder '" + entry + "' in output folder '" + folder +
                            "' cannot be read or changed (" + std::strerror(why.error) +
                            "): the output folder was not cleared, and the analysis did not "
                            "start. " +
                            (why.removed == 0 ? "Nothing in it was removed. " : "") +
                            "Give yourself the rights to it (chmod -R u+rwx " +
                            shell_word(entry) + "), or move it out of the output folder.");
        break;
    case Why::unmarked:
        return fail(err, ana_start_foreign,
                    unmarked_fact(folder, {why.entry}) + not_started + unmarked_advice(1));
    case Why::none:
        break;
    }
    return fail(err, ana_start_cannot_create,
                "Folder '" + folder + "' could not be cleared ('" + entry +
                    "': " + std::strerror(why.error) + ").");
}

// Who besides the user may write the folder of fd, and the command that takes it away.
void tell_shared(int fd, const std::string& name, std::string& who, std::string& advice) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        advice = "Choose a folder that only you may write.";
        return;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    std::string group = "group " + std::to_string(st.st_gid);
    {
        std::vector<char> buf(16384);
        struct group g;
        struct group* found = nullptr;
        if (::getgrgid_r(st.st_gid, &g, buf.data(), buf.size(), &found) == 0 && found)
            group = std::string("group '") + found->gr_name + "'";
    }
    // With an access list, the group's bits are the most it grants to anyone it names.
    const bool acl = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
    const bool g = (st.st_mode & S_IWGRP) != 0;
    const bool o = (st.st_mode & S_IWOTH) != 0;
    std::string whom;
    if (o)
        whom = (st.st_mode & S_ISVTX) != 0 ? "every user may add files to it"
                                            : "every user may write it";
    else if (acl)
        whom = "its access control list lets other users write it";
    else
        whom = group + " may write it";
    who = " (mode " + std::string(mode) + ": " + whom + ")";
    const char* const take = g && o ? "the right of the group and of every other user"
                             : o      ? "every other user's right"
                             : acl    ? "the right that the access control list grants"
                                      : "the group's right";
    const char* const chmod = g && o ? "go-w" : o ? "o-w" : "g-w";
    advice = "Choose a folder that only you may write, or take away " + std::string(take) +
             " to write it: chmod " + chmod + " " + shell_word(name);
}

// The way on from a protected folder: one of its own for the output.
std::string protected_advice(const std::string& name) {
    std::string advice = "Choose an empty or a new folder for the output";
    const std::string project = Qapp::project_dir();
    if (!project.empty()) {
        const std::string own = normalized(gPathstring(project + "/out"));
        if (own != name && !gFileSystem::is_protected_dir(own))
            advice += ", such as '" + own + "'";
    }
    return advice + ".";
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
        const gPathstring script = normalized(absolute_qlp(Qapp::options / "qlk_file"));
        add(script.dir_name(), "the project's script '" + std::string(script) + "'");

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
            add(f.path.dir_name(), "the input file '" + std::string(normalized(f.path)) + "'");
    }
    ~ProtectInputs() {
        for (const std::string& dir : dirs_)
            gFileSystem::remove_protected_dir(dir);
    }
    ProtectInputs(const ProtectInputs&) = delete;
    ProtectInputs& operator=(const ProtectInputs&) = delete;

private:
    void add(const std::string& dir, const std::string& what) {
        if (dirs_.insert(dir).second)
            gFileSystem::add_protected_dir(dir, what);
    }
    std::set<std::string> dirs_;
};

const char* const start_stopped = "it was not cleared, and the analysis did not start.";
// Where the log of an analysis that failed over an earlier manual is kept.
const char* const failed_log_name = "ana.failed.log";
const char* const output_stopped = "the output did not start.";

// The folder that a run holds, locked, from its start to its end (qlrun: from its analysis
// to its last output); run tells one hold from the next.
struct Hold {
    std::mutex lock;
    // Shared with a clearing that goes on while the hold is given up: the lock lasts until
    // the clearing has let go of the folder too.
    std::shared_ptr<platform::OutputDir> dir;
    std::string folder;
    unsigned long run = 0;
    bool clear = false;  // an earlier run's files are still in it
    // The clearing set the earlier manual aside: the end of the hold removes it where every
    // step of the run went well and none is under way, and puts it back otherwise.
    bool aside = false;
    bool steps_well = true;
    bool step_open = true;  // the analysis, from the start
    // The lines that name the manuals of the outputs that ended well while the earlier manual
    // is aside: said once the run is whole, never of a manual the run then takes back.
    std::vector<std::string> named;
    // The target whose earlier output the program's output run set aside (aside is set too):
    // the end of the hold lets it go, or brings it back, alone.
    std::string output;
    // Why the analysis failed, for the log kept of it.
    std::string failed_line;
    // The master of the whole analysis before this one in the folder, if any: where the
    // earlier files come back, so does that analysis, and the outputs run on it.
    std::string earlier_master;
};

Hold& hold() {
    static Hold h;
    return h;
}

unsigned long keep_hold(std::unique_ptr<platform::OutputDir> dir, const std::string& folder,
                        bool clear = false) {
    std::lock_guard<std::mutex> guard(hold().lock);
    // Every write below the folder goes through the one that was checked.
    platform::hold_folder(folder, dir->fd());
    hold().dir = std::move(dir);
    hold().folder = folder;
    hold().clear = clear;
    hold().aside = false;
    hold().steps_well = true;
    hold().step_open = true;
    hold().named.clear();
    hold().output.clear();
    hold().earlier_master.clear();
    hold().failed_line.clear();
    return ++hold().run;
}

std::shared_ptr<platform::OutputDir> hold_dir() {
    std::lock_guard<std::mutex> guard(hold().lock);
    return hold().dir;
}

// The program's analysis and outputs are runs of their own (see separate_runs).
std::atomic<bool> separate{false};

// The files of an analysis whose master lies in an output's folder (@document
// <output=htm/manual>): they stay as that output's earlier manual goes aside and comes back.
bool analysis_file(const std::string& name) {
    return name.ends_with(".atc") || name.ends_with(".atx");
}

// What a run replaced goes at once in qlrun, on the removals' thread in the program.
void remove_replaced(const std::shared_ptr<platform::OutputDir>& dir, const std::string& folder,
                     const std::string& what) {
    ::remove_replaced(dir, folder, what, separate);
}

// Where an earlier manual could not be put back or removed, and what comes of it.
std::string earlier_entry_text(const std::string& folder, const platform::ClearStop& why) {
    const std::string entry = why.entry.empty() ? folder : folder + "/" + why.entry;
    switch (why.why) {
    case platform::ClearStop::Why::mount_point:
        return "'" + entry + "' is a mount point";
    case platform::ClearStop::Why::other_owner:
        return "'" + entry + "' belongs to another user";
    case platform::ClearStop::Why::moved:
        return "'" + entry + "' was moved while it was worked on";
    case platform::ClearStop::Why::unmarked:
        return "'" + entry + "' bears the name of a folder of the earlier manual, but no run "
               "of Quillory set it aside there";
    default:
        return "'" + entry + "': " + std::strerror(why.error ? why.error : EIO);
    }
}

// The earlier manual that a run which ended before its end (killed, or its machine down)
// set aside: put back as it was, with what that run wrote taken away. False, said in the
// log, where it could not be.
bool put_back_left_files(const std::shared_ptr<platform::OutputDir>& held,
                         const std::string& folder) {
    const platform::OutputDir& dir = *held;
    bool back = true;
    bool any = false;
    if (dir.holds_earlier()) {
        platform::ClearStop why;
        if (!dir.put_back_only(why)) {
            Msg::log(Msg::error,
                     gMessage("The earlier manual in folder '" + folder +
                              "', which a run that did not finish had set aside in '" + folder +
                              "/" + platform::earlier_aside_name +
                              "', could not be put back (" + earlier_entry_text(folder, why) +
                              "): "),
                     "nothing more was removed. Move what is in the way, or take the earlier "
                     "files from there yourself.");
            return false;
        }
        Msg::log() << "A run that did not finish had set the earlier manual in folder '"
                   << folder << "' aside: it was put back." << std::endl;
        any = true;
    }
    // The earlier output that a program's output run had set aside: what that run wrote of
    // its target goes.
    for (const char* target : output_targets) {
        if (!dir.holds_earlier_output(target))
            continue;
        const std::string aside = platform::earlier_output_name(target);
        platform::ClearStop why;
        if (!dir.put_output_back(target, true, why, nullptr, &analysis_file)) {
            Msg::log(Msg::error,
                     gMessage("The earlier " + std::string(target_title(target)) +
                              " manual in folder '" + folder + "/" + target +
                              "', which a run that did not finish had set aside in '" + folder +
                              "/" + aside + "', could not be put back (" +
                              earlier_entry_text(folder, why) + "): "),
                     "nothing more was removed. Move what is in the way, or take the earlier "
                     "files from there yourself.");
            back = false;
            continue;
        }
        Msg::log() << "A run that did not finish had set the earlier "
                   << target_title(target) << " manual in folder '" << folder << "/" << target
                   << "' aside: it was put back." << std::endl;
        any = true;
    }
    // Only now is anything removed: what the ended run wrote.
    if (any && back)
        remove_replaced(held, folder, "what a run that did not finish wrote");
    return back;
}

void forget_analysis();

// A whole analysis of the program: the earlier outputs stay until the outputs replace them;
// the rest of the earlier files go, on the removals' thread.
void keep_earlier_outputs(const std::shared_ptr<platform::OutputDir>& held,
                          const std::string& folder) {
    const platform::OutputDir& dir = *held;
    platform::ClearStop why;
    // Each into a folder of its own first: an end at any moment leaves it where the next
    // start puts it back.
    if (!dir.keep_earlier_outputs(why))
        Msg::log(Msg::warning,
                 gMessage("An earlier manual in folder '" + folder + "' could not be kept (" +
                          earlier_entry_text(folder, why) + "): "),
                 "it is removed with the earlier analysis's files.");
    if (!dir.drop_earlier_only(why)) {
        Msg::log(Msg::warning,
                 gMessage("The earlier manual set aside in folder '" + folder +
                          "' could not all be removed (" + earlier_entry_text(folder, why) +
                          "): "),
                 "the next analysis removes the rest.");
    }
    std::vector<std::string> kept;
    for (const char* target : output_targets) {
        if (!dir.holds_earlier_output(target))
            continue;
        bool back = false;
        if (!dir.put_output_back(target, false, why, &back, &analysis_file)) {
            Msg::log(Msg::warning,
                     gMessage("The earlier " + std::string(target_title(target)) +
                              " manual in folder '" + folder + "' could not be put back (" +
                              earlier_entry_text(folder, why) + "): "),
                     "it waits in '" + folder + "/" + platform::earlier_output_name(target) +
                         "', and the next run in the folder puts it back.");
            continue;
        }
        if (back)
            kept.push_back(target_title(target));
    }
    if (!kept.empty())
        Msg::log() << earlier_manuals_stay(kept, " in folder '" + folder + "'") << std::endl;
    remove_replaced(held, folder, "the earlier analysis's files");
}

// The end of a program's output run that set the earlier output of target aside: removed
// once the new one is whole, put back as it was otherwise.
void settle_output(const std::shared_ptr<platform::OutputDir>& held, const std::string& folder,
                   const std::string& target, bool whole) {
    const platform::OutputDir& dir = *held;
    const std::string title = target_title(target);
    const std::string place = folder + "/" + target;
    platform::ClearStop why;
    if (whole) {
        if (!dir.drop_earlier_output(target, why)) {
            Msg::log(Msg::warning,
                     gMessage("The earlier " + title + " manual set aside in folder '" + folder +
                              "' could not be removed (" + earlier_entry_text(folder, why) +
                              "): "),
                     "the next run in the folder removes it.");
            return;
        }
        Msg::log() << "The earlier " << title << " manual in folder '" << place
                   << "', which this one replaces, is being removed; the program stays usable "
                      "meanwhile."
                   << std::endl;
        remove_replaced(held, folder, "the earlier " + title + " manual");
        return;
    }
    if (!dir.put_output_back(target, true, why, nullptr, &analysis_file)) {
        Msg::log(Msg::error,
                 gMessage("The " + title + " output made no whole manual, and the earlier " +
                          title + " manual in folder '" + place + "' could not be put back (" +
                          earlier_entry_text(folder, why) + "): "),
                 "it waits in '" + folder + "/" + platform::earlier_output_name(target) +
                     "', and the next run in the folder puts it back.");
        return;
    }
    Msg::log() << "The " << title << " output made no whole manual: the earlier " << title
               << " manual in folder '" << place << "' was put back as it was." << std::endl;
    remove_replaced(held, folder, "what the " + title + " output wrote");
}

// The end of a hold whose clearing set the earlier manual aside: removed once the new one is
// whole, put back as it was otherwise.
void settle_earlier(const std::shared_ptr<platform::OutputDir>& held, const std::string& folder,
                    bool whole, const std::string& earlier_master,
                    const std::string& failed_line) {
    const platform::OutputDir& dir = *held;
    platform::ClearStop why;
    if (whole && separate) {
        keep_earlier_outputs(held, folder);
        return;
    }
    if (whole) {
        if (!dir.drop_earlier(why))
            Msg::log(Msg::warning,
                     gMessage("The earlier manual set aside in folder '" + folder +
                              "' could not all be removed (" + earlier_entry_text(folder, why) +
                              "): "),
                     "the next analysis removes the rest.");
        return;
    }
    if (!dir.holds_earlier()) {
        // Taken away by someone else while the run worked: nothing to bring back.
        Msg::log(Msg::warning,
                 gMessage("The run made no whole manual, and the earlier manual set aside in "
                          "folder '" + folder + "' is no longer there: "),
                 "it was moved or removed during the run.");
        forget_analysis();
        return;
    }
    // The log of the program's analysis that failed would go with what it wrote, and the
    // earlier one take its place: it is kept beside that one. qlrun's log is its standard
    // error, and a stopped run leaves the earlier files as they were.
    std::string failed_log;
    bool log_read = false;
    if (const int fd = !separate || Qapp::user_break
                           ? -1
                           : platform::open_at(folder + "/ana.log", O_RDONLY | O_NOFOLLOW);
        fd >= 0) {
        struct stat st;
        log_read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   platform::read_opened_file(fd, failed_log) == 0;
        ::close(fd);
        if (log_read && !failed_line.empty())
            failed_log += failed_line + "\n";
    }
    if (!dir.put_back_only(why)) {
        Msg::log(Msg::error,
                 gMessage("The run made no whole manual, and the earlier manual in folder '" +
                          folder + "' could not all be put back (" +
                          earlier_entry_text(folder, why) + "): "),
                 "what is left of it is in '" + folder + "/" + platform::earlier_moving_name +
                     "' or '" + folder + "/" + platform::earlier_aside_name +
                     "', and the next analysis puts it back.");
        return;
    }
    Msg::log() << "The run made no whole manual: the earlier manual in folder '" << folder
               << "' was put back as it was." << std::endl;
    if (log_read) {
        const std::string kept = folder + "/" + failed_log_name;
        platform::FileWriter writer;
        std::ofstream out;
        if (writer.open(out, kept, std::ios::binary | std::ios::trunc, platform::Links::replace) &&
            (out << failed_log, writer.commit(out)))
            Msg::log() << "The log of the run that failed is kept as '" << kept
                       << "', beside the earlier one." << std::endl;
        else
            Msg::log(Msg::warning,
                     gMessage("The log of the run that failed could not be kept as '" + kept +
                              "' (" + std::strerror(errno ? errno : EIO) + "): "),
                     "what it said is in the message window alone.");
    }
    remove_replaced(held, folder, "what the run wrote");
    // The earlier analysis is back with its files: the outputs run on it. Without one, they
    // wait for a new analysis.
    struct stat st;
    if (!earlier_master.empty() && platform::stat_at(earlier_master, st) == 0 &&
        S_ISREG(st.st_mode)) {
        Qapp::options["atc_file"] = cat::make_valobj(earlier_master);
        Qapp::ana_success = true;
        Msg::log() << "The earlier analysis is back: the outputs run on it." << std::endl;
        return;
    }
    forget_analysis();
}

// The folders put to the question during one analysis start, by the start or by the output
// folder dialog that it opened: each is asked about once.
struct Asked {
    std::mutex lock;
    bool starting = false;
    std::set<std::string> folders;
};

Asked& asked() {
    static Asked a;
    return a;
}

// A folder by its identity where it exists, so that another spelling is the same folder.
std::string folder_key(const gPathstring& folder) {
    struct stat st;
    const std::string name = normalized(folder);
    if (platform::stat_at(name, st) == 0)
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return name;
}

// The questions of one start; the record ends with it.
class StartQuestions {
public:
    StartQuestions() {
        std::lock_guard<std::mutex> guard(asked().lock);
        asked().starting = true;
        asked().folders.clear();
    }
    ~StartQuestions() {
        std::lock_guard<std::mutex> guard(asked().lock);
        asked().starting = false;
        asked().folders.clear();
    }
    StartQuestions(const StartQuestions&) = delete;
    StartQuestions& operator=(const StartQuestions&) = delete;
};

// What the check of the output folder found; dir is left open and locked where the folder
// exists (made, when make is set and it did not).
OutdirCheck examine(const gPathstring& folder, platform::OutputDir& dir, bool make, bool lock) {
    OutdirCheck check;
    const std::string name = normalized(folder);
    const auto refuse = [&](ana_start_error code, const std::string& fact,
                            const std::string& advice) {
        check.kind = OutdirCheck::refused;
        check.code = code;
        check.fact = fact;
        check.advice = advice;
        return check;
    };
    const auto refuse_whole = [&](ana_start_error code, const std::string& text) {
        check.kind = OutdirCheck::refused;
        check.code = code;
        check.whole = text;
        return check;
    };
    // One walk from the project folder (or from /) opens the folder; all that is checked
    // later is checked on what it opened.
    platform::OutputDir::Reached how;
    if (!dir.open_from(std::string(folder), Qapp::project_dir(), make, how)) {
        using Why = platform::OutputDir::Reached::Why;
        const std::string at = normalized(gPathstring(how.at));
        switch (how.why) {
        case Why::link:
            return refuse(ana_start_protected,
                          "Folder '" + name + "' is reached through the symbolic link '" + at +
                              "'",
                          "Choose a folder whose path passes no symbolic link.");
        case Why::other_users_link:
            if (platform::link_trust(how.link_owner) == platform::LinkTrust::untold)
                return refuse(ana_start_protected,
                              "Folder '" + name + "' is reached through '" + at +
                                  "', a symbolic link whose owner cannot be told (" +
                                  platform::untold_owners_text() + "), which is never followed",
                              platform::untold_owners_advice());
            return refuse(ana_start_protected,
                          "Folder '" + name + "' is reached through '" + at +
                              "', a symbolic link of another user, which is never followed",
                          "Open the project by a path that passes no other user's link, or "
                          "choose another output folder.");
        case Why::not_folder:
            return refuse_whole(ana_start_cannot_create,
                                "Folder '" + name + "' could not be created: " +
                                    (at == name ? std::string("a file of that name is in its place")
                                                : "'" + at + "' is a file, not a folder") +
                                    ". Choose another output folder.");
        case Why::missing:
            if (!make) {
                check.kind = OutdirCheck::missing;
                return check;
            }
            break;
        case Why::failed:
            if (at == name && how.exists)
                return refuse(ana_start_foreign,
                              "Folder '" + name + "' cannot be read (" +
                                  std::strerror(how.error) + ")",
                              "Choose another output folder.");
            break;
        case Why::none:
            break;
        }
        return refuse_whole(ana_start_cannot_create,
                            "Folder '" + name + "' could not be created" +
                                (at != name ? " ('" + at + "'" : std::string(" (")) +
                                (at != name ? ": " : "") + std::strerror(how.error) +
                                "). Choose another output folder.");
    }
    if (how.made)
        check.kind = OutdirCheck::missing;
    // A removal of what a run of this program replaced keeps the folder locked: its lock is
    // this run's too.
    if (lock)
        if (const auto removal = removal_holding(dir))
            dir.share_lock(*removal);
    if (lock && !dir.lock()) {
        if (errno == EWOULDBLOCK)
            return refuse(ana_start_busy,
                          "Folder '" + name + "' is in use by another run of Quillory",
                          "Wait until that run has ended, or choose another output folder.");
        // A file system without locks (a network mount): the runs are the user's own, so the
        // run goes on and says what it cannot promise.
        Msg::log(Msg::warning,
                 gMessage("Folder '" + name + "' could not be locked (" + std::strerror(errno) +
                          "): "),
                 "this run goes on without the lock, so another run of Quillory is not kept "
                 "out of the folder meanwhile.");
    }
    {
        ProtectInputs guard;
        const std::string why = gFileSystem::protection_reason(folder);
        if (!why.empty())
            return refuse(ana_start_protected, "Folder '" + name + "' " + why,
                          protected_advice(name));
    }
    platform::OutputDir::State state;
    if (!dir.state(state))
        return refuse(ana_start_foreign,
                      "Folder '" + name + "' cannot be read (" + std::strerror(errno) + ")",
                      "Choose another output folder.");
    using State = platform::OutputDir::State;
    switch (state) {
    case State::empty:
        if (check.kind != OutdirCheck::missing)
            check.kind = OutdirCheck::empty;
        return check;
    case State::marked: {
        std::vector<std::string> theirs;
        dir.unmarked_earlier(theirs);
        if (!theirs.empty())
            return refuse(ana_start_foreign, unmarked_fact(name, theirs),
                          unmarked_advice(theirs.size()));
        check.kind = OutdirCheck::earlier_run;
        return check;
    }
    case State::earlier_version: {
        const std::string fact = "Folder '" + name +
                                 "' holds the files of an earlier version of Quillory, but not "
                                 "the mark '" + platform::output_mark_name +
                                 "' by which Quillory now knows its own folders";
        std::vector<std::string> others;
        if (!dir.not_the_programs(others) || others.empty())
            return refuse(ana_start_foreign, fact,
                          "Move any files of your own out of it and its sub-folders; then "
                          "empty it, or choose a new output folder.");
        // Emptying the folder would take the user's own files with it: those at the top are
        // named, those in the sub-folders cannot be told from the program's.
        std::string listed;
        const std::size_t shown = std::min<std::size_t>(others.size(), 5);
        for (std::size_t i = 0; i < shown; ++i)
            listed += (i ? ", '" : "'") + others[i] + "'";
        if (others.size() > shown)
            listed += " and " + std::to_string(others.size() - shown) + " more";
        return refuse(ana_start_foreign,
                      fact + ", and files that are not Quillory's: " + listed,
                      "Move those files out of the folder first, and any files of your own "
                      "out of its sub-folders too (Quillory cannot tell them from its own "
                      "there); then empty it, or choose a new output folder.");
    }
    case State::foreign:
        return refuse(ana_start_foreign,
                      "Folder '" + name + "' holds files that were not written by Quillory",
                      "Choose an empty or a new output folder.");
    case State::other_owner:
        return refuse(ana_start_foreign, "Folder '" + name + "' belongs to another user",
                      "Choose a folder of your own.");
    case State::untold_owner:
        return refuse(ana_start_foreign,
                      "Folder '" + name + "' may belong to another user: " +
                          platform::untold_owners_text() + ", and the folder shows that id",
                      platform::untold_owners_advice());
    case State::shared: {
        std::string who, advice;
        tell_shared(dir.fd(), name, who, advice);
        return refuse(ana_start_foreign,
                      "Folder '" + name + "' may be written by other users" + who, advice);
    }
    }
    return check;
}

// The outputs wait for a new analysis.
void forget_analysis() {
    Qapp::ana_success = false;
    Qapp::options["atc_file"] = cat::make_valobj(std::string());
}

// Checks, asks, and then clears or makes the output folder, which the run then holds. The
// run clears only a folder of its own, so that a mistyped setting never costs the user a
// file, and only one run at a time works in it.
bool prepare_output_folder(cErr& err, bool warn, const OutdirQuestion& ask) {
    release_output_folder();
    StartQuestions questions;
    for (;;) {
        const gPathstring folder = absolute_qlp(Qapp::options / "out_dir");
        auto dir = std::make_unique<platform::OutputDir>();
        const OutdirCheck check = examine(folder, *dir, true, true);
        if (check.kind == OutdirCheck::refused) {
            const bool choosable =
                check.code != ana_start_cannot_create && check.code != ana_start_busy;
            if (!ask || !choosable)
                return fail(err, ana_start_error(check.code), check.at_start());
            dir.reset();
            if (!ask(normalized(folder), check)) {
                // The box told the refusal: nothing more to show, but the start failed.
                forget_analysis();
                return fail(err, ana_start_cancelled, "");
            }
            if (absolute_qlp(Qapp::options / "out_dir") == folder)
                return fail(err, ana_start_error(check.code), check.at_start());
            continue;
        }
        if (check.kind == OutdirCheck::earlier_run && warn && ask &&
            !outdir_question_asked(folder)) {
            note_outdir_question(folder);
            if (!ask(normalized(folder), check))
                return fail(err, ana_start_cancelled, "");
            if (absolute_qlp(Qapp::options / "out_dir") != folder)
                continue;
        }
        // An earlier run's files are removed on the analysis's thread: there may be many.
        if (!dir->mark())
            return fail_folder(err, ana_start_cannot_create, folder, "could not be marked",
                               errno);
        const std::string master = Qapp::ana_success ? master_of_this_folder() : gPathstring();
        keep_hold(std::move(dir), normalized(folder), check.kind == OutdirCheck::earlier_run);
        std::lock_guard<std::mutex> guard(hold().lock);
        hold().earlier_master = master;
        return true;
    }
}

// The output run holds the folder of the analysis: the one qlrun holds already, else the
// folder locked anew and still the program's own.
bool hold_for_output(cErr& err, const std::string& target) {
    const gPathstring folder = normalized(absolute_qlp(Qapp::options / "out_dir"));
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        if (hold().dir && hold().folder == std::string(folder)) {
            platform::OutputDir now;
            platform::OutputDir::Reached how;
            // A new hold: the end of the run that took it lets go of it no more.
            if (now.open_from(folder.native(), Qapp::project_dir(), false, how) &&
                now.same_as(*hold().dir)) {
                ++hold().run;
                return true;
            }
        }
    }
    release_output_folder();
    auto dir = std::make_unique<platform::OutputDir>();
    const OutdirCheck check = examine(folder, *dir, false, true);
    if (check.kind == OutdirCheck::refused) {
        err.set_string(check.text(output_stopped));
        return false;
    }
    // The target's folder as every write will reach it: a mount there is refused now.
    const int at = platform::open_beneath(dir->fd(), target, O_PATH | O_NOFOLLOW, 0, folder);
    if (at < 0 && errno == EXDEV) {
        err.set_string("Refused to use output folder '" + std::string(folder) + "/" + target +
                       "': " + platform::refusal_text(EXDEV) +
                       ". The output did not start. Unmount it, or choose another output "
                       "folder.");
        return false;
    }
    struct stat st;
    const bool there = at >= 0 && ::fstat(at, &st) == 0;
    if (at >= 0)
        ::close(at);
    if (there && !S_ISDIR(st.st_mode)) {
        err.set_string("Refused to use output folder '" + std::string(folder) + "/" + target +
                       "': it is " + (S_ISLNK(st.st_mode) ? "a symbolic link" : "no folder") +
                       ". The output did not start. Start the analysis again: it clears the "
                       "output folder.");
        return false;
    }
    keep_hold(std::move(dir), folder);
    put_back_left_files(hold_dir(), std::string(folder));
    return true;
}

Msg::type level_setting(const cRef<cObj>& value) {
    int level = 0;
    cat::convert_value(value, level);
    return static_cast<Msg::type>(std::clamp(level, 0, 7));
}

}  // namespace

std::string OutdirCheck::text(const std::string& consequence) const {
    if (!whole.empty())
        return whole;
    std::string t = fact + ": " + consequence;
    if (!advice.empty())
        t += " " + advice;
    return t;
}

std::string OutdirCheck::at_start() const { return text(start_stopped); }

OutdirCheck examine_output_folder(const gPathstring& folder, bool make) {
    platform::OutputDir dir;
    return examine(folder, dir, make, false);
}

unsigned long held_output_folder_run() {
    std::lock_guard<std::mutex> guard(hold().lock);
    return hold().dir ? hold().run : 0;
}

HoldEnd release_output_folder(unsigned long run) {
    std::shared_ptr<platform::OutputDir> gone;
    std::string folder;
    std::vector<std::string> named;
    std::string output;
    std::string earlier_master;
    std::string failed_line;
    bool aside = false;
    HoldEnd end = HoldEnd::none;
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        if (run != 0 && run != hold().run)
            return HoldEnd::none;
        gone = std::move(hold().dir);
        folder = std::move(hold().folder);
        hold().folder.clear();
        platform::release_held_folder();
        hold().clear = false;
        aside = hold().aside;
        // A stop asked at any moment of the run, in a step or between two, up to this one.
        const bool well = hold().steps_well && !hold().step_open;
        const bool stopped = Qapp::user_break;
        if (gone)
            end = !well ? HoldEnd::not_whole : stopped ? HoldEnd::stopped : HoldEnd::whole;
        hold().aside = false;
        named.swap(hold().named);
        output.swap(hold().output);
        earlier_master.swap(hold().earlier_master);
        failed_line.swap(hold().failed_line);
    }
    // Still locked through gone, which is the folder the run cleared wherever it is now.
    if (gone && aside && !output.empty())
        settle_output(gone, folder, output, end == HoldEnd::whole);
    else if (gone && aside)
        settle_earlier(gone, folder, end == HoldEnd::whole, earlier_master, failed_line);
    if (end == HoldEnd::whole)
        for (const std::string& line : named)
            Msg::log() << line << std::endl;
    return end;
}

void output_step_ended(bool whole, const std::string& step) {
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        if (!hold().dir)
            return;
        hold().steps_well = hold().steps_well && whole;
        hold().step_open = false;
        folder = hold().folder;
    }
    // A test build may hold here, between this step and the next: a look at the log the step
    // wrote ("<folder>/ana.log/."), which no other hold names.
    if (!step.empty())
        platform::test_hold(folder + "/" + step + ".log/.");
}

void note_failed_analysis(const std::string& line) {
    std::lock_guard<std::mutex> guard(hold().lock);
    if (hold().dir)
        hold().failed_line = line;
}

bool outdir_question_asked(const gPathstring& folder) {
    const std::string key = folder_key(folder);
    std::lock_guard<std::mutex> guard(asked().lock);
    return asked().starting && asked().folders.count(key) != 0;
}

void note_outdir_question(const gPathstring& folder) {
    const std::string key = folder_key(folder);
    std::lock_guard<std::mutex> guard(asked().lock);
    if (asked().starting)
        asked().folders.insert(key);
}

std::string outdir_question(const gPathstring& folder) {
    const std::string name = normalized(folder);
    // What the program's analysis keeps: the earlier manuals of the outputs, each until the
    // output of its kind replaces it (see separate_runs).
    std::vector<std::string> kept;
    for (const char* target : output_targets) {
        struct stat st;
        if (platform::lstat_at(name + "/" + target, st) == 0 && S_ISDIR(st.st_mode))
            kept.push_back(target_title(target));
    }
    const std::string stays = kept.empty() ? "It holds no earlier manual." : earlier_manuals_stay(kept);
    return "Folder '" + name + "' holds the files of an earlier run.\nA whole analysis replaces "
           "the earlier analysis (its ATX files and logs) and removes every other file in the "
           "folder but the manuals; a run that fails puts them back. " + stays +
           "\n\nDo you want to choose a different folder?";
}

std::string clearing_status(std::size_t removed) {
    return "Clearing the output folder... " + std::to_string(removed) +
           (removed == 1 ? " entry set aside" : " entries set aside");
}

bool clear_held_output_folder(cErr& err) {
    std::shared_ptr<platform::OutputDir> dir;
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        if (!hold().dir || !hold().clear)
            return true;
        dir = hold().dir;
        folder = hold().folder;
    }
    Msg::log() << "Clearing output folder '" << folder << "'..." << std::endl;
    // The count is shown a few times a second at most: every line is a call to the
    // window's thread.
    using clock = std::chrono::steady_clock;
    clock::time_point shown;
    platform::ClearOptions options;
    options.progress = [&](unsigned long removed) {
        const clock::time_point now = clock::now();
        if (now - shown >= std::chrono::milliseconds(100)) {
            shown = now;
            Baslen::SetStatus(gString(clearing_status(removed)), false);
        }
    };
    options.stop = [] { return Qapp::user_break.load(); };
    platform::ClearStop why;
    // What a run that ended before its end set aside is the last whole manual: back first.
    if (!put_back_left_files(dir, folder)) {
        forget_analysis();
        return fail(err, ana_start_cannot_create,
                    "The analysis did not start: the earlier manual must be put back "
                    "first.");
    }
    if (dir->set_aside(why, options)) {
        std::lock_guard<std::mutex> guard(hold().lock);
        if (hold().dir == dir) {
            hold().clear = false;
            hold().aside = dir->holds_earlier();
        }
        err.set_code(0);
        return true;
    }
    // What was set aside is back; the mark stays, so the next start clears it again.
    forget_analysis();
    return fail_clearing(err, folder, why);
}

bool prepare_analysis_start(cErr& err, const OutdirQuestion& ask) {
    cRef<cObj> inputs = Qapp::options / "inputfiles";
    if (cat::is_void(inputs) || !inputs->is_container() || !inputs->begin().valid())
        return fail(err, ana_start_no_input_files, "No input files specified.");
    if (text_setting(Qapp::options / "qlk_file").empty())
        return fail(err, ana_start_no_script, "No script file specified.");
    if (text_setting(Qapp::options / "out_dir").empty())
        return fail(err, ana_start_no_out_dir, "No output folder specified.");
    // A limit the run would meet part-way is refused before anything is touched.
    // What is free counts, not the limit: descriptors the program was started with take
    // their share of it. The folders the walks keep open are the run's own, given back
    // here so that they are not counted as the user's.
    platform::forget_walked_folders();
    platform::forget_held_subfolders();
    const std::size_t free = platform::free_descriptors();
    if (free < platform::run_descriptors) {
        const std::size_t limit = platform::descriptor_limit();
        const std::size_t open = limit > free ? limit - free : 0;
        return fail(err, ana_start_temp_folder,
                    "The limit of open files (ulimit -n) is " + std::to_string(limit) + " and " +
                        std::to_string(open) + (open == 1 ? " is" : " are") +
                        " open already, which leaves " + std::to_string(free) +
                        " free: a run needs " + std::to_string(platform::run_descriptors) +
                        ". Raise the limit, or start the run with fewer files open. The "
                        "analysis did not start, and nothing was removed.");
    }
    // A file-size limit below what the run's first temporary file takes stops it whatever
    // the folder.
    if (const std::uintmax_t most = platform::file_size_limit();
        most < static_cast<std::uintmax_t>(platform::temp_room))
        return fail(err, ana_start_temp_folder,
                    "The file-size limit (ulimit -f) is " + std::to_string(most / 1024) +
                        " KiB, and a run's files take at least " +
                        std::to_string(platform::temp_room / 1024) +
                        " KiB: raise it. The analysis did not start, and nothing was removed.");
    // The temporary folder is checked, its first file written, before the output folder is
    // made or marked; again where the question chose another output folder: the clearing
    // would remove a temporary folder inside it.
    const auto out_dir = [] {
        return std::string(normalized(absolute_qlp(Qapp::options / "out_dir")));
    };
    // Inside the output folder it is said once the folder's own refusals have had their say.
    bool in_output = false;
    const auto temp_refused = [&](const std::string& out, bool held) {
        const std::string tmp = gFileSystem::get_temp_path().native();
        const platform::TempFolderStop stop = platform::check_temp_folder(tmp, out);
        in_output = stop.what == platform::TempFolderStop::What::in_output;
        if (in_output && !held)
            return false;
        const std::string refusal = temp_folder_refusal(tmp, stop, out);
        if (refusal.empty())
            return false;
        // Refused before the output folder was touched, the analysis before still holds.
        if (held) {
            release_output_folder();
            forget_analysis();
        }
        fail(err, ana_start_temp_folder,
             refusal + " The analysis did not start, and nothing was removed.");
        return true;
    };
    const std::string checked = out_dir();
    if (temp_refused(checked, false))
        return false;
    const bool warn = flag_setting(Qapp::options_ini / "warn_outdir");
    if (!prepare_output_folder(err, warn, ask)) {
        // Whatever an earlier analysis left is not this folder's: the outputs wait for a new
        // one. A cancelled question changed nothing.
        if (err.code() != ana_start_cancelled)
            forget_analysis();
        return false;
    }
    if ((in_output || out_dir() != checked) && temp_refused(out_dir(), true))
        return false;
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

// The master an analysis wrote into the current output folder, as its setting names it: the
// path in that folder, or empty. The file itself is looked at once the folder is held.
gPathstring master_of_this_folder() {
    const gPathstring master(text_setting(Qapp::options / "atc_file"));
    if (master.wsp_only())
        return gPathstring();
    const gPathstring folder = normalized(absolute_qlp(Qapp::options / "out_dir"));
    // The master lies in the output folder or in a folder below it ("doc/manual").
    gPathstring path = normalized(gPathstring(master.dir_name()));
    if (!gFileSystem::holds(folder.native(), path.native()))
        return gPathstring();
    path.append(master.file_name());
    return path;
}

namespace {

// The program's output run keeps the earlier output of its target aside until it is whole;
// where the target's folder holds the master the run reads, all of it but the analysis's files.
bool set_output_aside(cErr& err, const std::string& target, const gPathstring& master) {
    const auto dir = hold_dir();
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        folder = hold().folder;
    }
    const std::string place = folder + "/" + target;
    const std::string master_dir = normalized(gPathstring(master.dir_name()));
    platform::OutputDir::KeepName keep;
    if (gFileSystem::holds(place, master_dir)) {
        // The entry of the target's folder that leads to the master stays with it.
        std::string first = master_dir == place ? std::string(master.file_name())
                                                : master_dir.substr(place.size() + 1);
        first = first.substr(0, first.find('/'));
        keep = [first](const std::string& name) { return name == first || analysis_file(name); };
    }
    platform::ClearStop why;
    if (!dir || !dir->set_output_aside(target, why, keep)) {
        const std::string aside = platform::earlier_output_name(target);
        if (why.why == platform::ClearStop::Why::unmarked)
            err.set_string(unmarked_fact(folder, {aside}) + ": " + output_stopped + " " +
                           unmarked_advice(1));
        else
            err.set_string("The earlier " + std::string(target_title(target)) +
                           " manual in folder '" + folder + "/" + target +
                           "' could not be set aside (" + earlier_entry_text(folder, why) +
                           "): " + output_stopped);
        return false;
    }
    if (dir->holds_earlier_output(target)) {
        std::lock_guard<std::mutex> guard(hold().lock);
        hold().aside = true;
        hold().output = target;
    }
    return true;
}

}  // namespace

void separate_runs(bool on) { separate = on; }

bool prepare_output_run(const std::string& target, cErr& err) {
    if (target != "htm" && target != "rtf" && target != "hlp") {
        err.set_string("Unknown output target: " + target);
        return false;
    }
    const auto no_master = [&err] {
        err.set_string("There is no ATX master file of a successful analysis in folder '" +
                       std::string(normalized(absolute_qlp(Qapp::options / "out_dir"))) +
                       "': the output did not start. Start the analysis first.");
        return false;
    };
    // An output of the run that holds the folder, from here: one that does not start is no
    // whole manual either.
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        hold().step_open = true;
    }
    const gPathstring master = master_of_this_folder();
    if (master.empty())
        return no_master();
    const bool held_before = held_output_folder_run() != 0;
    if (!hold_for_output(err, target))
        return false;
    // Through the folder just held, as every later look below it: a link is not followed.
    struct stat st;
    if (platform::stat_at(master.native(), st) != 0 || !S_ISREG(st.st_mode)) {
        if (!held_before)
            release_output_folder();
        return no_master();
    }
    if (separate && !set_output_aside(err, target, master)) {
        if (!held_before)
            release_output_folder();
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
    Qapp::output_broken = false;
    return true;
}

namespace {

// The entry pages in folder, of any run, with their inodes.
std::map<std::string, std::uint64_t> entry_inodes(const std::string& target,
                                                  const std::string& folder) {
    std::map<std::string, std::uint64_t> pages;
    for (const std::string& p :
         output_entry_pages(target, folder, std::filesystem::file_time_type::min())) {
        struct stat st;
        if (platform::stat_at(p, st) == 0)
            pages[p] = st.st_ino;
    }
    return pages;
}

}  // namespace

OutputEntry OutputEntry::started_now(const std::string& target) {
    const std::string folder = text_setting(Qapp::options.submap(target) / "out_dir");
    // File times are coarse on some file systems: a second of slack.
    return {target, folder,
            std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1),
            entry_inodes(target, folder)};
}

OutputWatch::OutputWatch() : gLogSlot("output run") {
    min_level(Msg::plain);
    Msg::log.connect(*this);
}

OutputWatch::~OutputWatch() { Msg::log.disconnect(*this); }

void OutputWatch::output(const char* text) {
    const std::string line(text);
    if (line.find(std::string(Baslen::txt_user_break)) != std::string::npos)
        told_break_ = true;
    // A file the run could not write, or the folder it could not make for one (a help map
    // behind another user's link): the manual is not whole.
    for (const gMessage* m : {&Baslen::msg_cannot_write, &Baslen::msg_cannot_mkdir})
        if (line.find(" " + std::to_string(m->code) + ": " + std::string(m->text)) !=
            std::string::npos)
            unwritten_ = true;
    for (const gMessage* m :
         {&Baslen::msg_cannot_read, &Baslen::msg_cannot_list, &Baslen::msg_hm_read_error})
        if (line.find(" " + std::to_string(m->code) + ": " + std::string(m->text)) !=
            std::string::npos)
            unread_ = true;
    // A file read through a scanner says its fault this way, whatever message carries it (a
    // help project template, which the run replaces by a default one, lost the user's).
    if (line.find(std::string(Baslen::txt_fatal_error + Baslen::txt_cannot_read)) !=
        std::string::npos)
        unread_ = true;
    if (line.find(std::string(Baslen::txt_warnings)) != std::string::npos &&
        line.find(std::string(Baslen::txt_errors)) != std::string::npos)
        ended_ = true;
    else if (line.find_first_not_of(" \t\r\n") != std::string::npos)
        ended_ = false;
}

std::string OutputEntry::report(bool failed) const {
    bool moved = false;
    return report(failed, moved);
}

std::string OutputEntry::report(bool failed, bool& moved) const {
    // A test build may hold here, after the last page and before the look at the folder.
    platform::test_hold(folder + "/.");
    std::string text;
    // Pages in a folder that was moved away are not where their paths say: none is named.
    // One look decides both what is said and how the run ends.
    const std::string gone = platform::kept_folder_moved();
    moved = !gone.empty();
    bool aside = false;
    bool before_well = true;
    {
        std::lock_guard<std::mutex> guard(hold().lock);
        aside = hold().dir && hold().aside;
        before_well = hold().steps_well;
    }
    // Said where the run keeps it: at once where nothing of an earlier manual waits to come
    // back, else once the whole run has ended whole.
    const bool name_later = aside && !failed && !moved && before_well;
    if (name_later) {
        text = output_entry_text(target, output_entry_pages(target, folder, started));
        std::lock_guard<std::mutex> guard(hold().lock);
        if (!text.empty())
            hold().named.push_back(text);
    }
    output_step_ended(!failed && !moved, target);
    if (name_later)
        return text;
    if (moved) {
        text = output_moved_text(target, gone);
        try {
            Msg::log(Msg::error, gMessage(gString(text)));
        } catch (const gExcErrMax&) {
            // The error limit was reached before: the line is said all the same.
            Msg::log() << text << std::endl;
        }
        return text;
    } else if (aside && (failed || !before_well)) {
        // The earlier manual comes back whole when the run ends: no page of this run's stays.
        text = failed ? output_failed_text(target, {}, {}, true)
                      : std::string(target_title(target)) +
                            " output: a step before it did not end well, so its pages are not "
                            "kept; the earlier manual is put back as the run ends.";
    } else if (!failed) {
        text = output_entry_text(target, output_entry_pages(target, folder, started));
    } else {
        // Every entry page there: those the run found as it started are the earlier manual's.
        std::vector<std::string> fresh, earlier;
        for (const auto& [page, inode] : entry_inodes(target, folder)) {
            const auto was = before.find(page);
            (was != before.end() && was->second == inode ? earlier : fresh).push_back(page);
        }
        text = output_failed_text(target, fresh, earlier);
    }
    if (!text.empty())
        Msg::log() << text << std::endl;
    return text;
}

std::vector<std::string> output_entry_pages(const std::string& target, const std::string& folder,
                                            std::filesystem::file_time_type since) {
    std::vector<std::string> pages;
    // Below the held folder, as every look at the output is: no link followed.
    auto fresh = [&](const std::string& path) {
        struct stat st;
        if (platform::stat_at(path, st) != 0 || !S_ISREG(st.st_mode))
            return false;
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        return std::chrono::file_clock::from_sys(written) >= since;
    };
    if (target == "htm") {
        if (const std::string index = folder + "/index.htm"; fresh(index))
            pages.push_back(index);
        return pages;
    }
    std::vector<std::string> projects;
    gFileInfo info;
    const gPathstring pattern(folder + "/*");
    void* search = gFileSystem::find_first(pattern, info);
    for (bool found = search != gFileSystem::invalid_handle(); found;
         found = gFileSystem::find_next(search, pattern, info)) {
        const std::string p = info.path.native();
        if (info.is_dir() || info.is_link() || !fresh(p))
            continue;
        const std::size_t dot = p.rfind('.');
        const std::string ext = dot == std::string::npos || p.find('/', dot) != std::string::npos
                                    ? std::string()
                                    : p.substr(dot);
        if ((target == "rtf" && ext == ".rtf") || (target == "hlp" && ext == ".hlp"))
            pages.push_back(p);
        else if (target == "hlp" && ext == ".hpj")
            projects.push_back(p);
    }
    if (search != gFileSystem::invalid_handle())
        gFileSystem::find_close(search);
    if (pages.empty())
        pages = projects;
    std::sort(pages.begin(), pages.end());
    return pages;
}

namespace {

const char* target_title(const std::string& target) {
    return target == "htm" ? "HTML" : target == "rtf" ? "RTF" : "WinHelp";
}

std::string page_list(const std::vector<std::string>& pages) {
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i)
        text += (i ? "; " : "") + pages[i];
    return text;
}

}  // namespace

std::string output_entry_text(const std::string& target, const std::vector<std::string>& pages) {
    if (pages.empty())
        return std::string();
    return std::string(target_title(target)) + " manual: " + page_list(pages);
}

bool output_folder_moved() { return !platform::kept_folder_moved().empty(); }

std::string output_moved_text(const std::string& target, const std::string& folder) {
    return std::string(target_title(target)) + " output failed: '" + folder +
           "' was moved or removed while the run wrote into it: no manual is at that path";
}

std::string output_failed_text(const std::string& target, const std::vector<std::string>& fresh,
                               const std::vector<std::string>& earlier, bool put_back) {
    std::string text = std::string(target_title(target)) + " output failed: ";
    if (put_back)
        return text + "no whole manual was written; the earlier manual is put back as the run "
                      "ends.";
    if (!fresh.empty())
        return text + "the manual is not whole: " + page_list(fresh);
    // The RTF manual is one file; the others are made of several, some of which the run may
    // have replaced before it failed.
    if (!earlier.empty())
        return text + (target == "rtf" ? "the earlier manual is kept: "
                                        : "the earlier manual is kept, but for the files this "
                                          "run replaced: ") +
               page_list(earlier);
    return text + "no whole manual was written, and no earlier one is there.";
}
