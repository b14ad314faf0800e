// A mount namespace of a child's own, for the tests that mount: as root a plain one, else
// inside a user namespace of its own (as unshare -Urm makes it), so that the tests run
// unprivileged too. The mounts never reach the host and go with the child.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace testsupport {

namespace detail {

inline bool write_proc(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

}  // namespace detail

// Enters a mount namespace of its own (and, when not root, a user namespace that maps the
// user to root); empty, or why it could not.
inline std::string enter_private_mounts() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace: ") + std::strerror(errno);
        if (!detail::write_proc("/proc/self/setgroups", "deny") ||
            !detail::write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !detail::write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("no id map: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no private mounts: ") + std::strerror(errno);
    return std::string();
}

namespace detail {

// What the child pid wrote to fd until it ended (fd is closed), with the child's own
// failures (a crash, an exit) said as well.
inline std::string child_said(pid_t pid, int fd) {
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += " (the child ended with status " + std::to_string(status) + ")";
    return said;
}

}  // namespace detail

// Runs body in a child process and answers what it said; the child's own failures (a crash,
// an exit) are said as well.
inline std::string in_child(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::string("fork: ") + std::strerror(err);
    }
    if (pid == 0) {
        ::close(report[0]);
        const std::string said = body();
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    return detail::child_said(pid, report[0]);
}

// Runs body in a child in a mount namespace of its own and answers what body said. A body
// says "skip: why" where the machine cannot do what it needs (the caller then skips);
// "skip: ..." too where no namespace can be made.
inline std::string in_private_mounts(const std::function<std::string()>& body) {
    return in_child([&] {
        const std::string why = enter_private_mounts();
        return why.empty() ? body() : "skip: " + why;
    });
}

}  // namespace testsupport
