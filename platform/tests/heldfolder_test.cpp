// The held output folder: once a run holds it, every write below its name goes through the
// folder that was opened, whatever the name, or a sub-folder's, leads to by now.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/outputdir.h"
#include "platform/replacefile.h"
#include "outputfolder.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

using testsupport::open_output;
using platform::Links;

// Holds dir/out as a run does, for the test's lifetime.
class Hold {
public:
    explicit Hold(const std::string& folder) {
        EXPECT_TRUE(open_output(dir_, folder)) << std::strerror(errno);
        platform::hold_folder(folder, dir_.fd());
    }
    ~Hold() { platform::release_held_folder(); }

private:
    platform::OutputDir dir_;
};

bool write_page(const std::string& path, const std::string& text) {
    platform::FileWriter writer;
    std::ofstream out;
    if (!writer.open(out, path, std::ios::out, Links::replace, platform::WriteOptions{.sync = true}))
        return false;
    out << text;
    return writer.commit(out);
}

bool write_log(const std::string& path, const std::string& text) {
    std::ofstream out;
    if (!platform::open_replacing_link(out, path, std::ios::out | std::ios::trunc))
        return false;
    out << text;
    out.close();
    return !out.fail();
}

// Every way a run writes a file below its folder.
struct Writer {
    const char* name;
    std::function<bool(const std::string&, const std::string&)> write;
};

const Writer writers[] = {
    {"file writer", write_page},
    {"log", write_log},
    {"replace_file",
     [](const std::string& p, const std::string& t) {
         return platform::replace_file(p, t, Links::replace);
     }},
    {"open_at",
     [](const std::string& p, const std::string& t) {
         const int fd = platform::open_at(p, O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (fd < 0)
             return false;
         const bool ok = ::write(fd, t.data(), t.size()) == static_cast<ssize_t>(t.size());
         ::close(fd);
         return ok;
     }},
};

std::string mode_of(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return buf;
}

// The folder's name swapped for a link to a private folder after the hold: every write
// lands in the folder that was opened, nothing in the link's target.
TEST(HeldFolder, WritesGoToTheOpenedFolderAfterItsNameIsSwapped) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        fs::create_directories(out);
        const std::string secret = dir.write("private/manual.atc", "root's own\n");
        Hold hold(out);
        fs::rename(out, dir.file("moved"));
        fs::create_directory_symlink(dir.file("private"), out);

        EXPECT_TRUE(w.write(out + "/manual.atc", "master\n")) << std::strerror(errno);
        EXPECT_TRUE(platform::make_folders(out + "/htm/sub"));
        EXPECT_TRUE(w.write(out + "/htm/index.htm", "page\n")) << std::strerror(errno);
        // Spelt with "." and ".." and doubled separators.
        EXPECT_TRUE(w.write(dir.file("./x/../out//htm/./other.htm"), "other\n"));

        EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
        EXPECT_EQ(fs::directory_iterator(dir.file("private"))->path().filename(), "manual.atc");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("private")), {}), 1);
        EXPECT_EQ(testsupport::read_file(dir.file("moved/manual.atc")), "master\n");
        EXPECT_EQ(testsupport::read_file(dir.file("moved/htm/index.htm")), "page\n");
        EXPECT_EQ(testsupport::read_file(dir.file("moved/htm/other.htm")), "other\n");
        EXPECT_TRUE(fs::is_directory(dir.file("moved/htm/sub")));
    }
}

// A sub-folder swapped for a link (or a file) after it was made: nothing is written, made
// or looked up through it, and the writer says why.
TEST(HeldFolder, ALinkOrAFileForASubFolderIsRefused) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        fs::create_directories(out + "/htm");
        const std::string secret = dir.write("private/index.htm", "root's own\n");
        ASSERT_EQ(::chmod(secret.c_str(), 0400), 0);
        Hold hold(out);
        fs::remove(out + "/htm");
        fs::create_directory_symlink(dir.file("private"), out + "/htm");
        dir.write("out/rtf", "a file\n");

        errno = 0;
        EXPECT_FALSE(w.write(out + "/htm/index.htm", "page\n"));
        EXPECT_EQ(errno, ELOOP) << std::strerror(errno);
        EXPECT_FALSE(w.write(out + "/htm/new.htm", "page\n"));
        EXPECT_FALSE(w.write(out + "/rtf/manual.rtf", "rtf\n"));
        EXPECT_EQ(errno, ENOTDIR) << std::strerror(errno);
        EXPECT_FALSE(platform::make_folders(out + "/htm/sub"));
        EXPECT_EQ(errno, ELOOP);
        struct stat st;
        EXPECT_NE(platform::lstat_at(out + "/htm/index.htm", st), 0);
        EXPECT_EQ(platform::stat_at(out + "/htm", st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));

        EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
        EXPECT_EQ(mode_of(secret), "0400");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("private")), {}), 1);
    }
}

