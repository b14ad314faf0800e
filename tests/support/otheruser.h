// Symbolic links of another user (neither the running user nor root), for the tests of what
// is never followed: as root a link given to another account. And user namespaces whose root
// is not the host's, where the host's root and every other unmapped user show the overflow id
// (nobody): the host's own links at the top of the file system, and a second unmapped user's.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "privatens.h"

namespace testsupport {

// An account that is neither root nor, in the tests, the running user.
constexpr uid_t other_uid = 65534;

// Makes link a symbolic link to target that belongs to other_uid (root only); false with
// errno otherwise. The link is given away under a name of its own and only then put in
// place: a run that meets it finds it the other user's from the start, never root's.
inline bool make_others_link(const std::string& target, const std::string& link) {
    const std::string made = link + ".others-link";
    if (::symlink(target.c_str(), made.c_str()) != 0)
        return false;
    if (::lchown(made.c_str(), other_uid, other_uid) == 0 &&
        ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, link.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int err = errno;
    ::unlink(made.c_str());
    errno = err;
    return false;
}

// Why a file reached through link, another user's, is not opened.
inline std::string others_link_refusal(const std::string& link) {
    return "'" + link +
           "' is a symbolic link of another user, which is never followed: name the file by a "
           "path that does not pass through it";
}

// A link of the host's root at the top of the file system that leads to a folder (/sbin of
// a merged /usr), and that folder; false where there is none.
inline bool host_top_link(std::string& link, std::string& behind) {
    for (const char* name : {"/sbin", "/bin", "/lib", "/lib64"}) {
        struct stat st;
        char real[PATH_MAX];
        if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == 0 &&
            ::realpath(name, real) && std::strcmp(real, name) != 0) {
            link = name;
            behind = real;
            return true;
        }
    }
    return false;
}

// The user id of the tests' second unmapped user, for the cases inside a user namespace: an
// id of no account that the namespace does not map, so that it shows the overflow id there
// as the host's root does, without being the overflow id itself.
constexpr uid_t unmapped_uid = 1234;

// The id the namespace of in_namespace_without_root maps to its root, as root runs it.
constexpr uid_t namespace_root_uid = 4242;

// Runs body in a child in a user and mount namespace of its own whose root is not the host's
// root (as root: namespace_root_uid, mapped by this process; else the running user), so that
// the host's root and every other unmapped user show the overflow id. Answers what body
// said; "skip: why" where this cannot be made.
inline std::string in_namespace_without_root(const std::function<std::string()>& body) {
    int ready[2] = {-1, -1}, go[2] = {-1, -1}, report[2] = {-1, -1};
    // What failed, with the pipes made so far closed.
    const auto failed = [&](const char* what) {
        const int err = errno;
        for (const int fd : {ready[0], ready[1], go[0], go[1], report[0], report[1]})
            if (fd >= 0)
                ::close(fd);
        return std::string("skip: ") + what + ": " + std::strerror(err);
    };
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0 ||
        ::pipe2(report, O_CLOEXEC) != 0)
        return failed("pipe");
    const bool root = ::geteuid() == 0;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return failed("fork");
    if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        ::close(report[0]);
        const auto say = [&](const std::string& text) {
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        };
        const bool shared = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        const int err = errno;
        (void)!::write(ready[1], shared ? "y" : "n", 1);
        if (!shared)
            say(std::string("skip: no user namespace: ") + std::strerror(err));
        char c = 0;
        if (::read(go[0], &c, 1) != 1 || c != 'y')
            say("skip: the namespace's ids could not be mapped");
        if (!root && (!detail::write_proc("/proc/self/setgroups", "deny") ||
                      !detail::write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                      !detail::write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
            say(std::string("skip: no id map: ") + std::strerror(errno));
        // Mapped by the parent, the child still has the host's root's ids until it takes the
        // namespace's own.
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(0, 0, 0) != 0 ||
                     ::setresuid(0, 0, 0) != 0))
            say(std::string("skip: the namespace's root cannot be taken: ") +
                std::strerror(errno));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            say(std::string("skip: no mounts of its own: ") + std::strerror(errno));
        say(body());
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(report[1]);
    char c = 0;
    const bool shared = ::read(ready[0], &c, 1) == 1 && c == 'y';
    bool mapped = shared;
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string map = "0 " + std::to_string(namespace_root_uid) + " 1";
    if (mapped && root)
        mapped = detail::write_proc((proc + "/uid_map").c_str(), map) &&
                 detail::write_proc((proc + "/gid_map").c_str(), map);
    // Only a child in its namespace waits for the answer: one without it may be gone, and a
    // write to its pipe would end this process (a sanitizer's thread keeps it out of one).
    if (shared)
        (void)!::write(go[1], mapped ? "y" : "n", 1);
    ::close(go[1]);
    ::close(ready[0]);
    return detail::child_said(pid, report[0]);
}

// The kernel's overflow user and group ids, which a user namespace shows for every id it
// does not map; 65534 where they cannot be read.
inline uid_t overflow_id(const char* which = "uid") {
    unsigned long id = 65534;
    if (std::FILE* f = std::fopen((std::string("/proc/sys/kernel/overflow") + which).c_str(), "r")) {
        if (std::fscanf(f, "%lu", &id) != 1)
            id = 65534;
        std::fclose(f);
    }
    return static_cast<uid_t>(id);
}

// Enters a user namespace of its own that maps the process's user and group, alone, to
// user and group (as unshare -U --map-user --map-group does, for any user); empty, or why
// not. The process must have one thread.
inline std::string enter_user_namespace(uid_t user, gid_t group) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A process that changed its ids is not dumpable, which gives its files in /proc to root:
    // it could not write its own maps.
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    if (::unshare(CLONE_NEWUSER) != 0)
        return std::string("no user namespace: ") + std::strerror(errno);
    if (!detail::write_proc("/proc/self/setgroups", "deny"))
        return std::string("setgroups: ") + std::strerror(errno);
    if (!detail::write_proc("/proc/self/uid_map",
                            std::to_string(user) + " " + std::to_string(uid) + " 1"))
        return std::string("no uid map: ") + std::strerror(errno);
    if (!detail::write_proc("/proc/self/gid_map",
                            std::to_string(group) + " " + std::to_string(gid) + " 1"))
        return std::string("no gid map: ") + std::strerror(errno);
    return std::string();
}

// Runs body in a child in a user namespace whose only id is the user's own, mapped to the
// overflow ids (unshare -U --map-user=65534 --map-group=65534): every file shows the overflow
// id as its owner, the user's own as well as root's and every other user's. Answers what body
// said; "skip: why" where this cannot be made.
inline std::string in_namespace_as_overflow(const std::function<std::string()>& body) {
    return in_child([&] {
        const std::string why = enter_user_namespace(overflow_id("uid"), overflow_id("gid"));
        return why.empty() ? body() : "skip: " + why;
    });
}

// Runs body in in_namespace_without_root with a link of the host's root at the top of the
// file system that leads to a folder (host_top_link): from there both show the overflow id.
inline std::string behind_a_top_link_of_unmapped_root(
    const std::function<std::string(const std::string& link, const std::string& behind)>& body) {
    std::string link, behind;
    if (!host_top_link(link, behind))
        return "skip: no link of root's at the top of the file system";
    return in_namespace_without_root([&] { return body(link, behind); });
}

}  // namespace testsupport
