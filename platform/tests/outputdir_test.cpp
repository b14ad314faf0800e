// The output folder by its descriptor: what makes it the program's own, its lock, and a
// clearing that never leaves the opened folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/outputdir.h"
#include "folders.h"
#include "otheruser.h"
#include "outputfolder.h"
#include "privatens.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using platform::OutputDir;
using State = OutputDir::State;

// Another account's id, for the cases that need a second user.
using testsupport::other_uid;

const char* state_name(State s) {
    switch (s) {
    case State::empty: return "empty";
    case State::marked: return "marked";
    case State::earlier_version: return "earlier version";
    case State::foreign: return "foreign";
    case State::other_owner: return "other owner";
    case State::untold_owner: return "untold owner";
    case State::shared: return "shared";
    }
    return "?";
}

using testsupport::open_output;
using testsupport::snapshot;

std::string state_of(const std::string& folder) {
    OutputDir dir;
    if (!open_output(dir, folder))
        return std::string("not opened: ") + std::strerror(errno);
    State s;
    if (!dir.state(s))
        return std::string("not read: ") + std::strerror(errno);
    return state_name(s);
}

void write_mark(testsupport::TempDir& dir, const std::string& folder) {
    dir.write(folder + "/" + platform::output_mark_name, platform::output_mark_text);
}

// The output folder "out" of dir, marked as a run's, holding files; its files as they are.
auto marked_output_with(testsupport::TempDir& dir,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    write_mark(dir, "out");
    for (const auto& [name, text] : files)
        dir.write("out/" + name, text);
    return snapshot(dir.file("out"));
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A state that a run killed at some moment leaves in the output folder "out" (opened as dir),
// made from the earlier files there.
struct KilledState {
    const char* what;
    std::function<void(testsupport::TempDir&, const OutputDir&)> make;
};

// From each state, back() brings the earlier files back as they were and holds() is false
// after it (with held, true before it); a second back() finds nothing more to do.
void expect_each_comes_back(const Files& earlier_files, const std::vector<KilledState>& states,
                            const std::function<bool(const OutputDir&, platform::ClearStop&)>& back,
                            const std::function<bool(const OutputDir&)>& holds, bool held) {
    for (const KilledState& c : states) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const auto earlier = marked_output_with(dir, earlier_files);
        OutputDir out;
        ASSERT_TRUE(open_output(out, dir.file("out")));
        c.make(dir, out);
        if (::testing::Test::HasFatalFailure())
            return;
        if (held) {
            EXPECT_TRUE(holds(out));
        }
        platform::ClearStop why;
        EXPECT_TRUE(back(out, why)) << why.entry << " " << std::strerror(why.error);
        EXPECT_FALSE(holds(out));
        EXPECT_EQ(snapshot(dir.file("out")), earlier);
        EXPECT_TRUE(back(out, why));
        EXPECT_EQ(snapshot(dir.file("out")), earlier);
    }
}

// Only the program's mark, a regular file of the user's with its text, makes a folder the
// program's; the names an earlier version left are told apart, so that the message can say
// how to go on.
TEST(OutputDir, WhatMakesAFolderTheProgramsOwn) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        const char* state;
    };
    const std::string mark = platform::output_mark_name;
    const Case cases[] = {
        {"nothing", {}, "empty"},
        {"the mark", {{".quillory-output", platform::output_mark_text}, {"ana.log", "x"}},
         "marked"},
        {"an earlier version's log", {{"ana.log", "x"}, {"letter.doc", "Dear"}},
         "earlier version"},
        {"an earlier version's master", {{"manual.atc", "x"}}, "earlier version"},
        {"the user's files", {{"letter.doc", "Dear"}}, "foreign"},
        {"a hidden file", {{".git/HEAD", "ref"}}, "foreign"},
        {"a mark with other text", {{".quillory-output", "mine\n"}}, "foreign"},
        {"the mark with the user's lines after it",
         {{".quillory-output", std::string(platform::output_mark_text) + "my notes\n"}},
         "foreign"},
        {"the mark with the user's lines after it, and a log",
         {{".quillory-output", std::string(platform::output_mark_text) + "x"}, {"ana.log", "x"}},
         "earlier version"},
        {"the mark cut short", {{".quillory-output", "Quillory output folder"}}, "foreign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("f") + std::to_string(&c - cases);
        fs::create_directories(dir.file(name));
        for (const auto& [file, text] : c.files)
            dir.write(name + "/" + file, text);
        EXPECT_EQ(state_of(dir.file(name)), c.state);
    }
    // A link in the mark's place, to a valid mark elsewhere, is no mark.
    write_mark(dir, "elsewhere");
    fs::create_directories(dir.file("linked"));
    fs::create_symlink(dir.file("elsewhere/" + mark), dir.file("linked/" + mark));
    EXPECT_EQ(state_of(dir.file("linked")), "foreign");

    // Other users may write: never the program's, whatever it holds.
    for (const mode_t mode : {01777, 0777, 0775, 0757}) {
        SCOPED_TRACE(mode);
        write_mark(dir, "shared");
        ASSERT_EQ(::chmod(dir.file("shared").c_str(), mode), 0);
        EXPECT_EQ(state_of(dir.file("shared")), "shared");
    }
    // A link as the folder itself is not opened.
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("via"));
    EXPECT_EQ(state_of(dir.file("via")), std::string("not opened: ") + std::strerror(ELOOP));
}

TEST(OutputDir, AnotherUsersFolderOrMarkIsNotTheProgramsOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    testsupport::TempDir dir;
    fs::create_directories(dir.file("theirs"));
    ASSERT_EQ(::chown(dir.file("theirs").c_str(), other_uid, other_uid), 0);
    EXPECT_EQ(state_of(dir.file("theirs")), "other owner");

    write_mark(dir, "planted");
    const std::string mark = dir.file("planted/") + platform::output_mark_name;
    ASSERT_EQ(::chown(mark.c_str(), other_uid, other_uid), 0);
    EXPECT_EQ(state_of(dir.file("planted")), "foreign");
    dir.write("planted/ana.log", "x");
    ASSERT_EQ(::chown(dir.file("planted/ana.log").c_str(), other_uid, other_uid), 0);
    EXPECT_EQ(state_of(dir.file("planted")), "foreign");
}

