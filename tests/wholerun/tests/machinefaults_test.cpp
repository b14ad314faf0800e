// Whole runs of qlrun while the machine misbehaves or the input is hostile: a full disk, an
// output folder that cannot be cleared or is a link, long source lines, NUL bytes in names,
// leftovers of killed runs. Each run tells the truth in its log and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "mountspace.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::copy_example;
using wholerun::count;
using wholerun::example_into;
using wholerun::has_mount;
using wholerun::MountSpace;
using wholerun::QlRun;
using wholerun::temp_files_below;

const std::string cannot_write = "ERROR 21: Cannot write to file: ";
// The reason a full disk gives, as the line ends with it.
const std::string full_disk = " (No space left on device)\n";

// Runs with the write fault of test builds: every write at or below paths fails as on a
// full disk. The shipped qlrun has no such fault.
void fail_writes(QlRun& run, const std::string& paths) {
    run.program = std::string(QL_BIN_DIR) + "/qlrun_faults";
    run.env["QL_TEST_WRITE_FAULT"] = paths;
}

// Whether log names a temporary file below folder as not written, for a full disk.
bool names_full_temp_file(const std::string& log, const std::string& folder) {
    return std::regex_search(log, std::regex(cannot_write + folder + "/~ql[^ \n]*" +
                                             " \\(No space left on device\\)\n"));
}

// A tmpfs of the given size on folder (made if missing), for a MountSpace; writable by its
// owner only (a tmpfs is open to all by default), so that a run may use it as its own.
MountSpace::Mount small_file_system(const std::string& folder, const std::string& size) {
    fs::create_directories(folder);
    return {"tmpfs", folder, "tmpfs", 0, "size=" + size + ",mode=0755"};
}

// Every write below a folder fails as on a full disk (the platform layer's test fault): the
// run names the file it could not write (an output the first of them, with how many it could
// not write), counts it, ends with status 1, and leaves no file that looks complete.
TEST(MachineFaults, FullDiskIsReportedAndLeavesNoHalfFiles) {
    struct Case {
        const char* full;      // the folder below the project that is full
        const char* target;    // the output asked for
        const char* reported;  // the line that names the file not written, from its name on
        const char* missing;   // a file that must not stand
    };
    const Case cases[] = {
        {"out/htm", "htm", "out/htm/manual_0.htm (No space left on device); ",
         "out/htm/manual_0.htm"},
        {"out/htm", "htm", "out/htm/manual_0.htm (No space left on device); ",
         "out/htm/content.htm"},
        {"out/htm/content.htm", "htm", "out/htm/content.htm (No space left on device)\n",
         "out/htm/content.htm"},
        {"out/rtf", "rtf", "out/rtf/manual.rtf (No space left on device)\n",
         "out/rtf/manual.rtf"},
        {"out/hlp", "hlp", "out/hlp/manual.rtf (No space left on device); ",
         "out/hlp/manual.hpj"},
        {"out", "htm", "out/manual.atc (No space left on device)\n", "out/manual.atc"},
        {"out/ana.log", "htm", "out/ana.log (No space left on device)\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.full) + " " + c.reported);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        QlRun run(dir);
        fail_writes(run, proj + "/" + c.full);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", c.target}), 1) << run.log;
        EXPECT_EQ(count(run.log, cannot_write + proj + "/" + c.reported), 1) << run.log;
        if (*c.missing) {
            EXPECT_FALSE(fs::exists(proj + "/" + c.missing));
        }
        EXPECT_EQ(temp_files_below(proj), std::vector<std::string>());
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    }
}

// The temporary copy of the script cannot be written: the analysis stops there instead of
// parsing a script cut short.
TEST(MachineFaults, FullTemporaryFolderFailsTheRun) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    fail_writes(run, run.tmp());
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
    // Named with the system's reason.
    EXPECT_TRUE(names_full_temp_file(run.log, run.tmp())) << run.log;
    EXPECT_EQ(count(run.log, cannot_write + run.tmp() + "/~ql"), 1) << run.log;
    EXPECT_EQ(count(run.log, "Syntax error"), 0) << run.log;
    EXPECT_EQ(count(run.log, "Aborting analysis."), 1) << run.log;
    EXPECT_FALSE(fs::exists(proj + "/out/htm"));
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());
}

// The temporary folder fills up while the sources are preprocessed (a small file system of
// its own): the preprocessed source that does not fit is named with the system's reason, the
// run goes on with the others, and nothing of it is left there.
TEST(MachineFaults, FullTemporaryFolderNamesThePreprocessedSourceAndTheReason) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    std::string big;
    for (int i = 0; big.size() < 200 * 1024; ++i)
        big += "int big" + std::to_string(i) + "(int x);\n";
    dir.write("shapes/src/big.h", big);
    QlRun run(dir);
    const MountSpace space({small_file_system(run.tmp(), "64k")});
    if (!space.ok())
        GTEST_SKIP() << "no small file system can be mounted: " << space.why();
    run.mount_ns = space.mount_ns();
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_EQ(count(run.log, cannot_write + run.tmp() + "/~ql"), 1) << run.log;
    EXPECT_TRUE(names_full_temp_file(run.log, run.tmp())) << run.log;
    EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
    EXPECT_EQ(temp_files_below(space.inside(run.tmp())), std::vector<std::string>());
}

