// Whole runs of qlrun against the output folder as a hostile neighbour or a careless user
// would set it: a shared folder, another user's, links planted during a run, the home
// folder, mounts and other users' entries below it, a second run beside a running one, and a
// file system without locks. The cases that need a second user or mounts run as root (giving
// files to uid 65534, mounting in a mount namespace of the test's own) and skip with a
// reason otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folders.h"
#include "mountspace.h"
#include "otheruser.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::copy_example;
using wholerun::example_into;
using wholerun::MountSpace;
using wholerun::QlRun;

using testsupport::other_uid;
using testsupport::snapshot;


// Shared folders and other users' folders are never the run's, whatever was planted there.
TEST(OutputFolder, SharedAndOtherUsersFoldersAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the planted files and the folder belong to another user";
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        bool plant;
        std::string reason;
    };
    const Case cases[] = {
        {"a 1777 folder where another user planted a log and a mark", 01777, 0, true,
         "may be written by other users (mode 1777: every user may add files to it)"},
        {"another user's empty folder", 0755, other_uid, false, "belongs to another user"},
        {"another user's empty folder that anyone may write", 01777, other_uid, false,
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "shared" + std::to_string(&c - cases);
        const std::string shared = dir.file(name);
        fs::create_directories(shared);
        if (c.plant) {
            for (const auto& [file, text] :
                 std::vector<std::pair<std::string, std::string>>{
                     {"ana.log", "planted"},
                     {".quillory-output",
                      "Quillory output folder: each analysis of the project deletes everything "
                      "in it.\n"},
                     {"their.txt", "another user's file"}}) {
                const std::string f = dir.write(name + "/" + file, text);
                ASSERT_EQ(::chown(f.c_str(), other_uid, other_uid), 0);
            }
        }
        ASSERT_EQ(::chown(shared.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
        const auto before = snapshot(shared);
        testsupport::TempDir projdir;
        const std::string proj = example_into(projdir, shared);
        QlRun run(projdir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find("Folder '" + shared + "' " + c.reason + ": it was not cleared, "
                               "and the analysis did not start."),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(snapshot(shared), before);
    }
}

// Links planted in the output folder while the run works: every generated file replaces its
// link with a file of its own, and the files the links pointed to stay as they were.
TEST(OutputFolder, LinksPlantedDuringARunAreReplacedAndTheirTargetsKept) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::slow_example(dir);
    const std::string out = proj + "/out";
    std::map<std::string, std::string> victims;
    for (const char* name : {"master", "log", "page", "section", "style"})
        victims[name] = dir.write(std::string("home/") + name + ".txt",
                                  std::string("the user's ") + name + "\n");
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    EXPECT_TRUE(fs::exists(out + "/.quillory-output"));
    fs::create_directories(out + "/htm");
    fs::create_symlink(victims["master"], out + "/manual.atc");
    fs::create_symlink(victims["log"], out + "/htm.log");
    fs::create_symlink(victims["page"], out + "/htm/index.htm");
    fs::create_symlink(victims["style"], out + "/htm/content.htm");
    for (const auto& e : fs::directory_iterator(QL_TEST_DATA "/golden/shapes/htm"))
        if (!fs::exists(fs::symlink_status(out + "/htm/" + e.path().filename().string())))
            fs::create_symlink(victims["section"], out + "/htm/" + e.path().filename().string());
    EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 0) << run.log;
    for (const auto& [name, path] : victims)
        EXPECT_EQ(testsupport::read_file(path), "the user's " + name + "\n") << name;
    for (const char* f : {"manual.atc", "htm.log", "htm/index.htm", "htm/content.htm"}) {
        EXPECT_FALSE(fs::is_symlink(out + "/" + f)) << f;
        EXPECT_TRUE(fs::is_regular_file(out + "/" + f)) << f;
    }
    for (const auto& e : fs::directory_iterator(out + "/htm"))
        EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << e.path();
}

// The home folder, known from the password database as well as from HOME, is never the
// output folder, with HOME unset or naming another folder.
TEST(OutputFolder, HomeFolderIsRefusedWithoutHome) {
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = pw->pw_dir;
    if (!fs::is_directory(home) || fs::is_empty(home) ||
        fs::exists(fs::symlink_status(home + "/.quillory-output")))
        GTEST_SKIP() << "the account's home folder " << home
                     << " is missing, empty or marked: the refusal would not show here";
    std::vector<std::string> names_before;
    for (const auto& e : fs::directory_iterator(home))
        names_before.push_back(e.path().filename().string());
    testsupport::TempDir dir;
    const std::string proj = example_into(dir, home);
    fs::create_directories(dir.file("elsewhere"));
    for (const std::string& home_env : {std::string(), dir.file("elsewhere")}) {
        SCOPED_TRACE(home_env.empty() ? "HOME unset" : "HOME elsewhere");
        QlRun run(dir);
        run.program = "/usr/bin/env";
        std::vector<std::string> args{"-u", "HOME"};
        if (!home_env.empty())
            args.push_back("HOME=" + home_env);
        args.insert(args.end(), {QlRun::default_program(), proj + "/shapes.qlp", "htm"});
        EXPECT_EQ(run.run(args), 1) << run.log;
        EXPECT_NE(run.log.find("Folder '" + home + "' is your home folder: it was not cleared"),
                  std::string::npos)
            << run.log;
    }
    std::vector<std::string> names_after;
    for (const auto& e : fs::directory_iterator(home))
        names_after.push_back(e.path().filename().string());
    EXPECT_EQ(names_after, names_before);
}

// A second run beside a running one is refused at once, and the first run's manual is whole.
// A run that a signal ends lets the folder go: the next run takes it.
TEST(OutputFolder, SecondRunBesideARunningOneIsRefused) {
    testsupport::TempDir dir;
    const std::string proj = wholerun::slow_example(dir);
    const std::string out = proj + "/out";
    QlRun first(dir);
    first.start({proj + "/shapes.qlp", "htm", "rtf"});
    ASSERT_TRUE(first.read_until("Preprocessing input files...")) << first.log;

    QlRun second(dir);
    EXPECT_EQ(second.run({proj + "/shapes.qlp", "htm"}), 1) << second.log;
    EXPECT_EQ(count(second.log, "Folder '" + out + "' is in use by another run of Quillory: it "
                                "was not cleared, and the analysis did not start."),
              1)
        << second.log;
    EXPECT_EQ(count(second.log, "Analyzing"), 0) << second.log;

    EXPECT_EQ(first.finish_within(std::chrono::seconds(600)), 0) << first.log;
    EXPECT_EQ(wholerun::error_lines(first.log), "");
    EXPECT_TRUE(fs::is_regular_file(out + "/manual.atc"));
    EXPECT_TRUE(fs::is_regular_file(out + "/htm/index.htm"));
    EXPECT_FALSE(wholerun::folder_text(out + "/rtf", ".rtf").empty());
    const std::string ana_log = testsupport::read_file(out + "/ana.log");
    EXPECT_NE(ana_log.find(" error(s)"), std::string::npos) << ana_log;

    for (const int sig : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(sig);
        QlRun ended(dir);
        ended.start({proj + "/shapes.qlp", "htm"});
        ASSERT_TRUE(ended.read_until("Preprocessing input files...")) << ended.log;
        ended.signal(sig);
        EXPECT_NE(ended.finish_within(std::chrono::seconds(600)), 0);
        QlRun next(dir);
        EXPECT_EQ(next.run({proj + "/shapes.qlp", "htm"}), 0) << next.log;
    }
}

// A folder mounted below a marked output folder (the user's documents bound there, a tmpfs,
// a folder bound onto itself), in a mount namespace of the run's own: the run is refused
// with the mount point's name and status 1 before anything is removed, in the mount or
// beside it.
TEST(OutputFolder, MountsBelowTheFolderAreNeverCrossed) {
    struct Case {
        const char* what;
        const char* source;  // below the test's folder; "" for a tmpfs, "=" for the target
        const char* target;  // below the output folder
    };
    const Case cases[] = {
        {"the user's documents bound there", "documents", "htm/docs"},
        {"a tmpfs", "", "rtf/tmp"},
        {"a folder bound onto itself", "=", "htm/self"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string out = proj + "/out";
        QlRun first(dir);
        ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
        dir.write("documents/letter.doc", "Dear");
        dir.write("documents/sub/notes.txt", "notes");
        ASSERT_EQ(::chmod(dir.file("documents/sub").c_str(), 0555), 0);
        const std::string target = out + "/" + c.target;
        dir.write("shapes/out/" + std::string(c.target) + "/page.htm", "the run's own");
        const std::string source = std::string(c.source) == "=" ? target
                                   : *c.source              ? dir.file(c.source)
                                                            : std::string("tmpfs");
        const unsigned long flags = *c.source ? static_cast<unsigned long>(MS_BIND) : 0UL;
        const MountSpace space({{source, target, *c.source ? nullptr : "tmpfs", flags,
                                 *c.source ? "" : "mode=0755"}});
        if (!space.ok())
            GTEST_SKIP() << "cannot mount: " << space.why();
        if (!*c.source)
            dir.write(fs::relative(space.inside(target), dir.path()).string() + "/notes.txt",
                      "on the tmpfs");
        const auto before = snapshot(space.inside(out));
        QlRun run(dir);
        run.mount_ns = space.mount_ns();
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "Folder '" + out + "' holds a mount point, '" + target +
                                     "', where another file system or folder is mounted: it "
                                     "was not cleared, and the analysis did not start. Nothing "
                                     "in it was removed. Unmount '" +
                                     target + "', or choose another output folder."),
                  1)
            << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_EQ(snapshot(space.inside(out)), before);
        EXPECT_EQ(testsupport::read_file(dir.file("documents/letter.doc")), "Dear");
        EXPECT_EQ(testsupport::read_file(dir.file("documents/sub/notes.txt")), "notes");
        ::chmod(dir.file("documents/sub").c_str(), 0755);
    }
}

