// Whole runs of qlrun in the user namespaces any user can make with unshare: where the user's
// own id is the overflow id (--map-user=65534), no owner can be told from the user's and the
// run refuses what needs one; where the user is root of its namespace (-Ur, once or nested),
// the run goes on as outside, or refuses the host's folders for the reason that holds there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folders.h"
#include "otheruser.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::QlRun;

// The unshare command of the machine; empty where there is none.
std::string unshare_program() {
    for (const char* at : {"/usr/bin/unshare", "/bin/unshare"})
        if (::access(at, X_OK) == 0)
            return at;
    return std::string();
}

// Runs qlrun with args through unshare with ns; the status.
int run_in(QlRun& run, const std::vector<std::string>& ns, const std::vector<std::string>& args) {
    std::vector<std::string> all = ns;
    all.push_back(QlRun::default_program());
    all.insert(all.end(), args.begin(), args.end());
    run.program = unshare_program();
    return run.run(all);
}

// Why the machine cannot make the namespaces of ns (as run_as, where set); empty where it can.
std::string cannot_make(const testsupport::TempDir& dir, const std::vector<std::string>& ns,
                        std::optional<uid_t> run_as = std::nullopt) {
    if (unshare_program().empty())
        return "no unshare command";
    QlRun probe(dir);
    probe.run_as = run_as;
    probe.program = unshare_program();
    std::vector<std::string> args = ns;
    args.push_back("true");
    const int status = probe.run(args);
    return status == 0 ? std::string()
                       : "unshare cannot make the namespace (status " + std::to_string(status) +
                             "): " + probe.log;
}

std::vector<std::string> as_overflow() {
    return {"-U", "--map-user=" + std::to_string(testsupport::overflow_id("uid")),
            "--map-group=" + std::to_string(testsupport::overflow_id("gid"))};
}

std::string untold() {
    return "you run as uid " + std::to_string(testsupport::overflow_id("uid")) +
           ", the overflow id of this user namespace, which the files of every user it does not "
           "map show as their owner too, so owners cannot be told apart";
}

// Where the user's own id is the overflow id, the user's project is refused at the start for
// its temporary folder, whose owner cannot be told: the earlier manual stays as it was. A
// link of another user (of the user's own, without root) to the project's folder is never
// followed, and the refusal names the link and the reason.
TEST(OverflowId, WhereTheUsersIdIsTheOverflowIdWhatNeedsAnOwnerIsRefused) {
    testsupport::TempDir dir;
    if (const std::string why = cannot_make(dir, as_overflow()); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string proj = wholerun::copy_example(dir);
    {
        QlRun earlier(dir);
        ASSERT_EQ(earlier.run({proj + "/shapes.qlp", "htm"}), 0) << earlier.log;
    }
    ASSERT_TRUE(fs::is_regular_file(proj + "/out/htm/index.htm"));
    const auto before = testsupport::snapshot(proj);

    QlRun run(dir);
    EXPECT_EQ(run_in(run, as_overflow(), {proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_NE(run.log.find("The temporary folder '" + run.tmp() + "' (TMPDIR) cannot be used: " +
                           untold() + ", and '/' on its way shows that id"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("The analysis did not start, and nothing was removed."),
              std::string::npos);
    EXPECT_EQ(testsupport::snapshot(proj), before);
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());

    const std::string link = dir.file("theirs");
    fs::create_directory_symlink(proj, link);
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(link.c_str(), testsupport::unmapped_uid, testsupport::unmapped_uid), 0);
    }
    QlRun through(dir);
    EXPECT_EQ(run_in(through, as_overflow(), {link + "/shapes.qlp", "htm"}), 1) << through.log;
    EXPECT_NE(through.log.find("'" + link + "' is a symbolic link whose owner cannot be told (" +
                               untold() + "), which is never followed"),
              std::string::npos)
        << through.log;
    EXPECT_EQ(testsupport::snapshot(proj), before);
}

// Root of a namespace of its own (-Ur), once or nested, the user's project runs as it does
// outside. As a user whose namespace does not map the host's root, nested, the host's root
// folder as TMPDIR is refused as a folder of a user the namespace does not map.
TEST(OverflowId, TheUsersOwnNamespacesRunOrSayWhy) {
    const std::vector<std::string> once = {"-Ur"};
    const std::vector<std::string> nested = {"-Ur", unshare_program(), "-Ur"};
    for (const auto& ns : {once, nested}) {
        SCOPED_TRACE(ns.size() == 1 ? "once" : "nested");
        testsupport::TempDir dir;
        if (const std::string why = cannot_make(dir, ns); !why.empty())
            GTEST_SKIP() << why;
        const std::string proj = wholerun::copy_example(dir);
        QlRun run(dir);
        EXPECT_EQ(run_in(run, ns, {proj + "/shapes.qlp", "htm"}), 0) << run.log;
        EXPECT_TRUE(fs::is_regular_file(proj + "/out/htm/index.htm")) << run.log;
    }

    // A user's nested namespaces: as root, another user's.
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string proj = wholerun::copy_example(dir);
    QlRun run(dir);
    if (::geteuid() == 0) {
        run.run_as = testsupport::unmapped_uid;
        testsupport::give_tree(dir.path(), testsupport::unmapped_uid);
    }
    if (const std::string why = cannot_make(dir, nested, run.run_as); !why.empty())
        GTEST_SKIP() << why;
    run.env["TMPDIR"] = "/";
    EXPECT_EQ(run_in(run, nested, {proj + "/shapes.qlp", "htm"}), 1) << run.log;
    EXPECT_NE(run.log.find("The temporary folder '/' (TMPDIR) cannot be used: it belongs to a "
                           "user this namespace does not map (shown as uid " +
                           std::to_string(testsupport::overflow_id("uid")) + ")"),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(fs::exists(proj + "/out"));
    run.env.erase("TMPDIR");
    EXPECT_EQ(run_in(run, nested, {proj + "/shapes.qlp", "htm"}), 0) << run.log;
    EXPECT_TRUE(fs::is_regular_file(proj + "/out/htm/index.htm")) << run.log;
}

}  // namespace
