// A run of qlrun in a folder of its own: its temporary files and user settings stay there.
// Shared by the whole-run tests; each may add environment, a working folder or another qlrun.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <signal.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "folders.h"
#include "qlpedits.h"
#include "testsupport.h"

namespace wholerun {

// Reads what arrives on fd within limit into log; false at the end of the output.
inline bool read_for(int fd, std::string& log, std::chrono::milliseconds limit) {
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(limit.count()));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
        return false;
    log.append(buf, static_cast<std::size_t>(n));
    return true;
}

// The environment of a child, made before the fork (the child of a threaded process must not
// allocate): this process's own with the names of set given their values.
class ChildEnv {
public:
    explicit ChildEnv(const std::map<std::string, std::string>& set) {
        for (char** e = environ; *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (!eq || !set.count(std::string(*e, static_cast<std::size_t>(eq - *e))))
                texts_.emplace_back(*e);
        }
        for (const auto& [name, value] : set)
            texts_.push_back(name + "=" + value);
        for (std::string& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

class QlRun {
public:
    // QL_QLRUN names another qlrun to drive (to try the tests against an older build).
    static std::string default_program() {
        const char* other = std::getenv("QL_QLRUN");
        return other && *other ? std::string(other) : std::string(QL_BIN_DIR) + "/qlrun";
    }
    // The driver with the faults and holds of test builds: the one beside QL_QLRUN's qlrun
    // where that is set.
    static std::string faults_program() {
        const char* other = std::getenv("QL_QLRUN");
        const std::string folder = other && *other
                                       ? std::filesystem::path(other).parent_path().string()
                                       : std::string(QL_BIN_DIR);
        return folder + "/qlrun_faults";
    }

    // The reader of the test build with a planted fault (0: none planted) in place of the
    // shipped one.
    void plant(int fault) {
        program = std::string(QL_BIN_DIR) + "/qlrun_planted";
        env["QL_PLANTED_FAULT"] = std::to_string(fault);
    }

    explicit QlRun(const testsupport::TempDir& dir) : dir_(dir) {
        std::filesystem::create_directories(tmp());
        std::filesystem::create_directories(dir.file("config"));
    }
    // A process still running when the test gives up on it goes with the test.
    ~QlRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    QlRun(const QlRun&) = delete;
    QlRun& operator=(const QlRun&) = delete;

    std::string tmp() const { return dir_.file("tmp"); }

    // Starts qlrun with args; the standard output and error streams go to one pipe.
    // Everything the child needs is made before the fork: a test may have threads, and the
    // child of a threaded process must not allocate (a lock held by another thread at the
    // fork is never released there).
    void start(const std::vector<std::string>& args) {
        const std::string here = std::filesystem::current_path().string();
        const std::string user_ns =
            mount_ns.empty() ? std::string() : mount_ns.substr(0, mount_ns.rfind('/')) + "/user";
        std::map<std::string, std::string> set = {{"TMPDIR", tmp()},
                                                  {"XDG_CONFIG_HOME", dir_.file("config")}};
        for (const auto& [name, value] : env)
            set[name] = value;
        ChildEnv child_env(set);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const bool other_user = geteuid() != 0;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            // Entering a mount namespace moves to its root: the working folder comes back.
            // Without root the mounts lie in a user namespace of the test's, entered first.
            if (!mount_ns.empty() && other_user) {
                const int ns = open(user_ns.c_str(), O_RDONLY | O_CLOEXEC);
                if (ns < 0 || setns(ns, CLONE_NEWUSER) != 0)
                    _exit(125);
                close(ns);
            }
            if (!mount_ns.empty()) {
                const int ns = open(mount_ns.c_str(), O_RDONLY | O_CLOEXEC);
                if (ns < 0 || setns(ns, CLONE_NEWNS) != 0 || chdir(here.c_str()) != 0)
                    _exit(125);
                close(ns);
            }
            if (!cwd.empty() && chdir(cwd.c_str()) != 0)
                _exit(126);
            // As nohup leaves them: ignored from the start.
            for (const int sig : ignored_signals) {
                struct sigaction ignore = {};
                ignore.sa_handler = SIG_IGN;
                sigaction(sig, &ignore, nullptr);
            }
            if (core_limit) {
                struct rlimit limit = {*core_limit, *core_limit};
                // Without the right to raise the hard limit: as far as it goes.
                if (setrlimit(RLIMIT_CORE, &limit) != 0 && getrlimit(RLIMIT_CORE, &limit) == 0) {
                    limit.rlim_cur = std::min(*core_limit, limit.rlim_max);
                    setrlimit(RLIMIT_CORE, &limit);
                }
            }
            if (file_size_limit >= 0) {
                const struct rlimit limit = {static_cast<rlim_t>(file_size_limit),
                                             static_cast<rlim_t>(file_size_limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (run_as && (setgroups(0, nullptr) != 0 ||
                           setresgid(*run_as, *run_as, *run_as) != 0 ||
                           setresuid(*run_as, *run_as, *run_as) != 0))
                _exit(124);
            if (mask)
                ::umask(*mask);
            if (descriptor_limit >= 0) {
                const struct rlimit limit = {static_cast<rlim_t>(descriptor_limit),
                                             static_cast<rlim_t>(descriptor_limit)};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (address_space_limit >= 0) {
                const struct rlimit limit = {static_cast<rlim_t>(address_space_limit),
                                             static_cast<rlim_t>(address_space_limit)};
                setrlimit(RLIMIT_AS, &limit);
            }
            execve(program.c_str(), argv.data(), child_env.get());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }

    // Reads until text has arrived (at from or later); false at the end of the output.
    bool read_until(const std::string& text, std::size_t from = 0) {
        char buf[4096];
        while (log.find(text, from) == std::string::npos) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                return false;
            log.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads what arrives within limit; false at the end of the output.
    bool read_for(std::chrono::milliseconds limit) { return wholerun::read_for(fd_, log, limit); }

    // Closes the reading end of the output: what qlrun writes after this finds no reader.
    void drop_output() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    void signal(int sig) {
        if (pid_ > 0)
            kill(pid_, sig);
    }

    // Whether the process has taken sig (set a handler for it) within limit, its output read
    // meanwhile; false when it ended before (wait_status tells how).
    bool caught(int sig, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const std::string status_file = "/proc/" + std::to_string(pid_) + "/status";
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(status_file);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (sig - 1))))
                    return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                wait_status = status;
                return false;
            }
            if (!read_for(std::chrono::milliseconds(20)))
                usleep(20000);
        }
        return false;
    }

    // Waits until the signals sent to the process are no longer pending: a handler has taken
    // them (it runs as the kernel hands it one), or the process has ended. Its output is read
    // meanwhile.
    void wait_taken(const std::vector<int>& sigs, std::chrono::seconds limit) {
        std::uint64_t sent = 0;
        for (const int sig : sigs)
            sent |= 1ULL << (sig - 1);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const std::string status_file = "/proc/" + std::to_string(pid_) + "/status";
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(status_file);
            bool pending = false, read = false;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("ShdPnd:", 0) == 0) {
                    read = true;
                    pending = (std::stoull(line.substr(7), nullptr, 16) & sent) != 0;
                }
            }
            if (!read || !pending || !read_for(std::chrono::milliseconds(2)))
                return;
        }
    }