// A project on an overlay file system (a live system, a container): its files report the
// upper layer's device, its folders the overlay's. Run after run the output folder is the
// program's own and is cleared; no mount point is seen in it.
TEST(OutputFolder, AnOverlayProjectIsAnalysedRunAfterRun) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::create_directories(dir.file("upper"));
    fs::create_directories(dir.file("work"));
    const MountSpace space({{"overlay", proj, "overlay", 0,
                             "lowerdir=" + proj + ",upperdir=" + dir.file("upper") +
                                 ",workdir=" + dir.file("work")}});
    if (!space.ok())
        GTEST_SKIP() << "overlay cannot be mounted here: " << space.why();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        QlRun run(dir);
        run.mount_ns = space.mount_ns();
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
        EXPECT_EQ(count(run.log, "mount point"), 0) << run.log;
    }
    EXPECT_TRUE(fs::exists(dir.file("upper/out/htm/index.htm")));
    EXPECT_FALSE(fs::exists(proj + "/out"));
}

// A folder bound on the HTML folder during the analysis (by the user, or an automounter):
// the output writes nothing into it, reads nothing from it, and the error names the mount
// point; so too where the kernel's checked lookup is refused and the walk does the checking.
TEST(OutputFolder, AFolderMountedDuringTheRunIsNeverWritten) {
    for (const char* fault : {"", "ENOSYS"}) {
        SCOPED_TRACE(*fault ? "walk" : "openat2");
        testsupport::TempDir dir;
        const std::string proj = wholerun::slow_example(dir);
        const std::string out = proj + "/out";
        dir.write("documents/index.htm", "the user's own index");
        const MountSpace space({});
        if (!space.ok())
            GTEST_SKIP() << "no mount namespace: " << space.why();
        QlRun run(dir);
        run.program = std::string(QL_BIN_DIR) + "/qlrun_faults";
        run.env["QL_TEST_RESOLVE_FAULT"] = fault;
        run.mount_ns = space.mount_ns();
        run.start({proj + "/shapes.qlp", "htm"});
        ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
        fs::create_directories(out + "/htm");
        ASSERT_EQ(space.add({dir.file("documents"), out + "/htm", nullptr, MS_BIND, ""}), "");
        EXPECT_EQ(run.finish_within(std::chrono::seconds(600)), 1) << run.log;
        EXPECT_GE(count(run.log, "'" + out + "/htm' is a mount point"), 1) << run.log;
        EXPECT_EQ(testsupport::read_file(dir.file("documents/index.htm")),
                  "the user's own index");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("documents")), {}), 1);
    }
}