// A run keeps each sub-folder it reached: swapped for a link after the first page, the next
// pages still go into the folder that was opened, never through the link; removed and made
// again (by the run or anyone), the pages go into the new one.
TEST(HeldFolder, AKeptSubFolderIsTheOneOpenedUntilItIsGone) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        fs::create_directories(out + "/htm");
        const std::string secret = dir.write("private/index.htm", "root's own\n");
        Hold hold(out);
        ASSERT_TRUE(w.write(out + "/htm/first.htm", "first\n")) << std::strerror(errno);
        fs::rename(out + "/htm", out + "/opened");
        fs::create_directory_symlink(dir.file("private"), out + "/htm");

        EXPECT_TRUE(w.write(out + "/htm/index.htm", "page\n")) << std::strerror(errno);
        struct stat st;
        EXPECT_EQ(platform::lstat_at(out + "/htm/index.htm", st), 0);
        EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("private")), {}), 1);
        EXPECT_EQ(testsupport::read_file(out + "/opened/index.htm"), "page\n");

        fs::remove(out + "/htm");
        fs::remove_all(out + "/opened");
        fs::create_directories(out + "/htm");
        EXPECT_TRUE(w.write(out + "/htm/again.htm", "again\n")) << std::strerror(errno);
        EXPECT_EQ(testsupport::read_file(out + "/htm/again.htm"), "again\n");
        ASSERT_EQ(platform::remove_folder(out + "/htm"), -1);  // not empty
        ASSERT_EQ(::unlink((out + "/htm/again.htm").c_str()), 0);
        ASSERT_EQ(platform::remove_folder(out + "/htm"), 0);
        EXPECT_EQ(platform::make_folder(out + "/htm", 0755), 0);
        EXPECT_EQ(platform::lstat_at(out + "/htm/again.htm", st), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_TRUE(w.write(out + "/htm/third.htm", "third\n")) << std::strerror(errno);
        EXPECT_EQ(testsupport::read_file(out + "/htm/third.htm"), "third\n");
    }
}

// A link planted at a page's own name inside the held folder: generated files replace it,
// the user's own files refuse to write through it, and open_at never opens its target.
TEST(HeldFolder, LinksAtTheNameAreNeverFollowed) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out);
    const std::string secret = dir.write("private/secret.txt", "root's own\n");
    for (const char* name : {"page.htm", "project.qlp", "opened.htm"})
        fs::create_symlink(secret, out + "/" + name);
    Hold hold(out);

    EXPECT_TRUE(write_page(out + "/page.htm", "page\n"));
    EXPECT_FALSE(fs::is_symlink(out + "/page.htm"));
    EXPECT_FALSE(platform::replace_file(out + "/project.qlp", "x", Links::write_through));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_LT(platform::open_at(out + "/opened.htm", O_RDONLY), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
}

// Outside the held folder, and once it is let go, paths are used by name as before: a
// folder of the same name's beginning is another folder.
TEST(HeldFolder, PathsElsewhereGoByName) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out);
    fs::create_directories(dir.file("real"));
    fs::create_directory_symlink(dir.file("real"), dir.file("output"));
    {
        Hold hold(out);
        EXPECT_EQ(platform::held_folder(), out);
        EXPECT_TRUE(write_page(dir.file("output/a.htm"), "a\n"));
        EXPECT_TRUE(write_page(dir.file("out/../output/b.htm"), "b\n"));
        EXPECT_TRUE(platform::make_folders(dir.file("output/c")));
    }
    EXPECT_EQ(platform::held_folder(), "");
    fs::rename(out, dir.file("moved"));
    fs::create_directory_symlink(dir.file("real"), out);
    EXPECT_TRUE(write_page(out + "/d.htm", "d\n"));
    for (const char* f : {"a.htm", "b.htm", "c", "d.htm"})
        EXPECT_TRUE(fs::exists(dir.file(std::string("real/") + f))) << f;
}

