#include "platform/heldfolder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/filewriter.h"

namespace platform {

namespace {

// A private folder of temporary files, reached through its descriptor as the held folder is.
struct Private {
    std::string folder;
    std::vector<std::string> parts;
    int fd = -1;
};

struct Held {
    std::mutex lock;
    std::string folder;
    std::vector<std::string> parts;
    int fd = -1;
    std::vector<Private> privates;
};

Held& held() {
    static Held h;
    return h;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return path;
    return std::string(buf) + "/" + path;
}

bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& top) {
    return parts.size() >= top.size() && std::equal(top.begin(), top.end(), parts.begin());
}

// Below the held folder or a private folder of temporary files: a copy of its descriptor, and
// the parts of path below it. -1 (errno untouched) for a path elsewhere.
int held_parts(const std::string& path, std::vector<std::string>& rest,
               std::string* base = nullptr) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if ((h.fd < 0 && h.privates.empty()) || path.empty())
        return -1;
    std::vector<std::string> parts = path_parts(absolute(path), true);
    const std::vector<std::string>* top = nullptr;
    const std::string* folder = nullptr;
    int top_fd = -1;
    if (h.fd >= 0 && starts_with(parts, h.parts)) {
        top = &h.parts, folder = &h.folder, top_fd = h.fd;
    } else {
        for (const Private& p : h.privates)
            if (starts_with(parts, p.parts)) {
                top = &p.parts, folder = &p.folder, top_fd = p.fd;
                break;
            }
    }
    if (!top)
        return -1;
    const int err = errno;
    const int fd = ::fcntl(top_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    errno = err;
    rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(top->size()), parts.end());
    if (base)
        *base = *folder;
    return fd;
}

void close_keeping_errno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

struct Refusal {
    int err = 0;
    std::string text;
};

thread_local Refusal last_refusal;

using Place = MountPlace;

