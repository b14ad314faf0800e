#include "platform/outputdir.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/filewriter.h"
#include "platform/heldfolder.h"

namespace platform {

const char* const output_mark_name = ".quillory-output";
const char* const output_mark_text =
    "Quillory output folder: each analysis of the project deletes everything in it.\n";

namespace {

// The names in the folder of dirfd, read through a descriptor of its own, so that the
// folder's own offset stays where it is.
bool list(int dirfd, std::vector<std::string>& names) {
    const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    errno = err;
    return err == 0;
}

bool is_regular_own(int dirfd, const char* name) {
    struct stat st;
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// A regular file of the user's that the owner may not read (made under a mask that took the
// owner's rights, umask 0777): the owner's right to read it is given back through a
// descriptor of the file itself, and it is opened for reading; -1 with errno set.
int open_unreadable_own(int dirfd, const char* name) {
    const int path = ::openat(dirfd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0)
        return -1;
    struct stat st;
    int fd = -1;
    const std::string self = "/proc/self/fd/" + std::to_string(path);
    if (::fstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & S_IRUSR) == 0 && ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRUSR) == 0)
        fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    else
        errno = EACCES;
    const int err = errno;
    ::close(path);
    errno = err;
    return fd;
}

// The mark is the program's text and nothing more: a mark that the user wrote on under is
// no mark.
bool valid_mark(int dirfd) {
    if (!is_regular_own(dirfd, output_mark_name))
        return false;
    int fd = ::openat(dirfd, output_mark_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = open_unreadable_own(dirfd, output_mark_name);
    if (fd < 0)
        return false;
    const std::size_t want = std::strlen(output_mark_text);
    std::string text(want + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text == output_mark_text;
}

bool earlier_runs_file(int dirfd, const std::string& name) {
    const bool named = name == "ana.log" ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, ".atc") == 0);
    return named && is_regular_own(dirfd, name.c_str());
}

// Whether the folder name in dirfd is one that a master's name with a folder part made
// ("doc" of "doc/manual"): the running user's, holding master and section files and such
// folders only, at least one file. Links are not followed.
bool holds_masters_only(int dirfd, const std::string& name, unsigned depth = 0) {
    if (depth > 32)
        return false;
    const int fd =
        ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat self;
    std::vector<std::string> names;
    bool only = ::fstat(fd, &self) == 0 && self.st_uid == ::geteuid() && list(fd, names);
    bool any = false;
    for (const std::string& entry : names) {
        if (!only)
            break;
        struct stat st;
        if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            only = false;
        } else if (S_ISDIR(st.st_mode)) {
            only = holds_masters_only(fd, entry, depth + 1);
            any = any || only;
        } else {
            const bool master = entry.size() > 4 &&
                                (entry.compare(entry.size() - 4, 4, ".atc") == 0 ||
                                 entry.compare(entry.size() - 4, 4, ".atx") == 0);
            only = master && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
            any = true;
        }
    }
    ::close(fd);
    return only && any;
}

// What the clearing needs to know of an entry, links not followed.
struct Entry {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    std::uint64_t mount = 0;
    bool has_mount = false;  // mount is the kernel's mount id
    bool mount_root = false;
};

// name in dirfd; an empty name is dirfd itself. Never triggers an automount.
bool stat_entry(int dirfd, const char* name, Entry& e) {
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dirfd, name, flags, STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID,
                &sx) != 0)
        return false;
    e.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    e.ino = sx.stx_ino;
    e.mode = sx.stx_mode;
    e.uid = sx.stx_uid;
    e.has_mount = (sx.stx_mask & STATX_MNT_ID) != 0;
    e.mount = sx.stx_mnt_id;
    e.mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                   (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

// A mount point below top: another file system, or a bind mount of the same one.
bool mounted_on(const Entry& top, const Entry& e) {
    return other_mount({top.mount, top.has_mount, top.mount_root, top.dev, top.mode},
                       {e.mount, e.has_mount, e.mount_root, e.dev, e.mode});
}

bool octal(const std::string& s, std::size_t at) {
    for (std::size_t i = at; i < at + 3; ++i)
        if (s[i] < '0' || s[i] > '7')
            return false;
    return true;
}

// Without mount ids from the kernel, a bind mount of the same file system shows only in the
// mount table: the first mount point below the folder of fd, as a path below it.
bool mount_table_below(int fd, std::string& below) {
    char buf[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    std::string top(buf, static_cast<std::size_t>(n));
    if (top != "/")
        top += '/';
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        std::string point;  // octal escapes: \040 for a space
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() && octal(field, i + 1)) {
                point += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                           (field[i + 3] - '0'));
                i += 3;
            } else {
                point += field[i];
            }
        }
        if (point.size() > top.size() && point.compare(0, top.size(), top) == 0) {
            below = point.substr(top.size());
            return true;
        }
    }
    return false;
}

