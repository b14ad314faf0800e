// A mount namespace of a test's own, for the whole-run tests that need mounts: the mounts
// never enter the host's mount table. Without root it lies in a user namespace of its own.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "privatens.h"

namespace wholerun {

// Whether a mount table (a mountinfo file of /proc) has a mount point at path.
inline bool has_mount(const std::string& mountinfo, const std::string& path) {
    std::ifstream in(mountinfo);
    std::string line;
    while (std::getline(in, line))
        if (line.find(" " + path + " ") != std::string::npos)
            return true;
    return false;
}

// A mount namespace of its own, held by a child process: its mounts never enter the host's
// mount table, and the kernel drops them when the child ends, however the test ends. Runs
// enter it through mount_ns(); the test looks into it through inside().
class MountSpace {
public:
    struct Mount {
        std::string source;
        std::string target;
        const char* type;
        unsigned long flags;
        std::string data;  // options; empty for none
    };

    explicit MountSpace(const std::vector<Mount>& mounts) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(hold_) != 0) {
            why_ = std::strerror(errno);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(hold_[1]);
            auto fail = [&](const std::string& what) {
                const std::string text = what + ": " + std::strerror(errno) + "\n";
                (void)!write(ready[1], text.data(), text.size());
                _exit(1);
            };
            // The child goes with the test, even a test that is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Not root: in a user namespace of its own, as unshare -Urm makes it.
            if (const std::string why = testsupport::enter_private_mounts(); !why.empty()) {
                errno = 0;
                fail(why);
            }
            for (const Mount& m : mounts)
                if (mount(m.source.empty() ? nullptr : m.source.c_str(), m.target.c_str(), m.type,
                          m.flags, m.data.empty() ? nullptr : m.data.c_str()) != 0)
                    fail("mount " + m.target);
            (void)!write(ready[1], "ok\n", 3);
            char c;
            while (read(hold_[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(hold_[0]);
        std::string said;
        char buf[512];
        for (ssize_t n; said.find('\n') == std::string::npos &&
                        (n = read(ready[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        close(ready[0]);
        ok_ = said == "ok\n";
        if (!ok_)
            why_ = said.empty() ? "the mounting child ended" : said.substr(0, said.size() - 1);
    }
    ~MountSpace() {
        if (hold_[1] >= 0)
            close(hold_[1]);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    MountSpace(const MountSpace&) = delete;
    MountSpace& operator=(const MountSpace&) = delete;

    // Mounts m in the namespace now, where a run inside sees it at once: empty, or why not.
    std::string add(const Mount& m) const {
        const pid_t pid = fork();
        if (pid == 0) {
            for (const std::string& ns : {user_ns(), mount_ns()}) {
                if (ns.empty())
                    continue;
                const int fd = open(ns.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || setns(fd, 0) != 0)
                    _exit(2);
                close(fd);
            }
            _exit(mount(m.source.empty() ? nullptr : m.source.c_str(), m.target.c_str(), m.type,
                        m.flags, m.data.empty() ? nullptr : m.data.c_str()) == 0
                      ? 0
                      : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0
                   ? std::string()
                   : "mount " + m.target + " failed (status " + std::to_string(status) + ")";
    }

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    std::string mount_ns() const { return proc() + "/ns/mnt"; }
    // The user namespace the mounts were made in where the test is not root; empty for root.
    std::string user_ns() const { return geteuid() == 0 ? std::string() : proc() + "/ns/user"; }
    std::string inside(const std::string& path) const { return proc() + "/root" + path; }
    bool mounted(const std::string& path) const { return has_mount(proc() + "/mountinfo", path); }

private:
    std::string proc() const { return "/proc/" + std::to_string(pid_); }

    pid_t pid_ = -1;
    int hold_[2] = {-1, -1};
    bool ok_ = false;
    std::string why_;
};

}  // namespace wholerun
