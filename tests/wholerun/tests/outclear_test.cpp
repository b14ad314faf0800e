// Whole runs of qlrun on the output folder as a user meets it: a big earlier manual whose
// clearing a signal stops, and the folders that are refused, each with its reason and the
// way on.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::QlRun;

std::size_t entries_below(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

// A signal while the earlier manual is cleared stops the clearing: the run says so with the
// break's line, the analysis does not run, the mark stays, and the next run clears the rest.
TEST(OutputFolderClearing, ASignalStopsItAndTheNextRunClearsTheRest) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string out = proj + "/out";
        // So many files that the signal comes long before the clearing ends.
        wholerun::earlier_manual(proj, 40, 1000);
        const std::size_t before = entries_below(out);

        QlRun run(dir);
        run.start({proj + "/shapes.qlp", "htm"});
        ASSERT_TRUE(run.read_until("Clearing output folder '" + out + "'...")) << run.log;
        run.signal(sig);
        EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
        EXPECT_FALSE(run.timed_out);
        EXPECT_NE(run.log.find("The clearing of folder '" + out + "' was stopped after "),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("the analysis did not start. The next analysis clears the "
                               "rest.\nUser aborted program.\n"),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find("Analyzing"), std::string::npos) << run.log;
        EXPECT_TRUE(fs::exists(out + "/.quillory-output"));
        // The signal may come before the first removal: most of the files are there.
        const std::size_t left = entries_below(out);
        EXPECT_GT(left, before / 2);
        EXPECT_LE(left, before);
        EXPECT_TRUE(run.temp_files().empty());

        QlRun again(dir);
        EXPECT_EQ(again.run({proj + "/shapes.qlp", "htm"}), 0) << again.log;
        EXPECT_FALSE(fs::exists(out + "/htm0"));
        EXPECT_TRUE(fs::exists(out + "/htm/index.htm"));
    }
}

// Each refused folder is named with what it is and what to do; nothing in it is touched.
TEST(OutputFolderClearing, RefusalsNameTheReasonAndTheWayOn) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    fs::create_directories(proj + "/team");
    ASSERT_EQ(::chmod((proj + "/team").c_str(), 0775), 0);
    dir.write("shapes/team/notes.txt", "the team's notes");
    struct stat st;
    ASSERT_EQ(::stat((proj + "/team").c_str(), &st), 0);
    const group* g = ::getgrgid(st.st_gid);
    const std::string group = g ? "group '" + std::string(g->gr_name) + "'"
                                : "group " + std::to_string(st.st_gid);
    const std::string tail = ": it was not cleared, and the analysis did not start. ";
    const std::string own =
        "Choose an empty or a new folder for the output, such as '" + proj + "/out'.";
    struct Case {
        std::string out_dir;
        std::string says;
    };
    const Case cases[] = {
        {".", "Folder '" + proj + "' is the project's folder" + tail + own},
        {"src/", "Folder '" + proj + "/src' holds the input file '" + proj + "/src/"},
        {"team", "Folder '" + proj + "/team' may be written by other users (mode 0775: " +
                     group + " may write it)" + tail + "Choose a folder that only you may "
                     "write, or take away the group's right to write it: chmod g-w '" + proj +
                     "/team'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        const std::size_t at = qlp.find("out_dir= ");
        ASSERT_NE(at, std::string::npos);
        qlp.replace(at, qlp.find(';', at) - at, "out_dir= \"" + c.out_dir + "\"");
        dir.write("shapes/shapes.qlp", qlp);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
        EXPECT_TRUE(fs::exists(proj + "/src"));
        EXPECT_EQ(testsupport::read_file(proj + "/team/notes.txt"), "the team's notes");
    }
}

}  // namespace
