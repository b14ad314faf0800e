/*
 * Opens a folder only when the folders on the way to it, and the folder itself, belong to the user
 * or root and are not open to writing by others. The path is made absolute, then walk_path runs a
 * check on each folder it reaches, and the outcome becomes either a descriptor or a filled
 * GuardStop with errno set. The check and the code after the walk share why and last, so a refusal
 * recorded during the walk is returned as it stands.
 */
#include "platform/guardedfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/linktrust.h"

namespace platform {

// The sticky bit excuses both write bits: 0775 and 0777 give true, 01777 gives false.
bool writable_by_others(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0;
}

int open_guarded_folder(const std::string& path, GuardStop& why) {
    why = GuardStop();
    const auto stop = [&](GuardStop::Why w, const std::string& at, int err) {
        why.why = w;
        why.at = at;
        why.error = errno = err;
        return -1;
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
    PathWalk walk;
    walk.whole = true;
    walk.resolved_names = true;
    // Each folder on the way, "/" first, belongs to the user or root, and nobody else may
    // write it without the sticky bit.
    // The folder each check saw last is the one the walk leads to.
    std::string last = full;
    walk.check = [&](int fd, const std::string& at) {
        last = at;
        struct stat st {};
        GuardStop::Why w = GuardStop::Why::none;
        // why stays at none here, so the code after the walk reports the failure from walk.at and
        // walk.error.
        if (::fstat(fd, &st) != 0)
            return false;
        const Owner owner = owner_of(st.st_uid);
        if (owner == Owner::untold)
            w = GuardStop::Why::untold;
        else if (owner == Owner::other)
            w = GuardStop::Why::other_owner;
        else if (writable_by_others(st.st_mode))
            w = GuardStop::Why::shared;
        if (w == GuardStop::Why::none)
            return true;
        why.owner = st.st_uid;
        why.mode = st.st_mode;
        stop(w, at, EPERM);
        return false;
    };
    const int fd = walk_path(full, walk);
    if (fd >= 0) {
        struct stat st {};
        // An owner that passed the check may still be unmapped: that is let through on the way,
        // but not for the folder the walk ends at.
        if (::fstat(fd, &st) != 0 || !unmapped_owner(st.st_uid))
            return fd;
        ::close(fd);
        why.owner = st.st_uid;
        why.mode = st.st_mode;
        return stop(GuardStop::Why::unmapped, last, EPERM);
    }
    // The check has already filled in why, with the folder it stopped at.
    if (why.why != GuardStop::Why::none)
        return fd;
    if (walk.why != PathWalk::Why::other_users_link)
        return stop(GuardStop::Why::failed, walk.at, walk.error);
    why.owner = walk.link_owner;
    return stop(link_trust(walk.link_owner) == LinkTrust::untold ? GuardStop::Why::untold
                                                                  : GuardStop::Why::others_link,
                walk.at, EPERM);
}

}  // namespace platform
