// Starting programs: what spawn finds on PATH, and what a started program takes over.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/freemem.h"
#include "platform/spawn.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// PATH set for one test, and put back as it was.
class PathSet {
public:
    explicit PathSet(const std::string& value) {
        if (const char* old = std::getenv("PATH"))
            old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathSet() {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }

private:
    std::optional<std::string> old_;
};

}  // namespace

// Only an executable regular file in one of PATH's folders counts; a name with a '/' is no
// name to look up, and an empty part of PATH is not the current folder.
TEST(Spawn, OnPathFindsExecutableFilesOnly) {
    testsupport::TempDir dir;
    const std::string tool = dir.write("bin/tool", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    dir.write("bin/plain", "text\n");
    fs::create_directories(dir.file("bin/folder"));
    ::chmod(dir.file("bin/folder").c_str(), 0755);
    const std::string here = dir.write("cwd/here", "#!/bin/sh\n");
    ::chmod(here.c_str(), 0755);
    const fs::path before = fs::current_path();
    fs::current_path(dir.file("cwd"));
    {
        PathSet path(dir.file("none") + "::" + dir.file("bin"));
        struct Case {
            const char* name;
            bool found;
        };
        for (const Case& c : {Case{"tool", true}, Case{"plain", false}, Case{"folder", false},
                              Case{"missing", false}, Case{"bin/tool", false}, Case{"", false},
                              Case{"here", false}}) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(platform::on_path(c.name), c.found);
        }
    }
    fs::current_path(before);
}

// A program the waiting program starts (a browser, the help compiler) has huge pages as the
// system gives them, not turned off as the waiting program has them; so has the run after.
TEST(Spawn, AChildOfTheWaitingProgramHasHugePagesAsTheSystemGivesThem) {
    if (::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 0)
        GTEST_SKIP() << "huge pages were turned off for the tests before they started";
    testsupport::TempDir dir;
    const std::string told = dir.file("status");
    platform::memory_idle();
    ASSERT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1);
    const long pid = platform::spawn(
        {"/bin/sh", "-c", "grep THP_enabled /proc/self/status > '" + told + "'"}, nullptr, false);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::wait_process(pid), 0);
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1);
    platform::memory_for_run();
    EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0);
    const std::string line = testsupport::read_file(told);
    // Kernels before 6.0 do not tell it.
    if (!line.empty()) {
        EXPECT_EQ(line.substr(line.find(':') + 1).find_first_not_of(" \t"),
                  line.substr(line.find(':') + 1).find('1'))
            << line;
    }
}
