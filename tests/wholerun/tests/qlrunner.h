// A run of qlrun in a folder of its own, with what the faults tests need around it: extra
// environment, the exit status, the log, and the temporary files it left.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport.h"

namespace wholerun {

class QlRunner {
public:
    explicit QlRunner(const testsupport::TempDir& dir) : dir_(dir) {
        std::filesystem::create_directories(tmp());
        std::filesystem::create_directories(dir.file("config"));
    }

    std::string tmp() const { return dir_.file("tmp"); }

    // Runs qlrun with args and answers its exit status; the log holds both its streams.
    int run(const std::vector<std::string>& args) {
        log.clear();
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        const pid_t pid = fork();
        if (pid < 0)
            return -1;
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            setenv("TMPDIR", tmp().c_str(), 1);
            setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            const std::string program = std::string(QL_BIN_DIR) + "/qlrun";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            log.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The names of the temporary files ("~ql...") in its temporary folder.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp()))
            if (e.path().filename().string().rfind("~ql", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }

    std::map<std::string, std::string> env;
    std::string log;

private:
    const testsupport::TempDir& dir_;
};

// A copy of the bundled example in dir/shapes; answers its folder.
inline std::string copy_example(const testsupport::TempDir& dir) {
    namespace fs = std::filesystem;
    const std::string proj = dir.file("shapes");
    fs::create_directories(proj);
    for (const char* name : {"shapes.qlp", "manual.qlk", "src"})
        fs::copy(std::string(QL_SOURCE_DIR) + "/examples/shapes/" + name, proj + "/" + name,
                 fs::copy_options::recursive);
    return proj;
}

inline int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

}  // namespace wholerun