// Another user's sub-folder (open to all) or file below a marked output folder of root's:
// the run is refused with its name and status 1, and nothing is removed.
TEST(OutputFolder, AnotherUsersEntryBelowTheFolderIsRefusedAndKept) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the entries below the folder belong to another user";
    struct Case {
        const char* what;
        const char* theirs;
    };
    const Case cases[] = {
        {"their folder, mode 0777, with their file", "htm/shared"},
        {"their file among the pages", "htm/their.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        const std::string out = proj + "/out";
        QlRun first(dir);
        ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
        dir.write("shapes/out/htm/shared/their.txt", "another user's file");
        dir.write("shapes/out/htm/their.htm", "another user's page");
        const std::string theirs = out + "/" + c.theirs;
        ASSERT_EQ(::chown(theirs.c_str(), other_uid, other_uid), 0);
        if (fs::is_directory(theirs)) {
            ASSERT_EQ(::chown((theirs + "/their.txt").c_str(), other_uid, other_uid), 0);
            ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
        }
        const auto before = snapshot(out);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "Folder '" + out + "' holds '" + out + "/" + c.theirs +
                                     "', which belongs to another user: it was not cleared, and "
                                     "the analysis did not start. Nothing in it was removed."),
                  1)
            << run.log;
        EXPECT_EQ(snapshot(out), before);
    }
}

