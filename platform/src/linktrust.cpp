#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/linktrust.h"

namespace platform {

namespace {

// The id that files of ids this user namespace does not map show; none (-1) where root is
// mapped, as outside any user namespace. Read each time, for a process may enter another
// namespace, and only for an owner that is neither the user nor root.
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

LinkTrust link_trust(uid_t owner) {
    if (owner == ::geteuid() || owner == 0)
        return LinkTrust::follow;
    // The overflow id hides who made the link: root (/bin -> usr/bin) or any user the
    // namespace does not map, who could lead a run to a folder of theirs or onto the user's
    // own files. Nothing tells which, so it is never followed.
    return trusted_owner(owner) ? LinkTrust::unmapped : LinkTrust::refuse;
}

bool trusted_owner(uid_t uid) {
    return uid == ::geteuid() || uid == 0 || unmapped_owner(uid);
}

bool unmapped_owner(uid_t uid) {
    if (uid == ::geteuid() || uid == 0)
        return false;
    const uid_t overflow = unmapped_root_id();
    return overflow != static_cast<uid_t>(-1) && uid == overflow;
}

std::string owner_text(uid_t uid) {
    std::vector<char> buf(1024);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    const std::string id = "uid " + std::to_string(uid);
    return found && found->pw_name && *found->pw_name
               ? "user '" + std::string(found->pw_name) + "' (" + id + ")"
               : id;
}

}  // namespace platform
