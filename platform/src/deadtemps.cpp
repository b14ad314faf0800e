// The removal of what processes that are gone left in a temporary folder: a file or private
// folder goes only when it is the user's and its lock can be taken at once, so that a live
// process's files stay.
#include "platform/tempfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/guardedfolder.h"
#include "platform/linktrust.h"
#include "tempinner.h"

namespace platform {

namespace {

// name in the folder of dir, when it is a regular file of this user whose lock can be taken
// at once.
bool remove_unlocked_at(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st, named;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && own_file(st.st_uid) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && inner::same_file(st, named))
        removed = ::unlinkat(dir, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

int remove_dead_temps(const std::string& parent,
                      const std::function<DeadEntry(const std::string&)>& pick) {
    GuardStop why;
    const int pfd = open_guarded_folder(inner::normal_parent(parent), why);
    if (pfd < 0)
        return 0;
    const int list = ::openat(pfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!dir) {
        if (list >= 0)
            ::close(list);
        ::close(pfd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const DeadEntry kind = pick(name);
        if (kind == DeadEntry::file) {
            removed += remove_unlocked_at(pfd, name.c_str());
            continue;
        }
        if (kind != DeadEntry::folder)
            continue;
        // A folder of this user's, private, whose lock can be taken at once: its process is
        // gone. A link in it is removed, never followed.
        const int fd = ::openat(pfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && own_file(st.st_uid) && (st.st_mode & 077) == 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            inner::remove_private_folder(pfd, name.c_str(), fd);
            removed += ::fstatat(pfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
        }
        ::close(fd);
    }
    ::closedir(dir);
    ::close(pfd);
    return removed;
}

}  // namespace platform