    // Lets the run write a core where the kernel puts it: no core limit, and the sanitizer's
    // runtime told not to leave it out.
    void allow_cores() {
        core_limit = RLIM_INFINITY;
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":disable_coredump=0";
    }

    // As finish, but a run still going after limit is killed (timed_out tells); the limit is
    // generous, for a run that would otherwise never end.
    int finish_within(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        if (fd_ < 0) {
            // Without the output only the end of the process is waited for.
            int status = 0;
            while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    timed_out = true;
                    signal(SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                usleep(10000);
            }
            pid_ = -1;
            wait_status = status;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                timed_out = true;
                signal(SIGKILL);
                break;
            }
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            log.append(buf, static_cast<std::size_t>(n));
        }
        return finish();
    }

    // Reads the rest of the output and answers the exit status.
    int finish() {
        if (pid_ <= 0)
            return -1;
        char buf[4096];
        for (ssize_t n; fd_ >= 0 && (n = read(fd_, buf, sizeof buf)) > 0;)
            log.append(buf, static_cast<std::size_t>(n));
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        wait_status = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Runs qlrun with args to its end; the log gathers the output of every run. A run that
    // never ends fails the test instead of holding up the suite.
    int run(const std::vector<std::string>& args) {
        timed_out = false;
        start(args);
        const int status = finish_within(run_limit);
        if (timed_out)
            ADD_FAILURE() << "qlrun did not end within " << run_limit.count() << " s:\n" << log;
        return status;
    }

    // The names of the temporary files ("~ql...") in its temporary folder.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp()))
            if (e.path().filename().string().rfind("~ql", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }

    std::string program = default_program();
    std::string cwd;                          // the working folder; empty keeps the test's
    std::string mount_ns;                     // a mount namespace to run in (/proc/PID/ns/mnt)
    std::map<std::string, std::string> env;  // set in addition to TMPDIR and XDG_CONFIG_HOME
    std::vector<int> ignored_signals;         // ignored when qlrun starts
    long long file_size_limit = -1;           // ulimit -f in bytes; -1 leaves it
    long long address_space_limit = -1;       // ulimit -v in bytes; -1 leaves it
    long long descriptor_limit = -1;          // ulimit -n; -1 leaves it
    std::optional<rlim_t> core_limit;         // ulimit -c in bytes (RLIM_INFINITY: none)
                                              // up to the hard limit
    std::optional<uid_t> run_as;              // run as this user and group (needs root)
    std::optional<mode_t> mask;               // the file-creation mask of the run
    std::string log;
    bool timed_out = false;
    std::chrono::seconds run_limit{600};      // how long run waits for the end
    int wait_status = 0;                      // as waitpid told it, a core dumped included

private:
    const testsupport::TempDir& dir_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// A copy of the bundled example in dir/shapes, so that its output folder lies in the test's
// folder; answers its folder.
inline std::string copy_example(const testsupport::TempDir& dir) {
    namespace fs = std::filesystem;
    const std::string proj = dir.file("shapes");
    fs::create_directories(proj);
    for (const char* name : {"shapes.qlp", "manual.qlk", "src"})
        fs::copy(std::string(QL_SOURCE_DIR) + "/examples/shapes/" + name, proj + "/" + name,
                 fs::copy_options::recursive);
    return proj;
}

// The outputs of the project in folder proj read files of its own rather than the program's:
// copies in proj/files of the templates, style sheets, help project and HTML auxiliary files
// ("helpers/"), and a help map "maps/ids.hm" that the HTML and WinHelp outputs read (the help
// ids they lack are numbered into "new.hm"). Answers proj/files.
inline std::string own_output_files(const std::string& proj) {
    namespace fs = std::filesystem;
    const std::string files = proj + "/files";
    fs::create_directories(files + "/maps");
    for (const auto& e : fs::directory_iterator(testsupport::bin_dir() + "/ini"))
        if (e.path().extension() != ".qlk")
            fs::copy_file(e.path(), files + "/" + e.path().filename().string());
    fs::copy(testsupport::bin_dir() + "/htm_helpers", files + "/helpers",
             fs::copy_options::recursive);
    std::ofstream(files + "/maps/ids.hm") << "#define QL_ELSEWHERE 0x1000\n";
    const auto own = [&](const char* key, const std::string& name) {
        return std::pair<std::string, std::string>(
            std::string(key) + "_default= true;",
            std::string(key) + "_default= false; " + key + "= \"" + files + "/" + name + "\";");
    };
    // The first of each setting is the WinHelp output's, then the HTML output's, the RTF one's.
    QlpEdits edits = {own("qlt", "hlp.qlt"),
                      own("style", "hlpstyle.rtf"),
                      own("hpj", "hlp.hpj"),
                      {"hm_create= false;", "hm_create= true;"},
                      {"hm_newfile= \"\";", "hm_newfile= \"" + files + "/new.hm\";"},
                      {"hm_files= [];", "hm_files= [\"" + files + "/maps/ids.hm\", ];"},
                      {"helpers_dir_default= true;",
                       "helpers_dir_default= false; helpers_dir= \"" + files + "/helpers/\";"},
                      own("qlt", "htm.qlt"),
                      own("qlt", "rtf.qlt"),
                      own("style", "rtfstyle.rtf")};
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    EXPECT_EQ(apply_qlp_edits(qlp, edits), "");
    std::ofstream(proj + "/shapes.qlp") << qlp;
    return files;
}

// Where the test runs as root, which reads any file whatever its mode: the test's folder is
// handed to another user, as whom run runs, so that a file at mode 0 cannot be read.
inline void run_as_owner_of(const testsupport::TempDir& dir, QlRun& run) {
    if (geteuid() != 0)
        return;
    constexpr uid_t user = 4321;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    ASSERT_EQ(::lchown(dir.path().c_str(), user, user), 0);
    // A file linked from elsewhere (the program under test) stays as it is: the user runs it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.is_symlink() || !e.is_regular_file() || e.hard_link_count() == 1) {
            ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0) << e.path();
        }
    run.run_as = user;
}