// Under a mask of 0, or in a folder whose default ACL lets a team write, every folder made
// below the held folder is writable by its owner only.
TEST(HeldFolder, FoldersMadeArePrivateWhateverTheMaskOrAnInheritedAcl) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out);
    const std::string acl = testsupport::team_default_acl();
    const bool has_acl =
        ::setxattr(out.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
    Hold hold(out);
    const mode_t old = ::umask(0);
    EXPECT_TRUE(platform::make_folders(out + "/htm/sub/deep"));
    EXPECT_TRUE(platform::make_folders(out + "/rtf/x"));
    ::umask(old);
    for (const char* f : {"htm", "htm/sub", "htm/sub/deep", "rtf", "rtf/x"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(mode_of(out + "/" + f), "0755");
        if (has_acl) {
            EXPECT_EQ(testsupport::acl_mask(out + "/" + f) & 2, 0);
        }
    }
    if (!has_acl)
        std::printf("the file system refused a default ACL: only the mode was checked\n");
}

// A mode that takes rights away holds for the folders made below the held folder and below a
// private folder of temporary files as it does elsewhere.
TEST(HeldFolder, FoldersMadeKeepTheModeAskedFor) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    const std::string temps = dir.file("temps");
    fs::create_directories(out);
    fs::create_directories(temps);
    const mode_t old = ::umask(022);
    {
        Hold hold(out);
        platform::OutputDir temp_dir;
        ASSERT_TRUE(open_output(temp_dir, temps)) << std::strerror(errno);
        platform::hold_private_folder(temps, temp_dir.fd());
        EXPECT_TRUE(platform::make_folders(out + "/held/sub", 0700)) << std::strerror(errno);
        EXPECT_TRUE(platform::make_folders(temps + "/temp/sub", 0700)) << std::strerror(errno);
        platform::let_go_private_folder(temps);
    }
    EXPECT_TRUE(platform::make_folders(dir.file("elsewhere/sub"), 0700)) << std::strerror(errno);
    ::umask(old);
    for (const char* f : {"out/held", "out/held/sub", "temps/temp", "temps/temp/sub",
                          "elsewhere", "elsewhere/sub"})
        EXPECT_EQ(mode_of(dir.file(f)), "0700") << f;
}

// Under a mask of 0, or under a default ACL that lets a team write, what the writers make
// gets the mode the mask allows, set by its descriptor: logs, pages, and folders made
// anywhere (the parents of an output folder too).
TEST(HeldFolder, MadeFilesAndFoldersGetTheirModeByTheirDescriptor) {
    testsupport::TempDir dir;
    const mode_t old = ::umask(022);
    const std::string acl = testsupport::team_default_acl();
    fs::create_directories(dir.file("acl"));
    const bool has_acl = ::setxattr(dir.file("acl").c_str(), "system.posix_acl_default",
                                    acl.data(), acl.size(), 0) == 0;
    {
        std::ofstream log;
        ASSERT_TRUE(platform::open_replacing_link(log, dir.file("acl/htm.log"), std::ios::out));
        log << "line\n";
    }
    EXPECT_EQ(mode_of(dir.file("acl/htm.log")), "0644");
    if (has_acl) {
        EXPECT_EQ(testsupport::acl_mask(dir.file("acl/htm.log")) & 2, 0);
    }

    ::umask(0);
    EXPECT_TRUE(platform::make_folders(dir.file("a/b/out")));
    ::umask(old);
    for (const char* f : {"a", "a/b", "a/b/out"})
        EXPECT_EQ(mode_of(dir.file(f)), "0755") << f;
}