// Clearing removes links and never follows them, empties read-only sub-folders of its own,
// and keeps the mark.
TEST(OutputDir, ClearingRemovesLinksAndNeverFollowsThem) {
    testsupport::TempDir dir;
    dir.write("victim/keep.txt", "kept");
    dir.write("victim/sub/deep.txt", "kept");
    write_mark(dir, "out");
    dir.write("out/ana.log", "x");
    dir.write("out/.hidden", "x");
    dir.write("out/htm/index.htm", "x");
    dir.write("out/htm/img/a.gif", "x");
    dir.write("out/ro/f.txt", "x");
    ASSERT_EQ(::chmod(dir.file("out/ro").c_str(), 0555), 0);
    fs::create_directory_symlink(dir.file("victim"), dir.file("out/htm/linked"));
    fs::create_directory_symlink(dir.file("victim"), dir.file("out/rtf"));
    fs::create_symlink(dir.file("victim/keep.txt"), dir.file("out/manual.atc"));

    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    ASSERT_TRUE(out.clear()) << std::strerror(errno);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.file("out")))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{platform::output_mark_name});
    EXPECT_EQ(testsupport::read_file(dir.file("victim/keep.txt")), "kept");
    EXPECT_EQ(testsupport::read_file(dir.file("victim/sub/deep.txt")), "kept");
}

// The folder swapped for a link to another after it was opened: the check and the clearing
// both act on the folder that was opened, and the other is never touched.
TEST(OutputDir, TheOpenedFolderIsTheOneCheckedAndCleared) {
    testsupport::TempDir dir;
    write_mark(dir, "out");
    dir.write("out/page.htm", "x");
    dir.write("victim/keep.txt", "kept");
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    fs::rename(dir.file("out"), dir.file("moved"));
    fs::create_directory_symlink(dir.file("victim"), dir.file("out"));
    State s;
    ASSERT_TRUE(out.state(s));
    EXPECT_EQ(s, State::marked);
    ASSERT_TRUE(out.clear());
    EXPECT_FALSE(fs::exists(dir.file("moved/page.htm")));
    EXPECT_EQ(testsupport::read_file(dir.file("victim/keep.txt")), "kept");
    EXPECT_FALSE(fs::exists(dir.file("victim/") + platform::output_mark_name));
}

// One run at a time: a second lock fails at once, and the folder is free once the first is
// closed.
TEST(OutputDir, OneLockAtATime) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("out"));
    OutputDir first;
    OutputDir second;
    ASSERT_TRUE(open_output(first, dir.file("out")));
    ASSERT_TRUE(open_output(second, dir.file("out")));
    ASSERT_TRUE(first.lock());
    EXPECT_FALSE(second.lock());
    EXPECT_EQ(errno, EWOULDBLOCK);
    first.close();
    EXPECT_TRUE(second.lock());
}

// A folder the program makes is writable by its user only, and the mark makes it its own.
TEST(OutputDir, MadeFolderIsTheUsersAloneAndMarked) {
    testsupport::TempDir dir;
    const mode_t old = ::umask(0);
    OutputDir out;
    OutputDir::Reached how;
    const bool made = out.open_from(dir.file("out"), "", true, how);
    ::umask(old);
    ASSERT_TRUE(made) << std::strerror(errno);
    EXPECT_TRUE(how.made);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u);
    ASSERT_TRUE(out.mark());
    EXPECT_EQ(state_of(dir.file("out")), "marked");
    OutputDir again;
    EXPECT_TRUE(again.open_from(dir.file("out"), "", true, how));
    EXPECT_FALSE(how.made);
}

// A mark made under a mask that takes every right (umask 0777), by a user who is not root,
// is the program's for the next run under any mask; so is such a mark an earlier version
// left unreadable (mode 0000). Tried as a second account where the test is root.
TEST(OutputDir, AMarkMadeUnderAnyMaskIsKnownAgain) {
    constexpr uid_t user = 4321;
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "mode 0000 mark of an earlier version" : "made under umask 0777");
        testsupport::TempDir dir;
        fs::create_directory(dir.file("home"));
        if (::geteuid() == 0) {
            ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
            ASSERT_EQ(::chown(dir.file("home").c_str(), user, user), 0);
        }
        const std::string out = dir.file("home/out");
        EXPECT_EQ(testsupport::in_child([&]() -> std::string {
                      if (::geteuid() == 0 &&
                          (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
                          return std::string("no second account: ") + std::strerror(errno);
                      ::umask(0777);
                      OutputDir made;
                      OutputDir::Reached how;
                      if (!made.open_from(out, "", true, how))
                          return std::string("not made: ") + std::strerror(errno);
                      if (earlier) {
                          const int fd = ::openat(made.fd(), platform::output_mark_name,
                                                  O_WRONLY | O_CREAT | O_EXCL, 0);
                          const auto size = std::strlen(platform::output_mark_text);
                          if (fd < 0 || ::write(fd, platform::output_mark_text, size) !=
                                            static_cast<ssize_t>(size))
                              return std::string("no mark written");
                          ::close(fd);
                      } else if (!made.mark()) {
                          return std::string("not marked: ") + std::strerror(errno);
                      }
                      made.close();
                      ::umask(022);
                      const std::string state = state_of(out);
                      return state == "marked" ? std::string() : "the next run finds " + state;
                  }),
                  "");
    }
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// levels sub-folders one in the other below folder, made through descriptors: their path
// is far longer than a path may be.
void make_nested(const std::string& folder, int levels) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
        if (i % 100 == 0) {
            const int f = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(f, 0);
            ::close(f);
        }
        const int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(sub, 0) << i;
        fd = sub;
    }
    ::close(fd);
}

