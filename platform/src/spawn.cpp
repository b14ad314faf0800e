#include "platform/spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/freemem.h"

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
    int rc = 0;
    start_child(
        [&] { rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); });
    if (rc != 0) {
        if (error)
            *error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    if (detached)
        std::thread([pid] { wait_process(pid); }).detach();
    return pid;
}

bool on_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    std::string folders;
    if (const char* path = std::getenv("PATH")) {
        folders = path;
    } else if (const std::size_t n = ::confstr(_CS_PATH, nullptr, 0); n > 0) {
        folders.resize(n);
        ::confstr(_CS_PATH, folders.data(), n);
        folders.resize(n - 1);
    }
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        if (end > from) {
            const std::string file = folders.substr(from, end - from) + "/" + name;
            struct stat st;
            if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(file.c_str(), X_OK) == 0)
                return true;
        }
        from = end + 1;
    }
    return false;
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