// Under any mask, nothing the run or a save makes gets a right the mask takes away: folders
// 0777 less the mask, no more than 0755 (their user keeps every right, which the run needs
// to work in them), files 0666 less the mask. Every maker: the folders on the way to the
// output folder and below it, the mark, logs, pages, files opened to write, and saves.
TEST(HeldFolder, EveryMakerKeepsToTheMask) {
    const struct {
        mode_t mask;
        const char* folder;
        const char* file;
    } masks[] = {{0, "0755", "0666"},
                 {022, "0755", "0644"},
                 {027, "0750", "0640"},
                 {077, "0700", "0600"},
                 {007, "0750", "0660"}};
    for (const auto& m : masks) {
        SCOPED_TRACE(m.mask);
        testsupport::TempDir dir;
        const std::string out = dir.file("p/out");
        const mode_t old = ::umask(m.mask);
        platform::OutputDir opened;
        platform::OutputDir::Reached how;
        EXPECT_TRUE(opened.open_from(out, dir.path(), true, how));
        EXPECT_TRUE(opened.mark());
        EXPECT_EQ(platform::make_folder(dir.file("ini"), 0777), 0);
        EXPECT_TRUE(platform::replace_file(dir.file("saved.qlp"), "x", platform::Links::write_through));
        const int message = platform::open_at(dir.file("msg.txt"), O_WRONLY | O_CREAT, 0666);
        EXPECT_GE(message, 0);
        ::close(message);
        {
            Hold hold(out);
            EXPECT_TRUE(platform::make_folders(out + "/htm/sub"));
            std::ofstream log;
            EXPECT_TRUE(platform::open_replacing_link(log, out + "/htm.log", std::ios::out));
            log.close();
            platform::FileWriter page;
            EXPECT_TRUE(page.begin(out + "/htm/sub/page.htm", platform::Links::replace) &&
                        page.commit());
            const int fd = platform::open_at(out + "/htm/list.txt", O_WRONLY | O_CREAT, 0666);
            EXPECT_GE(fd, 0);
            ::close(fd);
        }
        ::umask(old);
        for (const char* f : {"p", "p/out", "p/out/htm", "p/out/htm/sub", "ini"})
            EXPECT_EQ(mode_of(dir.file(f)), m.folder) << f;
        for (const char* f : {"p/out/.quillory-output", "p/out/htm.log", "p/out/htm/sub/page.htm",
                              "p/out/htm/list.txt", "saved.qlp", "msg.txt"})
            EXPECT_EQ(mode_of(dir.file(f)), m.file) << f;
    }
}

// The mask is read once when a run takes its output folder, not for every file it makes: a
// run of many pages reads nothing to learn it (/proc/self/io counts the reads). The next run
// reads it afresh (EveryMakerKeepsToTheMask changes it between runs).
TEST(HeldFolder, ARunsFilesDoNotReadTheMaskEachTime) {
    const auto reads = [] {
        std::ifstream io("/proc/self/io");
        std::string line;
        while (std::getline(io, line))
            if (line.rfind("syscr:", 0) == 0)
                return std::stol(line.substr(6));
        return -1L;
    };
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out);
    Hold hold(out);
    ASSERT_TRUE(platform::make_folders(out + "/htm"));
    const long before = reads();
    ASSERT_GE(before, 0) << "no read count in /proc/self/io";
    constexpr int pages = 200;
    for (int i = 0; i < pages; ++i) {
        platform::FileWriter page;
        ASSERT_TRUE(page.begin(out + "/htm/p" + std::to_string(i) + ".htm",
                               platform::Links::replace) &&
                    page.commit());
    }
    // A few for the counts themselves.
    EXPECT_LT(reads() - before, 10);
}

}  // namespace

// A run that has used up its descriptors cannot look its folders up: that tells nothing of
// where they are, and it is not told that its folder moved. A real move still is.
TEST(HeldFolder, NoDescriptorLeftIsNoMovedFolder) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out + "/htm");
    Hold hold(out);
    ASSERT_TRUE(write_page(out + "/htm/index.htm", "page\n")) << std::strerror(errno);
    // In a child: the descriptors it uses up are its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit lim {};
        ::getrlimit(RLIMIT_NOFILE, &lim);
        lim.rlim_cur = static_cast<rlim_t>(::open("/dev/null", O_RDONLY) + 4);
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            ::_exit(3);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        ::_exit(errno == EMFILE && platform::kept_folder_moved().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    fs::rename(out + "/htm", out + "/away");
    EXPECT_EQ(platform::kept_folder_moved(), out + "/htm");
}
