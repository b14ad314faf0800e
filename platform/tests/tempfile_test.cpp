// Temporary files held by a lock, and the spool file without a name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/filewriter.h"
#include "platform/guardedfolder.h"
#include "platform/heldfolder.h"
#include "platform/openat.h"
#include "platform/tempfile.h"
#include "platform/textfile.h"
#include "otheruser.h"
#include "platform/linktrust.h"
#include "privatens.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// Whether the clean-up of dead files removes path, taken for an ended run's file by its name.
bool removed_as_dead(const std::string& path) {
    const fs::path p(path);
    const int n = platform::remove_dead_temps(p.parent_path().string(), [&](const std::string& name) {
        return name == p.filename().string() ? platform::DeadEntry::file : platform::DeadEntry::keep;
    });
    return n == 1;
}

// What a live run holds stays, wherever that run lives; what nobody holds goes.
TEST(TempFile, OnlyFilesNobodyHoldsAreRemoved) {
    testsupport::TempDir dir;
    // A file locked by a process of another host or namespace: a descriptor of its own.
    const std::string other = dir.write("~ql1-aaaaaa.tmp", "x");
    const int fd = ::open(other.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(removed_as_dead(other));
    ::close(fd);
    EXPECT_TRUE(removed_as_dead(other));
    EXPECT_FALSE(fs::exists(other));

    const std::string mine = dir.write("~ql1-mine00.tmp", "x");
    EXPECT_TRUE(platform::remove_temp_file(mine));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_FALSE(platform::remove_temp_file(mine));
}

TEST(TempFile, LinksFoldersAndOtherUsersFilesStay) {
    testsupport::TempDir dir;
    const std::string target = dir.write("target.txt", "x");
    fs::create_symlink(target, dir.file("~ql1-link00.tmp"));
    fs::create_directory(dir.file("~ql1-folder.tmp"));
    ASSERT_EQ(::mkfifo(dir.file("~ql1-fifo00.tmp").c_str(), 0600), 0);
    for (const char* name : {"~ql1-link00.tmp", "~ql1-folder.tmp", "~ql1-fifo00.tmp"}) {
        EXPECT_FALSE(removed_as_dead(dir.file(name))) << name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    }
    EXPECT_TRUE(fs::exists(target));
    if (::geteuid() != 0) {
        std::printf("not root: no file of another user can be made here\n");
        return;
    }
    const std::string foreign = dir.write("~ql1-user00.tmp", "x");
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(removed_as_dead(foreign));
    EXPECT_TRUE(fs::exists(foreign));
}

// The spool lies in the private folder below the folder asked for and has no name there.
TEST(TempFile, UnnamedFileLiesInThePrivateFolderBelowTheFolderGiven) {
    testsupport::TempDir dir;
    const int fd = platform::open_unnamed_temp(dir.path());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    char link[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link,
                                 sizeof link - 1);
    ASSERT_GT(n, 0);
    const std::string folder = platform::private_temp_folder(dir.path());
    EXPECT_EQ(std::string(link, static_cast<std::size_t>(n)).rfind(folder + "/", 0), 0u)
        << std::string(link, static_cast<std::size_t>(n));
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());
    ::close(fd);
    EXPECT_LT(platform::open_unnamed_temp(dir.file("missing")), 0);
}