// The example with so many sources that its log overfills the pipe: the run cannot get more
// than a pipe's worth ahead of the reader, so it waits in its analysis until the test reads.
inline std::string slow_example(const testsupport::TempDir& dir) {
    const std::string proj = copy_example(dir);
    for (int i = 0; i < 1500; ++i)
        dir.write("shapes/src/many" + std::to_string(i) + ".h",
                  "/* @function\n   Number " + std::to_string(i) + ". */\nint f" +
                      std::to_string(i) + "(int x);\n");
    return proj;
}

// The auxiliary files of the HTML output, for its last step: the entry page and, after it
// in the order of their names, count small files; helper_count of them take a while to copy.
inline constexpr int helper_count = 2000;
inline std::string helper_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "part%04d.css", i);
    return name;
}
inline void write_helpers(const std::string& folder, const std::string& index_page,
                          int count = helper_count) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(index_page, folder + "/index.htm");
    for (int i = 0; i < count; ++i)
        std::ofstream(folder + "/" + helper_name(i)) << "/* " << i << " */\n";
}

// A header of n documented functions: a manual whose output takes a while.
inline std::string many_functions(int n) {
    std::string many;
    for (int i = 0; i < n; ++i)
        many += "/* @function Adds. */ int add" + std::to_string(i) + "(int a, int b);\n";
    return many;
}

