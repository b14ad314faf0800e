// Whole runs of qlrun outside the output folder: a project, or its sources, reached through
// another user's link is neither read nor written, and every file and folder a run makes
// keeps to the file-creation mask.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folders.h"
#include "otheruser.h"
#include "qlpedits.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::give_tree;
using testsupport::others_link_refusal;
using testsupport::snapshot;
using wholerun::QlRun;

// Root runs a project in another user's folder; that user has put a link to a private
// project of root's in the place of the project's folder, or of a folder above it: the
// project is not read, no output folder is made behind the link, and the refusal names it.
TEST(UserLinks, AProjectPastAnotherUsersLinkIsNeitherReadNorWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    for (const bool above : {false, true}) {
        SCOPED_TRACE(above ? "a folder above the project's" : "the project's folder");
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        fs::create_directories(dir.file("private"));
        fs::rename(proj, dir.file("private/shapes"));
        ::chmod(dir.file("private").c_str(), 0700);
        fs::create_directories(dir.file("eve"));
        give_tree(dir.file("eve"), testsupport::other_uid);
        const std::string link = dir.file(above ? "eve/work" : "eve/proj");
        ASSERT_TRUE(testsupport::make_others_link(
            dir.file(above ? "private" : "private/shapes"), link));
        const auto before = snapshot(dir.file("private"));
        QlRun run(dir);
        const std::string qlp = link + (above ? "/shapes" : "") + "/shapes.qlp";
        EXPECT_EQ(run.run({qlp, "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find(others_link_refusal(link)), std::string::npos) << run.log;
        EXPECT_EQ(snapshot(dir.file("private")), before);
    }
}

// A help map file named through another user's link is not written: the WinHelp output says
// why, and names no manual as if it were whole, for the help project lacks its map.
TEST(UserLinks, AHelpMapPastAnotherUsersLinkLeavesNoManualNamed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    fs::create_directories(dir.file("maps"));
    fs::create_directories(dir.file("eve"));
    const std::string link = dir.file("eve/L");
    ASSERT_TRUE(testsupport::make_others_link(dir.file("maps"), link));
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    ASSERT_EQ(wholerun::apply_qlp_edits(qlp, {{"hm_create= false;", "hm_create= true;"},
                                              {"hm_newfile= \"\";",
                                               "hm_newfile= \"" + link + "/map.hm\";"}}),
              "");
    dir.write("shapes/shapes.qlp", qlp);
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "hlp"}), 1) << run.log;
    EXPECT_NE(run.log.find("ERROR 1924: Cannot create folder: " + link + " (" +
                           others_link_refusal(link) + ")"),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(fs::exists(dir.file("maps/map.hm")));
    EXPECT_EQ(run.log.find("\nWinHelp manual: "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("\nWinHelp output failed: the manual is not whole: " + proj +
                           "/out/hlp/manual.hpj\n"),
              std::string::npos)
        << run.log;
}

// Root documents a project in another user's folder; while the run reads the sources, that
// user swaps the sources' folder for a link to a private folder of root's with sources of
// its own: none of them is read, so none of their text lands in the manual (which that user
// could read), and each refused read names the link.
TEST(UserLinks, SourcesSwappedForAnotherUsersLinkAreNotRead) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string proj = wholerun::slow_example(dir);
    give_tree(proj, testsupport::other_uid);
    fs::create_directories(dir.file("private"));
    for (const auto& e : fs::directory_iterator(proj + "/src"))
        dir.write("private/" + e.path().filename().string(),
                  "/* @function\n   Root's secret text. */\nint secret(int x);\n");
    ::chmod(dir.file("private").c_str(), 0700);
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    fs::rename(proj + "/src", proj + "/gone");
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), proj + "/src"));
    EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
    EXPECT_NE(run.log.find(others_link_refusal(proj + "/src")), std::string::npos) << run.log;
    EXPECT_EQ(wholerun::folder_text(proj + "/out/htm", ".htm").find("secret"), std::string::npos);
    EXPECT_EQ(wholerun::folder_text(proj + "/out", ".atx").find("secret"), std::string::npos);
}

// Under each mask the run's folders (the output folder, the folders on its way and below it)
// get 0777 less the mask, no more than 0755; the files it writes (the mark, logs, master and
// section files, pages, RTF and help files) 0666 less the mask; the copies of the auxiliary
// files their original's rights less the mask. No execute or read right the mask took away.
TEST(UserLinks, EveryFileAndFolderKeepsToTheMask) {
    std::map<std::string, mode_t> helpers;
    for (const auto& e : fs::directory_iterator(std::string(QL_BIN_DIR) + "/htm_helpers")) {
        struct stat st;
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        helpers[e.path().filename().string()] = st.st_mode & 0777;
    }
    const struct {
        mode_t mask;
        mode_t folder;
    } masks[] = {{0, 0755}, {022, 0755}, {027, 0750}, {077, 0700}, {007, 0750}};
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        testsupport::TempDir dir;
        const std::string proj = wholerun::example_into(dir, dir.file("shapes/a/b/out"));
        const std::string out = proj + "/a/b/out";
        QlRun run(dir);
        const mode_t old = ::umask(m.mask);
        run.start({proj + "/shapes.qlp", "htm", "rtf", "hlp"});
        ::umask(old);
        run.finish();
        ASSERT_TRUE(fs::is_regular_file(out + "/htm/index.htm")) << run.log;
        const auto mode_of = [](const fs::path& p) {
            struct stat st;
            return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
        };
        EXPECT_EQ(mode_of(proj + "/a"), m.folder);
        EXPECT_EQ(mode_of(proj + "/a/b"), m.folder);
        EXPECT_EQ(mode_of(out), m.folder);
        int files = 0;
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            SCOPED_TRACE(e.path().string());
            if (e.is_directory()) {
                EXPECT_EQ(mode_of(e.path()), m.folder);
                continue;
            }
            ++files;
            const auto copied = helpers.find(e.path().filename().string());
            // The entry page is written with the manual's title, not copied.
            const bool copy = copied != helpers.end() && e.path().parent_path() == out + "/htm" &&
                              e.path().filename() != "index.htm";
            EXPECT_EQ(mode_of(e.path()), (copy ? copied->second : 0666) & ~m.mask);
        }
        EXPECT_GE(files, 10) << run.log;
    }
}

}  // namespace
