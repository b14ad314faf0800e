#include "platform/guardedfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/heldfolder.h"

namespace platform {

bool writable_by_others(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0;
}

namespace {

// The id that files of ids this user namespace does not map show; none (-1) where root is
// mapped, as outside any user namespace.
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
    static const uid_t overflow = unmapped_root_id();
    return uid == ::geteuid() || uid == 0 ||
           (overflow != static_cast<uid_t>(-1) && uid == overflow);
}

int open_guarded_folder(const std::string& path, GuardStop& why) {
    why = GuardStop();
    std::vector<int> fds;  // the folders from "/" down to where the walk is
    std::string here = "/";
    const auto close_all = [&] {
        const int err = errno;
        for (const int fd : fds)
            ::close(fd);
        fds.clear();
        errno = err;
    };
    const auto stop = [&](GuardStop::Why w, const std::string& at, int err) {
        close_all();
        why.why = w;
        why.at = at;
        why.error = err;
        errno = err;
        return -1;
    };
    const auto below = [](const std::string& dir, const std::string& name) {
        return dir == "/" ? "/" + name : dir + "/" + name;
    };
    // Whether the folder of fd may be taken; it stops the walk when not.
    const auto check = [&](int fd, const std::string& at) {
        struct stat st {};
        GuardStop::Why w = GuardStop::Why::none;
        int err = EPERM;
        if (::fstat(fd, &st) != 0)
            w = GuardStop::Why::failed, err = errno;
        else if (!S_ISDIR(st.st_mode))
            w = GuardStop::Why::failed, err = ENOTDIR;
        else if (!trusted_owner(st.st_uid))
            w = GuardStop::Why::other_owner;
        else if (writable_by_others(st.st_mode))
            w = GuardStop::Why::shared;
        if (w == GuardStop::Why::none)
            return true;
        why.owner = st.st_uid;
        why.mode = st.st_mode;
        stop(w, at, err);
        return false;
    };
    if (path.empty())
        return stop(GuardStop::Why::failed, path, ENOENT);
    std::string full = path;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return stop(GuardStop::Why::failed, path, errno);
        full = std::string(cwd) + "/" + path;
    }
    if (full.size() >= PATH_MAX)
        return stop(GuardStop::Why::failed, path, ENAMETOOLONG);
    std::vector<std::string> todo = path_parts(full, false);  // backwards: the next at the end
    std::reverse(todo.begin(), todo.end());
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return stop(GuardStop::Why::failed, "/", errno);
    fds.push_back(root);
    if (!check(root, "/"))
        return -1;
    int links = 0;
    while (!todo.empty()) {
        const std::string part = todo.back();
        todo.pop_back();
        if (part == "..") {
            if (fds.size() > 1) {
                ::close(fds.back());
                fds.pop_back();
                here = here.substr(0, std::max<std::size_t>(here.rfind('/'), 1));
            }
            continue;
        }
        const std::string at = below(here, part);
        if (part.size() > NAME_MAX)
            return stop(GuardStop::Why::failed, at, ENAMETOOLONG);
        const int fd = ::openat(fds.back(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return stop(GuardStop::Why::failed, at, errno);
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
            // The link is read through what was opened: it cannot change on the way.
            char target[PATH_MAX];
            const ssize_t n = trusted_owner(st.st_uid) && ++links <= 40
                                  ? ::readlinkat(fd, "", target, sizeof target - 1)
                                  : -1;
            const int err = errno;
            ::close(fd);
            if (!trusted_owner(st.st_uid)) {
                why.owner = st.st_uid;
                why.mode = st.st_mode;
                return stop(GuardStop::Why::others_link, at, EPERM);
            }
            if (links > 40)
                return stop(GuardStop::Why::failed, at, ELOOP);
            if (n <= 0)
                return stop(GuardStop::Why::failed, at, n < 0 ? err : ENOENT);
            const std::string to(target, static_cast<std::size_t>(n));
            if (to[0] == '/') {
                while (fds.size() > 1) {
                    ::close(fds.back());
                    fds.pop_back();
                }
                here = "/";
            }
            std::vector<std::string> more = path_parts(to, false);
            todo.insert(todo.end(), more.rbegin(), more.rend());
            continue;
        }
        fds.push_back(fd);
        if (!check(fd, at))
            return -1;
        here = at;
    }
    const int reached = fds.back();
    fds.pop_back();
    close_all();
    return reached;
}


}  // namespace platform
