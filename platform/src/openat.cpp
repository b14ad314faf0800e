#include "platform/openat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "inner.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"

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

int held_stat(const std::string& path, struct stat& st, bool follow) {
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
    // emptied and written only when it is the user's own.
    fd = open_once(path, flags & ~O_CREAT & ~O_TRUNC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        note_refusal(EPERM, "'" + path + "' is a file of " + owner_text(st.st_uid) +
                                ", which is never written: name a file of your own");
        errno = EPERM;
        return -1;
    }
    if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    return fd;
}

}  // namespace platform
