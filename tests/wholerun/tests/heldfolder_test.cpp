// Whole runs of qlrun whose output folder is tampered with after the check: its name or a
// sub-folder's swapped for a link, a link planted for the index title pass, a mask of 0 or a
// team's default ACL. Nothing is written, changed or read through a link, and every folder a
// run makes is writable by its user only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folders.h"
#include "otheruser.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::QlRun;

using testsupport::other_uid;


// A private folder of the running user's holding a master of its own: what a swapped name
// would lead the run to.
struct Private {
    std::string folder;
    std::string master;
    explicit Private(testsupport::TempDir& dir) {
        folder = dir.file("private");
        master = dir.write("private/manual.atc", "the running user's own master\n");
        ::chmod(master.c_str(), 0400);
        ::chmod(folder.c_str(), 0700);
    }
    void expect_untouched() const {
        // Compared whole, not shown: a master written over it is long.
        EXPECT_TRUE(testsupport::read_file(master) == "the running user's own master\n")
            << "the private master was written over";
        struct stat st;
        ASSERT_EQ(::lstat(master.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0400u);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "files added";
    }
};

// Root runs a project in another user's folder; during the analysis that user renames the
// output folder and puts a link to a private folder of root's in its place. The analysis
// goes on writing into the folder it opened; the output that follows refuses the link; the
// private folder is never written.
TEST(HeldOutputFolder, ASwappedFolderNameLeadsNowhere) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the project folder belongs to another user";
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string proj = wholerun::slow_example(dir);
    testsupport::give_tree(proj, other_uid);
    const Private mine(dir);
    const std::string out = proj + "/out";
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    fs::rename(out, proj + "/gone");
    fs::create_directory_symlink(mine.folder, out);
    ASSERT_EQ(::lchown(out.c_str(), other_uid, other_uid), 0);
    EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
    mine.expect_untouched();
    EXPECT_TRUE(fs::is_regular_file(proj + "/gone/manual.atc")) << run.log;
    EXPECT_TRUE(fs::is_regular_file(proj + "/gone/ana.log"));
    EXPECT_NE(run.log.find("Folder '" + out + "' is reached through the symbolic link '" + out +
                           "'"),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(fs::exists(proj + "/gone/htm"));
}

// A link planted for the HTML folder during the analysis (the output then runs in the same
// qlrun, under the same hold): no page, copy or folder lands behind it.
TEST(HeldOutputFolder, ALinkForTheHtmlFolderIsNeverWrittenThrough) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::slow_example(dir);
    const Private mine(dir);
    const std::string out = proj + "/out";
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm", "rtf"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    fs::create_directory_symlink(mine.folder, out + "/htm");
    EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
    mine.expect_untouched();
    EXPECT_TRUE(fs::is_symlink(out + "/htm"));
    EXPECT_NE(run.log.find(out + "/htm/"), std::string::npos) << run.log;
    // The other output is not held up by it.
    EXPECT_FALSE(wholerun::folder_text(out + "/rtf", ".rtf").empty()) << run.log;
}

// Under a mask of 0, and in a project folder whose default ACL lets a team write, every
// folder the run makes (the parents of its output folder too) is writable by the user only,
// and its logs get the mode the mask allows, not what the ACL would grant.
TEST(HeldOutputFolder, FoldersTheRunMakesArePrivate) {
    for (const bool acl : {false, true}) {
        SCOPED_TRACE(acl ? "default ACL" : "mask 0");
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        if (acl) {
            const std::string raw = testsupport::team_default_acl();
            if (::setxattr(proj.c_str(), "system.posix_acl_default", raw.data(), raw.size(),
                           0) != 0) {
                std::printf("skipped the ACL case: the file system refused a default ACL\n");
                continue;
            }
        }
        // The run makes the output folder and the folders on its way.
        const std::string out = proj + "/a/b/out";
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        qlp.replace(qlp.find("out_dir= out;"), 13, "out_dir= \"a/b/out\";");
        dir.write("shapes/shapes.qlp", qlp);
        QlRun run(dir);
        const mode_t old = ::umask(acl ? 022 : 0);
        run.start({proj + "/shapes.qlp", "htm", "rtf", "hlp"});
        ::umask(old);
        run.finish_within(std::chrono::seconds(600));
        int folders = 0;
        int logs = 0;
        const auto check = [&](const fs::path& p, mode_t most) {
            struct stat st;
            ASSERT_EQ(::lstat(p.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777 & ~most, 0u) << p << " " << std::oct << st.st_mode;
            if (acl) {
                EXPECT_EQ(testsupport::acl_mask(p.string()) & 2, 0) << p;
            }
        };
        check(proj + "/a", 0755);
        check(proj + "/a/b", 0755);
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            if (e.is_symlink())
                continue;
            if (e.is_directory()) {
                ++folders;
                check(e.path(), 0755);
            } else if (e.path().extension() == ".log") {
                // Logs too: written in place, never open to a team or to all.
                ++logs;
                check(e.path(), acl ? 0644 : 0666);
            }
        }
        EXPECT_GE(folders, 3) << run.log;
        EXPECT_GE(logs, 2) << run.log;
    }
}

