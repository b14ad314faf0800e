// The output folder by its descriptor: what makes it the program's own, its lock, and a
// clearing that never leaves the opened folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/outputdir.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using platform::OutputDir;
using State = OutputDir::State;

// Another account's id, for the cases that need a second user.
constexpr uid_t other_uid = 65534;

const char* state_name(State s) {
    switch (s) {
    case State::empty: return "empty";
    case State::marked: return "marked";
    case State::earlier_version: return "earlier version";
    case State::foreign: return "foreign";
    case State::other_owner: return "other owner";
    case State::shared: return "shared";
    }
    return "?";
}

std::string state_of(const std::string& folder) {
    OutputDir dir;
    if (!dir.open(folder))
        return std::string("not opened: ") + std::strerror(errno);
    State s;
    if (!dir.state(s))
        return std::string("not read: ") + std::strerror(errno);
    return state_name(s);
}

void write_mark(testsupport::TempDir& dir, const std::string& folder) {
    dir.write(folder + "/" + platform::output_mark_name, platform::output_mark_text);
}

// Only the program's mark, a regular file of the user's with its text, makes a folder the
// program's; the names an earlier version left are told apart, so that the message can say
// how to go on.
TEST(OutputDir, WhatMakesAFolderTheProgramsOwn) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;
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
    EXPECT_EQ(state_of(dir.file("via")), std::string("not opened: ") + std::strerror(ENOTDIR));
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
    ASSERT_TRUE(out.open(dir.file("out")));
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
    ASSERT_TRUE(out.open(dir.file("out")));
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
    ASSERT_TRUE(first.open(dir.file("out")));
    ASSERT_TRUE(second.open(dir.file("out")));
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
    const bool made = out.make(dir.file("out"));
    ::umask(old);
    ASSERT_TRUE(made) << std::strerror(errno);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u);
    ASSERT_TRUE(out.mark());
    EXPECT_EQ(state_of(dir.file("out")), "marked");
    EXPECT_FALSE(out.make(dir.file("out")));
    EXPECT_EQ(errno, EEXIST);
}

}  // namespace

namespace {

// The clearing counts what it removed, and a stop ends it with ECANCELED, the mark kept.
TEST(OutputDirClear, CountsAndStops) {
    testsupport::TempDir dir;
    dir.write(std::string("out/") + platform::output_mark_name, platform::output_mark_text);
    for (int i = 0; i < 20; ++i)
        dir.write("out/sub/f" + std::to_string(i), "x");
    OutputDir out;
    ASSERT_TRUE(out.open(dir.file("out")));
    std::vector<std::size_t> counts;
    ASSERT_FALSE(out.clear([&](std::size_t n) { counts.push_back(n); },
                           [&] { return counts.size() >= 5; }));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(fs::exists(dir.file("out/") + platform::output_mark_name));
    EXPECT_TRUE(fs::exists(dir.file("out/sub")));

    counts.clear();
    ASSERT_TRUE(out.clear([&](std::size_t n) { counts.push_back(n); }, [] { return false; }));
    EXPECT_EQ(counts.size(), 16u);  // the 15 files left and their folder
    EXPECT_EQ(counts.back(), 16u);
    EXPECT_FALSE(fs::exists(dir.file("out/sub")));
}

}  // namespace
