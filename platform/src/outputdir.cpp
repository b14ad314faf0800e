// Opening the output folder: the way to it follows links only as far as the project folder,
// and what is held is the folder reached, never its name.
#include "platform/outputdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/walk.h"

namespace platform {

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

bool OutputDir::same_as(const OutputDir& other) const {
    struct stat a;
    struct stat b;
    return is_open() && other.is_open() && ::fstat(fd_, &a) == 0 && ::fstat(other.fd_, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