// One folder on the way down: its descriptor (closed, -1, while a folder below is worked
// on), what it is, and the names still to do.
struct Level {
    int fd = -1;
    Entry self;
    std::string name;  // in the folder above; empty for the top
    std::vector<std::string> names;
    std::size_t next = 0;
};

class Walk {
public:
    Walk(int top, const ClearKeep& keep, const ClearOptions& options, ClearStop& why)
        : top_(top), keep_(keep), options_(options), why_(why), uid_(::geteuid()) {}
    ~Walk() { close_levels(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // A pass over the whole tree; remove: the removal pass, else the check pass that removes
    // nothing. False when the walk stopped (why_ says why); a removal pass goes on after a
    // removal that failed and answers true, leaving that failure in why_.
    bool pass(bool remove);

private:
    std::string path(const std::string& name) const {
        std::string p;
        for (std::size_t i = 1; i < levels_.size(); ++i)
            p += (p.empty() ? "" : "/") + levels_[i].name;
        return name.empty() || p.empty() ? p + name : p + "/" + name;
    }
    bool stop(ClearStop::Why why, const std::string& entry, int error = 0) {
        why_.why = why;
        why_.entry = entry;
        why_.error = error;
        return false;
    }
    void failed(const std::string& entry, int error) {
        if (why_.why == ClearStop::Why::none) {
            why_.why = ClearStop::Why::failed;
            why_.entry = entry;
            why_.error = error;
        }
    }
    void removed() {
        why_.removed = ++removed_;
        if ((removed_ == 1 || removed_ % 64 == 0) && options_.progress)
            options_.progress(removed_);
    }
    void close_levels() {
        for (std::size_t i = 1; i < levels_.size(); ++i)
            if (levels_[i].fd >= 0)
                ::close(levels_[i].fd);
        levels_.clear();
    }
    bool up(bool remove);
    bool in_place() const;

    int top_;
    const ClearKeep& keep_;
    const ClearOptions& options_;
    ClearStop& why_;
    uid_t uid_;
    Entry root_;
    std::vector<Level> levels_;
    unsigned long removed_ = 0;
    std::size_t since_check_ = 0;
};

// Whether the folder worked on still lies where the walk found it, at every level up to the
// top: a folder moved away meanwhile would be emptied at its new place.
bool Walk::in_place() const {
    int fd = levels_.back().fd;
    int owned = -1;
    bool ok = fd >= 0;
    for (std::size_t i = levels_.size() - 1; ok && i >= 1; --i) {
        const int above = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (owned >= 0)
            ::close(owned);
        owned = above;
        fd = above;
        const Entry& want = i == 1 ? root_ : levels_[i - 1].self;
        Entry parent;
        Entry child;
        ok = above >= 0 && stat_entry(above, "", parent) && parent.dev == want.dev &&
             parent.ino == want.ino && stat_entry(above, levels_[i].name.c_str(), child) &&
             child.dev == levels_[i].self.dev && child.ino == levels_[i].self.ino;
    }
    if (owned >= 0)
        ::close(owned);
    return ok;
}

// Back to the folder above, re-opened through ".." and only when it is still the one left.
bool Walk::up(bool remove) {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    Level& above = levels_.back();
    if (levels_.size() == 1) {
        ::close(done.fd);
    } else {
        above.fd = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(done.fd);
        if (above.fd < 0)
            return stop(ClearStop::Why::failed, path(""), error);
        Entry now;
        if (!stat_entry(above.fd, "", now) || now.dev != above.self.dev ||
            now.ino != above.self.ino)
            return stop(ClearStop::Why::moved, path(done.name));
    }
    // And the folder left still lies at its name there: at every level, the first too.
    if (Entry there; !stat_entry(above.fd, done.name.c_str(), there) ||
                     there.dev != done.self.dev || there.ino != done.self.ino)
        return stop(ClearStop::Why::moved, path(done.name));
    if (remove) {
        if (::unlinkat(above.fd, done.name.c_str(), AT_REMOVEDIR) == 0)
            removed();
        else if (errno != ENOENT)
            failed(path(done.name), errno);
    }
    return true;
}

bool Walk::pass(bool remove) {
    close_levels();
    if (!stat_entry(top_, "", root_))
        return stop(ClearStop::Why::failed, "", errno);
    if (!remove && !root_.has_mount) {
        if (std::string below; mount_table_below(top_, below))
            return stop(ClearStop::Why::mount_point, below);
    }
    Level top;
    top.fd = top_;
    top.self = root_;
    if (!list(top_, top.names))
        return stop(ClearStop::Why::failed, "", errno);
    levels_.push_back(std::move(top));
    while (!levels_.empty()) {
        Level& here = levels_.back();
        if (here.next == here.names.size()) {
            if (levels_.size() == 1)
                break;
            if (!up(remove))
                return false;
            continue;
        }
        if (options_.stop && options_.stop())
            return stop(ClearStop::Why::stopped, "");
        const std::string name = here.names[here.next++];
        // Below the top the whole way up is checked now and then: as often as its length
        // allows, so that the cost per entry stays the same at any depth.
        if (levels_.size() > 1 && ++since_check_ >= std::max<std::size_t>(16, levels_.size())) {
            since_check_ = 0;
            if (!in_place())
                return stop(ClearStop::Why::moved, path(""));
        }
        Entry e;
        if (!stat_entry(here.fd, name.c_str(), e)) {
            if (errno == ENOENT)
                continue;
            if (!remove)
                return stop(ClearStop::Why::failed, path(name), errno);
            failed(path(name), errno);
            continue;
        }
        if (keep_) {
            struct stat st {};
            st.st_dev = e.dev;
            st.st_ino = e.ino;
            st.st_mode = e.mode;
            st.st_uid = e.uid;
            if (keep_(here.fd, name, st, static_cast<unsigned>(levels_.size() - 1)))
                continue;
        }
        if (e.uid != uid_)
            return stop(ClearStop::Why::other_owner, path(name));
        if (mounted_on(root_, e))
            return stop(ClearStop::Why::mount_point, path(name));
        if (!S_ISDIR(e.mode)) {
            if (!remove)
                continue;
            if (::unlinkat(here.fd, name.c_str(), 0) == 0)
                removed();
            else if (errno != ENOENT)
                failed(path(name), errno);
            continue;
        }
        const int sub =
            ::openat(here.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            if (errno == ENOENT)
                continue;
            // A link or a file put in its place since it was seen.
            if (errno == ELOOP || errno == ENOTDIR)
                return stop(ClearStop::Why::moved, path(name));
            if (!remove)
                return stop(ClearStop::Why::failed, path(name), errno);
            failed(path(name), errno);
            continue;
        }
        Entry opened;
        if (!stat_entry(sub, "", opened) || opened.dev != e.dev || opened.ino != e.ino ||
            mounted_on(root_, opened)) {
            ::close(sub);
            return stop(ClearStop::Why::moved, path(name));
        }
        // A read-only sub-folder of the user's own is made writable to be emptied.
        if (remove && (opened.mode & S_IWUSR) == 0)
            (void)::fchmod(sub, (opened.mode & 07777) | S_IWUSR | S_IXUSR);
        Level below;
        below.fd = sub;
        below.self = opened;
        below.name = name;
        if (!list(sub, below.names)) {
            const int error = errno;
            ::close(sub);
            if (!remove)
                return stop(ClearStop::Why::failed, path(name), error);
            failed(path(name), error);
            continue;
        }
        if (levels_.size() > 1) {
            ::close(here.fd);
            here.fd = -1;
        }
        levels_.push_back(std::move(below));
    }
    close_levels();
    if (remove && removed_ > 1 && removed_ % 64 != 0 && options_.progress)
        options_.progress(removed_);
    return true;
}

// The lock failure of a test program (ql_test_lock_fault), looked up by name: a shipped
// program defines none.
int lock_fault() {
    using Fault = int (*)();
    static const Fault fault = reinterpret_cast<Fault>(::dlsym(RTLD_DEFAULT, "ql_test_lock_fault"));
    return fault ? fault() : 0;
}

}  // namespace

int ClearStop::as_errno() const {
    switch (why) {
    case Why::none: return 0;
    case Why::mount_point: return EXDEV;
    case Why::other_owner: return EPERM;
    case Why::moved: return ESTALE;
    case Why::stopped: return ECANCELED;
    case Why::failed: return error;
    }
    return error;
}

bool clear_folder(int dirfd, const ClearKeep& keep, ClearStop& why, const ClearOptions& options) {
    why = ClearStop();
    Walk walk(dirfd, keep, options, why);
    // Nothing goes unless the whole tree may go.
    const bool passed = walk.pass(false) && walk.pass(true);
    // The folders a run kept open below its folder may be gone.
    forget_held_subfolders();
    return passed && why.why == ClearStop::Why::none;
}

bool OutputDir::open_from(const std::string& path, const std::string& from, bool make,
                          Reached& how) {
    close();
    how = Reached();
    if (path.empty() || path[0] != '/') {
        how.why = Reached::Why::failed;
        how.error = errno = ENOENT;
        return false;
    }
    // Links are followed, where they are the user's own or root's, only on the way to the
    // deepest folder that path shares with from: the links to the project folder are the
    // user's to choose. Below it none is. A ".." in path goes back through the folder the
    // walk came from, never through what a link leads to.
    const std::vector<std::string> base = from.empty() || from[0] != '/'
                                              ? std::vector<std::string>()
                                              : path_parts(from, true);
    const auto shared = [&](const std::vector<std::string>& parts) {
        std::size_t n = 0;
        while (n < parts.size() && n < base.size() && parts[n] == base[n])
            ++n;
        return n;
    };
    std::vector<std::string> parts = path_parts(path, false);
    std::size_t start = shared(parts);
    std::ptrdiff_t depth = 0;
    for (std::size_t i = start; i < parts.size(); ++i)
        if ((depth += parts[i] == ".." ? -1 : 1) < 0) {
            // Above the start: the way is taken as the name reads.
            parts = path_parts(path, true);
            start = shared(parts);
            break;
        }
    how.follow = start;
    how.make = make;
    how.whole = true;
    const int dir = walk_parts(parts, true, how);
    if (dir < 0)
        return false;
    // The folder reached, opened for reading and locking.
    fd_ = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = errno;
    ::close(dir);
    if (fd_ < 0) {
        how.why = Reached::Why::failed;
        how.at = path;
        how.error = errno = err;
        how.exists = true;
        return false;
    }
    return true;
}

void OutputDir::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool OutputDir::lock() {
    if (const int fault = lock_fault()) {
        errno = fault;
        return false;
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool OutputDir::state(State& state) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return false;
    if (st.st_uid != ::geteuid()) {
        state = State::other_owner;
        return true;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        state = State::shared;
        return true;
    }
    std::vector<std::string> names;
    if (!list(fd_, names))
        return false;
    if (names.empty()) {
        state = State::empty;
        return true;
    }
    if (valid_mark(fd_)) {
        state = State::marked;
        return true;
    }
    state = State::foreign;
    for (const std::string& name : names)
        if (earlier_runs_file(fd_, name))
            state = State::earlier_version;
    return true;
}

bool OutputDir::not_the_programs(std::vector<std::string>& names) const {
    names.clear();
    std::vector<std::string> all;
    if (!list(fd_, all))
        return false;
    for (const std::string& name : all) {
        struct stat st;
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const auto ends = [&](const char* ext) {
            const std::size_t n = std::strlen(ext);
            return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
        };
        const bool own = st.st_uid == ::geteuid();
        const bool file = own && S_ISREG(st.st_mode) &&
                          (name == "ana.log" || name == "htm.log" || name == "rtf.log" ||
                           name == "hlp.log" || ends(".atc") || ends(".atx") ||
                           name == output_mark_name);
        const bool folder = own && S_ISDIR(st.st_mode) &&
                            (name == "htm" || name == "rtf" || name == "hlp" ||
                             holds_masters_only(fd_, name));
        if (!file && !folder)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool OutputDir::clear() const {
    ClearStop why;
    if (clear(why))
        return true;
    errno = why.as_errno();
    return false;
}

bool OutputDir::clear(ClearStop& why, const ClearOptions& options) const {
    const ClearKeep keep = [](int, const std::string& name, const struct stat&, unsigned depth) {
        return depth == 0 && name == output_mark_name;
    };
    return clear_folder(fd_, keep, why, options);
}

bool OutputDir::mark() const {
    if (valid_mark(fd_))
        return true;
    if (::unlinkat(fd_, output_mark_name, 0) != 0 && errno != ENOENT)
        return false;
    const int fd = ::openat(fd_, output_mark_name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // As every file the run makes: the mask's mode, whatever a default ACL would grant; but
    // the next run reads it back, under whatever mask.
    if (::fchmod(fd, new_file_mode() | S_IRUSR) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    const std::size_t size = std::strlen(output_mark_text);
    const bool ok = ::write(fd, output_mark_text, size) == static_cast<ssize_t>(size);
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    errno = err;
    return ok && closed;
}

bool OutputDir::same_as(const OutputDir& other) const {
    struct stat a;
    struct stat b;
    return is_open() && other.is_open() && ::fstat(fd_, &a) == 0 && ::fstat(other.fd_, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