// name in dir (links not followed, no automount); an empty name is dir itself.
bool place_of(int dir, const char* name, Place& p) {
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dir, name, flags, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
        return false;
    p.has_mount = (sx.stx_mask & STATX_MNT_ID) != 0;
    p.mount = sx.stx_mnt_id;
    p.mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                   (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    p.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    p.mode = sx.stx_mode;
    return true;
}

std::string joined(const std::string& base, const std::vector<std::string>& parts,
                   std::size_t count) {
    std::string path = base;
    for (std::size_t i = 0; i < count; ++i)
        path += (path.empty() || path.back() == '/' ? "" : "/") + parts[i];
    return path;
}

bool refuse(int err, const std::string& base, const std::vector<std::string>& parts,
            std::size_t count) {
    const std::string path = joined(base, parts, count);
    note_refusal(err, err == EXDEV ? "'" + path + "' is a mount point: nothing is reached across it"
                                   : "'" + path + "' is a symbolic link, which is not followed");
    errno = err;
    return false;
}

// The kernel's checked lookup is refused by an old kernel or a seccomp filter, or by a test
// program's fault (ql_test_resolve_fault).
int resolve_fault() {
    using Fault = int (*)();
    static const Fault fault =
        reinterpret_cast<Fault>(::dlsym(RTLD_DEFAULT, "ql_test_resolve_fault"));
    return fault ? fault() : 0;
}

std::atomic<bool> no_openat2{false};

// The walk where openat2 is refused: one part at a time with O_NOFOLLOW, each compared with
// the mount of dirfd. With check_only, the first link or mount on the way is found and
// noted, and nothing is opened for the caller.
int walk_beneath(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode,
                 const std::string& base, bool check_only = false) {
    Place top;
    if (!place_of(dirfd, "", top))
        return -1;
    int fd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const std::size_t last = parts.empty() ? 0 : parts.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const int next =
            ::openat(fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        Place p;
        if (next < 0) {
            const int err = errno;
            const bool link =
                err == ENOTDIR && place_of(fd, parts[i].c_str(), p) && S_ISLNK(p.mode);
            close_keeping_errno(fd);
            if (link)
                return refuse(ELOOP, base, parts, i + 1), -1;
            errno = err;
            return -1;
        }
        ::close(fd);
        fd = next;
        if (!place_of(fd, "", p)) {
            close_keeping_errno(fd);
            return -1;
        }
        if (other_mount(top, p)) {
            ::close(fd);
            return refuse(EXDEV, base, parts, i + 1), -1;
        }
    }
    const char* name = parts.empty() ? "." : parts[last].c_str();
    Place p;
    const bool exists = place_of(fd, name, p);
    if (exists && S_ISLNK(p.mode) && !((flags & O_PATH) && (flags & O_NOFOLLOW))) {
        ::close(fd);
        return refuse(ELOOP, base, parts, parts.size()), -1;
    }
    if (exists && !parts.empty() && other_mount(top, p)) {
        ::close(fd);
        return refuse(EXDEV, base, parts, parts.size()), -1;
    }
    if (check_only) {
        ::close(fd);
        return -1;
    }
    // Emptied only once it is known to be no mount point.
    const int opened = ::openat(fd, name, (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, mode);
    close_keeping_errno(fd);
    if (opened < 0)
        return -1;
    if (!place_of(opened, "", p) || (!parts.empty() && other_mount(top, p))) {
        ::close(opened);
        return refuse(EXDEV, base, parts, parts.size()), -1;
    }
    if ((flags & O_TRUNC) && S_ISREG(p.mode) && ::ftruncate(opened, 0) != 0) {
        close_keeping_errno(opened);
        return -1;
    }
    return opened;
}

int beneath(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode,
            const std::string& base) {
    last_refusal = Refusal();
    for (const std::string& part : parts)
        if (part == "..") {
            note_refusal(EXDEV, "'" + joined(base, parts, parts.size()) + "' leads out of '" +
                                    base + "'");
            errno = EXDEV;
            return -1;
        }
    if (!no_openat2.load(std::memory_order_relaxed)) {
        const std::string rel = parts.empty() ? std::string(".") : joined("", parts, parts.size());
        struct open_how how {};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
        for (int tries = 0; tries < 16; ++tries) {
            long fd;
            if (const int fault = resolve_fault()) {
                fd = -1;
                errno = fault;
            } else {
                fd = ::syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how);
            }
            if (fd >= 0)
                return static_cast<int>(fd);
            const int err = errno;
            // A rename elsewhere on the file system while the lookup ran: it is tried again.
            if (err == EAGAIN)
                continue;
            if (err == ENOSYS) {
                no_openat2 = true;
                break;
            }
            if (err == EPERM)
                break;  // a seccomp filter; the walk tells a real EPERM
            if (err == ELOOP || err == EXDEV) {
                // Which part it was, for the message.
                walk_beneath(dirfd, parts, flags, 0, base, true);
                if (refusal_text(err).empty())
                    note_refusal(err, "'" + joined(base, parts, parts.size()) + "' " +
                                          (err == EXDEV ? "lies across a mount point"
                                                        : "is reached through a symbolic link"));
            }
            errno = err;
            return -1;
        }
    }
    return walk_beneath(dirfd, parts, flags, mode, base);
}

// Makes name in dir with mode (no more than private_folder_mode), set by the made folder's
// descriptor, reached through the checked lookup; false with EEXIST when it is there.
bool make_beneath(int dir, const std::string& name, const std::string& base, mode_t mode) {
    mode &= private_folder_mode();
    if (::mkdirat(dir, name.c_str(), mode) != 0)
        return false;
    const int fd = beneath(dir, {name}, O_PATH | O_DIRECTORY, 0, base);
    if (fd < 0)
        return false;
    // A folder reached by O_PATH takes its mode through its name in /proc, which never
    // follows a link: the owner may have no read right to it under the mask.
    const bool ok = ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode) == 0 ||
                    ::fchmodat(dir, name.c_str(), mode, 0) == 0;
    close_keeping_errno(fd);
    return ok;
}

// Makes name in dir with mode as make_beneath; true as well when it is there already.
bool make_or_found(int dir, const std::string& name, const std::string& base, mode_t mode) {
    return make_beneath(dir, name, base.empty() ? name : base, mode) || errno == EEXIST;
}

