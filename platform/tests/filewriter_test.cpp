// The one writer of whole files: through links for the user's own files and never through
// one for generated files, keeping an old file's mode and group, synced (with its folder)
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
std::atomic<int> folder_syncs{0};
std::atomic<bool> folder_sync_fails{false};
}  // namespace

// Every call of the program's code lands here first: a writer that sets the mask, even for
// a moment, is seen.
extern "C" mode_t umask(mode_t mask) {
    ++umask_calls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

extern "C" int fsync(int fd) {
    ++fsync_calls;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ++folder_syncs;
        if (folder_sync_fails) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

// The writers, each over a path with the given text, and what each does with a link.
struct Writer {
    const char* name;
    std::function<bool(const std::string&, const std::string&)> write;
    bool syncs;
    platform::Links links;
    bool keeps_old;
};

bool write_page(const std::string& path, const std::string& text, platform::Links links,
                platform::WriteOptions options = {}) {
    platform::FileWriter writer;
    std::ofstream out;
    if (!writer.open(out, path, std::ios::out | std::ios::binary, links, options))
        return false;
    out << text;
    return writer.commit(out);
}

using platform::Links;

const Writer writers[] = {
    {"page",
     [](const std::string& p, const std::string& t) { return write_page(p, t, Links::replace); },
     false, Links::replace, false},
    {"master",
     [](const std::string& p, const std::string& t) {
         return write_page(p, t, Links::replace, platform::WriteOptions{.sync = true});
     },
     true, Links::replace, false},
    {"project file",
     [](const std::string& p, const std::string& t) {
         return write_page(p, t, Links::write_through,
                           platform::WriteOptions{.sync = true, .keep_old = true});
     },
     true, Links::write_through, true},
    {"replace_file of an editor save",
     [](const std::string& p, const std::string& t) {
         return platform::replace_file(p, t, Links::write_through);
     },
     true, Links::write_through, true},
    {"replace_file of a page",
     [](const std::string& p, const std::string& t) {
         return platform::replace_file(p, t, Links::replace);
     },
     true, Links::replace, true},
};

std::string mode_text(mode_t m) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(m & 07777));
    return buf;
}

