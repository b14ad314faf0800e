// The one writer of whole files: through links, keeping an old file's mode and group, synced
// where asked, never touching the process's file-creation mask.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/filewriter.h"
#include "platform/replacefile.h"
#include "platform/testfault.h"
#include "testsupport.h"

namespace {
std::atomic<int> umask_calls{0};
std::atomic<int> fsync_calls{0};
}  // namespace

// Every call of the program's code lands here first: a writer that sets the mask, even for
// a moment, is seen.
extern "C" mode_t umask(mode_t mask) {
    ++umask_calls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

extern "C" int fsync(int fd) {
    ++fsync_calls;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

// The writers, each over a path with the given text.
struct Writer {
    const char* name;
    std::function<bool(const std::string&, const std::string&)> write;
    bool syncs;
};

bool write_page(const std::string& path, const std::string& text,
                platform::WriteOptions options = {}) {
    platform::FileWriter writer;
    std::ofstream out;
    if (!writer.open(out, path, std::ios::out | std::ios::binary, options))
        return false;
    out << text;
    return writer.commit(out);
}

const Writer writers[] = {
    {"page", [](const std::string& p, const std::string& t) { return write_page(p, t); }, false},
    {"work file",
     [](const std::string& p, const std::string& t) {
         return write_page(p, t, platform::WriteOptions{.sync = true, .keep_old = true});
     },
     true},
    {"replace_file", &platform::replace_file, true},
};

std::string mode_text(mode_t m) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(m & 07777));
    return buf;
}

TEST(FileWriter, WritesThroughLinksAndKeepsModeAndGroup) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string real = dir.write("real.txt", "old\n");
        ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
        // Root may give the file any group; others keep their own.
        const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
        ASSERT_EQ(::chown(real.c_str(), static_cast<uid_t>(-1), group), 0);
        const std::string link = dir.file("link.txt");
        fs::create_symlink("real.txt", link);

        const int synced = fsync_calls;
        ASSERT_TRUE(w.write(link, "new\n"));
        EXPECT_EQ(fsync_calls > synced, w.syncs);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(testsupport::read_file(real), "new\n");
        struct stat st;
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(mode_text(st.st_mode), "0604");
        EXPECT_EQ(st.st_gid, group);
        int entries = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            entries += e.path().filename().string().rfind("~ql", 0) != 0;
        EXPECT_EQ(entries, 2);  // the link and the file, no temporary file
    }
}

// A new file gets the mask the program started with, and no writer sets the mask to read it:
// a file another thread makes meanwhile would get none.
TEST(FileWriter, NewFilesNeverTouchTheMask) {
    mode_t start = 0;
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("Umask:", 0) == 0)
                start = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const int before = umask_calls;
        ASSERT_TRUE(w.write(dir.file("new.txt"), "x"));
        EXPECT_EQ(umask_calls, before);
        struct stat st;
        ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &st), 0);
        EXPECT_EQ(mode_text(st.st_mode), mode_text(0666 & ~start));
    }
}

// A failed write leaves no temporary file; the user's file stays as it was, a page goes, since
// an old one would pass for this run's.
TEST(FileWriter, FailedWriteKeepsOrDropsTheOldFile) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string file = dir.write("f.txt", "old\n");
        ::setenv("QL_TEST_WRITE_FAULT", file.c_str(), 1);
        const bool ok = w.write(file, "new\n");
        ::unsetenv("QL_TEST_WRITE_FAULT");
        EXPECT_FALSE(ok);
        if (w.syncs) {
            EXPECT_EQ(testsupport::read_file(file), "old\n");
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind("~ql", 0), 0u) << e.path();
    }
}

TEST(FileWriter, RefusesFoldersAndMissingFolders) {
    testsupport::TempDir dir;
    fs::create_directory(dir.file("sub"));
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.write(dir.file("sub"), "x"));
        EXPECT_TRUE(fs::is_directory(dir.file("sub")));
        EXPECT_FALSE(w.write(dir.file("missing/f.txt"), "x"));
    }
}

TEST(WriteFault, MatchesPathsAtOrBelowAnEntry) {
    using platform::testing::write_fault_listed;
    EXPECT_TRUE(write_fault_listed("/a/out", "/a/out"));
    EXPECT_TRUE(write_fault_listed("/x:/a/out/", "/a/out/htm/p.htm"));
    EXPECT_FALSE(write_fault_listed("/a/out", "/a/output/p.htm"));
    EXPECT_FALSE(write_fault_listed("", "/a"));
    EXPECT_TRUE(write_fault_listed("/", "/a"));
}

}  // namespace