// Any depth is cleared by a walk that holds a few descriptors: no stack overflow, and no
// running out of descriptors under an open-file limit far below the depth.
TEST(OutputDir, ClearingAnyDepthWithFewDescriptors) {
    testsupport::TempDir dir;
    write_mark(dir, "deep");
    make_nested(dir.file("deep"), 25000);
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("deep")));
    platform::ClearStop why;
    EXPECT_TRUE(out.clear(why)) << why.entry.substr(0, 100) << " " << std::strerror(why.error);
    EXPECT_EQ(names_in(dir.file("deep")), std::vector<std::string>{platform::output_mark_name});

    write_mark(dir, "limited");
    make_nested(dir.file("limited"), 3000);
    ASSERT_TRUE(open_output(out, dir.file("limited")));
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    low.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool cleared = out.clear(why);
    ::setrlimit(RLIMIT_NOFILE, &was);
    EXPECT_TRUE(cleared) << std::strerror(why.error);
    EXPECT_EQ(names_in(dir.file("limited")), std::vector<std::string>{platform::output_mark_name});
}

// An entry of another user anywhere below, a folder or a file, in a folder of the user's or
// of its own: the clearing is refused with its name, and nothing at all is removed.
TEST(OutputDir, AnotherUsersEntryBelowRefusesTheWholeClearing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    struct Case {
        const char* what;
        const char* theirs;  // given to the other user
        const char* entry;   // the entry the refusal names
    };
    const Case cases[] = {
        {"their folder, open to all, with their files", "htm/shared", "htm/shared"},
        {"their file deep in a folder of the user's", "a/b/c/their.txt", "a/b/c/their.txt"},
        {"their file at the top", "their.txt", "their.txt"},
        {"their link to a file of the user's", "a/b/link", "a/b/link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        write_mark(dir, "out");
        for (const char* f : {"aaa.htm", "htm/index.htm", "htm/shared/notes.txt", "a/b/c/d.txt",
                              "a/b/c/their.txt", "their.txt", "zzz.htm"})
            dir.write(std::string("out/") + f, "x");
        fs::create_symlink(dir.file("out/zzz.htm"), dir.file("out/a/b/link"));
        const std::string theirs = dir.file(std::string("out/") + c.theirs);
        ASSERT_EQ(::lchown(theirs.c_str(), other_uid, other_uid), 0);
        if (fs::is_directory(theirs)) {
            ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
            ASSERT_EQ(::chown((theirs + "/notes.txt").c_str(), other_uid, other_uid), 0);
        }
        const auto before = snapshot(dir.file("out"));
        OutputDir out;
        ASSERT_TRUE(open_output(out, dir.file("out")));
        platform::ClearStop why;
        EXPECT_FALSE(out.clear(why));
        EXPECT_EQ(why.why, platform::ClearStop::Why::other_owner);
        EXPECT_EQ(why.entry, c.entry);
        EXPECT_EQ(snapshot(dir.file("out")), before);
        EXPECT_FALSE(out.clear());
        EXPECT_EQ(errno, EPERM);
    }
}

// Mounts below the folder, in a mount namespace of a child's own (in a user namespace of its
// own without root): another file system, a bind mount of the same one (same device), a
// folder bound onto itself (same device and inode) and a bound file are all refused by name
// before anything is removed.
TEST(OutputDir, AMountPointBelowRefusesTheWholeClearing) {
    struct Case {
        const char* what;
        const char* source;  // below the test's folder; empty for a tmpfs
        const char* target;  // below the output folder
        unsigned long flags;
    };
    const Case cases[] = {
        {"a tmpfs", "", "htm/docs", 0},
        {"a bind mount of the same file system", "documents", "htm/docs", MS_BIND},
        {"a folder bound onto itself", "out/htm/docs", "htm/docs", MS_BIND},
        {"a bound file", "documents/letter.doc", "page.htm", MS_BIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        write_mark(dir, "out");
        dir.write("out/page.htm", "x");
        dir.write("out/aaa/a.htm", "x");
        dir.write("out/htm/docs/x.htm", "x");
        dir.write("out/zzz/z.htm", "x");
        dir.write("documents/letter.doc", "Dear");
        ASSERT_EQ(::chmod(dir.file("documents").c_str(), 0555), 0);
        const auto before = snapshot(dir.file("out"));
        const std::string said = testsupport::in_private_mounts([&]() -> std::string {
            if (::mount(*c.source ? dir.file(c.source).c_str() : "tmpfs",
                        dir.file(std::string("out/") + c.target).c_str(),
                        *c.source ? nullptr : "tmpfs", c.flags, nullptr) != 0)
                return std::string("skip: mount: ") + std::strerror(errno);
            if (!*c.source)
                (void)!::close(::open(dir.file("out/htm/docs/on-tmpfs.txt").c_str(),
                                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            OutputDir out;
            platform::ClearStop why;
            const bool cleared = open_output(out, dir.file("out")) && out.clear(why);
            std::string text = (cleared ? "cleared " : "refused ") +
                               std::to_string(static_cast<int>(why.why)) + " " + why.entry;
            if (!*c.source && !fs::exists(dir.file("out/htm/docs/on-tmpfs.txt")))
                text += " and the tmpfs was emptied";
            return text;
        });
        if (said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << said.substr(6);
        const int mount_point = static_cast<int>(platform::ClearStop::Why::mount_point);
        EXPECT_EQ(said, "refused " + std::to_string(mount_point) + " " + c.target);
        EXPECT_EQ(snapshot(dir.file("out")), before);
        EXPECT_EQ(testsupport::read_file(dir.file("documents/letter.doc")), "Dear");
        ::chmod(dir.file("documents").c_str(), 0755);
    }
}

// A sub-folder moved out of the output folder while it is cleared: the walk never climbs
// back into the folder it now lies in, whose other files stay.
TEST(OutputDir, ASubFolderMovedDuringTheClearingIsNotLeftThroughItsNewPlace) {
    testsupport::TempDir dir;
    write_mark(dir, "out");
    dir.write("out/a/b/f1", "x");
    dir.write("out/a/b/f2", "x");
    dir.write("victim/keep.txt", "kept");
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    bool moved = false;
    platform::ClearOptions options;
    // The stop question comes before each entry: the first removal in b moves b away.
    options.stop = [&] {
        if (!moved &&
            (!fs::exists(dir.file("out/a/b/f1")) || !fs::exists(dir.file("out/a/b/f2")))) {
            moved = true;
            fs::rename(dir.file("out/a/b"), dir.file("victim/b"));
        }
        return false;
    };
    platform::ClearStop why;
    EXPECT_FALSE(out.clear(why, options));
    EXPECT_TRUE(moved);
    EXPECT_EQ(why.why, platform::ClearStop::Why::moved);
    EXPECT_EQ(why.entry, "a/b");
    EXPECT_EQ(testsupport::read_file(dir.file("victim/keep.txt")), "kept");
}

// A first-level sub-folder moved away while it is emptied: the walk sees it gone from its
// place within a few entries, stops and says so; the folder at its new place keeps the rest.
TEST(OutputDir, AFirstLevelSubFolderMovedDuringTheClearingStopsIt) {
    testsupport::TempDir dir;
    write_mark(dir, "out");
    const int files = 200;
    for (int i = 0; i < files; ++i)
        dir.write("out/a/f" + std::to_string(1000 + i), "x");
    fs::create_directories(dir.file("victim"));
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    bool moved = false;
    platform::ClearOptions options;
    options.progress = [&](unsigned long) {
        if (!moved) {
            moved = true;
            fs::rename(dir.file("out/a"), dir.file("victim/a"));
        }
    };
    platform::ClearStop why;
    EXPECT_FALSE(out.clear(why, options));
    EXPECT_TRUE(moved);
    EXPECT_EQ(why.why, platform::ClearStop::Why::moved);
    EXPECT_EQ(why.entry, "a");
    const auto left = std::distance(fs::directory_iterator(dir.file("victim/a")), {});
    EXPECT_GT(left, files - 20);
}

// A sub-folder of the user's own that the user may not read: the check names it and removes
// nothing. Root reads any folder: the case runs as another user then.
TEST(OutputDir, AnUnreadableSubFolderIsNamedAndNothingIsRemoved) {
    testsupport::TempDir dir;
    write_mark(dir, "out");
    dir.write("out/page.htm", "x");
    dir.write("out/locked/inside.htm", "x");
    if (::geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::lchown(e.path().c_str(), other_uid, other_uid), 0);
    }
    ASSERT_EQ(::chown(dir.path().c_str(), ::geteuid() == 0 ? other_uid : ::geteuid(),
                      static_cast<gid_t>(-1)),
              0);
    ASSERT_EQ(::chmod(dir.file("out/locked").c_str(), 0), 0);
    const std::string said = testsupport::in_child([&] {
        if (::geteuid() == 0 && (::setgid(other_uid) != 0 || ::setuid(other_uid) != 0))
            return std::string("no setuid");
        OutputDir out;
        platform::ClearStop why;
        const bool cleared = open_output(out, dir.file("out")) && out.clear(why);
        return std::string(cleared ? "cleared " : "refused ") +
               std::to_string(static_cast<int>(why.why)) + " " + why.entry + " " +
               std::strerror(why.error) + " " + std::to_string(why.removed);
    });
    ::chmod(dir.file("out/locked").c_str(), 0755);
    const int failed = static_cast<int>(platform::ClearStop::Why::failed);
    EXPECT_EQ(said, "refused " + std::to_string(failed) + " locked " + std::strerror(EACCES) + " 0");
    EXPECT_TRUE(fs::exists(dir.file("out/page.htm")));
    EXPECT_TRUE(fs::exists(dir.file("out/locked/inside.htm")));
}

// Progress counts the entries removed; stop ends the clearing where it is, in the check
// (nothing removed) or in the removal.
TEST(OutputDir, ClearingReportsProgressAndStops) {
    testsupport::TempDir dir;
    write_mark(dir, "out");
    for (int i = 0; i < 100; ++i)
        dir.write("out/htm/p" + std::to_string(i) + ".htm", "x");
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    std::vector<unsigned long> counts;
    int asked = 0;
    platform::ClearOptions options;
    options.progress = [&](unsigned long n) { counts.push_back(n); };
    options.stop = [&] { return ++asked > 50; };
    platform::ClearStop why;
    EXPECT_FALSE(out.clear(why, options));
    EXPECT_EQ(why.why, platform::ClearStop::Why::stopped);
    EXPECT_EQ(names_in(dir.file("out/htm")).size(), 100u);
    EXPECT_TRUE(counts.empty());

    options.stop = [&] { return names_in(dir.file("out/htm")).size() <= 70; };
    EXPECT_FALSE(out.clear(why, options));
    EXPECT_EQ(why.why, platform::ClearStop::Why::stopped);
    EXPECT_EQ(names_in(dir.file("out/htm")).size(), 70u);

    asked = 0;
    options.stop = [&] { return false; };
    EXPECT_TRUE(out.clear(why, options));
    EXPECT_EQ(counts, (std::vector<unsigned long>{1, 1, 64, 71}));  // the stopped one, then the last
    EXPECT_EQ(names_in(dir.file("out")), std::vector<std::string>{platform::output_mark_name});
}

// The states a run killed part-way leaves, made through the folder's own calls: the folders
// of the earlier files are the run's only by their mark, which a test cannot write.
namespace killed {

// The earlier files set aside, as a run killed while they went in or came out leaves them:
// on their way, all but `left` of them back at the top already.
void on_their_way(testsupport::TempDir& dir, std::size_t left) {
    const std::string moving = dir.file(std::string("out/") + platform::earlier_moving_name);
    fs::rename(dir.file(std::string("out/") + platform::earlier_aside_name), moving);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(moving))
        if (e.path().filename() != platform::output_mark_name)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (std::size_t i = left; i < names.size(); ++i)
        fs::rename(moving + "/" + names[i], dir.file("out/" + names[i]));
}

// files written at the top and on their way to be removed, as a removal stopped part-way
// leaves them: in the run's folder of what is to be removed. What is set aside meanwhile
// stays where it is.
void being_removed(testsupport::TempDir& dir, const OutputDir& out,
                   const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string aside = dir.file(std::string("out/") + platform::earlier_aside_name);
    const bool had = fs::exists(aside);
    if (had)
        fs::rename(aside, dir.file("parked"));
    for (const auto& [name, text] : files)
        dir.write("out/" + name, text);
    platform::ClearStop why;
    ASSERT_TRUE(out.set_aside(why)) << why.entry << " " << std::strerror(why.error);
    platform::ClearOptions stop;
    stop.stop = [] { return true; };
    EXPECT_FALSE(out.drop_earlier(why, stop));
    ASSERT_TRUE(fs::exists(dir.file(std::string("out/") + platform::earlier_gone_name)));
    if (had)
        fs::rename(dir.file("parked"), aside);
}

}  // namespace killed

// The clearing that a run can take back: the earlier manual goes aside by renames within the
// folder and comes back as it was from whatever state a run left it in (stopped while it set
// it aside, ended at any point after, killed while it put it back), or goes for good once the
// new manual is whole.
TEST(OutputDir, TheEarlierManualSetAsideComesBackAsItWasFromEveryState) {
    const std::vector<std::pair<std::string, std::string>> earlier_files = {
        {"ana.log", "earlier log"},        {"manual.atc", "earlier master"},
        {"htm/index.htm", "earlier index"}, {"htm/manual_1.htm", "earlier page"},
        {"rtf/manual.rtf", "earlier rtf"}, {"doc/part.atx", "earlier section"},
        // Names that begin as those of the folders of the earlier files do are any others.
        {".quillory-earlier.old", "the user's own"},
    };
    // What the new run wrote, where it is set to be there.
    const std::vector<std::pair<std::string, std::string>> new_files = {
        {"ana.log", "new log"}, {"manual.atc", "new master"}, {"htm/index.htm", "new index"},
        {"htm/manual_2.htm", "new page"}};
    const std::vector<std::pair<std::string, std::string>> new_first(new_files.begin(),
                                                                     new_files.begin() + 2);
    const std::vector<std::pair<std::string, std::string>> new_rest(new_files.begin() + 2,
                                                                    new_files.end());
    const auto write = [](testsupport::TempDir& dir,
                          const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, text] : files)
            dir.write("out/" + name, text);
    };
    const auto set_aside = [](const OutputDir& out) {
        platform::ClearStop why;
        ASSERT_TRUE(out.set_aside(why)) << why.entry << " " << std::strerror(why.error);
        EXPECT_EQ(why.removed, 6u);  // the entries at the top
    };
    const std::vector<KilledState> cases = {
        {"set aside, then the new run's files",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             write(dir, new_files);
         }},
        {"set aside, then nothing written",
         [&](testsupport::TempDir&, const OutputDir& out) { set_aside(out); }},
        {"killed while it set them aside",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             killed::on_their_way(dir, 2);
         }},
        {"killed while it made room for them, part of the new files moved",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             killed::being_removed(dir, out, new_first);
             write(dir, new_rest);
         }},
        {"killed while it put them back, the new files out of the way",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             killed::being_removed(dir, out, new_files);
             killed::on_their_way(dir, 3);
         }},
        {"killed while it removed the new files",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             write(dir, new_files);
             fs::remove_all(dir.file("out/htm"));
         }},
        {"a removal of an earlier run's files left over as well",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(out);
             killed::being_removed(dir, out, {{"old/page.htm", "older"}});
             write(dir, new_files);
         }},
    };
    expect_each_comes_back(
        earlier_files, cases,
        [](const OutputDir& out, platform::ClearStop& why) { return out.put_back(why); },
        [](const OutputDir& out) { return out.holds_earlier(); }, true);
}