// The private folder: made only in a temporary folder that others cannot rename in, private to
// its user, and removed whole, with the noted temporary files elsewhere, by the clean-up that a
// signal runs.
// The process id and the names' key are asked once per process: a child forked after the
// parent made its folder and names makes its own folder, named by its own id, and names
// unlike the parent's. The key is seen without the id: the characters each name drew, which
// two children of one parent, and the parent after them, would draw alike from a key and a
// count they shared.
TEST(TempFile, AForkedChildMakesItsOwnFolderAndNames) {
    testsupport::TempDir dir;
    const std::string parent = platform::make_private_temp(dir.path(), "n", "");
    ASSERT_FALSE(parent.empty()) << std::strerror(errno);
    const auto child_name = [&] {
        return testsupport::in_child([&] { return platform::make_private_temp(dir.path(), "n", ""); });
    };
    const std::string first = child_name();
    const std::string second = child_name();
    const std::string later = platform::make_private_temp(dir.path(), "n", "");
    const std::string stem = dir.path() + "/~ql";
    ASSERT_EQ(parent.rfind(stem + std::to_string(::getpid()) + "-", 0), 0u) << parent;
    for (const std::string& child : {first, second}) {
        ASSERT_EQ(child.rfind(stem, 0), 0u) << child;
        EXPECT_EQ(child.find(stem + std::to_string(::getpid()) + "-"), std::string::npos) << child;
        EXPECT_NE(fs::path(child).filename(), fs::path(parent).filename());
    }
    // The folder's characters after the id, and the file's after its prefix.
    std::vector<std::string> drawn;
    for (const std::string& path : {first, second}) {
        const std::string folder = fs::path(path).parent_path().filename();
        drawn.push_back(folder.substr(folder.find('-') + 1));
    }
    for (const std::string& path : {first, second, later}) {
        drawn.push_back(fs::path(path).filename().string().substr(1));
        EXPECT_EQ(drawn.back().size(), 6u) << path;
    }
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size())
        << first << "\n" << second << "\n" << later;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back(fs::path(platform::make_private_temp(dir.path(), "n", "")).filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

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

    // The clean-up ends the process: it is tried in a child, which makes its own folder.
    testsupport::TempDir tmp, out;
    const std::string noted = out.write("~qlpage.htm.abcdef", "half");
    const std::string page = out.write("page.htm", "whole");
    EXPECT_EQ(testsupport::in_child([&] {
                  const std::string file = platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
                  const int dir = ::open(out.path().c_str(), O_RDONLY | O_DIRECTORY);
                  const int slot = platform::note_temp_name(dir, "~qlpage.htm.abcdef");
                  platform::temp_name_made(slot);
                  if (file.empty() || slot < 0)
                      return std::string("nothing made");
                  platform::remove_temp_files_now();
                  // Nothing is made after it, on any thread.
                  const std::string late = platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
                  return late.empty() && errno == ECANCELED ? std::string() : "made " + late;
              }),
              "");
    EXPECT_EQ(fs::directory_iterator(tmp.path()), fs::directory_iterator());
    EXPECT_FALSE(fs::exists(noted));
    EXPECT_TRUE(fs::exists(page));
}

// An end at once that comes while a thread is about to open by its path the temporary copy it
// made (the end's pause holds the clean-up once the private folder is emptied, before it
// removes it): whichever way that thread writes, nothing is made there, and the folder goes.
TEST(TempFile, NothingIsMadeInThePrivateFolderOnceTheEndEmptiedIt) {
    using Make = std::function<bool(const std::string&)>;
    const std::pair<const char*, Make> writers[] = {
        {"open_at, as a copy is written",
         [](const std::string& f) {
             const int fd = platform::open_at(f, O_WRONLY | O_CREAT | O_TRUNC, 0666);
             if (fd >= 0)
                 ::close(fd);
             return fd >= 0;
         }},
        {"open_at of a new name",
         [](const std::string& f) {
             const int fd = platform::open_at(f + ".new", O_WRONLY | O_CREAT | O_EXCL, 0600);
             if (fd >= 0)
                 ::close(fd);
             return fd >= 0;
         }},
        {"a stream",
         [](const std::string& f) {
             std::ofstream out;
             return platform::open_replacing_link(out, f, std::ios::out);
         }},
        {"a replacing writer",
         [](const std::string& f) {
             platform::FileWriter w;
             return w.begin(f, platform::Links::replace) && w.commit();
         }},
        {"a folder", [](const std::string& f) { return platform::make_folders(f + ".d"); }},
    };
    for (const auto& [what, make] : writers) {
        SCOPED_TRACE(what);
        testsupport::TempDir tmp, gates;
        const std::string gate = gates.write("gate", "");
        EXPECT_EQ(testsupport::in_child([&, &make = make]() -> std::string {
                      ::setenv("QL_TEST_END_GATE", gate.c_str(), 1);
                      const std::string copy =
                          platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
                      if (copy.empty())
                          return std::string("no copy: ") + std::strerror(errno);
                      std::string said;
                      std::thread worker([&] {
                          const auto limit =
                              std::chrono::steady_clock::now() + std::chrono::seconds(120);
                          while (!fs::exists(gate + ".held") &&
                                 std::chrono::steady_clock::now() < limit)
                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                          if (!fs::exists(gate + ".held"))
                              said = "the end never paused; ";
                          if (make(copy))
                              said += "made after the end emptied the folder";
                          fs::remove(gate);
                      });
                      platform::remove_temp_files_now();
                      worker.join();
                      return said;
                  }),
                  "");
        EXPECT_EQ(fs::directory_iterator(tmp.path()), fs::directory_iterator());
    }
}