// Walks parts from the folder of fd (which it takes over) by open_beneath; with make, a
// missing folder is made with mode (no more than private_folder_mode). The folder reached, or
// -1 with errno.
int walk(int fd, const std::vector<std::string>& parts, std::size_t count, bool make,
         const std::string& base, mode_t mode = static_cast<mode_t>(-1)) {
    if (!make) {
        const std::vector<std::string> way(parts.begin(),
                                           parts.begin() + static_cast<std::ptrdiff_t>(count));
        const int to = beneath(fd, way, O_PATH | O_DIRECTORY, 0, base);
        close_keeping_errno(fd);
        return to;
    }
    // The mask is read only where a folder may be made: a run opens thousands of files.
    if (mode == static_cast<mode_t>(-1))
        mode = private_folder_mode();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string here = joined(base, parts, i);
        int next = beneath(fd, {parts[i]}, O_PATH | O_DIRECTORY, 0, here);
        if (next < 0 && errno == ENOENT && make_or_found(fd, parts[i], here, mode))
            next = beneath(fd, {parts[i]}, O_PATH | O_DIRECTORY, 0, here);
        close_keeping_errno(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

void close_all(std::vector<int>& fds) {
    const int err = errno;
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
    errno = err;
}

int stop_walk(std::vector<int>& fds, PathWalk& walk, PathWalk::Why why, const std::string& at,
              int err, bool exists) {
    close_all(fds);
    walk.why = why;
    walk.at = at;
    walk.error = err;
    walk.exists = exists;
    errno = err;
    return -1;
}

// The target of the link opened as fd, read from the very link that was checked.
bool link_target(int link, std::string& target) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(link, "", buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) {
        if (n >= 0)
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    target.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// The id that files of ids this user namespace does not map show; none (-1) where root is
// mapped, as outside any user namespace. Read each time, for a process may enter another
// namespace, and only for an owner that is neither the user nor root.
uid_t unmapped_root_id() {
    char buf[4096];
    const int fd = ::open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return static_cast<uid_t>(-1);
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return static_cast<uid_t>(-1);
    buf[n] = '\0';
    const char* at = buf;
    for (;;) {
        unsigned long inside = 0, outside = 0, count = 0;
        int used = 0;
        if (std::sscanf(at, "%lu %lu %lu%n", &inside, &outside, &count, &used) != 3)
            break;
        if (outside == 0 && count > 0)
            return static_cast<uid_t>(-1);
        at += used;
    }
    const int ofd = ::open("/proc/sys/kernel/overflowuid", O_RDONLY | O_CLOEXEC);
    if (ofd < 0)
        return 65534;
    const ssize_t m = ::read(ofd, buf, sizeof buf - 1);
    ::close(ofd);
    buf[m > 0 ? m : 0] = '\0';
    unsigned long id = 65534;
    std::sscanf(buf, "%lu", &id);
    return static_cast<uid_t>(id);
}

}  // namespace

bool trusted_owner(uid_t uid) {
    if (uid == ::geteuid() || uid == 0)
        return true;
    const uid_t overflow = unmapped_root_id();
    return overflow != static_cast<uid_t>(-1) && uid == overflow;
}

int walk_parts(const std::vector<std::string>& parts, bool absolute, PathWalk& walk) {
    walk.why = PathWalk::Why::none;
    walk.at.clear();
    walk.error = 0;
    walk.exists = false;
    walk.made = false;
    walk.through = false;
    walk.name.clear();
    walk.link_owner = 0;
    if (!walk.check)
        last_refusal = Refusal();
    // A part still to walk, and its path as the user or the link wrote it, for messages.
    struct Part {
        std::string name;
        bool follow;
        bool last;
        std::string shown;
    };
    // Still to walk, the next at the back: a followed link puts its target's parts there.
    std::vector<Part> todo;
    const auto push = [&](const std::vector<std::string>& names, std::string where, bool follow_all,
                          bool last) {
        std::vector<std::string> shown;
        for (const std::string& name : names) {
            const std::size_t cut = where.rfind('/');
            const std::string tail = cut == std::string::npos ? where : where.substr(cut + 1);
            if (name != "..")
                where = where == "." ? name : where + (where.back() == '/' ? "" : "/") + name;
            else if (where != "/")  // the root's ".." is the root
                where = where == "."                ? std::string("..")
                        : tail == ".."              ? where + "/.."
                        : cut == std::string::npos ? std::string(".")
                                                    : where.substr(0, cut == 0 ? 1 : cut);
            shown.push_back(where);
        }
        for (std::size_t i = names.size(); i-- > 0;)
            todo.push_back({names[i], follow_all || i < walk.follow, last && i + 1 == names.size(),
                            shown[i]});
    };
    push(parts, absolute ? "/" : ".", false, true);
    // The folders from where the walk began down to where it is, and their paths with the
    // links on the way resolved.
    std::vector<int> fds;
    std::vector<std::string> places;
    // fd becomes the folder the walk is in, where the walk's check takes it.
    const auto enter = [&](int fd, const std::string& at) {
        fds.push_back(fd);
        places.push_back(at);
        if (!walk.check || walk.check(fd, at))
            return true;
        stop_walk(fds, walk, PathWalk::Why::failed, at, errno, true);
        return false;
    };
    const auto restart = [&](bool from_root) {
        close_all(fds);
        places.clear();
        const char* top = from_root ? "/" : ".";
        const int fd = ::open(top, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return stop_walk(fds, walk, PathWalk::Why::failed, top, errno, false), false;
        return enter(fd, top);
    };
    if (!restart(absolute))
        return -1;
    int links = 0;
    while (!todo.empty()) {
        const Part part = std::move(todo.back());
        todo.pop_back();
        if (part.name == "..") {
            if (fds.size() > 1) {
                ::close(fds.back());
                fds.pop_back();
                places.pop_back();
            } else if (places[0] != "/") {  // the root's ".." is the root
                const std::string above = !walk.resolved_names ? part.shown
                                          : places[0] == "."    ? std::string("..")
                                                                : places[0] + "/..";
                const int up = ::openat(fds[0], "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (up < 0)
                    return stop_walk(fds, walk, PathWalk::Why::failed, above, errno, true);
                close_all(fds);
                places.clear();
                if (!enter(up, above))
                    return -1;
            }
            continue;
        }
        const std::string& here = places.back();
        const std::string at =
            !walk.resolved_names ? part.shown
            : here == "."        ? part.name
                                 : here + (here.back() == '/' ? "" : "/") + part.name;
        const bool entry = part.last && !walk.whole;
        constexpr int folder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = entry ? -1 : ::openat(fds.back(), part.name.c_str(), folder);
        if (next < 0 && !entry && errno == ENOENT && walk.make &&
            (make_beneath(fds.back(), part.name, at, walk.mode) || errno == EEXIST)) {
            walk.made = walk.made || part.last;
            next = ::openat(fds.back(), part.name.c_str(), folder);
        }
        if (next >= 0) {
            if (!enter(next, at))
                return -1;
            continue;
        }
        const int err = errno;
        if (!entry && err != ENOTDIR && err != ENOENT)
            return stop_walk(fds, walk, PathWalk::Why::failed, at, err, true);
        // A link, a file, or nothing: told by the entry itself, held open so that what is
        // checked is what is followed.
        const int self = ::openat(fds.back(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (self < 0 || ::fstat(self, &st) != 0) {
            const int why = errno;
            if (self >= 0)
                ::close(self);
            if (entry && why == ENOENT) {
                walk.name = part.name;
                break;
            }
            return stop_walk(fds, walk,
                             why == ENOENT ? PathWalk::Why::missing : PathWalk::Why::failed, at,
                             why, why != ENOENT);
        }
        if (!S_ISLNK(st.st_mode) || (entry && !walk.follow_last)) {
            ::close(self);
            if (entry) {
                walk.name = part.name;
                break;
            }
            return stop_walk(fds, walk, PathWalk::Why::not_folder, at, ENOTDIR, true);
        }
        if (!part.follow) {
            ::close(self);
            return stop_walk(fds, walk, PathWalk::Why::link, at, ELOOP, true);
        }
        if (!trusted_owner(st.st_uid)) {
            ::close(self);
            walk.link_owner = st.st_uid;
            if (!walk.check)
                note_refusal(EPERM, "'" + at +
                                        "' is a symbolic link of another user, which is never "
                                        "followed: name the file by a path that does not pass "
                                        "through it");
            return stop_walk(fds, walk, PathWalk::Why::other_users_link, at, EPERM, true);
        }
        if (++links > 40) {
            ::close(self);
            return stop_walk(fds, walk, PathWalk::Why::failed, at, ELOOP, true);
        }
        std::string target;
        const bool read = link_target(self, target);
        close_keeping_errno(self);
        if (!read)
            return stop_walk(fds, walk, PathWalk::Why::failed, at, errno, true);
        walk.through = walk.through || part.last;
        const bool from_root = target[0] == '/';
        push(path_parts(target, false),
             from_root                                ? std::string("/")
             : at.rfind('/') == std::string::npos ? std::string(".")
                                                  : at.substr(0, std::max<std::size_t>(at.rfind('/'), 1)),
             true, part.last);
        if (from_root && !restart(true))
            return -1;
    }
    if (!walk.whole && walk.name.empty())
        walk.name = ".";
    const int fd = fds.back();
    fds.pop_back();
    close_all(fds);
    return fd;
}

int walk_path(const std::string& path, PathWalk& walk) {
    return walk_parts(path_parts(path, false), !path.empty() && path[0] == '/', walk);
}

int open_beneath(int dirfd, const std::string& rel, int flags, mode_t mode,
                 const std::string& base) {
    return beneath(dirfd, path_parts(rel, false), flags, mode, base);
}

std::string refusal_text(int err) {
    return err != 0 && last_refusal.err == err ? last_refusal.text : std::string();
}

void note_refusal(int err, const std::string& text) {
    last_refusal.err = err;
    last_refusal.text = text;
}

bool make_private_folder(int dir, const std::string& name, const std::string& base) {
    return make_or_found(dir, name, base, private_folder_mode());
}

bool make_folder_in(int dir, const std::string& name, mode_t mode) {
    return make_beneath(dir, name, name, mode);
}

bool other_mount(const MountPlace& from, const MountPlace& to) {
    if (to.mount_root)
        return true;
    if (from.has_mount && to.has_mount)
        return from.mount != to.mount;
    return S_ISDIR(to.mode) && to.dev != from.dev;
}

std::vector<std::string> path_parts(const std::string& path, bool fold) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (fold && part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    return parts;
}

mode_t private_folder_mode() { return S_IRWXU | masked_mode(0755); }

void hold_folder(const std::string& folder, int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = copy;
    h.folder = copy >= 0 ? folder : std::string();
    h.parts = path_parts(absolute(folder), true);
}

void release_held_folder() {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = -1;
    h.folder.clear();
    h.parts.clear();
}

void hold_private_folder(const std::string& folder, int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    h.privates.push_back(Private{folder, path_parts(absolute(folder), true), copy});
}

void let_go_private_folder(const std::string& folder) {
    const std::vector<std::string> parts = path_parts(absolute(folder), true);
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    for (auto it = h.privates.begin(); it != h.privates.end();) {
        if (it->parts == parts) {
            ::close(it->fd);
            it = h.privates.erase(it);
        } else {
            ++it;
        }
    }
}

std::string held_folder() {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.folder;
}

void FolderAt::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    name_.clear();
    held_ = false;
    through_ = false;
}

bool below_held_folder(const std::string& path) {
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top >= 0)
        ::close(top);
    return top != -1;
}

bool FolderAt::open(const std::string& path, bool make, bool follow_last) {
    close();
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return false;
    if (top >= 0) {
        if (rest.empty() || path.back() == '/') {
            ::close(top);
            errno = EISDIR;
            return false;
        }
        fd_ = walk(top, rest, rest.size() - 1, make, base);
        if (fd_ < 0)
            return false;
        name_ = rest.back();
        held_ = true;
        return true;
    }
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    PathWalk walk;
    walk.follow_last = follow_last;
    fd_ = walk_path(path, walk);
    if (fd_ < 0)
        return false;
    if (walk.name == "." || walk.name == "..") {
        close();
        errno = EISDIR;
        return false;
    }
    name_ = walk.name;
    through_ = walk.through;
    return true;
}

bool make_folders(const std::string& path, mode_t mode) {
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return false;
    if (top >= 0) {
        const int fd = walk(top, rest, rest.size(), true, base, mode);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Each folder made through the one above it, as the walk reached it.
    PathWalk walk;
    walk.make = true;
    walk.whole = true;
    walk.mode = mode;
    const int fd = walk_path(path, walk);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// The status of path; below a held folder through its descriptor, links never followed; else
// by name, the last link followed when follow is set. One look at the held folders for both.
int status_at(const std::string& path, struct stat& st, bool follow) {
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return -1;
    if (top < 0)
        return follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    const int fd = rest.empty() ? top : beneath(top, rest, O_PATH | O_NOFOLLOW, 0, base);
    if (fd != top)
        close_keeping_errno(top);
    if (fd < 0)
        return -1;
    const int rc = ::fstat(fd, &st);
    close_keeping_errno(fd);
    return rc;
}

}  // namespace

int lstat_at(const std::string& path, struct stat& st) { return status_at(path, st, false); }

int stat_at(const std::string& path, struct stat& st) { return status_at(path, st, true); }

namespace {

int open_once(const std::string& path, int flags, mode_t mode) {
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return -1;
    if (top >= 0) {
        const int fd = beneath(top, rest, flags, mode, base);
        close_keeping_errno(top);
        return fd;
    }
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    PathWalk walk;
    walk.follow_last = (flags & O_NOFOLLOW) == 0;
    const int dir = walk_path(path, walk);
    if (dir < 0)
        return -1;
    // What the walk found is what is opened: a link put there since is not followed.
    const int fd = ::openat(dir, walk.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    close_keeping_errno(dir);
    return fd;
}

}  // namespace

int open_at(const std::string& path, int flags, mode_t mode) {
    if ((flags & O_CREAT) == 0 || (flags & O_TMPFILE) == O_TMPFILE)
        return open_once(path, flags, mode);
    // A file made here gets its mode by its descriptor: a default ACL of the folder would
    // grant the group or others more than the mask allows.
    int fd = open_once(path, (flags & ~O_TRUNC) | O_EXCL, 0600);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST && (flags & O_EXCL) == 0)
        fd = open_once(path, flags & ~O_CREAT, mode);
    if (made) {
        if (::fchmod(fd, masked_mode(mode & 07777)) != 0) {
            close_keeping_errno(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace platform