// An entry that bears the name of a folder of the earlier files is the run's only by the mark
// that the run wrote into it there, naming that folder and the output folder: a folder of the
// user's, a copy of a run's (taken during a run and brought back), one brought in from
// another output folder, a file or a link of such a name is never moved, emptied or removed,
// and nothing of the earlier manual beside it goes. The run refuses to set the manual aside
// while one is there.
TEST(OutputDir, AnEntryOnlyNamedLikeTheEarlierFilesIsTheUsers) {
    using platform::ClearStop;
    struct Case {
        const char* what;
        std::string name;
        // Makes the entry in out (opened as dir); other is another output folder.
        std::function<void(testsupport::TempDir&, const OutputDir&)> make;
    };
    const auto set_aside_in = [](testsupport::TempDir& dir, const std::string& folder) {
        dir.write(folder + "/htm/index.htm", "a page of " + folder);
        OutputDir held;
        ClearStop why;
        ASSERT_TRUE(open_output(held, dir.file(folder)) && held.set_aside(why));
    };
    const Case cases[] = {
        {"a folder of the user's", platform::earlier_aside_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             dir.write("out/.quillory-earlier/notes.txt", "mine");
         }},
        {"a folder of the user's named as one on its way", platform::earlier_moving_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             dir.write("out/.quillory-earlier.moving/notes.txt", "mine");
         }},
        {"a folder of the user's named as one to be removed", platform::earlier_gone_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             dir.write("out/.quillory-earlier.gone/notes.txt", "mine");
         }},
        {"an empty folder", platform::earlier_aside_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             fs::create_directories(dir.file("out/.quillory-earlier"));
         }},
        {"a file", platform::earlier_aside_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             dir.write("out/.quillory-earlier", "mine");
         }},
        {"a link to a folder", platform::earlier_aside_name,
         [](testsupport::TempDir& dir, const OutputDir&) {
             dir.write("elsewhere/notes.txt", "mine");
             fs::create_directory_symlink(dir.file("elsewhere"),
                                          dir.file("out/.quillory-earlier"));
         }},
        {"a copy of this folder's own, taken while it was aside", platform::earlier_aside_name,
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             // The earlier manual goes aside and comes back; the copy taken meanwhile is
             // brought back in later.
             ClearStop why;
             ASSERT_TRUE(out.set_aside(why));
             fs::copy(dir.file("out/.quillory-earlier"), dir.file("copy"),
                      fs::copy_options::recursive);
             ASSERT_TRUE(out.put_back(why));
             fs::copy(dir.file("copy"), dir.file("out/.quillory-earlier"),
                      fs::copy_options::recursive);
         }},
        {"one set aside in another output folder, moved in", platform::earlier_aside_name,
         [&](testsupport::TempDir& dir, const OutputDir&) {
             write_mark(dir, "other");
             set_aside_in(dir, "other");
             fs::rename(dir.file("other/.quillory-earlier"), dir.file("out/.quillory-earlier"));
         }},
        {"one of another output folder's, moved in as one to be removed",
         platform::earlier_gone_name,
         [&](testsupport::TempDir& dir, const OutputDir&) {
             write_mark(dir, "other");
             set_aside_in(dir, "other");
             OutputDir other;
             ClearStop why;
             platform::ClearOptions stop;
             stop.stop = [] { return true; };
             ASSERT_TRUE(open_output(other, dir.file("other")));
             EXPECT_FALSE(other.drop_earlier(why, stop));
             fs::rename(dir.file("other/.quillory-earlier.gone"),
                        dir.file("out/.quillory-earlier.gone"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        write_mark(dir, "out");
        dir.write("out/ana.log", "earlier log");
        dir.write("out/htm/index.htm", "earlier index");
        OutputDir out;
        ASSERT_TRUE(open_output(out, dir.file("out")));
        c.make(dir, out);
        if (HasFatalFailure())
            return;
        const auto before = snapshot(dir.file("out"));
        std::vector<std::string> theirs;
        EXPECT_TRUE(out.unmarked_earlier(theirs));
        EXPECT_EQ(theirs, std::vector<std::string>{c.name});
        EXPECT_FALSE(out.holds_earlier());
        ClearStop why;
        // Nothing to bring back, nothing to let go: nothing cleared for it.
        EXPECT_TRUE(out.put_back(why)) << why.entry << " " << std::strerror(why.error);
        EXPECT_EQ(snapshot(dir.file("out")), before);
        EXPECT_TRUE(out.drop_earlier(why)) << why.entry << " " << std::strerror(why.error);
        EXPECT_EQ(snapshot(dir.file("out")), before);
        // The run's clearing is refused, nothing moved.
        EXPECT_FALSE(out.set_aside(why));
        EXPECT_EQ(why.why, ClearStop::Why::unmarked);
        EXPECT_EQ(why.entry, c.name);
        EXPECT_EQ(snapshot(dir.file("out")), before);
        // A clearing takes the rest, never it.
        EXPECT_TRUE(out.clear(why)) << why.entry << " " << std::strerror(why.error);
        auto kept = before;
        std::erase_if(kept, [&](const auto& entry) {
            return entry.first != c.name && entry.first.rfind(c.name + "/", 0) != 0 &&
                   entry.first != platform::output_mark_name;
        });
        EXPECT_EQ(snapshot(dir.file("out")), kept);
    }

    // One that comes while a run works, in the way of the removal of the earlier files: they
    // leave their name all the same, so that no later run brings them back over the new
    // manual, and go; it stays.
    testsupport::TempDir dir;
    write_mark(dir, "out");
    dir.write("out/htm/index.htm", "earlier index");
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    ClearStop why;
    ASSERT_TRUE(out.set_aside(why));
    dir.write("out/htm/index.htm", "new index");
    dir.write("out/.quillory-earlier.gone/notes.txt", "mine");
    EXPECT_TRUE(out.drop_earlier(why)) << why.entry << " " << std::strerror(why.error);
    EXPECT_FALSE(out.holds_earlier());
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{".quillory-earlier.gone", platform::output_mark_name,
                                        "htm"}));
    EXPECT_EQ(testsupport::read_file(dir.file("out/.quillory-earlier.gone/notes.txt")), "mine");
    EXPECT_EQ(testsupport::read_file(dir.file("out/htm/index.htm")), "new index");
}