// No file can be made in the temporary folder at all: the run does not start, and the message
// names the folder as TMPDIR with the reason.
TEST(MachineFaults, MissingOrUnwritableTemporaryFolderIsNamed) {
    struct Case {
        const char* folder;
        unsigned mode;  // 0: missing
        const char* said;
    };
    const Case cases[] = {
        {"missing", 0, "does not exist"},
        {"read-only", 0500, "cannot be used (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.mode != 0 && geteuid() == 0) {
            std::printf("root: every folder may be written\n");
            continue;
        }
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        QlRun run(dir);
        const std::string tmp = dir.file(c.folder);
        if (c.mode != 0) {
            fs::create_directories(tmp);
            ASSERT_EQ(chmod(tmp.c_str(), c.mode), 0);
        }
        run.env["TMPDIR"] = tmp;
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "The temporary folder '" + tmp + "' (TMPDIR) " + c.said), 1)
            << run.log;
        EXPECT_EQ(count(run.log, "Cannot write to file"), 0) << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_FALSE(fs::exists(proj + "/out"));
    }
}

// A temporary folder on a full file system (no room for a file's bytes, for another file at
// all, or for less than a run's own temporary files take) is refused with its reason before
// the output folder is made, marked or cleared: the manual of the run before stays whole.
TEST(MachineFaults, FullTemporaryFolderIsRefusedBeforeTheOutputFolderIsTouched) {
    struct Case {
        const char* name;
        const char* options;  // of the tmpfs
        long long fill;       // the bytes it is filled with; -1 to the last byte or inode
    };
    const Case cases[] = {
        {"no room for bytes", "size=64k,mode=0755", -1},
        {"no room for a file", "size=1m,nr_inodes=2,mode=0755", -1},
        {"room for two blocks", "size=64k,mode=0755", 56 * 1024},
    };
    for (const Case& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? ", earlier manual" : ", no output folder"));
            testsupport::TempDir dir;
            const std::string proj = copy_example(dir);
            const std::string out = proj + "/out";
            std::string before;
            if (earlier) {
                QlRun first(dir);
                ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
                before = testsupport::read_file(out + "/htm/index.htm");
                ASSERT_NE(before, "");
            }
            QlRun run(dir);
            const MountSpace space({{"tmpfs", run.tmp(), "tmpfs", 0, c.options}});
            if (!space.ok())
                GTEST_SKIP() << "no small file system can be mounted: " << space.why();
            // Filled to the last byte, or to the last inode, or as the case says.
            {
                std::ofstream fill(space.inside(run.tmp() + "/fill"), std::ios::binary);
                const std::string block(4096, 'x');
                for (long long n = 0; (c.fill < 0 || n < c.fill) &&
                                      fill.write(block.data(), block.size()) && fill.flush();
                     n += 4096) {
                }
            }
            run.mount_ns = space.mount_ns();
            EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
            EXPECT_EQ(count(run.log, "The temporary folder '" + run.tmp() +
                                         "' (TMPDIR) cannot be used (No space left on device). "
                                         "Set TMPDIR to a folder of your own. The analysis did "
                                         "not start, and nothing was removed."),
                      1)
                << run.log;
            EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
            EXPECT_EQ(fs::exists(out), earlier);
            if (earlier) {
                EXPECT_EQ(testsupport::read_file(out + "/htm/index.htm"), before);
                EXPECT_TRUE(fs::exists(out + "/manual.atc"));
            }
            std::vector<std::string> left = temp_files_below(space.inside(run.tmp()));
            EXPECT_EQ(left, std::vector<std::string>());
        }
    }
}

// A limit of open files (ulimit -n) that leaves fewer descriptors free than a run needs is
// refused at the start, named as that limit with what is open and free, before the output
// folder is cleared: the manual of the run before stays whole. What is free counts: a run
// started with 20 descriptors open under a limit of 40 is refused as one under 23 is. Where
// the start lets it pass, the run makes its whole manual.
TEST(MachineFaults, TooFewDescriptorsAreRefusedBeforeTheOutputFolderIsTouched) {
    // Descriptors the test itself was started with (a shell's, ctest's) stay with it: the
    // runs get the standard streams and those each case opens, whatever ran the test.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(e.path().filename().c_str());
        if (fd > 2)
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    QlRun first(dir);
    ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
    const std::string before = testsupport::read_file(out + "/htm/index.htm");
    const auto files = [&] {
        return std::distance(fs::recursive_directory_iterator(out), fs::recursive_directory_iterator());
    };
    const auto had = files();
    // Descriptors the run is started with, taken by the child as a shell passes them on.
    const auto opened = [](int n) {
        std::vector<int> fds;
        for (int i = 0; i < n; ++i)
            fds.push_back(::open("/dev/null", O_RDONLY));
        return fds;
    };
    const auto closed = [](const std::vector<int>& fds) {
        for (const int fd : fds)
            ::close(fd);
    };
    const struct {
        int limit;
        int open;  // besides the standard streams
    } refused[] = {{12, 0}, {16, 0}, {24, 0}, {39, 0}, {40, 20}, {40, 1}, {60, 24}, {300, 270}};
    for (const auto& c : refused) {
        SCOPED_TRACE("ulimit -n " + std::to_string(c.limit) + ", " + std::to_string(c.open) +
                     " more open");
        const std::vector<int> fds = opened(c.open);
        QlRun run(dir);
        run.descriptor_limit = c.limit;
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        closed(fds);
        const std::string head =
            "The limit of open files (ulimit -n) is " + std::to_string(c.limit) + " and ";
        const std::string tail = " free: a run needs 37. Raise the limit, or start the run with "
                                 "fewer files open. The analysis did not start, and nothing "
                                 "was removed.";
        EXPECT_EQ(count(run.log, head), 1) << run.log;
        EXPECT_EQ(count(run.log, tail), 1) << run.log;
        // The open ones are the child's: the standard streams and those it was given.
        const std::size_t at = run.log.find(head);
        if (at != std::string::npos) {
            const int open = std::atoi(run.log.c_str() + at + head.size());
            const std::string said = std::to_string(open) + " are open already, which leaves " +
                                     std::to_string(c.limit - open) + tail;
            EXPECT_GE(open, c.open + 3);
            EXPECT_EQ(count(run.log, head + said), 1) << run.log;
        }
        EXPECT_EQ(count(run.log, "TMPDIR"), 0) << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_EQ(testsupport::read_file(out + "/htm/index.htm"), before);
        EXPECT_EQ(files(), had);
    }
    for (const auto& c : {std::pair{40, 0}, std::pair{60, 20}}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(c.first) + ", " + std::to_string(c.second) +
                     " more open");
        const std::vector<int> fds = opened(c.second);
        QlRun run(dir);
        run.descriptor_limit = c.first;
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 0) << run.log;
        closed(fds);
        EXPECT_EQ(count(run.log, "HTML manual: "), 1) << run.log;
        EXPECT_EQ(count(run.log, "RTF manual: "), 1) << run.log;
    }
}

