// The program as a process, offscreen in a folder of its own: what each signal whose default
// ends a process does to it, and a standard error that is a pipe without a reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program started from a folder of its own (its settings go there), offscreen, with
// Qt's own start-up lines on standard error, as a session without a display writes them.
class Program {
public:
    explicit Program(const testsupport::TempDir& dir) : dir_(dir) {
        prog_ = dir.file("prog");
        fs::create_directories(prog_);
        fs::create_directories(dir.file("tmp"));
        const std::string bin = testsupport::bin_dir();
        for (const char* f : {"qle.mnu", "edite.mnu"})
            fs::copy_file(bin + "/" + f, prog_ + "/" + f);
        // A link of the program's file: the program takes its folder from it.
        std::error_code ec;
        fs::create_hard_link(bin + "/quillory", prog_ + "/quillory", ec);
        if (ec)
            fs::copy_file(bin + "/quillory", prog_ + "/quillory");
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }

    // Starts the program; its standard error goes to a pipe, whose reading end is closed at
    // once when closed_stderr is set.
    void start(bool closed_stderr) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const std::string program = prog_ + "/quillory";
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e)
            env_text.emplace_back(*e);
        for (const std::string& e : std::vector<std::string>{
                 "QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.*.debug=true",
                 "TMPDIR=" + dir_.file("tmp"), "HOME=" + dir_.path(),
                 "XDG_CONFIG_HOME=" + dir_.file("config"),
                 "LD_LIBRARY_PATH=" + testsupport::bin_dir()})
            env_text.push_back(e);
        std::vector<char*> env;
        for (std::string& e : env_text)
            env.push_back(e.data());
        env.push_back(nullptr);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const std::string cwd = dir_.path();
        std::vector<int> ignored = ignored_signals;
        if (cores) {
            // The sanitizer's runtime leaves cores out unless told.
            const char* asan = std::getenv("ASAN_OPTIONS");
            std::erase_if(env_text,
                          [](const std::string& e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
            env_text.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                               ":disable_coredump=0");
            env.clear();
            for (std::string& e : env_text)
                env.push_back(e.data());
            env.push_back(nullptr);
        }
        const rlim_t core_limit = cores ? RLIM_INFINITY : 0;
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // Only what may be done between fork and exec.
            dup2(fds[1], 2);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            for (const int sig : ignored)
                ::signal(sig, SIG_IGN);
            const struct rlimit core = {core_limit, core_limit};
            setrlimit(RLIMIT_CORE, &core);
            if (chdir(cwd.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv, env.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        if (closed_stderr) {
            close(fd_);
            fd_ = -1;
        }
    }

    // Whether the program has taken sig (its handler is set) within limit; false when the
    // program ended before.
    bool caught(int sig, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        const std::string status_file = "/proc/" + std::to_string(pid_) + "/status";
        while (Clock::now() < deadline) {
            drain();
            std::ifstream in(status_file);
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("SigCgt:", 0) == 0) {
                    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                    if (mask & (1ULL << (sig - 1)))
                        return true;
                }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ended = status;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void signal(int sig) { kill(pid_, sig); }

    // The wait status once the program has ended; -1 past the limit (it is then killed).
    int status_within(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (pid_ > 0) {
            drain();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                drain();
                return status;
            }
            if (Clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ended;
    }

    std::vector<int> ignored_signals;  // ignored when the program starts (nohup)
    bool cores = false;                // ulimit -c unlimited; else 0
    std::string log;                   // its standard error
    int ended = -1;

private:
    void drain() {
        if (fd_ < 0)
            return;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            log.append(buf, static_cast<std::size_t>(n));
    }

    const testsupport::TempDir& dir_;
    std::string prog_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

std::string exit_text(int status) {
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Where a core of the program would land: the kernel's pattern names a file in the working
// folder, and the program may write one.
bool cores_land_in_working_folder() {
    const std::string pattern = testsupport::read_file("/proc/sys/kernel/core_pattern");
    struct rlimit limit {};
    return !pattern.empty() && pattern[0] != '|' && pattern[0] != '/' &&
           getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_max == RLIM_INFINITY;
}

// A signal whose default ends the process without a core stops the program as SIGTERM does,
// with its line and status 1; SIGQUIT ends it by its default action, with a core (in its
// working folder, never in the tree) where the limit allows one. A signal ignored from the
// start stays ignored. A standard error without a reader costs the program nothing.
TEST(ProgramSignals, EachEndsTheProgramItsWay) {
    struct Case {
        int sig;
        bool closed_stderr;
        int ignored;     // a signal ignored from the start; 0 for none
        bool cores;      // ulimit -c unlimited
        int want_exit;   // -1: killed by sig
    };
    const Case cases[] = {
        {SIGTERM, false, 0, false, 1},       {SIGUSR1, false, 0, false, 1},
        {SIGUSR2, false, 0, false, 1},       {SIGALRM, false, 0, false, 1},
        {SIGQUIT, false, 0, false, -1},      {SIGQUIT, false, 0, true, -1},
        {SIGTERM, true, 0, false, 1},        {SIGQUIT, true, 0, false, -1},
        {SIGTERM, false, SIGUSR1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.closed_stderr ? ", no reader" : "") +
                     (c.ignored ? std::string(", ignoring ") + strsignal(c.ignored) : "") +
                     (c.cores ? ", cores" : ""));
        testsupport::TempDir dir;
        Program program(dir);
        if (c.ignored)
            program.ignored_signals.push_back(c.ignored);
        program.cores = c.cores;
        program.start(c.closed_stderr);
        ASSERT_TRUE(program.caught(c.sig, std::chrono::seconds(120)))
            << exit_text(program.ended) << "\n" << program.log;
        if (c.ignored) {
            // Sent before the program's own signal: it must not end it.
            program.signal(c.ignored);
        }
        program.signal(c.sig);
        const int status = program.status_within(std::chrono::seconds(120));
        if (c.want_exit < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
                << exit_text(status) << "\n" << program.log;
            bool core_file = false;
            for (const auto& e : fs::directory_iterator(dir.path()))
                core_file |= e.path().filename().string().rfind("core", 0) == 0;
            EXPECT_EQ(WCOREDUMP(status) != 0, c.cores && cores_land_in_working_folder());
            EXPECT_EQ(core_file, c.cores && cores_land_in_working_folder());
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.want_exit)
                << exit_text(status) << "\n" << program.log;
            if (!c.closed_stderr) {
                EXPECT_NE(program.log.find("User aborted program.\n"), std::string::npos)
                    << program.log;
            }
        }
        // The program's temporary files; Qt makes a runtime folder there of its own.
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(dir.file("tmp")))
            if (e.path().filename().string().rfind("~ql", 0) == 0)
                left.push_back(e.path().string());
        EXPECT_EQ(left, std::vector<std::string>());
    }
}

}  // namespace