TEST(OutputDir, SettingAsideIsRefusedOrTakenBackAsAWhole) {
    using platform::ClearStop;
    testsupport::TempDir dir;
    write_mark(dir, "out");
    for (int i = 0; i < 5; ++i)
        dir.write("out/f" + std::to_string(i), "earlier " + std::to_string(i));
    const auto earlier = snapshot(dir.file("out"));
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));

    // A stop part-way takes back what went.
    platform::ClearOptions options;
    std::vector<unsigned long> counts;
    options.progress = [&](unsigned long n) { counts.push_back(n); };
    options.stop = [&] { return !counts.empty(); };
    ClearStop why;
    EXPECT_FALSE(out.set_aside(why, options));
    EXPECT_EQ(why.why, ClearStop::Why::stopped);
    EXPECT_EQ(counts, std::vector<unsigned long>{1});
    EXPECT_EQ(snapshot(dir.file("out")), earlier);
    EXPECT_FALSE(out.holds_earlier());

    // A mount point anywhere below: nothing moves.
    fs::create_directories(dir.file("out/sub/mnt"));
    const auto with_mount = snapshot(dir.file("out"));
    const std::string said = testsupport::in_private_mounts([&]() -> std::string {
        if (::mount("tmpfs", dir.file("out/sub/mnt").c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string("skip: mount: ") + std::strerror(errno);
        OutputDir held;
        ClearStop stop;
        const bool aside = open_output(held, dir.file("out")) && held.set_aside(stop);
        return (aside ? "set aside " : "refused ") + std::to_string(static_cast<int>(stop.why)) +
               " " + stop.entry;
    });
    if (said.rfind("skip: ", 0) == 0)
        std::printf("no mount point tried: %s\n", said.c_str() + 6);
    else
        EXPECT_EQ(said, "refused " +
                            std::to_string(static_cast<int>(ClearStop::Why::mount_point)) +
                            " sub/mnt");
    EXPECT_EQ(snapshot(dir.file("out")), with_mount);
    fs::remove_all(dir.file("out/sub"));

    // Nothing to set aside makes no folder; a whole new manual lets the earlier one go.
    EXPECT_TRUE(out.set_aside(why));
    EXPECT_TRUE(out.holds_earlier());
    EXPECT_TRUE(out.set_aside(why));
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{platform::earlier_aside_name, platform::output_mark_name}));
    dir.write("out/f0", "new");
    EXPECT_TRUE(out.drop_earlier(why)) << why.entry << " " << std::strerror(why.error);
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{platform::output_mark_name, "f0"}));
    EXPECT_EQ(testsupport::read_file(dir.file("out/f0")), "new");
    EXPECT_FALSE(out.holds_earlier());

    // What an earlier removal could not take away (another user's file put there) never
    // holds up the next: the earlier manual leaves its name at once, so that no later run
    // brings it back over the new one.
    if (geteuid() == 0) {
        killed::being_removed(dir, out, {{"theirs.txt", "x"}});
        for (const auto& e : fs::recursive_directory_iterator(
                 dir.file(std::string("out/") + platform::earlier_gone_name)))
            if (e.path().filename() == "theirs.txt") {
                ASSERT_EQ(::chown(e.path().c_str(), other_uid, other_uid), 0);
            }
        dir.write("out/f1", "earlier 1");
        EXPECT_TRUE(out.set_aside(why));
        dir.write("out/f0", "new");
        dir.write("out/f1", "new 1");
        EXPECT_FALSE(out.drop_earlier(why));
        EXPECT_EQ(why.why, ClearStop::Why::other_owner);
        EXPECT_FALSE(out.holds_earlier());
        EXPECT_TRUE(out.put_back(why) || why.why == ClearStop::Why::other_owner);
        EXPECT_EQ(testsupport::read_file(dir.file("out/f1")), "new 1");
        EXPECT_EQ(testsupport::read_file(dir.file("out/f0")), "new");
        fs::remove_all(dir.file(std::string("out/") + platform::earlier_gone_name));
        fs::remove(dir.file("out/f1"));
    }

    // A name in the way of an earlier file keeps both: the earlier one waits where it is.
    fs::rename(dir.file("out/f0"), dir.file("parked"));
    dir.write("out/f0", "earlier 0");
    ASSERT_TRUE(out.set_aside(why));
    killed::on_their_way(dir, 1);
    fs::rename(dir.file("parked"), dir.file("out/f0"));
    EXPECT_FALSE(out.put_back(why));
    EXPECT_EQ(why.entry, std::string(platform::earlier_moving_name) + "/f0");
    EXPECT_EQ(why.error, EEXIST);
    EXPECT_EQ(testsupport::read_file(dir.file("out/f0")), "new");
    EXPECT_TRUE(out.holds_earlier());
    // The clearing of a folder leaves them too.
    EXPECT_TRUE(out.clear(why));
    EXPECT_TRUE(out.holds_earlier());
    EXPECT_TRUE(out.put_back(why));
    EXPECT_EQ(testsupport::read_file(dir.file("out/f0")), "earlier 0");
}

