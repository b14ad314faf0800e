#include "platform/heldfolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/filewriter.h"

namespace platform {

namespace {

struct Held {
    std::mutex lock;
    std::string folder;
    std::vector<std::string> parts;
    int fd = -1;
};

Held& held() {
    static Held h;
    return h;
}

// The parts of an absolute path, "." and empty parts dropped and ".." taken back as text:
// the held folder is compared by its name, never by what a link on the way leads to.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    return parts;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return path;
    return std::string(buf) + "/" + path;
}

// Below the held folder: a copy of its descriptor, and the parts of path below it. -1 (errno
// untouched) for a path elsewhere.
int held_parts(const std::string& path, std::vector<std::string>& rest) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.fd < 0 || path.empty())
        return -1;
    std::vector<std::string> parts = split(absolute(path));
    if (parts.size() < h.parts.size())
        return -1;
    for (std::size_t i = 0; i < h.parts.size(); ++i)
        if (parts[i] != h.parts[i])
            return -1;
    const int err = errno;
    const int fd = ::fcntl(h.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    errno = err;
    rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(h.parts.size()), parts.end());
    return fd;
}

void close_keeping_errno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

// Makes name in the folder of dir, private whatever the mask or an inherited ACL: the mode
// is set on the made folder itself.
bool make_private(int dir, const std::string& name) {
    const mode_t mode = private_folder_mode();
    if (::mkdirat(dir, name.c_str(), mode) != 0)
        return errno == EEXIST;
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, mode) == 0;
        close_keeping_errno(fd);
        return ok;
    }
    // A mask that leaves the owner no read: the name was made a moment ago, and the call
    // never follows a link.
    return ::fchmodat(dir, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

// Walks parts from the folder of fd (which it takes over), one at a time without following
// a link; the folder reached, or -1 with errno.
int walk(int fd, const std::vector<std::string>& parts, std::size_t count, bool make) {
    for (std::size_t i = 0; i < count; ++i) {
        int next = ::openat(fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && make && make_private(fd, parts[i]))
            next = ::openat(fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A link met with O_PATH and O_DIRECTORY reads as no folder: it is named as a link.
            struct stat st;
            if (errno == ENOTDIR && ::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                errno = ELOOP;
            close_keeping_errno(fd);
            return -1;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

}  // namespace

mode_t private_folder_mode() { return (new_file_mode() | 0111) & 0755; }

void hold_folder(const std::string& folder, int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = copy;
    h.folder = copy >= 0 ? folder : std::string();
    h.parts = split(absolute(folder));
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
}

bool FolderAt::open(const std::string& path, bool make) {
    close();
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top == -2)
        return false;
    if (top >= 0) {
        if (rest.empty() || path.back() == '/') {
            ::close(top);
            errno = EISDIR;
            return false;
        }
        fd_ = walk(top, rest, rest.size() - 1, make);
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
    const std::size_t slash = path.rfind('/');
    if (slash + 1 == path.size()) {
        errno = EISDIR;
        return false;
    }
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0                 ? std::string("/")
                                                         : path.substr(0, slash);
    fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

bool make_folders(const std::string& path) {
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top == -2)
        return false;
    if (top >= 0) {
        const int fd = walk(top, rest, rest.size(), true);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (prefix.empty() || prefix.back() == '/')
            continue;
        struct stat st;
        if (::stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
            continue;
        }
        if (::mkdir(prefix.c_str(), 0777) != 0 &&
            !(errno == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return false;
    }
    return true;
}

int lstat_at(const std::string& path, struct stat& st) {
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top == -2)
        return -1;
    if (top < 0)
        return ::lstat(path.c_str(), &st);
    if (rest.empty()) {
        const int rc = ::fstat(top, &st);
        close_keeping_errno(top);
        return rc;
    }
    const int dir = walk(top, rest, rest.size() - 1, false);
    if (dir < 0)
        return -1;
    const int rc = ::fstatat(dir, rest.back().c_str(), &st, AT_SYMLINK_NOFOLLOW);
    close_keeping_errno(dir);
    return rc;
}

int stat_at(const std::string& path, struct stat& st) {
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top >= 0)
        ::close(top);
    if (top == -1)
        return ::stat(path.c_str(), &st);
    return top == -2 ? -1 : lstat_at(path, st);
}

int open_at(const std::string& path, int flags, mode_t mode) {
    std::vector<std::string> rest;
    const int top = held_parts(path, rest);
    if (top == -2)
        return -1;
    if (top < 0)
        return ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (rest.empty()) {
        const int fd = ::openat(top, ".", flags | O_CLOEXEC, mode);
        close_keeping_errno(top);
        return fd;
    }
    const int dir = walk(top, rest, rest.size() - 1, false);
    if (dir < 0)
        return -1;
    const int fd = ::openat(dir, rest.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    close_keeping_errno(dir);
    return fd;
}

}  // namespace platform
