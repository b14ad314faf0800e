// Temporary files held by a lock, and the spool file without a name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/tempfile.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// What a live run holds stays, wherever that run lives; what nobody holds goes.
TEST(TempFile, OnlyFilesNobodyHoldsAreRemoved) {
    testsupport::TempDir dir;
    const std::string held =
        platform::make_locked_temp(dir.file("~qlXXXXXX.tmp"), 4, dir.file("~qlXXXXXX.no"), 3);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.substr(held.size() - 4), ".tmp");
    EXPECT_FALSE(platform::remove_if_unlocked(held));
    EXPECT_TRUE(fs::exists(held));

    // A file locked by a process of another host or namespace: a descriptor of its own.
    const std::string other = dir.write("~ql1-aaaaaa.tmp", "x");
    const int fd = ::open(other.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(platform::remove_if_unlocked(other));
    ::close(fd);
    EXPECT_TRUE(platform::remove_if_unlocked(other));
    EXPECT_FALSE(fs::exists(other));

    EXPECT_TRUE(platform::remove_temp_file(held));
    EXPECT_FALSE(fs::exists(held));
    EXPECT_FALSE(platform::remove_temp_file(held));
}

TEST(TempFile, LinksFoldersAndOtherUsersFilesStay) {
    testsupport::TempDir dir;
    const std::string target = dir.write("target.txt", "x");
    fs::create_symlink(target, dir.file("~ql1-link00.tmp"));
    fs::create_directory(dir.file("~ql1-folder.tmp"));
    ASSERT_EQ(::mkfifo(dir.file("~ql1-fifo00.tmp").c_str(), 0600), 0);
    for (const char* name : {"~ql1-link00.tmp", "~ql1-folder.tmp", "~ql1-fifo00.tmp"}) {
        EXPECT_FALSE(platform::remove_if_unlocked(dir.file(name))) << name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    }
    EXPECT_TRUE(fs::exists(target));
    if (::geteuid() != 0) {
        std::printf("not root: no file of another user can be made here\n");
        return;
    }
    const std::string foreign = dir.write("~ql1-user00.tmp", "x");
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(platform::remove_if_unlocked(foreign));
    EXPECT_TRUE(fs::exists(foreign));
}

// The spool lies in the folder asked for and has no name there.
TEST(TempFile, UnnamedFileLiesInTheFolderGiven) {
    testsupport::TempDir dir;
    const int fd = platform::open_unnamed_temp(dir.path());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    char link[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link,
                                 sizeof link - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(link, static_cast<std::size_t>(n)).rfind(dir.path() + "/", 0), 0u)
        << std::string(link, static_cast<std::size_t>(n));
    EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
    ::close(fd);
    EXPECT_LT(platform::open_unnamed_temp(dir.file("missing")), 0);
}

}  // namespace