// The program's output run of one target keeps the earlier output of that target (its folder
// at the top) aside while it writes: it comes back as it was from whatever state a run left,
// or goes once the new one is whole; the other outputs and the analysis's files are never
// touched.
TEST(OutputDir, AnEarlierOutputSetAsideComesBackOrGoesAlone) {
    using platform::ClearStop;
    const std::vector<std::pair<std::string, std::string>> earlier_files = {
        {"ana.log", "the analysis's log"}, {"manual.atc", "the master"},
        {"htm/index.htm", "earlier index"}, {"htm/sub/manual_1.htm", "earlier page"},
        {"rtf/manual.rtf", "earlier rtf"}};
    const std::string aside = platform::earlier_output_name("htm");
    ASSERT_EQ(aside, std::string(platform::earlier_aside_name) + ".htm");
    EXPECT_EQ(platform::earlier_output_name("doc"), "");
    const auto set_aside = [&](testsupport::TempDir& dir, const OutputDir& out) {
        ClearStop why;
        ASSERT_TRUE(out.set_output_aside("htm", why)) << why.entry << " "
                                                      << std::strerror(why.error);
        EXPECT_TRUE(out.holds_earlier_output("htm"));
        EXPECT_FALSE(out.holds_earlier_output("rtf"));
        EXPECT_FALSE(fs::exists(dir.file("out/htm")));
    };
    const std::vector<KilledState> cases = {
        {"set aside, then part of the new output written",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(dir, out);
             dir.write("out/htm/index.htm", "new index");
             dir.write("out/htm/new.htm", "new page");
         }},
        {"set aside, then nothing written",
         [&](testsupport::TempDir& dir, const OutputDir& out) { set_aside(dir, out); }},
        {"killed as it made the folder, before the output moved",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(dir, out);
             fs::rename(dir.file("out/" + aside + "/htm"), dir.file("out/htm"));
         }},
        {"killed as it put it back, the new output out of the way",
         [&](testsupport::TempDir& dir, const OutputDir& out) {
             set_aside(dir, out);
             dir.write("out/htm/index.htm", "new index");
             // The run's folder of what is to be removed, as another output's end leaves it.
             dir.write("out/hlp/manual.hpj", "replaced");
             ClearStop why;
             ASSERT_TRUE(out.set_output_aside("hlp", why) && out.drop_earlier_output("hlp", why));
             fs::rename(dir.file("out/htm"), dir.file("out/" +
                                                      std::string(platform::earlier_gone_name) +
                                                      "/new-htm"));
         }},
    };
    // Whatever a run that failed left of the new output goes with the earlier one's removal.
    expect_each_comes_back(
        earlier_files, cases,
        [](const OutputDir& out, ClearStop& why) {
            return out.put_output_back("htm", true, why) && out.remove_gone(why);
        },
        [](const OutputDir& out) { return out.holds_earlier_output("htm"); }, false);

    // A whole new output: the earlier one leaves its name at once, and goes.
    testsupport::TempDir dir;
    marked_output_with(dir, earlier_files);
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    ClearStop why;
    ASSERT_TRUE(out.set_output_aside("htm", why));
    dir.write("out/htm/index.htm", "new index");
    EXPECT_TRUE(out.drop_earlier_output("htm", why)) << why.entry;
    EXPECT_FALSE(out.holds_earlier_output("htm"));
    EXPECT_TRUE(out.put_output_back("htm", true, why));
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{platform::earlier_gone_name, platform::output_mark_name,
                                        "ana.log", "htm", "manual.atc", "rtf"}));
    std::vector<unsigned long> counts;
    platform::ClearOptions options;
    options.progress = [&](unsigned long n) { counts.push_back(n); };
    EXPECT_TRUE(out.remove_gone(why, options)) << why.entry;
    EXPECT_FALSE(counts.empty());
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{platform::output_mark_name, "ana.log", "htm",
                                        "manual.atc", "rtf"}));
    EXPECT_EQ(names_in(dir.file("out/htm")), std::vector<std::string>{"index.htm"});
    EXPECT_EQ(testsupport::read_file(dir.file("out/rtf/manual.rtf")), "earlier rtf");

    // Nothing of the target's: nothing set aside, no folder made.
    fs::remove_all(dir.file("out/htm"));
    EXPECT_TRUE(out.set_output_aside("htm", why));
    EXPECT_FALSE(out.holds_earlier_output("htm"));
    EXPECT_FALSE(fs::exists(dir.file("out/" + aside)));
    // A file in the folder's place, and a folder of the user's of the aside folder's name, are
    // refused; nothing moves.
    dir.write("out/htm", "a file");
    EXPECT_FALSE(out.set_output_aside("htm", why));
    EXPECT_EQ(why.error, ENOTDIR);
    fs::remove(dir.file("out/htm"));
    dir.write("out/htm/index.htm", "earlier index");
    dir.write("out/" + aside + "/notes.txt", "mine");
    std::vector<std::string> theirs;
    EXPECT_TRUE(out.unmarked_earlier(theirs));
    EXPECT_EQ(theirs, std::vector<std::string>{aside});
    EXPECT_FALSE(out.set_output_aside("htm", why));
    EXPECT_EQ(why.why, ClearStop::Why::unmarked);
    EXPECT_FALSE(out.holds_earlier_output("htm"));
    EXPECT_TRUE(out.put_output_back("htm", true, why));
    EXPECT_TRUE(out.drop_earlier_output("htm", why));
    EXPECT_EQ(testsupport::read_file(dir.file("out/" + aside + "/notes.txt")), "mine");
    EXPECT_EQ(testsupport::read_file(dir.file("out/htm/index.htm")), "earlier index");
}