// A link planted where the title pass looks for index.htm (here the helpers hold none, so no
// copy replaces it): the private file it leads to keeps its mode and its content, and
// nothing of it lands in the manual.
TEST(HeldOutputFolder, TheTitlePassNeverFollowsALink) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::slow_example(dir);
    const std::string helpers = dir.file("helpers");
    fs::create_directories(helpers);
    fs::copy(std::string(QL_BIN_DIR) + "/htm_helpers/quillory.css", helpers + "/quillory.css");
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    ASSERT_TRUE(wholerun::edit_qlp(qlp, wholerun::helpers_from(helpers)));
    dir.write("shapes/shapes.qlp", qlp);
    const std::string secret =
        dir.write("private/notes.htm", "<html><title>secret</title>private words</html>\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0400), 0);
    const std::string out = proj + "/out";

    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    ASSERT_TRUE(fs::create_directory(out + "/htm"));
    ASSERT_EQ(::chmod((out + "/htm").c_str(), 0755), 0);
    fs::create_symlink(secret, out + "/htm/index.htm");
    run.finish_within(std::chrono::seconds(600));

    struct stat st;
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
    EXPECT_EQ(testsupport::read_file(secret), "<html><title>secret</title>private words</html>\n");
    EXPECT_TRUE(fs::is_regular_file(out + "/htm/content.htm")) << run.log;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_regular_file() && !e.is_symlink()) {
            EXPECT_EQ(testsupport::read_file(e.path().string()).find("private words"),
                      std::string::npos)
                << e.path();
        }
    }
}

}  // namespace

// The user moves the HTML folder away while the output writes its pages: the run names no
// manual at a path where none is; it says the folder was moved and fails.
TEST(HeldOutputFolder, AFolderMovedAwayDuringTheOutputIsSaidAndTheRunFails) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::copy_example(dir);
    dir.write("shapes/src/many.h", wholerun::many_functions(3000));
    const std::string out = proj + "/out";
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("STATUS: Generating HTML files")) << run.log;
    const auto pages_written = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out + "/htm", ec))
            if (e.path().extension() == ".htm")
                return true;
        return false;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!pages_written() && std::chrono::steady_clock::now() < limit &&
           run.read_for(std::chrono::milliseconds(20))) {
    }
    ASSERT_TRUE(pages_written()) << run.log;
    fs::rename(out + "/htm", out + "/moved");
    EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
    EXPECT_NE(run.log.find("HTML output failed: '" + out + "/htm' was moved or removed"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("HTML manual:"), std::string::npos) << run.log;
}

// The user moves the output's folder away at each phase of the output: before its first
// page (held under the first page's temporary name), between two pages, and after the last
// page before the run names the manual. The run never names a manual
// where none is: it says where the manual went missing and fails.
TEST(HeldOutputFolder, AFolderMovedAtAnyPhaseOfTheOutputIsNeverNamed) {
    const struct {
        const char* target;
        const char* title;
        const char* phase;
        const char* held;  // below the target's folder; "" for all of it (the first page)
    } cases[] = {
        {"htm", "HTML", "before the first page", ""},
        {"htm", "HTML", "between pages", "/manual_7.htm"},
        {"htm", "HTML", "after the last page", "/."},
        {"rtf", "RTF", "before the page", ""},
        {"rtf", "RTF", "after the page", "/."},
        {"hlp", "WinHelp", "before the first file", ""},
        {"hlp", "WinHelp", "between files", "/manual.rtf"},
        {"hlp", "WinHelp", "after the last file", "/."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + ", " + c.phase);
        testsupport::TempDir dir;
        const std::string proj = wholerun::copy_example(dir);
        const std::string out = proj + "/out";
        const std::string folder = out + "/" + c.target;
        const std::string gate = dir.write("gate", "");
        QlRun run(dir);
        run.program = std::string(QL_BIN_DIR) + "/qlrun_faults";
        run.env["QL_TEST_WRITE_HOLD"] = folder + c.held;
        run.env["QL_TEST_WRITE_HOLD_NEW"] = "1";
        run.env["QL_TEST_WRITE_GATE"] = gate;
        run.start({proj + "/shapes.qlp", c.target});
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!fs::exists(gate + ".held") && std::chrono::steady_clock::now() < limit &&
               run.read_for(std::chrono::milliseconds(20))) {
        }
        ASSERT_TRUE(fs::exists(gate + ".held")) << run.log;
        const std::size_t from = run.log.size();
        fs::rename(folder, out + "/moved");
        fs::remove(gate);
        const int status = run.finish_within(std::chrono::seconds(300));
        run.read_for(std::chrono::milliseconds(0));
        const std::string second = run.log.substr(from);
        EXPECT_NE(status, 0) << second;
        EXPECT_EQ(second.find(std::string(c.title) + " manual:"), std::string::npos) << second;
        EXPECT_NE(second.find("ERROR: " + std::string(c.title) + " output failed: '" + folder +
                              "' was moved or removed"),
                  std::string::npos)
            << second;
        EXPECT_FALSE(fs::exists(folder + (std::string(c.target) == "htm" ? "/index.htm" : "")))
            << second;
    }
}
