// Files outside the output folder are reached one name at a time: a symbolic link on the way is
// followed where it is the user's own or root's, and another user's link (or one of the
// overflow id, in a user namespace) is refused at any level of the path, for writes and reads
// alike, with the link named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "otheruser.h"
#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/guardedfolder.h"
#include "platform/heldfolder.h"
#include "platform/replacefile.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// Where the link stands: the folders above it below the test's folder, and the parts from
// the link down to the file's folder.
struct Level {
    const char* what;
    std::vector<std::string> above;
    std::vector<std::string> below;
};
const Level levels[] = {
    {"the file's folder", {"home", "eve", "proj"}, {}},
    {"its parent", {"home", "eve"}, {"proj"}},
    {"two up", {"home"}, {"eve", "proj"}},
    {"the top of the test's folder", {}, {"home", "eve", "proj"}},
};

std::string joined(const std::string& base, const std::vector<std::string>& parts) {
    std::string path = base;
    for (const std::string& p : parts)
        path += "/" + p;
    return path;
}

// A folder of the user's own, private, holding shapes.qlp (0600) below the parts of level;
// at the level's place in another tree a link to it.
struct Planted {
    Planted(testsupport::TempDir& dir, const Level& level) {
        const std::string top = dir.file("private");
        fs::create_directories(joined(top, level.below));
        ::chmod(top.c_str(), 0700);
        behind = dir.write("private" + joined("", level.below) + "/shapes.qlp", "root's own\n");
        ::chmod(behind.c_str(), 0600);
        const std::string folder = joined(dir.path(), level.above);
        fs::create_directories(folder);
        link = folder + "/link";
        file = joined(link, level.below) + "/shapes.qlp";
        target = top;
    }
    void expect_untouched() const {
        EXPECT_EQ(testsupport::read_file(behind), "root's own\n");
        struct stat st;
        ASSERT_EQ(::stat(behind.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // No temporary file was left beside it.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(behind).parent_path()))
            ++entries;
        EXPECT_EQ(entries, 1u);
    }
    std::string link, target, file, behind;
};

// What one way of reaching a file answered: "ok", or the errno's name and the reason that
// read_error_text gives for it.
using Reach = std::function<bool(const std::string& file)>;
struct Way {
    const char* what;
    Reach reach;
};
const Way ways[] = {
    {"a save written through (project, settings, editor)",
     [](const std::string& f) {
         return platform::replace_file(f, "planted\n", platform::Links::write_through);
     }},
    {"a copy that replaces a link (the new project's script)",
     [](const std::string& f) {
         platform::FileWriter w;
         return w.begin(f, platform::Links::replace) && w.commit();
     }},
    {"a read (project, settings, the editor's file)",
     [](const std::string& f) {
         std::string text;
         errno = platform::read_regular_file(f.c_str(), text);
         return errno == 0;
     }},
    {"a file opened to write (message and trace files)",
     [](const std::string& f) {
         const int fd = platform::open_at(f, O_WRONLY | O_CREAT | O_TRUNC, 0666);
         if (fd >= 0)
             ::close(fd);
         return fd >= 0;
     }},
    {"the settings folder made", [](const std::string& f) {
         return platform::make_folders(fs::path(f).parent_path().string() + "/new", 0700);
     }},
    {"a stat (whether it is there, regular, read-only)",
     [](const std::string& f) {
         struct stat st;
         return platform::stat_at(f, st) == 0 && platform::lstat_at(f, st) == 0;
     }},
    {"a path resolved to compare folders",
     [](const std::string& f) { return !platform::real_path(f).empty(); }},
    {"the settings read",
     [](const std::string& f) {
         platform::SettingsNode root;
         std::string error;
         return platform::read_settings(f, root, error);
     }},
    {"a file written through a stream (FileWriter::open)",
     [](const std::string& f) {
         platform::FileWriter w;
         std::ofstream out;
         return w.open(out, f, std::ios::out, platform::Links::write_through) && w.commit(out);
     }},
    {"the file's folder held (FolderAt::open)",
     [](const std::string& f) {
         platform::FolderAt at;
         return at.open(fs::path(f).parent_path().string(), false, true);
     }},
};

std::string answered(const Reach& reach, const std::string& file) {
    errno = 0;
    if (reach(file))
        return "ok";
    const int err = errno;
    return std::string(strerrorname_np(err)) + ": " + platform::read_error_text(err);
}

std::string refusal(const std::string& link) {
    return "EPERM: " + testsupport::others_link_refusal(link);
}

// Root opens a file in another user's folder; that user swaps a folder on its way, at any
// level, for a link to a private folder of root's: no save, copy, read or made folder gets
// through, the refusal names the link, and root's file keeps its text and mode.
TEST(UserLinks, AnotherUsersLinkAtAnyLevelIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    for (const Level& level : levels)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(level.what) + ", " + way.what);
            testsupport::TempDir dir;
            const Planted p(dir, level);
            ASSERT_TRUE(testsupport::make_others_link(p.target, p.link)) << std::strerror(errno);
            EXPECT_EQ(answered(way.reach, p.file), refusal(p.link));
            p.expect_untouched();
        }
    // A relative path names the link as it was given, from the current folder.
    testsupport::TempDir dir;
    const Planted p(dir, levels[1]);
    ASSERT_TRUE(testsupport::make_others_link(p.target, p.link));
    const std::string said = testsupport::in_child([&] {
        if (::chdir(dir.path().c_str()) != 0)
            return std::string("chdir: ") + std::strerror(errno);
        return answered(ways[2].reach, "./home/../" + p.file.substr(dir.path().size() + 1));
    });
    EXPECT_EQ(said, refusal("home/eve/link"));
}