// A file-creation mask that takes the owner's right to read or write (umask 0777, 0200,
// 0400), for a user who is not root: the run stops at once with status 1, naming the mask as
// the cause and the way on, not the temporary folder, before it makes anything (the output
// folder, its private temporary folder); the manual of the run before stays whole. A mask
// that takes only the right to enter (0100) still runs: the run's folders keep it. Tried as a
// second account where the test is root, who may use any file.
TEST(MachineFaults, MaskThatTakesTheOwnersRightsIsNamedBeforeAnythingIsMade) {
    constexpr uid_t user = 4321;
    const struct {
        mode_t mask;
        bool refused;
    } cases[] = {{0777, true}, {0200, true}, {0400, true}, {0100, false}};
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            char said[8];
            std::snprintf(said, sizeof said, "%04o", unsigned(c.mask));
            SCOPED_TRACE(std::string("umask ") + said + (earlier ? ", earlier manual" : ""));
            testsupport::TempDir dir;
            const std::string proj = copy_example(dir);
            const std::string out = proj + "/out";
            QlRun first(dir), run(dir);
            if (geteuid() == 0) {
                ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
                for (const auto& e : fs::recursive_directory_iterator(dir.path()))
                    ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0) << e.path();
                first.run_as = run.run_as = user;
            }
            std::string before;
            if (earlier) {
                ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
                before = testsupport::read_file(out + "/htm/index.htm");
                ASSERT_NE(before, "");
            }
            run.mask = c.mask;
            if (!c.refused) {
                EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
                EXPECT_TRUE(fs::exists(out + "/htm/index.htm"));
                continue;
            }
            EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
            EXPECT_EQ(count(run.log,
                            std::string("The file-creation mask (umask ") + said +
                                ") leaves you without the right to read or write the files "
                                "you make: the run could make no file that it can write and "
                                "read back. Run with a umask that lets you read and write "
                                "your own files, e.g. umask 022. The analysis did not start, "
                                "and nothing was removed."),
                      1)
                << run.log;
            EXPECT_EQ(count(run.log, "TMPDIR"), 0) << run.log;
            EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
            EXPECT_EQ(fs::exists(out), earlier);
            if (earlier) {
                EXPECT_EQ(testsupport::read_file(out + "/htm/index.htm"), before);
                EXPECT_TRUE(fs::exists(out + "/manual.atc"));
            }
            EXPECT_EQ(run.temp_files(), std::vector<std::string>());
        }
    }
}

// The shipped qlrun has no write fault: the variable changes nothing.
TEST(MachineFaults, ShippedRunHasNoWriteFault) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    run.env["QL_TEST_WRITE_FAULT"] = proj + "/out";
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
    EXPECT_EQ(count(run.log, "Cannot write"), 0) << run.log;
    EXPECT_TRUE(fs::exists(proj + "/out/manual.atc"));
    EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
}

// A full disk while the HTML auxiliary files are copied: the error names the file, and no
// empty copy stands in its place; the others are copied.
TEST(MachineFaults, FullDiskWhileCopyingAuxiliaryFilesNamesTheFile) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string css = proj + "/out/htm/quillory.css";
    QlRun run(dir);
    fail_writes(run, css);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_EQ(count(run.log, cannot_write + css + full_disk), 1) << run.log;
    EXPECT_EQ(count(run.log, "ERROR"), 1) << run.log;
    EXPECT_FALSE(fs::exists(css));
    // Without its style sheet the manual is not whole: no entry page leads to it.
    EXPECT_FALSE(fs::exists(proj + "/out/htm/index.htm"));
    EXPECT_EQ(temp_files_below(proj), std::vector<std::string>());
}