// The temporary folder is taken only where nobody but the user and root can change its path:
// every folder on the way, each link followed, at any level.
TEST(TempFile, GuardedFolderRefusesWhatOthersCouldChange) {
    using Why = platform::GuardStop::Why;
    constexpr uid_t other = 65534;
    // The user's own entries keep their group.
    const auto group_of = [](uid_t owner) {
        return owner == ::geteuid() ? static_cast<gid_t>(-1) : static_cast<gid_t>(owner);
    };
    struct Case {
        const char* name;
        std::function<void(const testsupport::TempDir&)> make;
        const char* path;  // below the test's folder
        Why why;
        const char* at;  // below the test's folder; "" for the path itself
        int error;
        bool needs_root;  // another user's folder or link
    };
    const auto folder = [&](const testsupport::TempDir& d, const char* name, unsigned mode,
                           uid_t owner = ::geteuid()) {
        fs::create_directories(d.file(name));
        ASSERT_EQ(::chmod(d.file(name).c_str(), mode), 0);
        ASSERT_EQ(::lchown(d.file(name).c_str(), owner, group_of(owner)), 0);
    };
    const auto link = [&](const testsupport::TempDir& d, const char* name, const std::string& to,
                         uid_t owner = ::geteuid()) {
        fs::create_symlink(to, d.file(name));
        ASSERT_EQ(::lchown(d.file(name).c_str(), owner, group_of(owner)), 0);
    };
    const std::string long_name(NAME_MAX + 1, 'n');
    std::string long_path = "a";
    while (long_path.size() < PATH_MAX)
        long_path += "/.";
    const Case cases[] = {
        {"own", [&](auto& d) { folder(d, "a", 0700); }, "a", Why::none, "", 0, false},
        {"sticky and shared", [&](auto& d) { folder(d, "a", 01777); }, "a", Why::none, "", 0,
         false},
        {"shared", [&](auto& d) { folder(d, "a", 0777); }, "a", Why::shared, "", EPERM, false},
        {"a team's", [&](auto& d) { folder(d, "a", 0770); }, "a", Why::shared, "", EPERM, false},
        {"own in a shared one",
         [&](auto& d) {
             folder(d, "ww", 0777);
             folder(d, "ww/mine", 0700);
         },
         "ww/mine", Why::shared, "ww", EPERM, false},
        {"own in a sticky one",
         [&](auto& d) {
             folder(d, "ww", 01777);
             folder(d, "ww/mine", 0700);
         },
         "ww/mine", Why::none, "", 0, false},
        {"own two below a shared one",
         [&](auto& d) {
             folder(d, "ww", 0777);
             folder(d, "ww/a", 0700);
             folder(d, "ww/a/mine", 0700);
         },
         "ww/a/mine", Why::shared, "ww", EPERM, false},
        {"own in a shared one in a sticky one",
         [&](auto& d) {
             folder(d, "s", 01777);
             folder(d, "s/ww", 0777);
             folder(d, "s/ww/mine", 0700);
         },
         "s/ww/mine", Why::shared, "s/ww", EPERM, false},
        {"own link to an own folder",
         [&](auto& d) {
             folder(d, "a", 0700);
             link(d, "l", "a/../a");
         },
         "l", Why::none, "", 0, false},
        {"own link into a shared folder",
         [&](auto& d) {
             folder(d, "ww", 0777);
             folder(d, "ww/mine", 0700);
             link(d, "l", d.file("ww"));
         },
         "l/mine", Why::shared, "ww", EPERM, false},
        {"missing", [](auto&) {}, "none", Why::failed, "", ENOENT, false},
        {"missing on the way", [](auto&) {}, "none/a", Why::failed, "none", ENOENT, false},
        {"a file", [](auto& d) { d.write("f", "x"); }, "f", Why::failed, "", ENOTDIR, false},
        {"a file on the way", [](auto& d) { d.write("f", "x"); }, "f/a", Why::failed, "f",
         ENOTDIR, false},
        {"a name too long", [](auto&) {}, long_name.c_str(), Why::failed, "", ENAMETOOLONG,
         false},
        {"a path too long", [&](auto& d) { folder(d, "a", 0700); }, long_path.c_str(),
         Why::failed, "", ENAMETOOLONG, false},
        {"a loop of links",
         [&](auto& d) {
             link(d, "l1", "l2");
             link(d, "l2", "l1");
         },
         "l1", Why::failed, "l1", ELOOP, false},
        {"another user's", [&](auto& d) { folder(d, "a", 0755, other); }, "a", Why::other_owner,
         "", EPERM, true},
        {"another user's, sticky", [&](auto& d) { folder(d, "a", 01777, other); }, "a",
         Why::other_owner, "", EPERM, true},
        {"own in another user's",
         [&](auto& d) {
             folder(d, "o", 0755, other);
             folder(d, "o/mine", 0700);
         },
         "o/mine", Why::other_owner, "o", EPERM, true},
        {"another user's link in a sticky folder",
         [&](auto& d) {
             folder(d, "a", 0700);
             folder(d, "s", 01777);
             link(d, "s/l", d.file("a"), other);
         },
         "s/l", Why::others_link, "", EPERM, true},
        {"root's link to another user's folder",
         [&](auto& d) {
             folder(d, "o", 0755, other);
             link(d, "l", "o", 0);
         },
         "l", Why::other_owner, "o", EPERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) {
            std::printf("not root: no folder of another user can be made for '%s'\n", c.name);
            continue;
        }
        testsupport::TempDir dir;
        c.make(dir);
        const std::string path = dir.file(c.path);
        platform::GuardStop why;
        const int fd = platform::open_guarded_folder(path, why);
        EXPECT_EQ(why.why, c.why) << why.at;
        if (c.why == Why::none) {
            ASSERT_GE(fd, 0) << std::strerror(errno);
            struct stat opened {}, named {};
            EXPECT_EQ(::fstat(fd, &opened), 0);
            EXPECT_EQ(::stat(path.c_str(), &named), 0);
            EXPECT_EQ(opened.st_ino, named.st_ino);
            ::close(fd);
            continue;
        }
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(why.error, c.error) << std::strerror(why.error);
        EXPECT_EQ(why.at, *c.at ? dir.file(c.at) : path);
    }
}