// The walk holds the folders it reached for the next file in them. Root reads a file in a
// folder tree of another user's; that user then swaps a folder on its way, at any level,
// for a link to a private tree of root's: the next reach of the same path is refused as the
// first would have been, and root's file keeps its text. A link to the very folder that was
// read reaches only that folder.
TEST(UserLinks, AFolderSwappedAfterAReadIsRefusedAsBefore) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    for (const Level& level : levels)
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(level.what) + ", " + way.what);
            testsupport::TempDir dir;
            const Planted p(dir, level);
            const std::string real = dir.file("moved");
            fs::create_directories(joined(real, level.below));
            dir.write("moved" + joined("", level.below) + "/shapes.qlp", "eve's\n");
            fs::rename(real, p.link);
            std::string text;
            ASSERT_EQ(platform::read_regular_file(p.file.c_str(), text), 0);
            ASSERT_EQ(text, "eve's\n");
            ASSERT_EQ(answered(ways[5].reach, p.file), "ok");

            fs::rename(p.link, real);
            ASSERT_TRUE(testsupport::make_others_link(p.target, p.link)) << std::strerror(errno);
            EXPECT_EQ(answered(way.reach, p.file), refusal(p.link));
            p.expect_untouched();

            // Another user's link to the folder that was read: refused, or that folder.
            fs::remove(p.link);
            ASSERT_TRUE(testsupport::make_others_link(real, p.link));
            text.clear();
            const int err = platform::read_regular_file(p.file.c_str(), text);
            EXPECT_TRUE(err == EPERM || (err == 0 && text == "eve's\n"))
                << std::strerror(err) << " " << text;
            p.expect_untouched();
        }
}

// What every way answers for a link of the overflow id.
std::string unmapped_refusal(const std::string& link) {
    return "EPERM: '" + link + "' is a symbolic link of a user this namespace does not map";
}

// The ways that did not refuse file, which passes through link, as a link of the overflow id.
std::string not_refused(const std::string& file, const std::string& link) {
    std::string wrong;
    for (const Way& way : ways) {
        const std::string got = answered(way.reach, file);
        if (got.rfind(unmapped_refusal(link), 0) != 0)
            wrong += std::string(way.what) + ": " + got + "\n";
    }
    return wrong;
}