// An output whose files cannot all be written names no manual: its last line says that it
// failed. qlrun's analysis empties the output folder first, so no earlier manual is there
// (the program's output run again after a whole one keeps it: shell's ProgramRunEnds).
TEST(MachineFaults, FailedOutputNamesNoManual) {
    struct Case {
        const char* target;
        const char* full;  // below the project: where every write fails
        const char* said;  // the line after the output
    };
    const Case cases[] = {
        {"htm", "out/htm", "HTML output failed"},
        {"htm", "out/htm/content.htm", "HTML output failed"},
        {"htm", "out/htm/quillory.css", "HTML output failed"},
        {"rtf", "out/rtf", "RTF output failed"},
        {"hlp", "out/hlp/manual.hpj", "WinHelp output failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.full);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        QlRun run(dir);
        fail_writes(run, proj + "/" + c.full);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", c.target}), 1) << run.log;
        EXPECT_EQ(count(run.log, " manual: "), 0) << run.log;
        EXPECT_EQ(count(run.log, "\n" + std::string(c.said) +
                                     ": no whole manual was written, and no earlier one is "
                                     "there.\n"),
                  1)
            << run.log;
        if (std::string(c.target) == "htm") {
            EXPECT_FALSE(fs::exists(proj + "/out/htm/index.htm"));
        }
    }
}

// A real full disk: a 120 KB file system on the output folder holds the master and the pages
// but not the RTF file. It is mounted in a mount namespace of its own, never in the host's.
TEST(MachineFaults, SmallFileSystemFillsUp) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    const MountSpace space({small_file_system(out, "120k")});
    if (!space.ok())
        GTEST_SKIP() << "no small file system can be mounted: " << space.why();
    EXPECT_TRUE(space.mounted(out));
    EXPECT_FALSE(has_mount("/proc/self/mountinfo", out));
    QlRun run(dir);
    run.mount_ns = space.mount_ns();
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
    EXPECT_EQ(count(run.log, cannot_write + out + "/rtf/manual.rtf" + full_disk), 1) << run.log;
    EXPECT_TRUE(fs::exists(space.inside(out + "/manual.atc")));
    EXPECT_FALSE(fs::exists(space.inside(out + "/rtf/manual.rtf")));
    EXPECT_EQ(temp_files_below(space.inside(out)), std::vector<std::string>());
}

// The disk fills up halfway through the pages: the pages that follow, the contents page and
// the index page cannot be written. Every stream is closed before the summary line, so the
// one line of the files not written comes before it and is counted in it; none of them
// stands.
TEST(MachineFaults, FullDiskOnTheLastPagesIsCountedInTheSummary) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    // The master and the logs take about 24 KB, the pages about 90 KB.
    const MountSpace space({small_file_system(out, "56k")});
    if (!space.ok())
        GTEST_SKIP() << "no small file system can be mounted: " << space.why();
    QlRun run(dir);
    run.mount_ns = space.mount_ns();
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_EQ(count(run.log, cannot_write), 1) << run.log;
    EXPECT_TRUE(std::regex_search(run.log, std::regex(cannot_write + out + "/htm/[^ ]+" +
                                                      " \\(No space left on device\\); " +
                                                      "[0-9]+ files not written\n")))
        << run.log;
    for (const char* page : {"content.htm", "manual_idx.htm", "index.htm"})
        EXPECT_FALSE(fs::exists(space.inside(out + "/htm/" + page))) << page;
    // No manual is named: there is none to open.
    EXPECT_EQ(count(run.log, "HTML manual:"), 0) << run.log;
    EXPECT_EQ(count(run.log, "\nHTML output failed: no whole manual was written, and no earlier "
                             "one is there.\n"),
              1)
        << run.log;
    // The output's part of the log: every error before its summary line, and counted there.
    const std::size_t start = run.log.find("Generating HTML output");
    ASSERT_NE(start, std::string::npos) << run.log;
    const std::string log = run.log.substr(start);
    const std::size_t summary = log.rfind(" error(s), ");
    ASSERT_NE(summary, std::string::npos) << run.log;
    const std::size_t line_start = log.rfind('\n', summary) + 1;
    const std::size_t number = log.find_first_of("0123456789", line_start);
    ASSERT_LT(number, summary) << log;
    EXPECT_EQ(std::atoi(log.c_str() + number), count(log.substr(0, line_start), "ERROR")) << log;
    EXPECT_EQ(count(log.substr(summary), "ERROR"), 0) << log;
}