// Inside a user namespace that does not map root, root's folders and those of every other
// user it does not map show the overflow id. The folder TMPDIR names is never taken when it
// shows it: another user's sticky or private folder is refused as such, root's /tmp too, for
// nothing tells them apart; on the way to a folder of the user's own, root's folders (/, /tmp)
// still lead on. As root (the namespace maps another id to its root, and a second unmapped
// user owns the planted folders) and as a user (the host's /tmp).
TEST(TempFile, TheOverflowIdIsNeverTakenForRootsAsTheTemporaryFolder) {
    using Why = platform::GuardStop::Why;
    const bool root = ::geteuid() == 0;
    testsupport::TempDir dir;
    const uid_t mine = root ? testsupport::namespace_root_uid : ::geteuid();
    const uid_t theirs = testsupport::unmapped_uid;
    fs::create_directories(dir.file("own"));
    ASSERT_EQ(::chmod(dir.file("own").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (root) {
        for (const char* name : {"sticky", "private", "sticky/mine"}) {
            fs::create_directories(dir.file(name));
            ASSERT_EQ(::chmod(dir.file(name).c_str(), 0700), 0);
        }
        ASSERT_EQ(::chmod(dir.file("sticky").c_str(), 01777), 0);
        for (const char* name : {"sticky", "private"})
            ASSERT_EQ(::chown(dir.file(name).c_str(), theirs, theirs), 0);
        for (const std::string& f : {dir.path(), dir.file("own"), dir.file("sticky/mine")})
            ASSERT_EQ(::chown(f.c_str(), mine, mine), 0);
    }
    const std::string parent = fs::path(dir.path()).parent_path().string();
    const std::string said = testsupport::in_namespace_without_root([&] {
        std::string wrong;
        const auto expect = [&](const std::string& path, Why want) {
            platform::GuardStop why;
            const int fd = platform::open_guarded_folder(path, why);
            if (fd >= 0)
                ::close(fd);
            if (why.why != want || (fd >= 0) != (want == Why::none) ||
                (want == Why::unmapped && (why.at != path || why.error != EPERM)))
                wrong += path + ": stopped as " + std::to_string(static_cast<int>(why.why)) +
                         " at '" + why.at + "' (" + std::strerror(why.error) + ")\n";
        };
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || !platform::unmapped_owner(st.st_uid))
            return "skip: '" + parent + "' does not show the overflow id in the namespace";
        // The host's /tmp, or wherever the tests' folders are.
        expect(parent, Why::unmapped);
        expect(dir.path(), Why::none);
        expect(dir.file("own"), Why::none);
        if (root) {
            expect(dir.file("sticky"), Why::unmapped);
            expect(dir.file("private"), Why::unmapped);
            // Through a link of the user's own: the folder it leads to is named.
            if (::symlink(dir.file("sticky").c_str(), dir.file("link").c_str()) != 0)
                return std::string("symlink: ") + std::strerror(errno);
            platform::GuardStop why;
            const int fd = platform::open_guarded_folder(dir.file("link"), why);
            if (fd >= 0 || why.why != Why::unmapped || why.at != dir.file("sticky"))
                wrong += "the link to the sticky folder: '" + why.at + "'\n";
            if (fd >= 0)
                ::close(fd);
            // The whole check of the temporary folder says the same.
            const platform::TempFolderStop stop =
                platform::check_temp_folder(dir.file("sticky"), dir.file("out"));
            if (stop.what != platform::TempFolderStop::What::unreachable ||
                stop.guard.why != Why::unmapped)
                wrong += "check_temp_folder took the sticky folder\n";
        }
        return wrong;
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
    // Nothing was made in the refused folders.
    if (root) {
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("sticky")), fs::directory_iterator()),
                  1);
        EXPECT_TRUE(fs::is_empty(dir.file("private")));
    }
}

