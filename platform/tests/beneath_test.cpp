// Paths below the held folder are resolved by the kernel (or, where it refuses, by a walk that
// compares mount ids): no link, no mount, no way out, for writes and reads alike.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/outputdir.h"
#include "platform/replacefile.h"
#include "platform/textfile.h"
#include "otheruser.h"
#include "outputfolder.h"
#include "privatens.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

using testsupport::open_output;
using testsupport::other_uid;

// Which does the checking: the kernel, or the walk where the kernel's call is refused as by
// an old kernel or by a seccomp filter.
struct Resolver {
    const char* name;
    const char* fault;  // QL_TEST_RESOLVE_FAULT; empty for the kernel
};
const Resolver resolvers[] = {{"openat2", ""}, {"walk, no openat2", "ENOSYS"},
                              {"walk, openat2 filtered", "EPERM"}};

// Runs body with resolver r in a child with mounts of its own; a failed expectation is said
// as text. Skips where no namespace can be made.
void in_mounts_with(const Resolver& r, const std::function<std::string()>& body) {
    const std::string said = testsupport::in_private_mounts([&] {
        ::setenv("QL_TEST_RESOLVE_FAULT", r.fault, 1);
        return body();
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "") << r.name;
}

// What open_beneath answered for rel: "ok", or the errno's name with what it noted.
std::string opened(int dirfd, const std::string& rel, int flags, const std::string& base) {
    errno = 0;
    const int fd = platform::open_beneath(dirfd, rel, flags, 0644, base);
    if (fd >= 0) {
        ::close(fd);
        return "ok";
    }
    const int err = errno;
    const std::string name = err == EXDEV ? "EXDEV" : err == ELOOP ? "ELOOP" : std::strerror(err);
    const std::string noted = platform::refusal_text(err);
    return noted.empty() ? name : name + " " + noted;
}

// A link on the way or at the end, a mount (another file system, a bind mount of the same
// one, a bound file) and ".." are refused, by the kernel and by the walk alike; the
// refusal names the link or the mount point, and a bound file is never emptied.
TEST(OpenBeneath, LinksMountsAndTheWayOutAreRefused) {
    for (const Resolver& r : resolvers) {
        SCOPED_TRACE(r.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        dir.write("out/a/b/page.htm", "page");
        dir.write("out/page.htm", "page");
        dir.write("documents/letter.doc", "Dear");
        fs::create_directories(out + "/tmp");
        fs::create_directories(out + "/htm/docs");
        fs::create_directory_symlink(dir.file("documents"), out + "/link");
        fs::create_symlink(dir.file("documents/letter.doc"), out + "/letter.htm");
        in_mounts_with(r, [&]() -> std::string {
            if (::mount("tmpfs", (out + "/tmp").c_str(), "tmpfs", 0, nullptr) != 0 ||
                ::mount(dir.file("documents").c_str(), (out + "/htm/docs").c_str(), nullptr,
                        MS_BIND, nullptr) != 0 ||
                ::mount(dir.file("documents/letter.doc").c_str(), (out + "/page.htm").c_str(),
                        nullptr, MS_BIND, nullptr) != 0)
                return std::string("skip: mount: ") + std::strerror(errno);
            const int top = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            std::string wrong;
            const struct {
                const char* rel;
                int flags;
                std::string want;
            } cases[] = {
                {"a/b/page.htm", O_RDONLY, "ok"},
                {"a/b/new.htm", O_WRONLY | O_CREAT | O_TRUNC, "ok"},
                {"a/b", O_PATH | O_DIRECTORY, "ok"},
                {"tmp/new.htm", O_WRONLY | O_CREAT,
                 "EXDEV '" + out + "/tmp' is a mount point: nothing is reached across it"},
                {"tmp", O_PATH | O_DIRECTORY,
                 "EXDEV '" + out + "/tmp' is a mount point: nothing is reached across it"},
                {"htm/docs/letter.doc", O_RDONLY,
                 "EXDEV '" + out + "/htm/docs' is a mount point: nothing is reached across it"},
                {"page.htm", O_WRONLY | O_TRUNC,
                 "EXDEV '" + out + "/page.htm' is a mount point: nothing is reached across it"},
                {"link/letter.doc", O_RDONLY,
                 "ELOOP '" + out + "/link' is a symbolic link, which is not followed"},
                {"letter.htm", O_WRONLY | O_TRUNC,
                 "ELOOP '" + out + "/letter.htm' is a symbolic link, which is not followed"},
                {"letter.htm", O_PATH | O_NOFOLLOW, "ok"},
                {"../documents/letter.doc", O_RDONLY,
                 "EXDEV '" + out + "/../documents/letter.doc' leads out of '" + out + "'"},
            };
            for (const auto& c : cases) {
                const std::string got = opened(top, c.rel, c.flags, out);
                if (got != c.want)
                    wrong += std::string(c.rel) + ": " + got + "\n";
            }
            ::close(top);
            if (testsupport::read_file(dir.file("documents/letter.doc")) != "Dear")
                wrong += "the bound file was changed\n";
            return wrong;
        });
    }
}

// The reads of a run below its folder go through it as the writes do: the folder's name
// swapped for a link to a private folder changes nothing, and a link or a mount below it is
// refused with its name.
TEST(OpenBeneath, ReadsBelowTheHeldFolderGoThroughIt) {
    for (const Resolver& r : resolvers) {
        SCOPED_TRACE(r.name);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        dir.write("out/manual.atc", "the master\n");
        dir.write("out/sect/classes.atx", "section\n");
        dir.write("private/manual.atc", "root's own\n");
        dir.write("private/classes.atx", "root's own\n");
        fs::create_directories(out + "/mnt");
        in_mounts_with(r, [&]() -> std::string {
            platform::OutputDir held;
            if (!open_output(held, out))
                return "not opened";
            platform::hold_folder(out, held.fd());
            std::string wrong;
            fs::rename(out, dir.file("moved"));
            fs::create_directory_symlink(dir.file("private"), out);
            std::string text;
            if (platform::read_regular_file((out + "/manual.atc").c_str(), text) != 0 ||
                text != "the master\n")
                wrong += "master read as '" + text + "'\n";
            if (FILE* f = platform::open_text_read((out + "/sect/classes.atx").c_str())) {
                char buf[64] = {};
                if (!std::fgets(buf, sizeof buf, f) || std::string(buf) != "section\n")
                    wrong += std::string("section read as '") + buf + "'\n";
                std::fclose(f);
            } else {
                wrong += "section not opened\n";
            }
            // Now a link in the opened folder itself, and a mount there.
            fs::create_symlink(dir.file("private/classes.atx"), dir.file("moved/linked.atx"));
            if (::mount("tmpfs", dir.file("moved/mnt").c_str(), "tmpfs", 0, nullptr) != 0)
                return std::string("skip: mount: ") + std::strerror(errno);
            std::ofstream(dir.file("moved/mnt/on-tmpfs.atx")) << "mounted\n";
            if (platform::read_regular_file((out + "/linked.atx").c_str(), text) != ELOOP ||
                platform::read_error_text(ELOOP) !=
                    "'" + out + "/linked.atx' is a symbolic link, which is not followed")
                wrong += "the link was read: " + platform::read_error_text(ELOOP) + "\n";
            if (platform::open_regular_read((out + "/mnt/on-tmpfs.atx").c_str()) ||
                errno != EXDEV ||
                platform::read_error_text(EXDEV) !=
                    "'" + out + "/mnt' is a mount point: nothing is reached across it")
                wrong += "the mount was read: " + platform::read_error_text(EXDEV) + "\n";
            platform::release_held_folder();
            return wrong;
        });
    }
}

// Another user's file below the held folder is never read as the run's own.
TEST(OpenBeneath, AnotherUsersFileBelowTheHeldFolderIsNotRead) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    testsupport::TempDir dir;
    const std::string out = dir.file("out");
    const std::string theirs = dir.write("out/manual.atc", "planted\n");
    ASSERT_EQ(::chown(theirs.c_str(), other_uid, other_uid), 0);
    platform::OutputDir held;
    ASSERT_TRUE(open_output(held, out));
    platform::hold_folder(out, held.fd());
    std::string text;
    EXPECT_EQ(platform::read_regular_file(theirs.c_str(), text), EPERM);
    EXPECT_EQ(platform::read_error_text(EPERM), "'" + theirs + "' belongs to another user");
    platform::release_held_folder();
    // Elsewhere a file is read by name, whoever owns it.
    EXPECT_EQ(platform::read_regular_file(theirs.c_str(), text), 0);
}

// An overlay whose upper layer is a tmpfs (live systems, some containers): its files report
// the layer's device, its folders the overlay's. Run after run the folder is cleared, and the
// files below it are reached, by the kernel and by the walk.
TEST(OpenBeneath, AnOverlayIsOneFileSystemRunAfterRun) {
    for (const Resolver& r : resolvers) {
        SCOPED_TRACE(r.name);
        testsupport::TempDir dir;
        for (const char* f : {"lower", "layer", "proj"})
            fs::create_directories(dir.file(f));
        in_mounts_with(r, [&]() -> std::string {
            const std::string layer = dir.file("layer");
            if (::mount("tmpfs", layer.c_str(), "tmpfs", 0, nullptr) != 0)
                return std::string("skip: mount tmpfs: ") + std::strerror(errno);
            fs::create_directories(layer + "/upper");
            fs::create_directories(layer + "/work");
            const std::string options = "lowerdir=" + dir.file("lower") + ",upperdir=" + layer +
                                        "/upper,workdir=" + layer + "/work";
            if (::mount("overlay", dir.file("proj").c_str(), "overlay", 0, options.c_str()) != 0)
                return std::string("skip: overlay cannot be mounted here: ") +
                       std::strerror(errno);
            const std::string out = dir.file("proj/out");
            std::string wrong;
            for (int run = 1; run <= 3; ++run) {
                fs::create_directories(out + "/htm/sub");
                std::ofstream(out + "/" + platform::output_mark_name) << platform::output_mark_text;
                std::ofstream(out + "/manual.atc") << "master";
                std::ofstream(out + "/htm/index.htm") << "page";
                std::ofstream(out + "/htm/sub/a.htm") << "page";
                platform::OutputDir held;
                platform::ClearStop why;
                if (!open_output(held, out) || !held.clear(why))
                    wrong += "run " + std::to_string(run) + ": refused " + why.entry + "\n";
                platform::hold_folder(out, held.fd());
                std::ofstream(out + "/index.htm") << "page";
                std::string text;
                if (platform::read_regular_file((out + "/index.htm").c_str(), text) != 0)
                    wrong += "run " + std::to_string(run) + ": " +
                             platform::read_error_text(errno) + "\n";
                platform::release_held_folder();
            }
            return wrong;
        });
    }
}

// A save through a link: the user's own link is written through, another user's is refused
// with its name and its target is left as it was.
TEST(OpenBeneath, OnlyTheUsersOwnLinkIsWrittenThrough) {
    testsupport::TempDir dir;
    const std::string target = dir.write("private/secret.txt", "root's own\n");
    const std::string mine = dir.file("proj/mine.qlp");
    const std::string theirs = dir.file("proj/theirs.qlp");
    fs::create_directories(dir.file("proj"));
    fs::create_symlink(target, mine);
    EXPECT_TRUE(platform::replace_file(mine, "project\n", platform::Links::write_through));
    EXPECT_EQ(testsupport::read_file(target), "project\n");
    EXPECT_TRUE(fs::is_symlink(mine));
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    fs::create_symlink(target, theirs);
    ASSERT_EQ(::lchown(theirs.c_str(), other_uid, other_uid), 0);
    errno = 0;
    EXPECT_FALSE(platform::replace_file(theirs, "planted\n", platform::Links::write_through));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(platform::read_error_text(EPERM),
              testsupport::others_link_refusal(theirs));
    EXPECT_EQ(testsupport::read_file(target), "project\n");
    EXPECT_TRUE(fs::is_symlink(theirs));
}

// The folder checked is the folder opened: one walk from the project folder, no link on
// the way after it (links before it are the user's to choose), missing folders made private.
TEST(OpenBeneath, TheOutputFolderIsReachedByOneWalk) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("real/proj/doc/out"));
    fs::create_directories(dir.file("real/other/out"));
    fs::create_directory_symlink(dir.file("real"), dir.file("via"));
    fs::create_directories(dir.file("elsewhere/out"));
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("real/proj/lnk"));
    using Why = platform::OutputDir::Reached::Why;
    const struct {
        const char* what;
        std::string path;
        bool make;
        Why why;
        std::string at;
    } cases[] = {
        {"through a link before the project", dir.file("via/proj/doc/out"), false, Why::none, ""},
        {"beside the project, below the same link", dir.file("via/other/out"), false, Why::none,
         ""},
        {"back out of the project", dir.file("via/proj/../other/out"), false, Why::none, ""},
        {"a link after it", dir.file("via/proj/lnk/out"), false, Why::link,
         dir.file("via/proj/lnk")},
        {"the folder itself a link", dir.file("via/proj/lnk"), true, Why::link,
         dir.file("via/proj/lnk")},
        {"missing", dir.file("via/proj/new/out"), false, Why::missing, dir.file("via/proj/new")},
        {"made", dir.file("via/proj/a/b/out"), true, Why::none, ""},
        {"a file on the way", dir.file("via/proj/doc/out/f/x"), true, Why::not_folder,
         dir.file("via/proj/doc/out/f")},
    };
    dir.write("real/proj/doc/out/f", "file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::OutputDir out;
        platform::OutputDir::Reached how;
        EXPECT_EQ(out.open_from(c.path, dir.file("via/proj"), c.make, how), c.why == Why::none);
        EXPECT_EQ(how.why, c.why);
        EXPECT_EQ(how.at, c.at);
    }
    EXPECT_TRUE(fs::is_directory(dir.file("real/proj/a/b/out")));
    EXPECT_FALSE(fs::exists(dir.file("elsewhere/out/.quillory-output")));
}

}  // namespace