// After a first run the output folder turns read-only: the second run cannot clear it, says
// so with the folder as one path and the system's reason, and stops before the analysis;
// nothing is made from the first run's master. The folder loses its write bits; for root, who
// writes anyway, a read-only bind mount lies over it in a mount namespace of the run's own.
TEST(MachineFaults, OutputFolderThatCannotBeClearedStopsTheRun) {
    struct Case {
        const char* out_dir;
        const char* folder;  // below the test's folder
    };
    for (const Case& c : {Case{"out", "shapes/out"}, Case{"../ro-out", "ro-out"}}) {
        SCOPED_TRACE(c.out_dir);
        testsupport::TempDir dir;
        const std::string proj = example_into(dir, c.out_dir);
        const std::string out = dir.file(c.folder);
        QlRun first(dir);
        ASSERT_EQ(first.run({proj + "/shapes.qlp"}), 0) << first.log;
        fs::permissions(out,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        struct Writable {
            std::string at;
            ~Writable() { fs::permissions(at, fs::perms::owner_write, fs::perm_options::add); }
        } writable{out};
        QlRun run(dir);
        std::unique_ptr<MountSpace> space;
        if (geteuid() == 0) {
            space = std::make_unique<MountSpace>(std::vector<MountSpace::Mount>{
                {out, out, nullptr, MS_BIND, ""},
                {"", out, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, ""}});
            if (!space->ok())
                GTEST_SKIP() << "the folder cannot be made read-only for root: " << space->why();
            EXPECT_FALSE(has_mount("/proc/self/mountinfo", out));
            run.mount_ns = space->mount_ns();
        }
        const std::string reason = space ? "Read-only file system" : "Permission denied";
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        // The first entry that could not be removed is named.
        EXPECT_TRUE(std::regex_search(
            run.log, std::regex("Folder '" + out + "' could not be cleared \\('" + out +
                                "/[^']+': " + reason + "\\)\\.\n")))
            << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_FALSE(fs::exists(out + "/htm"));
    }
}

// An output folder that is a symbolic link, or lies below one, is neither cleared nor
// written into; the message names the link.
TEST(MachineFaults, LinkedOutputFolderIsRefused) {
    struct Case {
        const char* out_dir;
        const char* link;    // made in the project folder, to the test's "elsewhere"
        const char* folder;  // what the message names, below the project folder
    };
    const Case cases[] = {
        {"out", "out", "out"},
        {"sub/out", "sub", "sub/out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        testsupport::TempDir dir;
        const std::string proj = example_into(dir, c.out_dir);
        dir.write("elsewhere/keep.txt", "kept\n");
        dir.write("elsewhere/out/keep.txt", "kept\n");
        fs::create_directory_symlink(dir.file("elsewhere"), proj + "/" + c.link);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "Folder '" + proj + "/" + c.folder +
                                     "' is reached through the symbolic link '" + proj + "/" +
                                     c.link + "': it was not cleared"),
                  1) << run.log;
        EXPECT_EQ(testsupport::read_file(dir.file("elsewhere/keep.txt")), "kept\n");
        EXPECT_EQ(testsupport::read_file(dir.file("elsewhere/out/keep.txt")), "kept\n");
        for (const char* made : {"manual.atc", "ana.log", "htm", "out/manual.atc", "out/htm"})
            EXPECT_FALSE(fs::exists(dir.file(std::string("elsewhere/") + made))) << made;
    }
}

// The master could not be written: the analysis says so, and the output that follows says
// that there is no master instead of reading a file without a name.
TEST(MachineFaults, NoOutputWithoutAMaster) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    fail_writes(run, proj + "/out/manual.atc");
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_EQ(count(run.log, cannot_write + proj + "/out/manual.atc" + full_disk), 1) << run.log;
    EXPECT_EQ(count(run.log, "There is no ATX master file of a successful analysis in folder '" +
                                 proj + "/out': the output did not start."),
              1) << run.log;
    EXPECT_EQ(count(run.log, "Cannot read from file"), 0) << run.log;
    EXPECT_FALSE(fs::exists(proj + "/out/htm"));
    EXPECT_FALSE(fs::exists(proj + "/out/htm.log"));
}

// A source line far longer than the scanners' first buffer (a long initialiser list) is read
// whole: the file's units are documented and the run is clean.
TEST(MachineFaults, LongSourceLinesAreRead) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    std::string table = "static const int table[] = {";
    for (int i = 0; i < 3000; ++i)
        table += std::to_string(i) + ", ";
    table += "};\n";
    dir.write("shapes/src/table.h", "/* @function\n   Sums the table. */\nint sum(int x);\n\n" +
                                        table + "// " + std::string(5000, 'c') + "\n" +
                                        "/* @function\n   Twice. */\nint twice(int x);\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 0) << run.log;
    EXPECT_EQ(count(run.log, "Token buffer overflow"), 0) << run.log;
    const std::string atc = testsupport::read_file(proj + "/out/manual.atc");
    EXPECT_EQ(count(atc, "Sums the table."), 1) << atc;
    EXPECT_EQ(count(atc, "Twice."), 1) << atc;
}

// Names and texts a hundred times longer than the scanners' first buffer (a function's name,
// a definition of many words, a word of its own) pass through the master into every output.
TEST(MachineFaults, LongNamesAndTextsReachEveryOutput) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string name = "f" + std::string(110000, 'x');
    const std::string pas_name = "P" + std::string(110000, 'y');
    std::string words;
    for (int i = 0; i < 35000; ++i)
        words += " w" + std::to_string(i);
    const std::string word(110000, 'z');
    dir.write("shapes/src/long.h", "/* @function " + name + "\n   Counts @dfn{" + words + "} " + word +
                                       ".\n*/\nint " + name + "(int x);\n");
    dir.write("shapes/src/long.pas", "unit long;\ninterface\n(* @function " + pas_name +
                                         "\n   Halves. *)\nfunction " + pas_name +
                                         "(x: Integer): Integer;\nimplementation\nend.\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf", "hlp"}), 1) << run.log.substr(0, 4000);
    EXPECT_EQ(wholerun::error_lines(run.log), "");
    EXPECT_EQ(count(run.log, "Token buffer overflow"), 0);
    const std::string out = proj + "/out/";
    const std::string outputs[] = {testsupport::read_file(out + "manual.atc"),
                                   wholerun::folder_text(out + "htm", ".htm"),
                                   testsupport::read_file(out + "rtf/manual.rtf"),
                                   testsupport::read_file(out + "hlp/manual.rtf")};
    for (const std::string& text : outputs) {
        EXPECT_NE(text.find(name), std::string::npos);
        EXPECT_NE(text.find(pas_name), std::string::npos);
        EXPECT_NE(text.find("w34999"), std::string::npos);
        EXPECT_NE(text.find(word), std::string::npos);
    }
}