// A whole analysis of the program lets the earlier files go but the earlier outputs, which
// come back to their names; where the new run took one of those names, its own stays.
TEST(OutputDir, AWholeAnalysisCanKeepTheEarlierOutputs) {
    using platform::ClearStop;
    testsupport::TempDir dir;
    marked_output_with(dir, {{"ana.log", "earlier log"},
                             {"manual.atc", "earlier master"},
                             {"htm/index.htm", "earlier index"},
                             {"rtf/manual.rtf", "earlier rtf"},
                             {"hlp/manual.hpj", "earlier help project"},
                             {"doc/part.atx", "earlier section"}});
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    ClearStop why;
    ASSERT_TRUE(out.set_aside(why));
    dir.write("out/ana.log", "new log");
    dir.write("out/manual.atc", "new master");
    dir.write("out/hlp/manual.atx", "a section of the new run's in a folder of that name");
    ASSERT_TRUE(out.keep_earlier_outputs(why)) << why.entry;
    ASSERT_TRUE(out.drop_earlier_only(why)) << why.entry;
    EXPECT_FALSE(out.holds_earlier());
    for (const char* target : {"htm", "rtf", "hlp"}) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(out.holds_earlier_output(target));
        EXPECT_TRUE(out.put_output_back(target, false, why)) << why.entry;
    }
    EXPECT_TRUE(out.remove_gone(why)) << why.entry;
    EXPECT_EQ(names_in(dir.file("out")),
              (std::vector<std::string>{platform::output_mark_name, "ana.log", "hlp", "htm",
                                        "manual.atc", "rtf"}));
    EXPECT_EQ(testsupport::read_file(dir.file("out/htm/index.htm")), "earlier index");
    EXPECT_EQ(testsupport::read_file(dir.file("out/rtf/manual.rtf")), "earlier rtf");
    EXPECT_EQ(names_in(dir.file("out/hlp")), std::vector<std::string>{"manual.atx"});
    EXPECT_EQ(testsupport::read_file(dir.file("out/manual.atc")), "new master");
}

