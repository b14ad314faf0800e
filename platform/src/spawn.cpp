#include "platform/spawn.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

long spawn(const std::vector<std::string>& argv, std::string* error, bool detached) {
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = "no program to start";
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        if (error)
            *error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    if (detached)
        std::thread([pid] { wait_process(pid); }).detach();
    return pid;
}

int wait_process(long pid) {
    int status = 0;
    pid_t rc;
    do
        rc = ::waitpid(static_cast<pid_t>(pid), &status, 0);
    while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1;
}

int run_process(const std::vector<std::string>& argv, std::string* error) {
    long pid = spawn(argv, error);
    return pid < 0 ? -1 : wait_process(pid);
}

bool dde_execute(const std::string&, const std::string&, const std::string&) {
    return false;
}

}  // namespace platform
