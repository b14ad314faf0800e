#include "platform/openat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "inner.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"

namespace platform {

using inner::beneath;
using inner::close_keeping_errno;
using inner::held_parts;

int lstat_at(const std::string& path, struct stat& st) {
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return -1;
    if (top < 0)
        return ::lstat(path.c_str(), &st);
    const int fd = rest.empty() ? top : beneath(top, rest, O_PATH | O_NOFOLLOW, 0, base);
    if (fd != top)
        close_keeping_errno(top);
    if (fd < 0)
        return -1;
    const int rc = ::fstat(fd, &st);
    close_keeping_errno(fd);
    return rc;
}

int stat_at(const std::string& path, struct stat& st) {
    if (!below_held_folder(path))
        return ::stat(path.c_str(), &st);
    return lstat_at(path, st);
}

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