// The run's private folder is held by its descriptor: when its name is swapped for a link to
// another folder between its making and its use, every file is still made, written, read and
// removed in the folder made, and nothing reaches the other.
TEST(TempFile, PrivateFolderIsReachedThroughItsDescriptorOnly) {
    testsupport::TempDir tmp, trap;
    EXPECT_EQ(testsupport::in_child([&]() -> std::string {
                  const std::string first =
                      platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
                  if (first.empty())
                      return std::string("no file: ") + std::strerror(errno);
                  const std::string folder = fs::path(first).parent_path().string();
                  std::error_code ec;
                  fs::rename(folder, tmp.file("moved"), ec);
                  fs::create_directory_symlink(trap.path(), folder, ec);
                  if (ec)
                      return "no swap: " + ec.message();
                  std::string said;
                  const auto expect = [&](bool ok, const std::string& what) {
                      if (!ok)
                          said += what + "; ";
                  };
                  // Made after the swap, and written and read again by the names the run knows.
                  const std::string second =
                      platform::make_private_temp(tmp.path(), "~qlt-", ".tmp");
                  expect(fs::path(second).parent_path() == folder, "second file elsewhere");
                  for (const std::string& file : {first, second}) {
                      const int fd = platform::open_at(file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
                      expect(fd >= 0 && ::write(fd, "text", 4) == 4, "written " + file);
                      if (fd >= 0)
                          ::close(fd);
                      std::string read;
                      expect(platform::read_regular_file(file.c_str(), read) == 0 && read == "text",
                             "read " + file);
                      struct stat st {};
                      expect(platform::stat_at(file, st) == 0 && st.st_size == 4, "stat " + file);
                  }
                  const int unnamed = platform::open_unnamed_temp(tmp.path());
                  expect(unnamed >= 0, "no unnamed file");
                  if (unnamed >= 0)
                      ::close(unnamed);
                  expect(fs::exists(tmp.file("moved") + "/" + fs::path(second).filename().string()),
                         "second file not in the folder made");
                  expect(fs::directory_iterator(trap.path()) == fs::directory_iterator(),
                         "the other folder got a file");
                  expect(platform::remove_temp_file(first), "first not removed");
                  // The end removes what is left in the folder made, never through the link.
                  trap.write("theirs", "x");
                  platform::remove_temp_files_now();
                  expect(fs::directory_iterator(tmp.file("moved")) == fs::directory_iterator(),
                         "left in the folder made");
                  expect(fs::is_symlink(folder), "the link went");
                  expect(fs::exists(trap.file("theirs")), "the other folder was emptied");
                  return said;
              }),
              "");
}

// A file noted before it is made, whose making an end at once comes into (another thread's,
// in the output folder or the private one): the clean-up waits for the making and removes the
// file, and nothing is noted after it has begun.
TEST(TempFile, EndAtOnceWaitsForAFileAnotherThreadIsMaking) {
    for (const bool in_private : {false, true}) {
        SCOPED_TRACE(in_private ? "in the private folder" : "in the output folder");
        testsupport::TempDir tmp, out;
        EXPECT_EQ(testsupport::in_child([&]() -> std::string {
                      std::string where = out.path();
                      if (in_private) {
                          where = platform::private_temp_folder(tmp.path());
                          if (where.empty())
                              return std::string("no private folder: ") + std::strerror(errno);
                      }
                      const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                      const int slot = platform::note_temp_name(dir, "~qlpage.htm.abcdef");
                      if (slot < 0)
                          return std::string("not noted");
                      std::thread end([] { platform::remove_temp_files_now(); });
                      // The end has begun once nothing more can be noted.
                      const auto limit =
                          std::chrono::steady_clock::now() + std::chrono::seconds(60);
                      for (;;) {
                          const int other = platform::note_temp_name(dir, "~qlother");
                          if (other < 0 && errno == ECANCELED)
                              break;
                          if (other >= 0)
                              platform::forget_temp_name(other);
                          if (std::chrono::steady_clock::now() > limit) {
                              platform::temp_name_made(slot);
                              end.join();
                              return std::string("the end never began");
                          }
                          std::this_thread::yield();
                      }
                      const int fd = ::openat(dir, "~qlpage.htm.abcdef",
                                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                      const int made_err = errno;
                      if (fd >= 0)
                          ::close(fd);
                      platform::temp_name_made(slot);
                      end.join();
                      if (fd < 0)
                          return std::string("not made: ") + std::strerror(made_err);
                      ::close(dir);
                      const std::string file = where + "/~qlpage.htm.abcdef";
                      if (fs::exists(file))
                          return "left: " + file;
                      return in_private && fs::exists(where) ? "left: " + where : std::string();
                  }),
                  "");
        EXPECT_EQ(fs::directory_iterator(tmp.path()), fs::directory_iterator());
    }
}

// The folders this process holds open, by what their descriptors lead to.
std::vector<std::string> open_folders() {
    std::vector<std::string> said;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::is_directory(e.path(), ec))
            said.push_back(fs::read_symlink(e.path(), ec).string());
    }
    std::sort(said.begin(), said.end());
    return said;
}

