// The file operations besides open, read and write: below the held folder each reaches its
// path through the folder that was opened and never follows a link there; elsewhere by name.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fileops.h"
#include "platform/heldfolder.h"
#include "platform/outputdir.h"
#include "otheruser.h"
#include "outputfolder.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

using testsupport::open_output;

// A temporary folder; hold() makes its out/ the held folder as a run does.
class FileOps : public testing::Test {
protected:
    void TearDown() override { platform::release_held_folder(); }
    void hold() {
        ASSERT_TRUE(open_output(opened_, out)) << std::strerror(errno);
        platform::hold_folder(out, opened_.fd());
    }

    testsupport::TempDir dir;
    const std::string out = dir.file("out");

private:
    platform::OutputDir opened_;
};

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

// After the held folder's name is swapped for a link to a private folder, every operation
// acts in the folder that was opened, and the private folder is untouched.
TEST_F(FileOps, BelowTheHeldFolderTheOpenedFolderIsUsedWhateverItsNameLeadsTo) {
    fs::create_directories(out + "/gone");
    dir.write("out/page.htm", "page\n");
    fs::create_directories(dir.file("private/gone"));
    const std::string secret = dir.write("private/page.htm", "root's own\n");
    hold();
    fs::rename(out, dir.file("moved"));
    fs::create_directory_symlink(dir.file("private"), out);

    EXPECT_EQ(platform::make_folder(out + "/new", 0700), 0) << std::strerror(errno);
    EXPECT_EQ(platform::remove_folder(out + "/gone/"), 0) << std::strerror(errno);
    EXPECT_EQ(platform::chmod_at(out + "/page.htm", 0600), 0) << std::strerror(errno);
    EXPECT_EQ(platform::access_at(out + "/page.htm", R_OK), 0);
    EXPECT_EQ(platform::access_at(out + "/", W_OK), 0);
    std::FILE* f = platform::open_file_write(out + "/written.txt");
    ASSERT_NE(f, nullptr) << std::strerror(errno);
    std::fputs("text\n", f);
    std::fclose(f);
    DIR* d = platform::open_folder(out);
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (const dirent* e = ::readdir(d))
        entries += e->d_name[0] != '.';
    ::closedir(d);

    EXPECT_TRUE(fs::is_directory(dir.file("moved/new")));
    EXPECT_FALSE(fs::exists(dir.file("moved/gone")));
    EXPECT_EQ(mode_of(dir.file("moved/page.htm")), 0600u);
    EXPECT_EQ(testsupport::read_file(dir.file("moved/written.txt")), "text\n");
    EXPECT_EQ(entries, 3);  // new, page.htm and written.txt
    EXPECT_TRUE(fs::is_directory(dir.file("private/gone")));
    EXPECT_FALSE(fs::exists(dir.file("private/new")));
    EXPECT_FALSE(fs::exists(dir.file("private/written.txt")));
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    EXPECT_EQ(platform::make_folder(out, 0700), -1);
    EXPECT_EQ(errno, EEXIST);
}

// A link below the held folder is refused or seen as a link, never followed.
TEST_F(FileOps, ALinkBelowTheHeldFolderIsNotFollowed) {
    fs::create_directories(out);
    const std::string secret = dir.write("private/key", "root's own\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    fs::create_symlink(secret, out + "/link");
    fs::create_directory_symlink(dir.file("private"), out + "/dirlink");
    hold();

    EXPECT_EQ(platform::chmod_at(out + "/link", 0666), -1);
    EXPECT_EQ(mode_of(secret), 0600u);
    std::FILE* f = platform::open_file_write(out + "/link");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    EXPECT_EQ(platform::open_folder(out + "/dirlink"), nullptr);
    EXPECT_EQ(platform::make_folder(out + "/dirlink/new", 0700), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(platform::remove_folder(out + "/dirlink"), -1);
    EXPECT_TRUE(fs::is_symlink(out + "/dirlink"));
    EXPECT_FALSE(fs::exists(dir.file("private/new")));
}

// Elsewhere the calls go by name as the C library's do: links followed, their errors kept.
TEST_F(FileOps, PathsElsewhereGoByName) {
    const std::string file = dir.write("real/file", "text\n");
    fs::create_directory_symlink(dir.file("real"), dir.file("link"));

    EXPECT_EQ(platform::make_folder(dir.file("made/"), 0700), 0);
    EXPECT_EQ(mode_of(dir.file("made")) & 0700, 0700u);
    EXPECT_EQ(platform::make_folder(dir.file("made"), 0700), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(platform::make_folder(dir.file("missing/made"), 0700), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(platform::remove_folder(dir.file("made")), 0);
    EXPECT_EQ(platform::chmod_at(dir.file("link/file"), 0400), 0);
    EXPECT_EQ(mode_of(file), 0400u);
    EXPECT_EQ(platform::access_at(dir.file("link/file"), F_OK), 0);
    EXPECT_EQ(platform::access_at(dir.file("link/file/"), F_OK), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(platform::access_at(dir.file("nothing"), F_OK), -1);
    EXPECT_EQ(errno, ENOENT);
    DIR* d = platform::open_folder(dir.file("link"));
    ASSERT_NE(d, nullptr);
    ::closedir(d);
    EXPECT_EQ(platform::real_path(dir.file("link/./file")), fs::canonical(file).string());
    EXPECT_EQ(platform::real_path(dir.file("link")), fs::canonical(dir.file("real")).string());
    EXPECT_EQ(platform::real_path(dir.file("nothing")), "");
    struct stat st;
    EXPECT_EQ(platform::stat_at(dir.file("link/file/"), st), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(platform::lstat_at(dir.file("link"), st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(platform::stat_at(dir.file("link"), st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A file another user made first under the name (in a shared sticky folder, or planted below
// the held folder) is never opened to write, emptied or appended to: refused with its owner
// named, the file as it was. The user's own file there is.
TEST_F(FileOps, AnotherUsersFileIsNeverOpenedToWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const struct {
        const char* what;
        int flags;
    } opens[] = {
        {"emptied", O_WRONLY | O_CREAT | O_TRUNC},
        {"appended to", O_WRONLY | O_CREAT | O_APPEND},
        {"updated", O_RDWR | O_CREAT},
    };
    fs::create_directories(dir.file("shared"));
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
    fs::create_directories(out);
    hold();
    for (const std::string& folder : {dir.file("shared"), out}) {
        const std::string theirs = folder + "/theirs.txt";
        const std::string mine = folder + "/mine.txt";
        std::ofstream(theirs) << "theirs\n";
        std::ofstream(mine) << "mine\n";
        ASSERT_EQ(::chown(theirs.c_str(), testsupport::other_uid, testsupport::other_uid), 0);
        const std::string said = "'" + theirs + "' is a file of " +
                                 platform::owner_text(testsupport::other_uid) +
                                 ", which is never written: name a file of your own";
        for (const auto& o : opens) {
            SCOPED_TRACE(theirs + " " + o.what);
            errno = 0;
            const int fd = platform::open_at(theirs, o.flags, 0666);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(platform::refusal_text(EPERM), said);
            if (fd >= 0)
                ::close(fd);
            EXPECT_EQ(testsupport::read_file(theirs), "theirs\n");
            const int own = platform::open_at(mine, o.flags, 0666);
            EXPECT_GE(own, 0) << std::strerror(errno);
            ::close(own);
        }
        EXPECT_EQ(platform::open_file_write(theirs), nullptr);
        EXPECT_EQ(testsupport::read_file(theirs), "theirs\n");
        EXPECT_EQ(testsupport::read_file(mine), "");
    }
}
