#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "inner.h"
#include "platform/walk.h"

namespace platform {

using inner::close_keeping_errno;

namespace {

struct Refusal {
    int err = 0;
    std::string text;
};

thread_local Refusal last_refusal;

// A path in single quotes, for a refusal. Built by appending: GCC 12 takes "'" + a temporary
// string for an overlapping copy (-Wrestrict) once it is inlined.
std::string quoted(const std::string& path) {
    std::string text;
    text.reserve(path.size() + 2);
    text += '\'';
    text += path;
    text += '\'';
    return text;
}

using Place = MountPlace;

// name in dir (links not followed, no automount); an empty name is dir itself.
bool place_of(int dir, const char* name, Place& p) {
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dir, name, flags, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
        return false;
    p = inner::place_from(sx);
    return true;
}

}  // namespace

namespace inner {

std::string joined(const std::string& base, const std::vector<std::string>& parts,
                   std::size_t count) {
    std::string path = base;
    for (std::size_t i = 0; i < count; ++i)
        path += (path.empty() || path.back() == '/' ? "" : "/") + parts[i];
    return path;
}

void clear_refusal() { last_refusal = Refusal(); }

MountPlace place_from(const struct statx& sx) {
    MountPlace p;
    p.has_mount = (sx.stx_mask & STATX_MNT_ID) != 0;
    p.mount = sx.stx_mnt_id;
    p.mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                   (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    p.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    p.mode = sx.stx_mode;
    return p;
}

bool folder_place(int fd, MountPlace& place) { return place_of(fd, "", place); }

}  // namespace inner

namespace {

using inner::joined;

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

}  // namespace

int inner::beneath(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode,
            const std::string& base) {
    last_refusal = Refusal();
    for (const std::string& part : parts)
        if (part == "..") {
            std::string text = quoted(joined(base, parts, parts.size()));
            text += " leads out of ";
            text += quoted(base);
            note_refusal(EXDEV, text);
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
                if (refusal_text(err).empty()) {
                    std::string text = quoted(joined(base, parts, parts.size()));
                    text += err == EXDEV ? " lies across a mount point"
                                         : " is reached through a symbolic link";
                    note_refusal(err, text);
                }
            }
            errno = err;
            return -1;
        }
    }
    return walk_beneath(dirfd, parts, flags, mode, base);
}

int open_beneath(int dirfd, const std::string& rel, int flags, mode_t mode,
                 const std::string& base) {
    return inner::beneath(dirfd, path_parts(rel, false), flags, mode, base);
}

std::string refusal_text(int err) {
    return err != 0 && last_refusal.err == err ? last_refusal.text : std::string();
}

void note_refusal(int err, const std::string& text) {
    last_refusal.err = err;
    last_refusal.text = text;
}

bool other_mount(const MountPlace& from, const MountPlace& to) {
    if (to.mount_root)
        return true;
    if (from.has_mount && to.has_mount)
        return from.mount != to.mount;
    return S_ISDIR(to.mode) && to.dev != from.dev;
}

}  // namespace platform
