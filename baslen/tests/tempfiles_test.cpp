// The clean-up of temporary files that killed runs left behind: a live run keeps its files
// wherever it lives, even where its process id means nothing here.
#include "baslen/filesys.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// A process id that no process here has; the highest such, so that the system hands it out
// late.
pid_t free_pid() {
    for (pid_t p = 32000; p > 1000; --p)
        if (::kill(p, 0) != 0 && errno == ESRCH)
            return p;
    return 0;
}

std::string dead_name(pid_t pid, const char* rest) { return "~ql" + std::to_string(pid) + rest; }

// A run in another PID namespace (a container that shares the temporary folder) whose id is
// free here: the lock it holds keeps its file. Once it has ended the file goes.
TEST(TempFiles, LiveRunInAnotherPidNamespaceKeepsItsFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a PID namespace needs root here";
    testsupport::TempFolderEnv tmp;
    const pid_t wanted = free_pid();
    ASSERT_GT(wanted, 0);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        auto fail = [&](const char* what) {
            const std::string text = std::string("!") + what + ": " + std::strerror(errno) + "\n";
            (void)!::write(ready[1], text.data(), text.size());
            ::_exit(1);
        };
        if (::unshare(CLONE_NEWPID) != 0)
            fail("unshare");
        const pid_t init = ::fork();  // the namespace's first process
        if (init < 0)
            fail("fork");
        if (init == 0) {
            // The next process of the namespace gets the id that is free outside it.
            const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
            const std::string last = std::to_string(wanted - 1);
            if (fd < 0 || ::write(fd, last.data(), last.size()) < 0)
                fail("ns_last_pid");
            ::close(fd);
            const pid_t run = ::fork();
            if (run == 0) {
                const gPathstring name = gFileSystem::get_temp_file_name(gString("~ql"));
                if (name.empty())
                    fail("temporary file");
                const std::string line = name.native() + "\n";
                (void)!::write(ready[1], line.data(), line.size());
                ::close(ready[1]);
                char c;
                while (::read(go[0], &c, 1) > 0) {
                }
                ::_exit(0);  // killed: the file stays behind
            }
            int status = 0;
            ::waitpid(run, &status, 0);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(init, &status, 0);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    std::string said;
    char buf[512];
    // One line: the file's name, or "!" and why none was made.
    for (ssize_t n; said.find('\n') == std::string::npos &&
                    (n = ::read(ready[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    if (!said.empty() && said.back() == '\n')
        said.pop_back();
    ::close(ready[0]);
    auto end_run = [&] {
        ::close(go[1]);
        int status = 0;
        ::waitpid(outer, &status, 0);
    };
    if (said.empty() || said[0] == '!') {
        end_run();
        GTEST_SKIP() << "no run in another PID namespace can be made here" << said;
    }
    const std::string file = said;
    EXPECT_EQ(fs::path(file).filename().string().rfind(dead_name(wanted, "-"), 0), 0u) << file;

    EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 0);
    EXPECT_TRUE(fs::exists(file));
    end_run();
    if (::kill(wanted, 0) != 0) {
        EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 1);
        EXPECT_FALSE(fs::exists(file));
    }
}

// A run on another host that shares the folder: its id is nothing here, its lock is.
TEST(TempFiles, FilesOfOtherHostsStayWhileLockedAndOddEntriesAlways) {
    testsupport::TempFolderEnv tmp;
    const pid_t dead = free_pid();
    ASSERT_GT(dead, 0);
    const std::string folder = gFileSystem::get_temp_path();
    auto path = [&](const char* rest) { return folder + "/" + dead_name(dead, rest); };
    testsupport::TempDir elsewhere;
    const std::string target = elsewhere.write("target", "x");

    const std::string held = path("-held00.tmp");
    { std::ofstream(held) << "x"; }
    const int lock = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    { std::ofstream(path("-left00.tmp")) << "x"; }
    fs::create_symlink(target, path("-link00.tmp"));
    fs::create_directory(path("-fold00.tmp"));
    { std::ofstream(path("-none00.nolock")) << "x"; }
    const bool root = ::geteuid() == 0;
    if (root) {
        std::ofstream(path("-user00.tmp")) << "x";
        ASSERT_EQ(::chown(path("-user00.tmp").c_str(), 4242, 4242), 0);
    }

    EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 1);
    EXPECT_FALSE(fs::exists(path("-left00.tmp")));
    for (const char* rest : {"-held00.tmp", "-link00.tmp", "-fold00.tmp", "-none00.nolock"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(path(rest)))) << rest;
    if (root) {
        EXPECT_TRUE(fs::exists(path("-user00.tmp")));
    }
    EXPECT_TRUE(fs::exists(target));
    ::close(lock);
    EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 1);
    EXPECT_FALSE(fs::exists(held));
}

// A killed run's private folder goes with everything in it, a link in it removed and never
// followed; a folder whose lock is held (a live run elsewhere), one that is not private, and
// this process's own stay.
TEST(TempFiles, PrivateFoldersOfDeadRunsAreRemoved) {
    testsupport::TempFolderEnv tmp;
    const pid_t dead = free_pid();
    ASSERT_GT(dead, 0);
    const std::string folder = gFileSystem::get_temp_path();
    const gPathstring mine = gFileSystem::get_temp_file_name(gString("~ql"));
    ASSERT_FALSE(mine.empty());
    testsupport::TempDir elsewhere;
    const std::string target = elsewhere.write("target", "x");
    auto private_folder = [&](const char* rest, unsigned mode) {
        const std::string path = folder + "/" + dead_name(dead, rest);
        fs::create_directory(path);
        std::ofstream(path + "/~ql1-abcdef.tmp") << "x";
        fs::create_symlink(target, path + "/link.tmp");
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string left = private_folder("-left00", 0700);
    const std::string held = private_folder("-held00", 0700);
    const std::string open = private_folder("-open00", 0755);
    const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
    EXPECT_TRUE(fs::exists(held + "/~ql1-abcdef.tmp"));
    EXPECT_TRUE(fs::exists(open + "/~ql1-abcdef.tmp"));
    EXPECT_TRUE(fs::exists(mine.native()));
    EXPECT_EQ(testsupport::read_file(target), "x");
    ::close(lock);
    EXPECT_EQ(gFileSystem::remove_dead_temp_files(gString("~ql")), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(held)));
    EXPECT_TRUE(gFileSystem::remove_temp_file(mine));
    fs::remove_all(open);
    EXPECT_EQ(tmp.temp_files(), 0);
}

}  // namespace
