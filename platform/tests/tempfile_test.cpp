// Temporary files held by a lock, and the spool file without a name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The private folder: made only in a temporary folder that others cannot rename in, private to
// its user, and removed whole, with the noted temporary files elsewhere, by the clean-up that a
// signal runs.
TEST(TempFile, PrivateFolderAndItsSignalSafeCleanUp) {
    struct Case {
        unsigned mode;  // of the temporary folder
        bool made;
    };
    const Case cases[] = {{0700, true}, {0755, true}, {01777, true}, {0777, false}, {0770, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        errno = 0;
        const std::string file = platform::make_private_temp(dir.path(), "~qlt-", ".tmp");
        EXPECT_EQ(!file.empty(), c.made) << file;
        if (!c.made) {
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
            continue;
        }
        const fs::path folder = fs::path(file).parent_path();
        EXPECT_EQ(folder.parent_path().string(), dir.path());
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // The same folder serves every file of the process.
        EXPECT_EQ(fs::path(platform::make_private_temp(dir.path(), "~qlt-", ".tmp")).parent_path(),
                  folder);
    }

    testsupport::TempDir tmp, out;
    const std::string file = platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
    ASSERT_FALSE(file.empty());
    const int dir = ::open(out.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    const std::string noted = out.write("~qlpage.htm.abcdef", "half");
    const std::string page = out.write("page.htm", "whole");
    const int slot = platform::note_temp_name(dir, "~qlpage.htm.abcdef");
    EXPECT_GE(slot, 0);
    platform::remove_temp_files_now();
    EXPECT_EQ(fs::directory_iterator(tmp.path()), fs::directory_iterator());
    EXPECT_FALSE(fs::exists(noted));
    EXPECT_TRUE(fs::exists(page));
    platform::forget_temp_name(slot);
    ::close(dir);
    // A new folder is made after the clean-up.
    const std::string again = platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(fs::exists(again));
}

}  // namespace