// A script line far longer than the scanners' first buffer, in a comment and in text, is read
// whole as well.
TEST(MachineFaults, LongScriptLinesAreRead) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string script = testsupport::read_file(proj + "/manual.qlk");
    dir.write("shapes/manual.qlk", "!" + std::string(1030, 'c') + "\n" + script +
                                       "@hdline{Long " + std::string(3000, 'h') + "}\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
    EXPECT_EQ(count(run.log, "Token buffer overflow"), 0) << run.log;
    EXPECT_NE(wholerun::folder_text(proj + "/out/htm", ".htm").find(std::string(3000, 'h')),
              std::string::npos);
}

// Only regular files are read as scripts, includes and sources: a device would be copied into
// the temporary folder without end, a FIFO would block the run for ever. Each is an error
// naming the file, and the run ends, failed.
TEST(MachineFaults, OnlyRegularFilesAreReadAsInput) {
    struct Case {
        const char* name;
        std::string named;  // the file the error names, below the project unless absolute
    };
    const Case cases[] = {
        {"include of a device", "/dev/zero"},
        {"source linked to a device", "src/zero.h"},
        {"unit linked to a device", "src/noise.pas"},
        {"source linked to a FIFO", "src/pipe.h"},
        {"include that is a FIFO", "pipe.qlk"},
        {"script that is a FIFO", "manual.qlk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string script = testsupport::read_file(proj + "/manual.qlk");
        const std::string name = c.name;
        const std::string named = c.named[0] == '/' ? c.named : proj + "/" + c.named;
        if (name == "include of a device") {
            dir.write("shapes/manual.qlk", "#include \"/dev/zero\"\n" + script);
        } else if (name == "source linked to a device") {
            fs::create_symlink("/dev/zero", named);
        } else if (name == "unit linked to a device") {
            fs::create_symlink("/dev/urandom", named);
        } else if (name == "include that is a FIFO") {
            ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
            dir.write("shapes/manual.qlk", "#include \"pipe.qlk\"\n" + script);
        } else if (name == "source linked to a FIFO") {
            ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
            fs::create_symlink(dir.file("pipe"), named);
        } else {
            fs::remove(named);
            ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
        }
        QlRun run(dir);
        run.start({proj + "/shapes.qlp", "htm"});
        EXPECT_EQ(run.finish_within(std::chrono::seconds(120)), 1) << run.log;
        EXPECT_FALSE(run.timed_out) << run.log;
        std::size_t at = run.log.find("ERROR");
        for (; at != std::string::npos; at = run.log.find("ERROR", at + 1))
            if (run.log.substr(at, run.log.find('\n', at) - at).find(named) != std::string::npos)
                break;
        EXPECT_NE(at, std::string::npos) << named << "\n" << run.log;
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    }
}

// A NUL byte where the script names a file is a syntax error of that file, with its line,
// never a C++ exception.
TEST(MachineFaults, NulByteInScriptNamesIsASyntaxError) {
    struct Case {
        const char* file;  // the script file that holds the directive
        std::string directive;
        std::string said;
    };
    const std::string nul("\0", 1);
    const Case cases[] = {
        {"inc.qlk", "#line 12 \"a" + nul + "b\"\n",
         "inc.qlk(1): ERROR 11: Syntax error with token: #line 12 \"a\\0b\""},
        {"manual.qlk", "#include \"a" + nul + "b\"\n",
         "manual.qlk(1): ERROR 11: Syntax error with token:  \"a\\0b\""},
        {"manual.qlk", "#line 12 \"a" + nul + "b\"\n",
         "manual.qlk(1): ERROR 10: Lexical error with character: '\\0' (0x0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string script = testsupport::read_file(proj + "/manual.qlk");
        if (std::string(c.file) == "inc.qlk") {
            dir.write("shapes/inc.qlk", c.directive);
            dir.write("shapes/manual.qlk", "#include \"inc.qlk\"\n" + script);
        } else {
            dir.write("shapes/manual.qlk", c.directive + script);
        }
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 1) << run.log;
        EXPECT_EQ(count(run.log, proj + "/" + c.said), 1) << run.log;
        EXPECT_EQ(count(run.log, "Exception"), 0) << run.log;
    }
}

// Temporary files of runs that were killed are removed by the next run; those of a live
// process and other names stay.
TEST(MachineFaults, TemporaryFilesOfDeadRunsAreRemoved) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    // A process that has ended: its id is free (until reused, which the test cannot rule out
    // but which only keeps its files).
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string dead_file = "~ql" + std::to_string(dead) + "-aB3dE6.tmp";
    const std::string live_file = "~ql" + std::to_string(getpid()) + "-aB3dE6.tmp";
    for (const std::string& name : {dead_file, live_file, std::string("~qlaB3dE6.tmp"),
                                    std::string("~ql" + std::to_string(dead) + "-note.txt")})
        dir.write("tmp/" + name, "left\n");
    EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 0) << run.log;
    EXPECT_FALSE(fs::exists(dir.file("tmp/" + dead_file)));
    EXPECT_TRUE(fs::exists(dir.file("tmp/" + live_file)));
    EXPECT_TRUE(fs::exists(dir.file("tmp/~qlaB3dE6.tmp")));
    EXPECT_TRUE(fs::exists(dir.file("tmp/~ql" + std::to_string(dead) + "-note.txt")));
}