// Root's link at the top of the file system, seen from a user namespace that does not map
// root, shows the overflow id, as the link of any user the namespace does not map does:
// nothing tells them apart, so no way of reaching a file follows it, nor does the temporary
// folder's guard. Runs with and without root.
TEST(UserLinks, RootsLinkAtTheTopIsNotFollowedWhereRootIsNotMapped) {
    const std::string said = testsupport::behind_a_top_link_of_unmapped_root(
        [](const std::string& link, const std::string& behind) {
            struct stat st {};
            if (::lstat(link.c_str(), &st) != 0 || st.st_uid == 0 || st.st_uid == ::geteuid())
                return "'" + link + "' does not show the overflow id\n";
            std::string host;
            for (const auto& e : fs::directory_iterator(behind)) {
                struct stat f;
                if (::lstat(e.path().c_str(), &f) == 0 && S_ISREG(f.st_mode) &&
                    f.st_uid != ::geteuid() && (f.st_mode & S_IROTH)) {
                    host = e.path().filename().string();
                    break;
                }
            }
            if (host.empty())
                return "skip: no readable file of the host's behind " + link;
            std::string wrong = not_refused(link + "/" + host, link);
            platform::GuardStop why;
            const int guarded = platform::open_guarded_folder(link, why);
            if (guarded >= 0) {
                ::close(guarded);
                wrong += "the guard took " + link + "\n";
            }
            return wrong;
        });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
}

