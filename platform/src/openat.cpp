#include "platform/openat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "inner.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/walk.h"

namespace platform {

using inner::beneath;
using inner::close_keeping_errno;
using inner::held_parts;

namespace {

// The stat of path outside the held folder, reached by the walk: the links on the way, and
// with follow a link as the last part, taken by their rule (linktrust.h).
int walked_stat(const std::string& path, struct stat& st, bool follow) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    PathWalk walk;
    walk.follow_last = follow;
    const int dir = walk_path(path, walk);
    if (dir < 0)
        return -1;
    int rc = ::fstatat(dir, walk.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    close_keeping_errno(dir);
    // "file/" names a folder, as the kernel takes it.
    if (rc == 0 && path.back() == '/' && !S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && !follow)) {
        errno = ENOTDIR;
        rc = -1;
    }
    return rc;
}

// The stat of name in the kept folder dir as open_beneath reaches it: a link is not
// followed, a mount point is refused (EXDEV).
int kept_stat(const HeldDir& dir, const std::string& name, const std::string& base,
              struct stat& st) {
    struct statx sx;
    if (::statx(dir.fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return -1;
    const MountPlace to = inner::place_from(sx);
    if (other_mount(dir.place, to)) {
        note_refusal(EXDEV, "'" + base + "/" + name +
                                "' is a mount point: nothing is reached across it");
        errno = EXDEV;
        return -1;
    }
    st = {};
    st.st_dev = to.dev;
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    return 0;
}

int held_stat(const std::string& path, struct stat& st, bool follow) {
    if (path.back() != '/') {
        std::shared_ptr<HeldDir> dir;
        std::string name, base;
        const int kept = inner::held_folder_of(path, dir, name, &base);
        if (kept < 0)
            return -1;
        if (kept > 0)
            return kept_stat(*dir, name, base, st);
    }
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return -1;
    if (top < 0)
        return walked_stat(path, st, follow);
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

int lstat_at(const std::string& path, struct stat& st) { return held_stat(path, st, false); }

int stat_at(const std::string& path, struct stat& st) { return held_stat(path, st, true); }

namespace {

int open_once(const std::string& path, int flags, mode_t mode, bool again = true) {
    if (!path.empty() && path.back() != '/') {
        std::shared_ptr<HeldDir> dir;
        std::string name, base;
        const int kept = inner::held_folder_of(path, dir, name, &base);
        if (kept < 0)
            return -1;
        if (kept > 0) {
            const int fd = beneath(dir->fd, {name}, flags, mode, base);
            // A kept folder removed since: the path is reached afresh, once.
            if (fd >= 0 || errno != ENOENT || !again || !inner::folder_gone(dir->fd))
                return fd;
            forget_held_subfolders();
            return open_once(path, flags, mode, false);
        }
    }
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

int refuse_theirs(const std::string& path, uid_t owner) {
    note_refusal(EPERM, "'" + path + "' is a file " + whose_text(owner) +
                            ", which is never written: name a file of your own");
    errno = EPERM;
    return -1;
}

}  // namespace

int open_at(const std::string& path, int flags, mode_t mode) {
    // A private folder of temporary files gets its files only from the makers that note them
    // first (make_private_temp), which an end at once waits for: by path a file there is
    // opened, never made, so that nothing lands in the folder once that end has emptied it.
    if ((flags & O_CREAT) != 0 && (flags & O_TMPFILE) != O_TMPFILE &&
        inner::in_private_folder(path))
        return open_once(path, flags & ~(O_CREAT | O_EXCL), mode);
    if ((flags & O_CREAT) == 0 || (flags & O_TMPFILE) == O_TMPFILE)
        return open_once(path, flags, mode);
    // A file made here gets its mode by its descriptor: a default ACL of the folder would
    // grant the group or others more than the mask allows.
    int fd = open_once(path, (flags & ~O_TRUNC) | O_EXCL, 0600);
    if (fd >= 0) {
        if (::fchmod(fd, masked_mode(mode & 07777)) != 0) {
            close_keeping_errno(fd);
            return -1;
        }
        return fd;
    }
    if (errno != EEXIST || (flags & O_EXCL) != 0)
        return -1;
    // Another user may have made the name first (in a shared folder): the file opened is
    // emptied and written only when it is the user's own. It is opened without waiting, for
    // without O_CREAT the kernel's guard of FIFOs in shared folders no longer holds: a FIFO
    // planted there would hold the open until someone read it.
    fd = open_once(path, (flags & ~O_CREAT & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY, mode);
    struct stat st;
    if (fd < 0) {
        // A FIFO no one reads (ENXIO): whoever's it is, it is not waited for.
        const int err = errno;
        const bool follow = (flags & O_NOFOLLOW) == 0;
        if (err != ENXIO || (follow ? stat_at(path, st) : lstat_at(path, st)) != 0) {
            errno = err;
            return -1;
        }
        if (!own_file(st.st_uid))
            return refuse_theirs(path, st.st_uid);
        note_refusal(ENXIO, "'" + path + "' is a pipe no program reads from");
        errno = ENXIO;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    if (!own_file(st.st_uid)) {
        ::close(fd);
        return refuse_theirs(path, st.st_uid);
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