// Every way an analysis can log an error ends qlrun with status 1.
TEST(MachineFaults, ErrorsOfTheAnalysisEndWithStatusOne) {
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = {
        {"vanished source", "ERROR"},
        {"master not written", "ERROR 21: Cannot write to file: "},
        {"script error", "ERROR 11: Syntax error with token: "},
        {"missing include", "ERROR 20: Cannot read from file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        QlRun run(dir);
        const std::string script = testsupport::read_file(proj + "/manual.qlk");
        const std::string name = c.name;
        if (name == "vanished source")
            fs::create_symlink(dir.file("gone.h"), proj + "/src/gone.h");
        else if (name == "master not written")
            fail_writes(run, proj + "/out/manual.atc");
        else if (name == "script error")
            dir.write("shapes/manual.qlk", script + "@hdlevel<\n");
        else
            dir.write("shapes/manual.qlk", "#include \"missing.qlk\"\n" + script);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_GE(count(run.log, c.said), 1) << run.log;
    }
}

}  // namespace

// The project file is read only when it is a regular file: a FIFO would block the run for
// ever, a device give text without end. Either is refused at once with a message naming it.
TEST(MachineFaults, ProjectFileThatIsNoRegularFileIsRefused) {
    for (const char* kind : {"FIFO", "link to a device"}) {
        SCOPED_TRACE(kind);
        testsupport::TempDir dir;
        const std::string qlp = dir.file("p.qlp");
        if (std::string(kind) == "FIFO")
            ASSERT_EQ(mkfifo(qlp.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", qlp);
        QlRun run(dir);
        run.start({qlp, "htm"});
        EXPECT_EQ(run.finish_within(std::chrono::seconds(60)), 1) << run.log;
        EXPECT_FALSE(run.timed_out) << run.log;
        EXPECT_NE(run.log.find(qlp), std::string::npos) << run.log;
        EXPECT_LT(run.log.size(), 4096u) << run.log;
    }
}

// A regular file without a useful end (a link to /proc/self/pagemap, which goes on for
// hundreds of gigabytes) as a source or as the script is read only until a break: SIGTERM,
// Ctrl+C or the terminal closed (SIGHUP), or as the script until its bound of lexical errors
// (an include reaches that bound at once). The run ends soon after with the break's line (or
// the one line about the bound), a small log and no temporary file left.
TEST(MachineFaults, EndlessInputIsStoppedByABreak) {
    struct Case {
        const char* name;
        std::string wait_for;  // the log line after which the signal comes
        int sig;
    };
    const Case cases[] = {
        {"source", "src/endless.h (C/C++)", SIGTERM},
        {"source", "src/endless.h (C/C++)", SIGHUP},
        {"source", "src/endless.h (C/C++)", SIGINT},
        {"script", "manual.qlk\n", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + strsignal(c.sig));
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string name = c.name;
        if (name == "source") {
            fs::create_symlink("/proc/self/pagemap", proj + "/src/endless.h");
        } else {
            fs::remove(proj + "/manual.qlk");
            fs::create_symlink("/proc/self/pagemap", proj + "/manual.qlk");
        }
        QlRun run(dir);
        run.start({proj + "/shapes.qlp", "htm"});
        ASSERT_TRUE(run.read_until(c.wait_for)) << run.log;
        run.signal(c.sig);
        EXPECT_EQ(run.finish_within(std::chrono::seconds(30)), 1) << run.log.substr(0, 4096);
        EXPECT_FALSE(run.timed_out);
        // The script's reader gives the file up past the bound of lexical errors (its zero
        // bytes), which may come before the signal.
        const bool aborted = run.log.find("User aborted program.\n") != std::string::npos;
        const bool given_up =
            run.log.find("manual.qlk(1): FATAL ERROR: More lexical errors than 1000: the rest "
                         "of the file is not read\n") != std::string::npos;
        EXPECT_TRUE(aborted || (name == "script" && given_up)) << run.log.substr(0, 4096);
        // Cut off after a bounded number of the same error, not one per byte read.
        EXPECT_LT(run.log.size(), 512u * 1024u);
        EXPECT_LT(fs::file_size(proj + "/out/ana.log"), 512u * 1024u);
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    }
}

// A file that cannot be read, as a source or as an include, is an error naming the file and
// the system's reason, and the run ends with status 1: one larger than the limit of what is
// read (1 GiB; a sparse file makes one without the disk space) is refused without being read,
// and a read that fails (the first read of /proc/self/mem gives EIO) is no end of the file.
// An include that goes on past the limit (/proc/self/pagemap) ends the script's copy there;
// no message names the program's own temporary copy.
TEST(MachineFaults, UnreadableFilesAreErrorsNamingTheFileAndWhy) {
    struct Case {
        const char* as;      // source or include
        const char* target;  // what the file is: big, or a link to this
        const char* why;     // the system's reason; null: the bound of lexical errors
    };
    // An include of zero bytes without end (a pagemap's unmapped start) is given up at the
    // bound of lexical errors, long before the limit of what is read.
    const char* const zeros = nullptr;
    const Case cases[] = {
        {"source", "big", "File too large"},
        {"include", "big", "File too large"},
        {"source", "/proc/self/mem", "Input/output error"},
        {"include", "/proc/self/mem", "Input/output error"},
        {"include", "/proc/self/pagemap", zeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.as) + " " + c.target);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string script = testsupport::read_file(proj + "/manual.qlk");
        const bool source = std::string(c.as) == "source";
        const std::string named = source ? proj + "/src/bad.h" : proj + "/bad.qlk";
        if (std::string(c.target) == "big") {
            { std::ofstream(named).put('x'); }
            fs::resize_file(named, (std::uintmax_t(1) << 30) + 1);
        } else {
            fs::create_symlink(c.target, named);
        }
        if (!source)
            dir.write("shapes/manual.qlk", "#include \"bad.qlk\"\n" + script);
        QlRun run(dir);
        run.start({proj + "/shapes.qlp", "htm"});
        EXPECT_EQ(run.finish_within(std::chrono::seconds(120)), 1) << run.log;
        EXPECT_FALSE(run.timed_out);
        const std::string why = c.why ? named + " (" + c.why + ")"
                                      : "More lexical errors than 1000 in file: " + named +
                                            ": the rest of the file is not read";
        EXPECT_NE(wholerun::error_lines(run.log).find(why), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("~ql"), std::string::npos) << run.log;
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    }
}

// A break during an output is a stop, wherever it comes: while the output reads the master
// (a project large enough that the read takes a while) or while it writes the pages. The log
// says "User aborted program." once, nothing blames the master, and qlrun says no more than
// that the run stopped: no "output failed", no manual named, status 1.
TEST(MachineFaults, BreakDuringAnOutputIsReportedAsAStop) {
    struct Case {
        const char* target;
        const char* phase;  // the status line of the output after which the signal comes
        const char* then;   // and the line after it
        int sig;
    };
    const Case cases[] = {
        {"htm", "STATUS: Analyzing intermediate files", "manual.atc\n", SIGTERM},
        {"htm", "STATUS: Generating HTML files", "manual.atc\n", SIGHUP},
        {"rtf", "STATUS: Analyzing intermediate files", "manual.atc\n", SIGINT},
        {"hlp", "STATUS: Generating WinHelp files", "manual.atc\n", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.phase);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        dir.write("shapes/src/many.h", wholerun::many_functions(3000));
        QlRun run(dir);
        run.start({proj + "/shapes.qlp", c.target});
        ASSERT_TRUE(run.read_until("manual.qlk - ")) << run.log;
        const std::size_t output = run.log.size();
        ASSERT_TRUE(run.read_until(c.phase, output)) << run.log;
        ASSERT_TRUE(run.read_until(c.then, run.log.find(c.phase, output))) << run.log;
        run.signal(c.sig);
        EXPECT_EQ(run.finish_within(std::chrono::seconds(120)), 1) << run.log.substr(output);
        EXPECT_FALSE(run.timed_out);
        const std::string tail = run.log.substr(output);
        EXPECT_EQ(count(tail, "User aborted program.\n"), 1) << tail;
        for (const char* bad : {"ERROR 1502", "ERROR 1914", "FATAL", "failed", "manual:"})
            EXPECT_EQ(count(tail, bad), 0) << bad << "\n" << tail;
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    }
}

// A terminal closed under `qlrun ... 2>&1 | tee run.log` ends the tee as well: the break's
// cleanup goes on without a reader of its log, and no temporary file is left.
TEST(MachineFaults, HangupWithTheLogReaderGoneStillCleansUp) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::create_symlink("/proc/self/pagemap", proj + "/src/endless.h");
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("src/endless.h (C/C++)")) << run.log;
    run.drop_output();
    run.signal(SIGHUP);
    EXPECT_EQ(run.finish_within(std::chrono::seconds(30)), 1);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());
}

