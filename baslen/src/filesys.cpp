/*
 * Wraps file-system work for the rest of the program: temporary files, copying, wildcard searches,
 * folders that must not be touched, and a list of files collected by folder and mask. A search
 * reads and sorts a whole folder in find_first, then find_next hands out the entries and
 * find_close frees them. gFileList::add runs such searches for each folder and mask and keeps its
 * entries and a set of their paths in step. Failures travel through errno, which is therefore
 * saved or set with care around other calls. The protected folders are shared by the whole program
 * and guarded by one mutex.
 */
#include "baslen/filesys.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/process.h"
#include "platform/tempfile.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"

namespace {

// What a search handle points to. The entries are complete before the first one is handed out, so
// changes to the folder during the walk do not disturb it.
struct Search {
    gPathstring folder;
    std::vector<gFindData> entries;
    std::size_t next = 0;
};

bool stat_path(const gPathstring& path, struct stat& st) {
    return platform::stat_at(path.native(), st) == 0;
}

// Resolves links and "." and ".." where the path exists; otherwise normalises the text.
std::string resolved(const gPathstring& path) {
    if (std::string real = platform::real_path(path.native()); !real.empty())
        return real;
    gPathstring p(path);
    return p.normalize().native();
}

// The first character is never removed, so "/" stays the root while "/a//" becomes "/a".
std::string without_end_separator(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A local static is built at the first call, so the lock also works for callers that run during
// static initialisation.
std::mutex& protected_mutex() {
    static std::mutex m;
    return m;
}

// An added protected folder and what it holds, in the words of a refusal.
struct Guarded {
    std::string dir;
    std::string what;
};

// Callers hold protected_mutex() for as long as they use the reference.
std::vector<Guarded>& protected_list() {
    static std::vector<Guarded> list;
    return list;
}

// Matches mask from mi against name from ni; memo caches the answers by position so that
// masks with many asterisks stay polynomial.
class Matcher {
public:
    // Mask and name are held by reference and must outlive the matcher. The table has one cell for
    // each pair of positions, both ends included; -1 marks a pair not yet worked out.
    Matcher(const std::string& mask, const std::string& name)
        : m_(mask), n_(name), memo_((mask.size() + 1) * (name.size() + 1), -1) {}

    // The reference stays valid through the recursion because the table is never resized.
    int run(std::size_t mi, std::size_t ni) {
        int& cached = memo_[mi * (n_.size() + 1) + ni];
        if (cached < 0)
            cached = walk(mi, ni);
        return cached;
    }

private:
    // Returns how many characters of the name the mask covers from ni on, or 0 for no match. For
    // "a*c" and "abc", "a" takes one, the asterisk swallows "b", and the inner run matches "c"
    // with 1, which gives 2 + 1 = 3.
    int walk(std::size_t mi, std::size_t ni) {
        const std::size_t start = ni;
        while (mi < m_.size() && ni < n_.size()) {
            char c = m_[mi];
            if (c == '*') {
                std::size_t rest = mi;
                while (rest < m_.size() && m_[rest] == '*')
                    ++rest;
                // After an asterisk only a match that reaches the end of the name counts; a
                // shorter one makes the asterisk take another character.
                int inner = run(rest, ni);
                if (static_cast<std::size_t>(inner) == n_.size() - ni)
                    return static_cast<int>(ni - start) + inner;
                ++ni;  // the asterisk swallows one character
            } else if (c == '?' || c == n_[ni]) {
                ++mi;
                ++ni;
            } else {
                return 0;
            }
        }
        if (ni == n_.size())
            while (mi < m_.size() && m_[mi] == '*')
                ++mi;
        // The mask may end before the name does: "a.h" against "a.hpp" gives 3, and full_match
        // then refuses it for not being 5.
        return mi == m_.size() ? static_cast<int>(ni - start) : 0;
    }

    const std::string& m_;
    const std::string& n_;
    std::vector<int> memo_;
};

bool full_match(const std::string& mask, const std::string& name) {
    int n = gFileSystem::matches(mask, name);
    return n > 0 && static_cast<std::size_t>(n) == name.size();
}

// Changes only the file it opened, never one a link leads to.
bool make_writable(const gPathstring& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then rejects.
    // Test and change both go through the descriptor, so they concern the same file even if the
    // name is given to another one meanwhile.
    const int fd = platform::open_at(path.native(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && platform::own_file(st.st_uid) &&
                    ((st.st_mode & S_IWUSR) || ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0);
    ::close(fd);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------- gFileInfo

void gFileInfo::set(const gFindData& data, const gPathstring& folder) {
    attributes = data.attributes;
    path = folder;
    path.append(data.name);
}

// Compares the path text alone, not the attributes, which agrees with the keys that gFileList
// keeps in its path set.
bool operator==(const gFileInfo& a, const gFileInfo& b) {
    return static_cast<const std::string&>(a.path) == static_cast<const std::string&>(b.path);
}

bool operator!=(const gFileInfo& a, const gFileInfo& b) {
    return !(a == b);
}

// ---------------------------------------------------------------- gFileSystem

gPathstring gFileSystem::get_curdir() {
    char buf[PATH_MAX];
    // An empty path tells the caller that the current folder is gone or its path does not fit the
    // buffer.
    if (!::getcwd(buf, sizeof buf))
        return gPathstring();
    return gPathstring(buf);
}

gPathstring gFileSystem::get_temp_path() {
    const char* tmp = std::getenv("TMPDIR");
    gPathstring path(tmp && *tmp ? tmp : "/tmp");
    return path.normalize();
}

// The process id goes into the name so that remove_dead_temp_files can later tell whose it was:
// prefix "ab" and process 4711 give "ab4711-" and a unique end. An empty result means failure.
gPathstring gFileSystem::get_temp_file_name(const gPathstring& folder, const gString& prefix) {
    if (folder.empty())
        return gPathstring();
    // All of a run's temporary files lie in its private folder, which a signal that ends the
    // run at once removes whole.
    const std::string name = platform::make_private_temp(
        folder.native(), prefix + std::to_string(::getpid()) + "-", ".tmp");
    return name.empty() ? gPathstring() : gPathstring(name);
}

gPathstring gFileSystem::get_temp_file_name(const gString& prefix) {
    return get_temp_file_name(get_temp_path(), prefix);
}

bool gFileSystem::remove_temp_file(const gPathstring& path) {
    return platform::remove_temp_file(path.native());
}

int gFileSystem::remove_dead_temp_files(const gString& prefix) {
    const std::string pre(prefix);
    return platform::remove_dead_temps(get_temp_path().native(), [&](const std::string& name) {
        // A run's private folder: prefix, the pid, '-', six characters; or a file of an
        // earlier version: the same and ".tmp".
        using platform::DeadEntry;
        const bool folder_name = name.find('.') == std::string::npos;
        // Counted from the dash to the end: seven for "-" and six characters, eleven with ".tmp".
        // "ab4711-x1y2z3" has 13 characters, so the dash is at 6 and the digits between are
        // "4711".
        const std::size_t tail = folder_name ? 7 : 11;
        // The length has to be tested first, since the unsigned subtraction for the dash would
        // wrap around on a short name.
        if (name.size() < pre.size() + tail + 1 || name.compare(0, pre.size(), pre) != 0 ||
            (!folder_name && name.compare(name.size() - 4, 4, ".tmp") != 0))
            return DeadEntry::keep;
        const std::size_t dash = name.size() - tail;
        if (name[dash] != '-' || dash == pre.size())
            return DeadEntry::keep;
        const std::string digits = name.substr(pre.size(), dash - pre.size());
        // Nine digits at most keep the number within the range of stol and pid_t.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            return DeadEntry::keep;
        // A process of that id here keeps the file; one that is gone here may still live in
        // another PID namespace or on another host: the file's lock tells.
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only asks whether the process exists. ESRCH alone proves that it does not;
        // EPERM, for instance, means that it runs under another user. An id of 0 would address our
        // own process group and is ruled out beforehand.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            return DeadEntry::keep;
        return folder_name ? DeadEntry::folder : DeadEntry::file;
    });
}

bool gFileSystem::file_exists(const gPathstring& path) {
    struct stat st;
    return path.is_absolute() && stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool gFileSystem::dir_exists(const gPathstring& path) {
    struct stat st;
    return path.is_absolute() && stat_path(path, st) && S_ISDIR(st.st_mode);
}

// Works on the text alone, so both paths should be normalised. Below "/a/b", "/a/b/c" gives "c"
// and the folder itself gives ".", while "/a/bcd" gives nothing because no separator follows the
// common part.
std::optional<std::string> gFileSystem::path_below(const std::string& dir,
                                                   const std::string& target) {
    const std::string d = without_end_separator(dir);
    const std::string t = without_end_separator(target);
    if (t == d)
        return std::string(".");
    // The root already ends in its separator, so only one character is skipped: "/etc" below "/"
    // gives "etc".
    const std::size_t skip = d == "/" ? 1 : d.size() + 1;
    if (t.size() <= skip || t.compare(0, d.size(), d) != 0 || t[skip - 1] != '/')
        return std::nullopt;
    return t.substr(skip);
}

bool gFileSystem::mk_dir(const gPathstring& path) {
    if (!path.is_absolute())
        return false;
    std::string p = path.native();
    while (!p.empty() && gString::is_wsp(p.front()))
        p.erase(0, 1);
    // Below the run's output folder each folder is made through it, and private.
    return platform::make_folders(p);
}

bool gFileSystem::rm_dir(const gPathstring& path) {
    return platform::remove_folder(path.native()) == 0;
}

bool gFileSystem::is_link(const gPathstring& path) {
    gPathstring plain(path);
    plain.normalize();  // a trailing separator would make lstat follow the link
    struct stat st;
    return platform::lstat_at(plain.native(), st) == 0 && S_ISLNK(st.st_mode);
}

// Tests the path from the top down, "/a", then "/a/b", then "/a/b/c", and returns the first prefix
// that is a link, or an empty path. Prefixes that hold the trusted folder are passed over: with
// "/a/b" trusted, "/a" is not tested.
gPathstring gFileSystem::first_link(const gPathstring& path, const gPathstring& trusted) {
    const std::string p = path.native();
    std::string top;
    if (!trusted.wsp_only())
        top = gPathstring(trusted).normalize().native();
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        const std::string prefix = p.substr(0, i);
        if (prefix.back() == '/')
            continue;  // a doubled separator
        if (!top.empty() && gFileSystem::holds(gPathstring(prefix).normalize().native(), top))
            continue;
        if (is_link(gPathstring(prefix)))
            return gPathstring(prefix);
    }
    return gPathstring();
}

// Copies a regular file through a FileWriter, which puts the new content in place at commit(). A
// target that is a folder receives the file under its own name: "/a/x.txt" copied to "/b" becomes
// "/b/x.txt". The result is false on failure, but a break by the user throws gExcUserBreak.
bool gFileSystem::fcopy(const gPathstring& from, const gPathstring& to, bool overwrite) {
    errno = 0;
    if (!from.is_absolute() || !to.is_absolute())
        return false;
    gPathstring target(to);
    struct stat dst;
    if (platform::stat_at(target.native(), dst) == 0 && S_ISDIR(dst.st_mode))
        target.append(from.file_name());

    struct stat src;
    if (!stat_path(from, src) || !S_ISREG(src.st_mode))
        return false;
    // A link at the target is replaced by the copy, never written through.
    if (platform::lstat_at(target.native(), dst) == 0) {
        if (!overwrite)
            return false;
        // Copying a file onto itself would empty it.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
            return false;
        make_writable(target);
    }

    int in = platform::open_regular(from.native().c_str());
    if (in < 0)
        return false;
    // A copy cut short (a full disk) never stands in the target's place.
    platform::FileWriter writer;
    if (!writer.begin(target.native(), platform::Links::replace,
                      platform::WriteOptions{.sync = false, .keep_old = true}) ||
        platform::write_fault(target.native())) {
        // An active writer means that begin() worked and write_fault() refused, which is reported
        // as a full disk. The reason is saved before close(), which may change errno.
        const int err = writer.active() ? ENOSPC : errno;
        ::close(in);
        errno = err;
        return false;
    }
    const int out = writer.fd();
    bool ok = true;
    bool broken = false;
    long long total = 0;
    char buf[65536];
    for (;;) {
        // Asked once per block. The throw waits until the source is closed and the writer
        // abandoned, so that neither is left open.
        if (Qapp::run_broken()) {
            ok = false;
            broken = true;
            break;
        }
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the normal end. A read error, or a total above the size limit, fails the copy;
        // total grows only after a successful read because n is tested first.
        if (n <= 0 || (total += n) > platform::max_read_size) {
            ok = n == 0;
            break;
        }
        // write() may take fewer bytes than offered, so the rest of the block is offered again.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // The copy keeps the permissions of the original, read-only included, less what the
    // file-creation mask takes away.
    if (!ok || ::fchmod(out, platform::masked_mode(src.st_mode & 0777)) != 0) {
        writer.abandon();
        if (broken)
            throw gExcUserBreak();
        return false;
    }
    return writer.commit();
}

// Looks at the entry itself, not at what a link leads to. A link to a folder gets both the link
// and the directory attribute, one that leads nowhere only the link attribute. Devices, pipes and
// sockets count as system entries, which is_admitted drops. False leaves the reason in errno.
bool gFileSystem::find_data(const gPathstring& folder, const std::string& name, gFindData& data) {
    gPathstring path(folder);
    path.append(name);
    struct stat st;
    if (platform::lstat_at(path.native(), st) != 0)
        return false;
    data.name = name;
    data.attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        data.attributes |= gFileInfo::Attr_link;
        struct stat target;
        if (stat_path(path, target) && S_ISDIR(target.st_mode))
            data.attributes |= gFileInfo::Attr_directory;
    } else if (S_ISDIR(st.st_mode)) {
        data.attributes |= gFileInfo::Attr_directory;
    } else if (!S_ISREG(st.st_mode)) {
        data.attributes |= gFileInfo::Attr_system;
    }
    // The owner's write bit decides; the mode of a link says nothing about its target.
    if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode))
        data.attributes |= gFileInfo::Attr_readonly;
    if (!name.empty() && name[0] == '.')
        data.attributes |= gFileInfo::Attr_hidden;
    return true;
}

// Returns a handle that the caller must pass to find_close, with the first entry in info. On
// invalid_handle() errno tells the cases apart: 0 means that nothing matched, anything else is why
// the folder or an entry could not be read.
void* gFileSystem::find_first(const gPathstring& pattern, gFileInfo& info) {
    auto* search = new Search;
    search->folder = pattern.dir_name();
    std::string mask = pattern.file_name();
    if (mask == "*.*")
        mask = "*";
    // A folder or an entry that could not be looked at (EMFILE, EACCES...) fails the whole
    // search: a list with a file missing would pass for the folder's.
    int failed = 0;
    if (DIR* d = platform::open_folder(search->folder.native())) {
        for (;;) {
            // readdir() returns null both at the end and on an error, and only errno tells which.
            // It is cleared in every round because the calls below may set it.
            errno = 0;
            dirent* e = ::readdir(d);
            if (!e) {
                failed = errno;
                break;
            }
            gFindData data;
            if (!full_match(mask, e->d_name))
                continue;
            if (!find_data(search->folder, e->d_name, data)) {
                // Gone since it was listed: no longer there to be found.
                if (errno == ENOENT)
                    continue;
                failed = errno != 0 ? errno : EIO;
                break;
            }
            if (is_admitted(data))
                search->entries.push_back(data);
        }
        ::closedir(d);
    } else {
        failed = errno != 0 ? errno : EIO;
    }
    // readdir() gives no particular order; sorting makes the results repeatable.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const gFindData& a, const gFindData& b) { return a.name < b.name; });
    if (failed != 0 || !find_next(search, pattern, info)) {
        delete search;
        // Set after the delete, which might change errno.
        errno = failed;
        return invalid_handle();
    }
    return search;
}

// Hands out the next stored entry without going back to the disk; the pattern was applied in
// find_first. False at the end leaves info as it was, and the handle still has to be closed.
bool gFileSystem::find_next(void* handle, const gPathstring& /*pattern*/, gFileInfo& info) {
    if (!handle || handle == invalid_handle())
        return false;
    auto* search = static_cast<Search*>(handle);
    if (search->next >= search->entries.size())
        return false;
    info.set(search->entries[search->next++], search->folder);
    return true;
}

void gFileSystem::find_close(void* handle) {
    if (handle && handle != invalid_handle())
        delete static_cast<Search*>(handle);
}

// Refuses separators and the characters that Windows forbids in names. An empty component passes.
bool gFileSystem::is_valid_path_comp(const gString& comp) {
    return comp.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// Pieces that are empty after normalising are dropped, so doubled or trailing separators add
// nothing. The previous content of out is lost.
void gFileSystem::split_path_list(const gString& list, std::list<gPathstring>& out, bool lower) {
    out.clear();
    std::size_t from = 0;
    for (;;) {
        std::size_t end = list.find(path_list_sep(), from);
        std::size_t len = end == std::string::npos ? std::string::npos : end - from;
        gPathstring piece(list.substr(from, len));
        piece.normalize(lower);
        if (!piece.empty())
            out.push_back(piece);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}

// "*.*" stands for every name, even one without a dot such as "Makefile". The result is the length
// of the matched beginning, so a full match needs a comparison with the length of the name. The
// local copies keep the strings alive for the matcher.
int gFileSystem::matches(const gString& mask, const gString& name) {
    const std::string m = mask == "*.*" ? std::string("*") : std::string(mask);
    const std::string n(name);
    return Matcher(m, n).run(0, 0);
}

// Since find_data marks names that start with a dot as hidden, they never come out of a search.
bool gFileSystem::is_admitted(const gFindData& data) {
    const unsigned hidden = gFileInfo::Attr_hidden | gFileInfo::Attr_system |
                            gFileInfo::Attr_temporary | gFileInfo::Attr_offline;
    return (data.attributes & hidden) == 0 && data.name != "." && data.name != "..";
}

// The resolved path is stored so that later comparisons see one form of it. Adding a folder twice
// stores it twice, and each remove_protected_dir takes away one entry.
void gFileSystem::add_protected_dir(const gPathstring& dir, const std::string& what) {
    std::lock_guard<std::mutex> lock(protected_mutex());
    protected_list().push_back({resolved(gPathstring(dir).make_absolute()), what});
}

void gFileSystem::remove_protected_dir(const gPathstring& dir) {
    std::lock_guard<std::mutex> lock(protected_mutex());
    auto& list = protected_list();
    const std::string d = resolved(gPathstring(dir).make_absolute());
    auto it = std::find_if(list.begin(), list.end(), [&](const Guarded& g) { return g.dir == d; });
    if (it != list.end())
        list.erase(it);
}

// Returns the end of a sentence about the folder, such as "is your home folder", or an empty
// string when nothing speaks against it. Equality with a named folder is tested before holding: a
// home folder that also contains the project is reported as the home folder.
std::string gFileSystem::protection_reason(const gPathstring& dir) {
    // A blank path has to stop here, before make_absolute can turn it into some other folder.
    if (dir.wsp_only())
        return "names no folder";
    const std::string d = resolved(gPathstring(dir).make_absolute());
    if (d == "/")
        return "is the root folder";
    // The folders the system always guards, by name; an equal folder is told by what it is.
    std::vector<Guarded> named;
    if (std::string project = Qapp::project_dir(); !project.empty())
        named.push_back({resolved(gPathstring(project)), "the project's folder"});
    if (std::string prog = platform::program_dir(); !prog.empty())
        named.push_back({resolved(gPathstring(prog)), "the program's folder"});
    for (const std::string& home : platform::user_home_dirs())
        named.push_back({resolved(gPathstring(home)), "your home folder"});
    for (const Guarded& g : named)
        if (g.dir == d)
            return "is " + g.what;
    // What a folder holds is the more telling reason: its own files come first.
    std::vector<Guarded> guarded;
    {
        // Copied under the lock so that the comparisons below run without it.
        std::lock_guard<std::mutex> lock(protected_mutex());
        guarded = protected_list();
    }
    for (const Guarded& g : guarded)
        if (gFileSystem::holds(d, g.dir))
            return "holds " + (g.what.empty() ? "the protected folder '" + g.dir + "'" : g.what);
    for (const Guarded& g : named)
        if (gFileSystem::holds(d, g.dir))
            return "holds " + g.what + " '" + g.dir + "'";
    return std::string();
}

bool gFileSystem::is_protected_dir(const gPathstring& dir) {
    return !protection_reason(dir).empty();
}

// ---------------------------------------------------------------- gFileList

gFileList::gFileList(unsigned max_count)
    : max_count_(max_count), cur_dir_(gFileSystem::get_curdir()) {
    sig_error_.connect(cat::errhandler());
}

gFileList::~gFileList() = default;

// A folder that is not there is reported under the caller's code each time. One that exists but
// cannot be read gets code 4 and is reported once, since several masks or a subtree walk may meet
// it again; its path is stored without an end separator so that both spellings count as one.
void gFileList::report_folder(const gPathstring& folder, int err, unsigned code) {
    const gPathstring dir(without_end_separator(folder.native()));
    if (err == ENOENT || err == ENOTDIR || err == 0) {
        report_code_ = code;
        report(Baslen::txt_no_folder + dir);
    } else if (std::find(unreadable_.begin(), unreadable_.end(), dir.native()) ==
               unreadable_.end()) {
        unreadable_.push_back(dir.native());
        report_code_ = 4;
        report(Baslen::with_reason(dir, err));
    }
}

// report_code_ has to be set before the call. Code 4 goes straight to the message log; other codes
// go through the error signal, whose object is reused and therefore emptied first.
void gFileList::report(const gString& text) {
    if (report_code_ == 4) {
        Msg::log(Msg::error, Baslen::msg_cannot_list, text);
        return;
    }
    err_.clear();
    err_.set_code(report_code_);
    err_ << text;
    sig_error_.emit(err_);
}

// Changes the folder that relative paths in add() start from, not that of the process. When dir is
// no existing folder, the old one stays and the error is reported with code 3.
bool gFileList::cur_dir(const gPathstring& dir) {
    gPathstring d(dir);
    d.normalize(true);
    d.make_absolute(cur_dir_);
    d.normalize(true);  // ".." against the old folder
    // Together with the next step this turns "/a/." into "/a"; the length tests keep "/" whole.
    if (d.size() > 1 && d.back() == '.' && gPathstring::is_sep(d[d.size() - 2]))
        d.pop_back();
    if (d.size() > 1 && gPathstring::is_sep(d.back()))
        d.pop_back();
    struct stat st;
    const bool found = d.is_absolute() && stat_path(d, st);
    // Saved at once, before another call can change it; it has a meaning only when stat failed.
    const int err = errno;
    if (found && S_ISDIR(st.st_mode)) {
        cur_dir_ = d;
        return true;
    }
    report_folder(d, found || !d.is_absolute() ? ENOTDIR : err, 3);
    return false;
}

// Inserts the folders below dir in front of pos, each one ahead of its own subfolders. Links are
// not followed, so a link to a parent cannot make the recursion endless. The search has closed its
// folder before the walk begins, so deep trees do not use up descriptors.
void gFileList::add_subtree(std::list<gPathstring>& dirs, std::list<gPathstring>::iterator pos,
                            const gPathstring& dir) {
    gPathstring pattern(dir);
    pattern.append("*.*");
    gFileInfo info;
    void* h = gFileSystem::find_first(pattern, info);
    if (h == gFileSystem::invalid_handle()) {
        if (const int err = errno; err != 0 && err != ENOENT && err != ENOTDIR)
            report_folder(dir, err, 2);
        return;
    }
    do {
        if (info.is_dir() && !info.is_link()) {
            dirs.insert(pos, info.path);
            add_subtree(dirs, pos, info.path);
        }
    } while (gFileSystem::find_next(h, pattern, info));
    gFileSystem::find_close(h);
}

// Collects in two passes: first the folder list is widened by the subtrees of entries that end in
// "*", then each folder is searched with each mask. Without folders the list's current folder is
// used, without masks "*.*". A folder that fails is reported and skipped, and the others are still
// searched.
void gFileList::add(const gString& folders, const gString& masks, int flags) {
    std::list<gPathstring> dirs;
    gFileSystem::split_path_list(folders, dirs, true);
    if (dirs.empty()) {
        dirs.push_back(cur_dir_);
    } else {
        for (auto it = dirs.begin(); it != dirs.end(); ++it) {
            if (it->back() != '*')
                continue;
            it->pop_back();
            gPathstring root(*it);
            root.make_absolute(cur_dir_);
            add_subtree(dirs, it, root);
        }
    }

    std::list<gPathstring> mask_list;
    gFileSystem::split_path_list(masks, mask_list, true);
    if (mask_list.empty())
        mask_list.push_back("*.*");

    for (gPathstring dir : dirs) {
        dir.make_absolute(cur_dir_);
        struct stat st;
        if (!dir.is_absolute()) {
            report_folder(dir, ENOENT, 2);
            continue;
        }
        if (!stat_path(dir, st)) {
            report_folder(dir, errno, 2);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            report_folder(dir, ENOTDIR, 2);
            continue;
        }
        // A folder that cannot be listed (another user's link on the way, no descriptor left,
        // no permission) is said with its reason, never taken for an empty one.
        if (DIR* d = platform::open_folder(dir.native())) {
            ::closedir(d);
        } else {
            report_folder(dir, errno != 0 ? errno : EIO, 2);
            continue;
        }
        for (const gPathstring& mask : mask_list) {
            gPathstring pattern(mask);
            pattern.make_absolute(dir);
            gFileInfo info;
            void* h = gFileSystem::find_first(pattern, info);
            if (h == gFileSystem::invalid_handle()) {
                // An errno of 0 means only that nothing matched, which is no error.
                if (const int err = errno; err != 0 && err != ENOENT && err != ENOTDIR)
                    report_folder(pattern.dir_name(), err, 2);
                continue;
            }
            do {
                // A limit of 0 means no limit. The break leaves this search alone, so its handle
                // is still closed below.
                if (max_count_ != 0 && entries_.size() >= max_count_)
                    break;
                bool wanted = info.is_dir() ? (flags & Folders) != 0 : (flags & Files) != 0;
                // A file that two masks find, such as "a.h" by "*.h" and "a*", is listed once.
                if (wanted && !contains(info)) {
                    entries_.push_back(info);
                    paths_.insert(static_cast<const std::string&>(entries_.back().path));
                }
            } while (gFileSystem::find_next(h, pattern, info));
            gFileSystem::find_close(h);
        }
    }
}

// Returns the number of files copied. When the target folder is neither there nor can be made,
// failed is called for every entry. Folders in the list count as failed too, because only regular
// files are copied. A break by the user throws and leaves the files copied so far in place.
int gFileList::fcopy(const gPathstring& to, bool create, bool overwrite,
                     const std::function<void(const gFileInfo&)>& failed) const {
    // Below the run's output folder a link in the folder's place is no folder.
    struct stat st;
    const bool there = to.is_absolute() && platform::stat_at(to.native(), st) == 0;
    const bool ready = to.is_absolute() && (there ? S_ISDIR(st.st_mode)
                                                  : create && gFileSystem::mk_dir(to));
    int copied = 0;
    for (const gFileInfo& entry : entries_) {
        if (Qapp::run_broken())
            throw gExcUserBreak();
        if (ready && gFileSystem::fcopy(entry.path, to, overwrite))
            ++copied;
        else if (failed)
            failed(entry);
    }
    return copied;
}

bool gFileList::contains(const gFileInfo& info) const {
    return contains(info.path);
}

// A lookup by exact text: the path must be spelled as the search built it, folder and name
// together.
bool gFileList::contains(const gPathstring& path) const {
    return paths_.count(static_cast<const std::string&>(path)) != 0;
}

// Both containers have to be emptied together, or add() would take old paths for listed ones.
// Folders already reported as unreadable stay remembered.
void gFileList::clear() {
    paths_.clear();
    entries_.clear();
}

// The path leaves the set while the entry still exists; the list destroys the entry only after the
// lambda has returned true.
void gFileList::remove_if(const std::function<bool(const gFileInfo&)>& drop) {
    entries_.remove_if([&](const gFileInfo& entry) {
        if (!drop(entry))
            return false;
        paths_.erase(static_cast<const std::string&>(entry.path));
        return true;
    });
}

std::ostream& operator<<(std::ostream& os, const gFileList& list) {
    os << "\ncurrent dir: " << list.cur_dir() << "\nfiles:";
    for (const gFileInfo& entry : list.entries()) {
        os << "\n  " << entry.path;
        if (entry.is_dir())
            os << " (dir)";
    }
    os << "\nsize: " << list.size() << std::endl;
    return os;
}