// Applies the edits; a failure names the first text that was not found.
inline testing::AssertionResult edit_qlp(std::string& qlp, const QlpEdits& edits) {
    const std::string missing = apply_qlp_edits(qlp, edits);
    if (!missing.empty())
        return testing::AssertionFailure() << "no '" << missing << "' in the project";
    return testing::AssertionSuccess();
}

// The auxiliary files of the HTML output taken from folder, not the program's own.
inline QlpEdits helpers_from(const std::string& folder) {
    return {{"helpers_dir_default= true;",
             "helpers_dir_default= false; helpers_dir= \"" + folder + "/\";"}};
}

// The bundled example's project text and the starter script of a new project.
inline std::string example_qlp() {
    return testsupport::read_file(std::string(QL_SOURCE_DIR) + "/examples/shapes/shapes.qlp");
}
inline std::string starter_script() {
    return testsupport::read_file(std::string(QL_SOURCE_DIR) + "/app/defaults/ini/default.qlk");
}

// A small project in dir/p: p.qlp of the text qlp, the sources in src by their names and the
// script manual.qlk; answers the project file's path.
inline std::string small_project(const testsupport::TempDir& dir, const std::string& qlp,
                                 const std::map<std::string, std::string>& sources,
                                 const std::string& script) {
    std::filesystem::create_directories(dir.file("p/src"));
    for (const auto& [name, text] : sources)
        dir.write("p/src/" + name, text);
    dir.write("p/manual.qlk", script);
    return dir.write("p/p.qlp", qlp);
}

using testsupport::temp_files_below;

// An earlier manual of folders x files pages in the project's marked output folder, for a
// clearing that takes a while.
inline void earlier_manual(const std::string& proj, int folders, int files) {
    namespace fs = std::filesystem;
    const std::string out = proj + "/out";
    for (int d = 0; d < folders; ++d) {
        const std::string sub = out + "/htm" + std::to_string(d);
        fs::create_directories(sub);
        for (int i = 0; i < files; ++i)
            std::ofstream(sub + "/page" + std::to_string(i) + ".htm") << "<html></html>";
    }
    std::ofstream(out + "/.quillory-output")
        << "Quillory output folder: each analysis of the project deletes everything in it.\n";
}

// The example copied as copy_example does, with its out_dir set to folder; answers its
// folder.
inline std::string example_into(const testsupport::TempDir& dir, const std::string& folder) {
    const std::string proj = copy_example(dir);
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    const std::string from = "out_dir= out;";
    qlp.replace(qlp.find(from), from.size(), "out_dir= \"" + folder + "\";");
    dir.write("shapes/shapes.qlp", qlp);
    return proj;
}

// Blanks and line ends as one blank: the outputs break their lines where they like.
inline std::string flat(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!blank || out.empty() || out.back() != ' ')
            out += blank ? ' ' : c;
    }
    return out;
}

// All files of a folder with the extension ext, one after the other, in name order.
inline std::string folder_text(const std::string& dir, const std::string& ext) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ext)
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string text;
    for (const fs::path& f : files)
        text += testsupport::read_file(f.string());
    return text;
}