// An end at once that takes the temporary file of a page being replaced (another thread's,
// between its writes and its move): the move fails, and the page the run had not yet replaced
// stays whole, whatever the writer was told about a failed write; one that did not exist stays
// absent. Whatever the clean-up may still be reading stays open once the end has begun.
TEST(TempFile, EndAtOnceKeepsAPageItsWriterHadNotReplaced) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no page yet
        platform::WriteOptions options;
        bool stream;
    };
    const Case cases[] = {
        {"page", "whole", {}, true},
        {"page by its descriptor", "whole", {}, false},
        {"synced master", "whole", {.sync = true}, true},
        {"kept on failure", "whole", {.sync = true, .keep_old = true}, false},
        {"new page", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp, out;
        const std::string page = out.file("index.htm");
        if (c.before)
            out.write("index.htm", c.before);
        EXPECT_EQ(testsupport::in_child([&]() -> std::string {
                      // The end finds a private folder as well, whose slot a later look
                      // would give back once its folder is gone.
                      if (platform::private_temp_folder(tmp.path()).empty())
                          return std::string("no private folder");
                      platform::FileWriter writer;
                      std::ofstream stream;
                      const bool begun =
                          c.stream ? writer.open(stream, page, std::ios::out, platform::Links::replace,
                                                 c.options)
                                   : writer.begin(page, platform::Links::replace, c.options);
                      if (!begun)
                          return std::string("not begun: ") + std::strerror(errno);
                      if (c.stream)
                          stream << "new";
                      else if (::write(writer.fd(), "new", 3) != 3)
                          return std::string("not written");
                      std::thread([] { platform::remove_temp_files_now(); }).join();
                      const auto held = open_folders();
                      const bool committed = c.stream ? writer.commit(stream) : writer.commit();
                      if (committed)
                          return std::string("committed a file the end took");
                      // The private folder the end removed gives its slot back at the
                      // next look.
                      (void)platform::private_temp_folder(out.path());
                      const auto after = open_folders();
                      for (const std::string& d : held)
                          if (d.find(out.path()) == 0 || d.find(tmp.path()) == 0)
                              if (std::count(after.begin(), after.end(), d) <
                                  std::count(held.begin(), held.end(), d))
                                  return "closed while the end may use it: " + d;
                      return std::string();
                  }),
                  "");
        if (c.before)
            EXPECT_EQ(testsupport::read_file(page), c.before);
        else
            EXPECT_FALSE(fs::exists(page));
        for (const auto& e : fs::directory_iterator(out.path()))
            EXPECT_EQ(e.path().filename(), "index.htm");
    }
}

}  // namespace