// Inside a user namespace that does not map root, a user the namespace does not map either
// (not the overflow id itself) shows the overflow id as root does. Their folder and link that
// lead to a private folder of the running user's are refused by every way at every level, with
// the link named, and nothing behind is read, changed or made; so is their link wherever it
// stands and wherever it leads.
TEST(UserLinks, AnUnmappedUsersLinkNeverLeadsToTheUsersOwnFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to unmapped users";
    const uid_t mine = testsupport::namespace_root_uid;
    const uid_t theirs = testsupport::unmapped_uid;
    for (const Level& level : levels) {
        SCOPED_TRACE(level.what);
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const Planted p(dir, level);
        ASSERT_TRUE(fs::is_directory(fs::path(p.link).parent_path()));
        fs::create_directory_symlink(p.target, p.link);
        ASSERT_EQ(::lchown(p.link.c_str(), theirs, theirs), 0);
        // The folders above the link the unmapped user's, the private tree the running user's.
        for (std::string at = fs::path(p.link).parent_path().string(); at != dir.path();
             at = fs::path(at).parent_path().string())
            ASSERT_EQ(::chown(at.c_str(), theirs, theirs), 0);
        for (const auto& e : fs::recursive_directory_iterator(p.target))
            ASSERT_EQ(::chown(e.path().c_str(), mine, mine), 0);
        ASSERT_EQ(::chown(p.target.c_str(), mine, mine), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), mine, mine), 0);
        const std::string said = testsupport::in_namespace_without_root([&] {
            struct stat st {};
            if (::lstat(p.link.c_str(), &st) != 0 || st.st_uid == 0)
                return std::string("'") + p.link + "' does not show the overflow id\n";
            std::string wrong;
            for (const Way& way : ways) {
                const std::string got = answered(way.reach, p.file);
                if (got.rfind("EPERM: '" + p.link + "' is a symbolic link of a user this "
                              "namespace does not map", 0) != 0)
                    wrong += std::string(way.what) + ": " + got + "\n";
            }
            platform::GuardStop why;
            const int fd = platform::open_guarded_folder(fs::path(p.file).parent_path(), why);
            if (fd >= 0) {
                ::close(fd);
                wrong += "the guard took the folder behind the link\n";
            }
            return wrong;
        });
        if (said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << said.substr(6);
        EXPECT_EQ(said, "");
        p.expect_untouched();
        EXPECT_FALSE(fs::exists(fs::path(p.behind).parent_path() / "new"));
    }

    // Their link to a team folder of theirs (group-writable), in a folder others may write (a
    // shared sticky folder) or in one of theirs alone: never followed, for reads and writes.
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string file = dir.write("team/notes.txt", "theirs\n");
    ASSERT_EQ(::chmod(dir.file("team").c_str(), 0775), 0);
    fs::create_directories(dir.file("shared"));
    fs::create_directories(dir.file("own"));
    ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
    for (const char* at : {"shared/link", "own/link"}) {
        fs::create_directory_symlink(dir.file("team"), dir.file(at));
        ASSERT_EQ(::lchown(dir.file(at).c_str(), theirs, theirs), 0);
    }
    for (const char* at : {"team", "team/notes.txt", "own"})
        ASSERT_EQ(::chown(dir.file(at).c_str(), theirs, theirs), 0);
    const std::string said = testsupport::in_namespace_without_root([&] {
        return not_refused(dir.file("shared/link/notes.txt"), dir.file("shared/link")) +
               not_refused(dir.file("own/link/notes.txt"), dir.file("own/link"));
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
    EXPECT_EQ(testsupport::read_file(file), "theirs\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("team")), fs::directory_iterator()), 1);
}

// The user's own links, at every level and as the file's own name, keep working: the save
// replaces the file behind them and keeps the links; a link of root's too, for a user who is
// not root.
TEST(UserLinks, TheUsersOwnAndRootsLinksAreFollowed) {
    for (const Level& level : levels) {
        SCOPED_TRACE(level.what);
        testsupport::TempDir dir;
        const Planted p(dir, level);
        fs::create_directory_symlink(p.target, p.link);
        // The file's own name a relative link too.
        const std::string named = fs::path(p.file).parent_path().string() + "/named.qlp";
        fs::create_symlink("shapes.qlp", named);
        for (const std::string& f : {p.file, named}) {
            EXPECT_EQ(answered(ways[0].reach, f), "ok");
            EXPECT_EQ(testsupport::read_file(p.behind), "planted\n");
            EXPECT_EQ(answered(ways[2].reach, f), "ok");
        }
        EXPECT_TRUE(fs::is_symlink(p.link));
        EXPECT_TRUE(fs::is_symlink(named));
        EXPECT_EQ(answered(ways[4].reach, p.file), "ok");
        EXPECT_TRUE(fs::is_directory(fs::path(p.behind).parent_path() / "new"));
    }
    if (::geteuid() != 0)
        return;
    // Root's link, for another user: followed.
    testsupport::TempDir dir;
    fs::create_directories(dir.file("theirs"));
    const std::string file = dir.write("theirs/notes.txt", "old\n");
    fs::create_directory_symlink(dir.file("theirs"), dir.file("roots"));
    for (const std::string& f : {dir.path(), dir.file("theirs"), file})
        ASSERT_EQ(::chown(f.c_str(), testsupport::other_uid, testsupport::other_uid), 0);
    const std::string said = testsupport::in_child([&] {
        if (::setgid(testsupport::other_uid) != 0 || ::setuid(testsupport::other_uid) != 0)
            return std::string("setuid: ") + std::strerror(errno);
        const std::string got = answered(ways[0].reach, dir.file("roots/notes.txt"));
        return got == "ok" ? std::string() : got;
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(testsupport::read_file(file), "planted\n");
}

// Paths the walk takes as the kernel does: "." and ".." (back to the folder it came from, a
// link's target's folder after a link), a relative link's target, a chain of links, and a
// loop of links ending in ELOOP.
TEST(UserLinks, TheWalkResolvesAsTheKernelDoes) {
    testsupport::TempDir dir;
    const std::string file = dir.write("real/a/b/f.txt", "f\n");
    fs::create_directory_symlink("real/a", dir.file("rel"));
    fs::create_directory_symlink(dir.file("rel"), dir.file("chain"));
    fs::create_directory_symlink(dir.file("loop2"), dir.file("loop1"));
    fs::create_directory_symlink(dir.file("loop1"), dir.file("loop2"));
    const struct {
        std::string path;
        std::string want;
    } cases[] = {
        {dir.file("real/./a/../a/b/f.txt"), "f\n"},
        {dir.file("rel/b/f.txt"), "f\n"},
        {dir.file("rel/../a/b/f.txt"), "f\n"},
        {dir.file("chain/b/../b/f.txt"), "f\n"},
        {dir.file("loop1/f.txt"), "ELOOP"},
        {dir.file("real/a/b/f.txt/x"), "ENOTDIR"},
        {dir.file("real/none/f.txt"), "ENOENT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text;
        const int err = platform::read_regular_file(c.path.c_str(), text);
        EXPECT_EQ(err == 0 ? text : std::string(strerrorname_np(err)), c.want);
    }
    EXPECT_EQ(testsupport::read_file(file), "f\n");
}

}  // namespace