// Only a lock that another run holds makes the folder busy. A file system that gives no
// lock (the test fault stands in for a network mount's ENOLCK) is named with the system's
// reason, and the run goes on without the lock.
TEST(OutputFolder, AFileSystemWithoutLocksIsNamedAndTheRunGoesOn) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    QlRun run(dir);
    run.program = std::string(QL_BIN_DIR) + "/qlrun_faults";
    run.env["QL_TEST_LOCK_FAULT"] = "ENOLCK";
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
    EXPECT_GE(count(run.log, "Folder '" + out + "' could not be locked (" +
                                 std::strerror(ENOLCK) +
                                 "): this run goes on without the lock, so another run of "
                                 "Quillory is not kept out of the folder meanwhile."),
              1)
        << run.log;
    EXPECT_EQ(count(run.log, "in use by another run"), 0) << run.log;
    EXPECT_TRUE(fs::is_regular_file(out + "/htm/index.htm"));

    QlRun busy(dir);
    busy.program = run.program;
    busy.env["QL_TEST_LOCK_FAULT"] = "EWOULDBLOCK";
    EXPECT_EQ(busy.run({proj + "/shapes.qlp", "htm"}), 1) << busy.log;
    EXPECT_EQ(count(busy.log, "Folder '" + out + "' is in use by another run of Quillory"), 1)
        << busy.log;
}

// A marked output folder holding sub-folders 3000 deep, far below any path's length, under
// an open-file limit of 1024: the run clears them all and writes its manual.
TEST(OutputFolder, DeepSubFoldersAreClearedUnderAnOpenFileLimit) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string out = proj + "/out";
    QlRun first(dir);
    ASSERT_EQ(first.run({proj + "/shapes.qlp"}), 0) << first.log;
    int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0) << i;
        const int sub = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(sub, 0) << i;
        fd = sub;
    }
    ::close(fd);
    QlRun run(dir);
    run.program = "/bin/sh";
    EXPECT_EQ(run.run({"-c", "ulimit -n 1024 && exec \"$0\" \"$@\"", QlRun::default_program(),
                       proj + "/shapes.qlp", "htm"}),
              0)
        << run.log;
    EXPECT_FALSE(fs::exists(out + "/deep"));
    EXPECT_TRUE(fs::is_regular_file(out + "/htm/index.htm"));
}

}  // namespace