// The lines of a log that report an error, but for the help compiler, which Linux lacks.
inline std::string error_lines(const std::string& log) {
    std::string out;
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t nl = log.find('\n', from);
        if (nl == std::string::npos)
            nl = log.size();
        const std::string line = log.substr(from, nl - from);
        if (line.find("ERROR") != std::string::npos && line.find("ERROR 2513") == std::string::npos)
            out += line + "\n";
        from = nl + 1;
    }
    return out;
}

inline int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

// Each output of a run read its master to the end: no error points into it (the reader's
// own messages are 1001 to 1019), none gave up on it.
inline void expect_masters_read(const std::string& log) {
    for (const char* bad : {".atc(", ".atx(", "ERROR 1914", "FATAL", "output failed"})
        EXPECT_EQ(count(log, bad), 0) << bad << "\n" << log;
    EXPECT_FALSE(std::regex_search(log, std::regex("ERROR 10[0-9][0-9]:"))) << log;
}

// A text as the HTML pages and the RTF files write it.
inline std::string in_html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}
inline std::string in_rtf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

// The settings under which comment text is read: how a unit keyword's head is read (none,
// a simple identifier, a declaration head), the frame characters, and the language. The text
// tests run under each, with comments written in the language and framed as set.
struct TextSetting {
    int idspec;         // 0, 1 or 2
    const char* frame;  // the frame characters of the language's comments; "" for none
    bool pascal;
    bool crlf = false;  // the sources end their lines with CR LF

    std::string name() const {
        std::string n = std::string(pascal ? "Pascal" : "Cpp") + "_idspec" + std::to_string(idspec);
        n += *frame ? "_frame" : "_noframe";
        for (const char* c = frame; *c; ++c)
            n += *c == '#' ? "H" : *c == '/' ? "S" : *c == '*' ? "A" : *c == '|' ? "B" : "X";
        return crlf ? n + "_crlf" : n;
    }
    // A source's text with the setting's line ends.
    std::string lines(const std::string& text) const {
        if (!crlf)
            return text;
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    }
    // The file the sources of a test go to.
    std::string file(const std::string& stem) const { return stem + (pascal ? ".pas" : ".h"); }
    // The unit head after a unit keyword: the name where the setting reads one.
    // A name that is no simple identifier goes only to a declaration head.
    std::string head(const std::string& name) const {
        // A destructor's name is one simple name with its "~".
        const bool simple = name.find_first_not_of(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_",
                                name.starts_with('~') ? 1 : 0) == std::string::npos;
        return idspec == 2 || (idspec == 1 && simple) ? " " + name : "";
    }
    // A comment of the language holding the lines of body, each inner line behind a frame
    // character and a blank when the setting has one. A Pascal comment is "(* *)": the
    // texts hold braces.
    std::string comment(const std::string& body) const {
        const char* star = std::strchr(frame, '*');
        const std::string mark = *frame ? std::string(" ") + (star ? *star : *frame) + " " : "   ";
        std::string out = pascal ? "(*" : "/*";
        std::size_t from = 0;
        bool first = true;
        while (from <= body.size()) {
            std::size_t nl = body.find('\n', from);
            if (nl == std::string::npos)
                nl = body.size();
            std::string line = body.substr(from, nl - from);
            while (!line.empty() && line[0] == ' ')
                line.erase(0, 1);
            out += first ? " " + line : "\n" + mark + line;
            first = false;
            from = nl + 1;
        }
        return out + (pascal ? "\n*)\n" : "\n*/\n");
    }
    // The project text with the setting: every unit keyword's head and the frame characters.
    std::string project(std::string qlp) const {
        for (std::size_t at = 0; (at = qlp.find("idspec= 0;", at)) != std::string::npos; at += 9)
            qlp[at + 8] = static_cast<char>('0' + idspec);
        for (const char* key : {"cpp_frame= ", "pas_frame= "}) {
            const std::size_t at = qlp.find(key);
            const std::size_t end = qlp.find(';', at);
            qlp.replace(at, end - at, key + std::string("\"") + frame + "\"");
        }
        return qlp;
    }
};

inline void PrintTo(const TextSetting& s, std::ostream* os) { *os << s.name(); }

// Every head setting with the default frame and with a frame of other characters (an
// operator's characters are then no frame at all), in both languages.
inline std::vector<TextSetting> text_settings() {
    std::vector<TextSetting> all;
    for (const bool pascal : {false, true})
        for (const int idspec : {0, 1, 2})
            for (const char* frame : {"/*|", "#"})
                all.push_back({idspec, frame, pascal});
    // Declaration heads at a line's end before CR LF.
    all.push_back({2, "/*|", false, true});
    all.push_back({2, "/*|", true, true});
    return all;
}

}  // namespace wholerun