// The user's own files are written through a link: the link stays, the file behind it gets
// the text and keeps its mode and group.
TEST(FileWriter, UsersFilesAreWrittenThroughLinksAndKeepModeAndGroup) {
    for (const Writer& w : writers) {
        if (w.links != Links::write_through)
            continue;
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
        const int folders = folder_syncs;
        ASSERT_TRUE(w.write(link, "new\n"));
        EXPECT_EQ(fsync_calls > synced, w.syncs);
        // The new name is on the disk too.
        EXPECT_EQ(folder_syncs > folders, w.syncs);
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

// Generated files never write through a link: the link is replaced by a file of their own,
// and what it pointed to (a file of the user's, or nothing) is left as it was.
TEST(FileWriter, GeneratedFilesReplaceALinkAndNeverOpenItsTarget) {
    for (const Writer& w : writers) {
        if (w.links != Links::replace)
            continue;
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string mine = dir.write("home/notes.txt", "the user's notes\n");
        ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);
        fs::create_directory(dir.file("out"));
        fs::create_symlink(mine, dir.file("out/index.htm"));
        fs::create_symlink(dir.file("home/none.txt"), dir.file("out/dangling.htm"));

        ASSERT_TRUE(w.write(dir.file("out/index.htm"), "<html>\n"));
        ASSERT_TRUE(w.write(dir.file("out/dangling.htm"), "<html>\n"));
        for (const char* page : {"out/index.htm", "out/dangling.htm"}) {
            EXPECT_FALSE(fs::is_symlink(dir.file(page))) << page;
            EXPECT_EQ(testsupport::read_file(dir.file(page)), "<html>\n") << page;
            struct stat st;
            ASSERT_EQ(::stat(dir.file(page).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
        EXPECT_EQ(testsupport::read_file(mine), "the user's notes\n");
        EXPECT_FALSE(fs::exists(dir.file("home/none.txt")));
        struct stat st;
        ASSERT_EQ(::stat(mine.c_str(), &st), 0);
        EXPECT_EQ(mode_text(st.st_mode), "0600");
    }
}

// A failed write leaves no temporary file; the user's file stays as it was, a page goes, since
// an old one would pass for this run's. A file behind a link was never the writer's: it
// stays, whatever the options say.
TEST(FileWriter, FailedWriteKeepsOrDropsTheOldFile) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string file = dir.write("f.txt", "old\n");
        ::setenv("QL_TEST_WRITE_FAULT", file.c_str(), 1);
        const bool ok = w.write(file, "new\n");
        ::unsetenv("QL_TEST_WRITE_FAULT");
        EXPECT_FALSE(ok);
        if (w.keeps_old) {
            EXPECT_EQ(testsupport::read_file(file), "old\n");
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind("~ql", 0), 0u) << e.path();
    }
    // Writes through a link that fail (a full disk, a failed close), with the old file not
    // to be kept: the user's file and the link stay.
    for (const bool on_close : {false, true}) {
        SCOPED_TRACE(on_close ? "failed close" : "full disk");
        testsupport::TempDir dir;
        const std::string real = dir.write("real.txt", "old\n");
        fs::create_symlink("real.txt", dir.file("link.txt"));
        {
            platform::FileWriter writer;
            std::ofstream out;
            if (!on_close)
                ::setenv("QL_TEST_WRITE_FAULT", dir.file("link.txt").c_str(), 1);
            ASSERT_TRUE(
                writer.open(out, dir.file("link.txt"), std::ios::out, Links::write_through));
            ::unsetenv("QL_TEST_WRITE_FAULT");
            out << "new\n";
            if (on_close)
                out.setstate(std::ios::badbit);
            EXPECT_FALSE(writer.commit(out));
            EXPECT_FALSE(writer.written());
        }
        EXPECT_EQ(testsupport::read_file(real), "old\n");
        EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind("~ql", 0), 0u) << e.path();
    }
}

// A folder that cannot be synced after the move (EIO, or no read permission): the call
// fails, but the new file stands, and the writer says so, so that the caller never reports
// a written file as unwritten.
TEST(FileWriter, AFailedFolderSyncIsToldFromAFailedWrite) {
    for (const Writer& w : writers) {
        if (!w.syncs)
            continue;
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string file = dir.write("f.txt", "old\n");
        platform::FileWriter writer;
        folder_sync_fails = true;
        ASSERT_TRUE(writer.begin(file, w.links, platform::WriteOptions{.sync = true}));
        ASSERT_EQ(::write(writer.fd(), "new\n", 4), 4);
        errno = 0;
        EXPECT_FALSE(writer.commit());
        EXPECT_EQ(errno, EIO);
        EXPECT_TRUE(writer.written());
        bool placed = false;
        EXPECT_FALSE(platform::replace_file(dir.file("g.txt"), "g\n", w.links, &placed));
        EXPECT_TRUE(placed);
        folder_sync_fails = false;
        EXPECT_EQ(testsupport::read_file(file), "new\n");
        EXPECT_EQ(testsupport::read_file(dir.file("g.txt")), "g\n");
        // A write that never took the file's place is no written file.
        ::setenv("QL_TEST_WRITE_FAULT", file.c_str(), 1);
        EXPECT_FALSE(platform::replace_file(file, "newer\n", w.links, &placed));
        ::unsetenv("QL_TEST_WRITE_FAULT");
        EXPECT_FALSE(placed);
    }
    // A folder the user may write but not read, where the file system enforces it.
    if (::geteuid() != 0) {
        testsupport::TempDir dir;
        fs::create_directory(dir.file("wx"));
        ASSERT_EQ(::chmod(dir.file("wx").c_str(), 0300), 0);
        platform::FileWriter writer;
        ASSERT_TRUE(writer.begin(dir.file("wx/f.txt"), Links::replace,
                                 platform::WriteOptions{.sync = true}));
        EXPECT_FALSE(writer.commit());
        EXPECT_TRUE(writer.written());
        ::chmod(dir.file("wx").c_str(), 0700);
        EXPECT_TRUE(fs::exists(dir.file("wx/f.txt")));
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

// The logs are written in place: a link or a second name there is replaced, a pipe refused
// without waiting for a reader.
TEST(OpenReplacingLink, NeverWritesThroughALinkNorWaitsOnAPipe) {
    testsupport::TempDir dir;
    const std::string mine = dir.write("mine.txt", "kept\n");
    fs::create_symlink(mine, dir.file("ana.log"));
    std::ofstream log;
    ASSERT_TRUE(platform::open_replacing_link(log, dir.file("ana.log"),
                                              std::ios::out | std::ios::trunc));
    log << "line\n";
    log.close();
    EXPECT_FALSE(fs::is_symlink(dir.file("ana.log")));
    EXPECT_EQ(testsupport::read_file(dir.file("ana.log")), "line\n");
    EXPECT_EQ(testsupport::read_file(mine), "kept\n");

    // A second name of the user's file: emptying it would empty theirs.
    ASSERT_EQ(::link(mine.c_str(), dir.file("rtf.log").c_str()), 0);
    std::ofstream second;
    ASSERT_TRUE(platform::open_replacing_link(second, dir.file("rtf.log"),
                                              std::ios::out | std::ios::trunc));
    second << "rtf\n";
    second.close();
    EXPECT_EQ(testsupport::read_file(mine), "kept\n");
    EXPECT_EQ(testsupport::read_file(dir.file("rtf.log")), "rtf\n");

    ASSERT_EQ(::mkfifo(dir.file("htm.log").c_str(), 0600), 0);
    std::ofstream pipe;
    EXPECT_FALSE(platform::open_replacing_link(pipe, dir.file("htm.log"), std::ios::out));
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