// A removal of what a run replaced keeps the folder locked; another opening of the folder in
// the same process shares that lock, and holds it once the first lets go.
TEST(OutputDir, TheLockOfAFolderCanBeShared) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("other"));
    OutputDir removal, run, another, elsewhere;
    ASSERT_TRUE(open_output(removal, dir.file("out")) && removal.lock());
    ASSERT_TRUE(open_output(run, dir.file("out")));
    ASSERT_TRUE(open_output(elsewhere, dir.file("other")));
    EXPECT_FALSE(elsewhere.share_lock(removal));
    EXPECT_TRUE(run.share_lock(removal));
    EXPECT_TRUE(run.lock());
    removal.close();
    ASSERT_TRUE(open_output(another, dir.file("out")));
    errno = 0;
    EXPECT_FALSE(another.lock());
    EXPECT_EQ(errno, EWOULDBLOCK);
    run.close();
    EXPECT_TRUE(another.lock());
}

// Only a lock that another run holds is "busy"; a file system that gives no lock says so by
// its own errno (the test fault stands in for one).
TEST(OutputDir, ALockThatCannotBeTakenIsToldFromABusyOne) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("out"));
    OutputDir out;
    ASSERT_TRUE(open_output(out, dir.file("out")));
    for (const auto& [name, error] : std::vector<std::pair<const char*, int>>{
             {"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP}, {"EINVAL", EINVAL}}) {
        SCOPED_TRACE(name);
        ::setenv("QL_TEST_LOCK_FAULT", name, 1);
        errno = 0;
        EXPECT_FALSE(out.lock());
        EXPECT_EQ(errno, error);
    }
    ::unsetenv("QL_TEST_LOCK_FAULT");
    EXPECT_TRUE(out.lock());
}

}  // namespace
