// Whole runs whose input folders cannot be listed: a folder that is there but cannot be read
// (no descriptor left, no permission) is an error of the run with its reason, never a missing
// or an empty folder, and no run says it succeeded with fewer sources than the project has.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::copy_example;
using wholerun::count;
using wholerun::QlRun;

constexpr int generated = 60;

// The example with `generated` more headers, one documented function each.
std::string example_with_headers(const testsupport::TempDir& dir) {
    const std::string proj = copy_example(dir);
    for (int i = 0; i < generated; ++i)
        dir.write("shapes/src/gen" + std::to_string(i) + ".h",
                  "/* @function Adds " + std::to_string(i) + ". */ int add" + std::to_string(i) +
                      "(int a, int b);\n");
    return proj;
}

// What no run may show, whatever it met.
void expect_no_fault(const QlRun& run) {
    for (const char* fault : {"runtime error", "Sanitizer", "AddressSanitizer", "Segmentation",
                              "INTERNAL ERROR", "does not exist"})
        EXPECT_EQ(count(run.log, fault), 0) << fault << "\n" << run.log;
    EXPECT_FALSE(WIFSIGNALED(run.wait_status)) << run.log;
}

// With ulimit -n 40 and so many descriptors already open, each run is refused at its start
// naming the limit, or fails with the system's reason and status 1, or is whole: every
// source read. Never "does not exist" for a folder that is there, nor a manual said to be
// done without the generated sources.
TEST(InputListing, DescriptorsAlreadyOpenNeverLoseASource) {
    testsupport::TempDir base;
    const std::string made = example_with_headers(base);
    for (int open = 20; open <= 34; ++open) {
        SCOPED_TRACE("ulimit -n 40 with " + std::to_string(open) + " open");
        testsupport::TempDir dir;
        const std::string proj = dir.file("shapes");
        fs::copy(made, proj, fs::copy_options::recursive);
        QlRun run(dir);
        run.descriptor_limit = 40;
        const std::vector<std::string> args{
            "-c",
            "for i in $(seq 3 63); do eval \"exec $i<&-\"; done; "
            "for i in $(seq 3 " + std::to_string(open + 2) +
                "); do eval \"exec $i</dev/null\"; done; exec \"$0\" \"$@\"",
            run.program, proj + "/shapes.qlp", "htm"};
        run.program = "/bin/bash";
        const int status = run.run(args);
        expect_no_fault(run);
        const bool refused = count(run.log, "The limit of open files (ulimit -n) is 40") == 1;
        const bool failed = count(run.log, "(Too many open files)") > 0;
        if (status == 0) {
            EXPECT_FALSE(refused || failed) << run.log;
            // Every generated header was read.
            for (int i = 0; i < generated; i += generated - 1) {
                EXPECT_GE(count(run.log, "/src/gen" + std::to_string(i) + ".h (C/C++)\n"), 1)
                    << run.log;
            }
        } else {
            EXPECT_EQ(status, 1) << run.log;
            EXPECT_TRUE(refused || failed) << run.log;
            EXPECT_EQ(count(run.log, "HTML manual: "), 0) << run.log;
        }
        if (count(run.log, "Cannot read folder: ") > 0) {
            EXPECT_EQ(count(run.log, "ERROR 24: Cannot read folder: " + proj +
                                         "/src (Too many open files)\n"),
                      1)
                << run.log;
        }
    }
}

// An input folder that is there but may not be read, the group's folder or a folder of its
// subtree: said with the path and the system's reason as an error, the run fails, and the
// sources it could read are still documented. As root the run is another user's.
TEST(InputListing, AnUnreadableInputFolderIsAnErrorWithItsReason) {
    constexpr uid_t user = 4321;
    struct Case {
        const char* what;
        const char* path;        // the group's folder
        const char* unreadable;  // below the project
        const char* header;      // a header of the example that must still be read, or none
    };
    const Case cases[] = {
        {"the group's folder", "src", "src", nullptr},
        {"a folder of the group's subtree", "src*", "src/more", "shapes.h"},
        {"the subtree's top", "src*", "src", nullptr},
        {"a folder below one of the subtree", "src*", "src/more/deeper", "shapes.h"},
    };
    for (const Case& c : cases) {
        for (const mode_t mode : {mode_t{0}, mode_t{0300}}) {
            SCOPED_TRACE(std::string(c.what) + (mode == 0 ? ", mode 0" : ", mode 0300"));
            testsupport::TempDir dir;
            const std::string proj = copy_example(dir);
            dir.write("shapes/src/more/deeper/hidden.h",
                      "/* @function Hidden. */ int hidden(int a);\n");
            dir.write("shapes/src/more/more.h", "/* @function More. */ int more(int a);\n");
            std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
            const std::size_t at = qlp.find("path= src;");
            ASSERT_NE(at, std::string::npos);
            qlp.replace(at, 10, std::string("path= \"") + c.path + "\";");
            dir.write("shapes/shapes.qlp", qlp);
            QlRun run(dir);
            if (geteuid() == 0) {
                ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
                for (const auto& e : fs::recursive_directory_iterator(dir.path()))
                    ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0) << e.path();
                run.run_as = user;
            }
            const std::string folder = proj + "/" + c.unreadable;
            ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
            const int status = run.run({proj + "/shapes.qlp", "htm"});
            ::chmod(folder.c_str(), 0755);
            EXPECT_EQ(status, 1) << run.log;
            expect_no_fault(run);
            EXPECT_EQ(count(run.log, "ERROR 24: Cannot read folder: " + folder +
                                         " (Permission denied)\n"),
                      1)
                << run.log;
            EXPECT_EQ(count(run.log, "hidden.h"), 0) << run.log;
            if (c.header) {
                EXPECT_GE(count(run.log, std::string("/src/") + c.header + " (C/C++)\n"), 1)
                    << run.log;
            }
        }
    }
}

}  // namespace
