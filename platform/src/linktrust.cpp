#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/linktrust.h"

namespace platform {

namespace {

// What follows is safe in a signal handler (the clean-up of an end at once asks whose a
// folder is): plain system calls, no allocation. None changes errno: an owner is asked
// between a failed call and the errno its caller reports.
struct KeepErrno {
    const int saved = errno;
    ~KeepErrno() { errno = saved; }
};

// Hands each unsigned number of the file path to take, in order; how many there were, -1
// where it cannot be read.
template <class Take>
int each_number(const char* path, Take take) {
    const KeepErrno keep;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[256];
    int count = 0;
    bool in_number = false;
    unsigned long long value = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                count = -1;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                value = value * 10 + static_cast<unsigned long long>(buf[i] - '0');
                in_number = true;
            } else if (in_number) {
                take(value);
                ++count;
                value = 0;
                in_number = false;
            }
        }
    }
    ::close(fd);
    if (count >= 0 && in_number) {
        take(value);
        ++count;
    }
    return count;
}

// The kernel's overflow id, 65534 where it cannot be read. The same in every namespace: read
// once.
unsigned long long overflow_id(const char* path, std::atomic<long long>& cached) {
    long long id = cached.load(std::memory_order_relaxed);
    if (id < 0) {
        unsigned long long read = 65534;
        if (each_number(path, [&](unsigned long long v) { read = v; }) != 1 ||
            read > 0xffffffffULL)
            read = 65534;
        id = static_cast<long long>(read);
        cached.store(id, std::memory_order_relaxed);
    }
    return static_cast<unsigned long long>(id);
}

std::atomic<long long> overflow_uid_cache{-1};
std::atomic<long long> overflow_gid_cache{-1};

uid_t overflow_user() {
    return static_cast<uid_t>(overflow_id("/proc/sys/kernel/overflowuid", overflow_uid_cache));
}

gid_t overflow_group() {
    return static_cast<gid_t>(overflow_id("/proc/sys/kernel/overflowgid", overflow_gid_cache));
}

// What the namespace the process is in maps, read each time: a process may enter another.
// A map that cannot be read counts as a namespace's.
void read_namespace(OwnerIds& ids) {
    // Each line: the first id inside, the first outside, how many.
    unsigned long long line[3] = {0, 0, 0};
    int at = 0;
    bool whole = false, outside_root = false;
    const int n = each_number("/proc/self/uid_map", [&](unsigned long long v) {
        line[at++] = v;
        if (at < 3)
            return;
        at = 0;
        whole = whole || (line[0] == 0 && line[1] == 0 && line[2] == 0xffffffffULL);
        outside_root = outside_root || (line[1] == 0 && line[2] > 0);
    });
    ids.all_mapped = whole;
    outside_root = outside_root || n < 0;
    // The kernel's own files belong to the host's root, whatever namespace reads them: what
    // they show is what the host's root shows here, in a namespace nested in another too,
    // whose map names the outer namespace's ids only.
    struct stat st {};
    const KeepErrno keep;
    ids.root_mapped = ::stat("/proc/sys/kernel/overflowuid", &st) == 0
                          ? st.st_uid != ids.overflow_user
                          : outside_root;
}

}  // namespace

OwnerIds running_ids() {
    OwnerIds ids;
    ids.user = ::geteuid();
    ids.group = ::getegid();
    ids.overflow_user = overflow_user();
    ids.overflow_group = overflow_group();
    read_namespace(ids);
    return ids;
}

bool owners_untold(const OwnerIds& ids) {
    return !ids.all_mapped && ids.user == ids.overflow_user;
}

Owner owner_of(uid_t owner, const OwnerIds& ids) {
    if (owner == ids.overflow_user && owners_untold(ids))
        return Owner::untold;
    if (owner == ids.user)
        return Owner::user;
    if (owner == 0)
        return Owner::root;
    if (owner == ids.overflow_user && !ids.all_mapped && !ids.root_mapped)
        return Owner::unmapped;
    return Owner::other;
}

Owner owner_of(uid_t owner) {
    OwnerIds ids;
    ids.user = ::geteuid();
    ids.overflow_user = overflow_user();
    // Only the overflow id depends on the namespace.
    if (owner == ids.overflow_user)
        read_namespace(ids);
    return owner_of(owner, ids);
}

bool own_file(uid_t owner) { return owner_of(owner) == Owner::user; }

bool own_group(gid_t group, const OwnerIds& ids) {
    return group == ids.group && !(group == ids.overflow_group && !ids.all_mapped);
}

bool own_group(gid_t group) {
    OwnerIds ids;
    ids.group = ::getegid();
    ids.overflow_group = overflow_group();
    if (group == ids.overflow_group)
        read_namespace(ids);
    return own_group(group, ids);
}

bool owners_untold() {
    OwnerIds ids;
    ids.user = ::geteuid();
    ids.overflow_user = overflow_user();
    if (ids.user != ids.overflow_user)
        return false;
    read_namespace(ids);
    return owners_untold(ids);
}

std::string untold_owners_text() {
    return "you run as uid " + std::to_string(::geteuid()) +
           ", the overflow id of this user namespace, which the files of every user it does "
           "not map show as their owner too, so owners cannot be told apart";
}

std::string untold_owners_advice() {
    return "Run outside the namespace, or in one that gives your user an id of its own (as "
           "unshare -Ur does).";
}

LinkTrust link_trust(uid_t owner) {
    switch (owner_of(owner)) {
    case Owner::user:
    case Owner::root:
        return LinkTrust::follow;
    // The overflow id hides who made the link: root (/bin -> usr/bin) or any user the
    // namespace does not map, who could lead a run to a folder of theirs or onto the user's
    // own files. Nothing tells which, so it is never followed.
    case Owner::unmapped:
        return LinkTrust::unmapped;
    case Owner::untold:
        return LinkTrust::untold;
    case Owner::other:
        break;
    }
    return LinkTrust::refuse;
}

bool trusted_owner(uid_t uid) {
    const Owner owner = owner_of(uid);
    return owner == Owner::user || owner == Owner::root || owner == Owner::unmapped;
}

bool unmapped_owner(uid_t uid) { return owner_of(uid) == Owner::unmapped; }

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

std::string whose_text(uid_t owner) {
    return owner_of(owner) == Owner::untold
               ? "whose owner cannot be told (" + untold_owners_text() + ")"
               : "of " + owner_text(owner);
}

}  // namespace platform