// A run started with SIGHUP ignored (nohup) keeps it so: the terminal closing is no break. The
// SIGTERM after it is then the first signal, a break, not the second that ends it at once.
TEST(MachineFaults, HangupIgnoredFromTheStartStaysIgnored) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::create_symlink("/proc/self/pagemap", proj + "/src/endless.h");
    QlRun run(dir);
    run.ignored_signals = {SIGHUP};
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("src/endless.h (C/C++)")) << run.log;
    run.signal(SIGHUP);
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish_within(std::chrono::seconds(30)), 1) << run.log.substr(0, 4096);
    EXPECT_FALSE(run.timed_out);
    EXPECT_NE(run.log.find("User aborted program.\n"), std::string::npos)
        << run.log.substr(0, 4096);
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());
}

// A second signal does not wait for the break to be seen: the program ends by it at once.
TEST(MachineFaults, SecondSignalEndsTheRunAtOnce) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::create_symlink("/proc/self/pagemap", proj + "/src/endless.h");
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("src/endless.h (C/C++)")) << run.log;
    // Two kinds, so that the second cannot merge with the first while that one is pending;
    // whichever comes second ends the program.
    run.signal(SIGINT);
    run.signal(SIGTERM);
    const int status = run.finish_within(std::chrono::seconds(30));
    EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status << "\n" << run.log;
    EXPECT_FALSE(run.timed_out);
}
