#include "platform/fileops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/heldfolder.h"

namespace platform {

namespace {

void close_keeping_errno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

// Calls op(dirfd, name, AT_SYMLINK_NOFOLLOW) on the folder of path's last part: a link
// there is followed (by the walk, outside the held folder) only where it may be; a path that
// names the held folder itself or ends in a separator (FolderAt answers EISDIR) is taken as
// "." in the folder it names.
template <class Op>
int on_path(const std::string& path, Op op) {
    FolderAt at;
    if (at.open(path, false, true))
        return op(at.fd(), at.name().c_str(), AT_SYMLINK_NOFOLLOW);
    if (errno != EISDIR)
        return -1;
    const int fd = open_at(path, O_PATH | O_DIRECTORY);
    if (fd < 0)
        return -1;
    const int rc = op(fd, ".", 0);
    close_keeping_errno(fd);
    return rc;
}

// mkdir and rmdir take "a/b/" as "a/b".
std::string without_end_separators(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.substr(0, end);
}

}  // namespace

int access_at(const std::string& path, int mode) {
    return on_path(path, [mode](int dir, const char* name, int flags) {
        return ::faccessat(dir, name, mode, flags);
    });
}

int make_folder(const std::string& path, mode_t mode) {
    FolderAt at;
    if (!at.open(without_end_separators(path))) {
        if (errno == EISDIR)
            errno = EEXIST;  // the held folder itself
        return -1;
    }
    return make_folder_in(at.fd(), at.name(), mode) ? 0 : -1;
}

int remove_folder(const std::string& path) {
    FolderAt at;
    if (!at.open(without_end_separators(path)))
        return -1;
    const int rc = ::unlinkat(at.fd(), at.name().c_str(), AT_REMOVEDIR);
    // A folder the run kept open may be the one gone.
    if (rc == 0 && at.held())
        forget_held_subfolders();
    return rc;
}

int chmod_at(const std::string& path, mode_t mode) {
    return on_path(path, [mode](int dir, const char* name, int flags) {
        return ::fchmodat(dir, name, mode, flags);
    });
}

DIR* open_folder(const std::string& path) {
    const int fd = open_at(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        close_keeping_errno(fd);
    return dir;
}

std::FILE* open_file_write(const std::string& path) {
    const int fd = open_at(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "w");
    if (!f)
        close_keeping_errno(fd);
    return f;
}

std::string real_path(const std::string& path) {
    // Reached as a file is opened, and named by what the kernel says it reached.
    const int fd = open_at(path, O_PATH);
    if (fd < 0)
        return std::string();
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    close_keeping_errno(fd);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf) || buf[0] != '/') {
        if (n >= 0)
            errno = ENAMETOOLONG;
        return std::string();
    }
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace platform
