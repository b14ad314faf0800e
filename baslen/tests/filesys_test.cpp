/*
 * Checks the file system helpers and the file list against real folders made for each test. The
 * first tests cover masks, path lists, temporary files, folders and copying; those on the FileTree
 * fixture search one small tree and compare the list with paths relative to its root. Errors are
 * observed in two ways: RecordingList overrides report() and keeps the texts, while plain lists
 * send them through their error signal. The environment and the protected folders belong to the
 * whole process, so a test that changes them puts them back.
 */
#include "baslen/filesys.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "baslen/msg.h"
#include "core/cerr.h"
#include "core/csignal.h"
#include "platform/process.h"
#include "platform/usersettings.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// Each path must begin with the root and a slash, as both are cut off unchecked: with the root /t,
// /t/src/a.h becomes src/a.h. Folders get a slash at the end, so that the expected lists tell them
// from files.
std::vector<std::string> paths_of(const gFileList& list, const std::string& root) {
    std::vector<std::string> out;
    for (const gFileInfo& e : list.entries())
        out.push_back(e.path.substr(root.size() + 1) + (e.is_dir() ? "/" : ""));
    return out;
}

// Uses lstat, so a link gives its own mode and not that of its target. A missing path gives 0.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A list that keeps its error reports.
class RecordingList : public gFileList {
public:
    using gFileList::gFileList;
    std::vector<std::string> reports;

protected:
    // Replaces the way errors leave the list, so that a test reads them as plain text and needs no
    // slot.
    void report(const gString& text) override { reports.push_back(text); }
};

// The result is the number of characters of the name that were matched, and 0 for no match. So src
// against src/sub gives 3, as the match may end at a slash, and * against an empty name gives 0
// like a failure. Case counts, and *.* also takes a name without a dot.
TEST(FileSystem, Matches) {
    struct Case {
        const char* mask;
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"a*", "ab", 2},
        {"a*", "b", 0},
        {"*c", "abc", 3},
        {"*.c", "a.cpp", 0},
        {"*", "", 0},
        {"*", "abc", 3},
        {"*.cpp", "x.cpp", 5},
        {"*.cpp", "x.cppx", 0},
        {"a?c", "abc", 3},
        {"a?c", "ac", 0},
        {"src", "src/sub", 3},
        {"*.*", "noext", 5},
        {"*.h", "A.H", 0},
        {"a**b", "axxb", 4},
        {"*a*", "bab", 3},
        {"*.h", "a.h.h", 5},
        // many asterisks against a long name: answered without an exponential search
        {"*a*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " ~ " + c.name);
        EXPECT_EQ(c.want, gFileSystem::matches(c.mask, c.name));
    }
}

TEST(FileSystem, SplitPathList) {
    struct Case {
        const char* list;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {" src ; ;inc\\ ", {"src", "inc"}},
        {"", {}},
        {";;", {}},
        {"a;b/../c;/x/./y/", {"a", "c", "/x/y"}},
        {"Src", {"Src"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::list<gPathstring> out{gPathstring("stale")};
        gFileSystem::split_path_list(c.list, out, true);
        EXPECT_EQ(c.want, std::vector<std::string>(out.begin(), out.end()));
    }
}

TEST(FileSystem, ValidPathComponents) {
    EXPECT_TRUE(gFileSystem::is_valid_path_comp("name.txt"));
    for (const char* bad : {"a\\b", "a/b", "c:", "*", "?", "\"", "<", ">", "|"})
        EXPECT_FALSE(gFileSystem::is_valid_path_comp(bad)) << bad;
}

TEST(FileSystem, ExistenceNeedsAbsolutePaths) {
    testsupport::TempDir dir;
    dir.write("f.txt", "x");
    EXPECT_TRUE(gFileSystem::file_exists(dir.file("f.txt")));
    // A folder is not a file here, and below a file is not a folder.
    EXPECT_FALSE(gFileSystem::file_exists(dir.path()));
    EXPECT_TRUE(gFileSystem::dir_exists(dir.path()));
    EXPECT_TRUE(gFileSystem::dir_exists(dir.path() + "/"));
    EXPECT_FALSE(gFileSystem::dir_exists(dir.file("f.txt")));
    EXPECT_FALSE(gFileSystem::file_exists(dir.file("none")));
    // Relative paths never exist, even where the current folder holds them.
    EXPECT_FALSE(gFileSystem::dir_exists("."));
    EXPECT_FALSE(gFileSystem::file_exists(""));
}

TEST(FileSystem, TemporaryFiles) {
    testsupport::TempDir dir;
    const char* old = std::getenv("TMPDIR");
    // A copy is needed, as setenv may invalidate the text that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    // The checks up to the restoring of TMPDIR are of the kind that goes on after a failure, so
    // the variable is put back in any case.
    EXPECT_EQ(dir.path(), gFileSystem::get_temp_path());
    gPathstring a = gFileSystem::get_temp_file_name("~ql");
    gPathstring b = gFileSystem::get_temp_file_name("~ql");
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_NE(a, b);
    for (const gPathstring& p : {a, b}) {
        // In the process's private folder below TMPDIR, which only its user may enter.
        const gPathstring folder(p.dir_name());
        EXPECT_EQ(dir.path(), folder.dir_name());
        // For process 4321 the folder's name begins with ~ql4321-.
        EXPECT_EQ(0u, folder.file_name().rfind("~ql" + std::to_string(::getpid()) + "-", 0));
        struct stat st {};
        // Stops the test on failure, as the mode checked next would otherwise be that of an empty
        // record.
        ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777);
        EXPECT_EQ(0u, p.file_name().rfind("~ql", 0)) << p;
        EXPECT_EQ("tmp", p.extension());
        // The name is not just reserved: the file already exists, with no content.
        EXPECT_TRUE(gFileSystem::file_exists(p));
        EXPECT_EQ("", testsupport::read_file(p));
    }
    // A given folder that does not exist yields an empty name.
    EXPECT_EQ("", gFileSystem::get_temp_file_name(dir.file("missing"), "~ql"));
}

// The missing parents are made too, and a folder that is already there counts as success.
// Backslashes and doubled slashes separate folders like a single slash. A file in the middle of
// the path and a relative path are refused.
TEST(FileSystem, MkDir) {
    testsupport::TempDir dir;
    EXPECT_TRUE(gFileSystem::mk_dir(dir.file("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
    EXPECT_TRUE(gFileSystem::mk_dir(dir.file("a/b/c")));
    EXPECT_TRUE(gFileSystem::mk_dir(dir.file("a\\d//e/")));
    EXPECT_TRUE(fs::is_directory(dir.file("a/d/e")));
    dir.write("f", "x");
    EXPECT_FALSE(gFileSystem::mk_dir(dir.file("f/x")));
    EXPECT_FALSE(gFileSystem::mk_dir("rel/dir"));
    EXPECT_FALSE(fs::exists("rel"));

    // Only an empty folder is removed. The second call finds nothing to remove and fails, and a
    // still holds b and d.
    EXPECT_TRUE(gFileSystem::rm_dir(dir.file("a/b/c")));
    EXPECT_FALSE(gFileSystem::rm_dir(dir.file("a/b/c")));
    EXPECT_FALSE(gFileSystem::rm_dir(dir.file("a")));  // not empty
}

// The last argument of fcopy allows overwriting. The target is made read-only first, to show that
// a refused copy leaves both its content and its mode alone and that an allowed one gets past the
// read-only mode.
TEST(FileSystem, CopyFiles) {
    testsupport::TempDir dir;
    std::string from = dir.write("from.txt", "new");
    std::string target = dir.write("t.txt", "old");
    ::chmod(target.c_str(), 0444);

    EXPECT_FALSE(gFileSystem::fcopy(from, target, false));
    EXPECT_EQ("old", testsupport::read_file(target));
    EXPECT_EQ(0444u, mode_of(target));  // a refused copy changes nothing
    EXPECT_TRUE(gFileSystem::fcopy(from, target, true));
    EXPECT_EQ("new", testsupport::read_file(target));

    fs::create_directory(dir.file("out"));
    // A folder as the target means a file of the same name inside it.
    EXPECT_TRUE(gFileSystem::fcopy(from, dir.file("out"), false));
    EXPECT_EQ("new", testsupport::read_file(dir.file("out/from.txt")));

    // A copy onto itself would empty the file.
    EXPECT_FALSE(gFileSystem::fcopy(from, from, true));
    // The folder of the source resolves to from.txt in it, which is the source again.
    EXPECT_FALSE(gFileSystem::fcopy(from, dir.path(), true));
    EXPECT_EQ("new", testsupport::read_file(from));

    // Both paths must be absolute, and the source must be an existing file, not a folder. The
    // check after these four calls shows that no failure leaves a target behind.
    EXPECT_FALSE(gFileSystem::fcopy("from.txt", dir.file("x"), true));
    EXPECT_FALSE(gFileSystem::fcopy(from, "x", true));
    EXPECT_FALSE(gFileSystem::fcopy(dir.file("missing"), dir.file("x"), true));
    EXPECT_FALSE(gFileSystem::fcopy(dir.file("out"), dir.file("x"), true));
    EXPECT_FALSE(fs::exists(dir.file("x")));
}

// root/src with headers on three levels, a hidden file and folder, and a link to src2.
class FileTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        // The content of each file is its own relative path, so a copy can be traced to its
        // source.
        for (const char* f : {"src/a.h", "src/a.cpp", "src/.hidden.h", "src/.git/g.h",
                              "src/sub1/x.h", "src/sub1/deep/y.h", "src/sub2/z.h",
                              "src2/b.h", "src2/c.h"})
            dir.write(f, f);
        // The target of the link is read from the folder that holds the link: ../src2 seen from
        // src is root/src2.
        fs::create_directory_symlink("../src2", dir.file("src/lnk"));
        // Lets the tests name folders relative to the root.
        list.cur_dir(root);
    }

    testsupport::TempDir dir;
    std::string root;
    RecordingList list;
};

// Names that begin with a dot are left out, and a link to a folder counts as both a link and a
// folder.
TEST_F(FileTree, SearchSeesAdmittedEntriesInNameOrder) {
    gPathstring pattern(root + "/src/*.*");
    gFileInfo info;
    void* h = gFileSystem::find_first(pattern, info);
    ASSERT_NE(gFileSystem::invalid_handle(), h);
    std::vector<std::string> got;
    // find_first has already filled info with the first entry, so the body must run before
    // find_next is asked.
    do
        got.push_back(info.path.file_name() + (info.is_dir() ? "/" : "") +
                      (info.is_link() ? "@" : ""));
    while (gFileSystem::find_next(h, pattern, info));
    gFileSystem::find_close(h);
    EXPECT_EQ((std::vector<std::string>{"a.cpp", "a.h", "lnk/@", "sub1/", "sub2/"}), got);

    // No match and a missing folder give the same invalid handle. The search functions must accept
    // that handle: find_next reports the end, and find_close does nothing harmful.
    EXPECT_EQ(gFileSystem::invalid_handle(), gFileSystem::find_first(root + "/src/*.x", info));
    EXPECT_EQ(gFileSystem::invalid_handle(), gFileSystem::find_first(root + "/none/*", info));
    EXPECT_FALSE(gFileSystem::find_next(gFileSystem::invalid_handle(), pattern, info));
    gFileSystem::find_close(gFileSystem::invalid_handle());
}

TEST_F(FileTree, SubtreeFoldersComeBeforeTheirRoot) {
    list.add("src/*", "*.h");
    EXPECT_EQ((std::vector<std::string>{"src/sub1/x.h", "src/sub1/deep/y.h", "src/sub2/z.h",
                                        "src/a.h"}),
              paths_of(list, root));
    EXPECT_TRUE(list.reports.empty());
}

// The masks are applied one after the other, so a.h comes before a.cpp although the names sort the
// other way round. An empty mask takes every entry that is not hidden. The second call adds only
// the folders, as both files are already in the list.
TEST_F(FileTree, MasksInOrderAndKinds) {
    list.add("src", "*.h;*.cpp");
    EXPECT_EQ((std::vector<std::string>{"src/a.h", "src/a.cpp"}), paths_of(list, root));
    list.add("src", "", gFileList::Files | gFileList::Folders);
    EXPECT_EQ((std::vector<std::string>{"src/a.h", "src/a.cpp", "src/lnk/", "src/sub1/",
                                        "src/sub2/"}),
              paths_of(list, root));

    // The printed form gives the full paths and ends with the count.
    std::ostringstream os;
    RecordingList small;
    small.cur_dir(root);
    small.add("src2", "", gFileList::Files);
    os << small;
    EXPECT_EQ("\ncurrent dir: " + root + "\nfiles:\n  " + root + "/src2/b.h\n  " + root +
                  "/src2/c.h\nsize: 2\n",
              os.str());
}

// A list made with a limit of 2 stops in the middle of a search and takes nothing more later.
// Entries are told apart by their full path, so src2 named relative to the root and by its
// absolute path gives each file once.
TEST_F(FileTree, MaxCountAndDuplicates) {
    RecordingList two(2);
    two.cur_dir(root);
    two.add("src/*", "*.h");
    EXPECT_EQ((std::vector<std::string>{"src/sub1/x.h", "src/sub1/deep/y.h"}), paths_of(two, root));
    two.add("src2", "*.h");
    EXPECT_EQ(2u, two.size());

    list.add("src2", "*.h");
    list.add("src2", "*.h");
    list.add(root + "/src2", "b.h");
    EXPECT_EQ((std::vector<std::string>{"src2/b.h", "src2/c.h"}), paths_of(list, root));
    EXPECT_TRUE(list.contains(gPathstring(root + "/src2/b.h")));
    EXPECT_FALSE(list.contains(gPathstring(root + "/src2/B.h")));
}

// A file taken out of the list is no longer in it: adding its folder again puts it back, at the
// end, once; what stayed is not added twice.
TEST_F(FileTree, TakenOutEntriesComeBackOnceAtTheEnd) {
    // The list starts as b.h, c.h, a.h. After b.h is removed and the same folders are added again,
    // only b.h is new and goes behind a.h.
    list.add("src2;src", "*.h");
    list.remove_if([](const gFileInfo& e) { return e.path.file_name() == "b.h"; });
    EXPECT_FALSE(list.contains(gPathstring(root + "/src2/b.h")));
    EXPECT_TRUE(list.contains(gPathstring(root + "/src2/c.h")));
    list.add("src2;src", "*.h");
    EXPECT_EQ((std::vector<std::string>{"src2/c.h", "src/a.h", "src2/b.h"}), paths_of(list, root));

    list.clear();
    EXPECT_FALSE(list.contains(gPathstring(root + "/src/a.h")));
    // Both masks match a.h, but it is listed once, at the place the first mask gave it. Had
    // clear() left the old entries known, neither file would come back.
    list.add("src", "*.h;a.*");
    EXPECT_EQ((std::vector<std::string>{"src/a.h", "src/a.cpp"}), paths_of(list, root));
}

// A missing folder does not end the call: src2, the next one, is still searched. The report names
// the folder by its absolute path, though it was given as nope.
TEST_F(FileTree, MissingFoldersAreReportedAndSkipped) {
    list.add("nope;src2", "b.h");
    EXPECT_EQ((std::vector<std::string>{"src2/b.h"}), paths_of(list, root));
    EXPECT_EQ((std::vector<std::string>{"Folder does not exist: " + root + "/nope"}), list.reports);
}

// With few or no descriptors left, a list is either whole or says which folder it could not
// read and why: never a folder missing, never a list short of a file without a word. Each
// count runs in a child, whose descriptors the test fills up.
TEST_F(FileTree, NoDescriptorLeftIsAReadFailureNeverAMissingFolder) {
    // The reference, made with enough descriptors: two headers of src2, then the four of the src
    // tree.
    RecordingList whole;
    whole.cur_dir(root);
    whole.add("src2;src/*", "*.h");
    const std::vector<std::string> all = paths_of(whole, root);
    ASSERT_EQ(6u, all.size());
    bool failed_once = false;
    // From none to ten, so that the shortage strikes at different depths of the search and the
    // higher counts can let it finish.
    for (int left = 0; left <= 10; ++left) {
        SCOPED_TRACE(std::to_string(left) + " descriptors left");
        int out[2];
        ASSERT_EQ(0, ::pipe(out));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child has its own descriptor table and limits, so filling them up does not disturb
        // the test process.
        if (child == 0) {
            ::close(out[0]);
            RecordingList files;
            files.cur_dir(root);
            // The report's call is made once with room to spare, as a sanitizer's first look
            // at a class wants a descriptor of its own.
            files.add("warm-up", "*.h");
            files.reports.clear();
            // A low limit keeps the filling loop short, as it opens /dev/null until open fails.
            const rlimit lim{64, 64};
            ::setrlimit(RLIMIT_NOFILE, &lim);
            std::vector<int> held;
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
                held.push_back(fd);
            // Gives back exactly the number of descriptors under test.
            for (int i = 0; i < left && !held.empty(); ++i) {
                ::close(held.back());
                held.pop_back();
            }
            // The call under test. The descriptors held around it are closed only afterwards.
            files.add("src2;src/*", "*.h");
            for (const int fd : held)
                ::close(fd);
            std::string said;
            for (const std::string& r : files.reports)
                said += "report " + r + "\n";
            for (const std::string& p : paths_of(files, root))
                said += p + "\n";
            // The pipe was opened before the table was filled, so sending needs no new descriptor.
            // The child then leaves through _exit, which runs neither the destructors of the
            // objects copied from the parent nor the rest of the test run.
            const bool sent = ::write(out[1], said.data(), said.size()) ==
                              static_cast<ssize_t>(said.size());
            ::_exit(sent ? 0 : 1);
        }
        ::close(out[1]);
        std::string said;
        char buf[4096];
        // Reading ends when no write end is open any more, which is why the parent has closed its
        // own before. The parent reads first and waits afterwards, so the child cannot hang on a
        // full pipe.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
        EXPECT_EQ(std::string::npos, said.find("does not exist")) << said;
        // Without a report the list must equal the reference, entry for entry. With one, the
        // report must name a folder below the root and give the system's text for running out of
        // descriptors.
        if (said.find("report ") == std::string::npos) {
            std::string want;
            for (const std::string& p : all)
                want += p + "\n";
            EXPECT_EQ(want, said);
        } else {
            failed_once = true;
            EXPECT_NE(std::string::npos, said.find("report " + root)) << said;
            EXPECT_NE(std::string::npos, said.find(" (Too many open files)\n")) << said;
        }
    }
    // The fewest descriptors fail the list.
    EXPECT_TRUE(failed_once);
}

// Outside any fixture because the slot below calls a plain function, which has no object to store
// the errors in.
std::vector<std::string> signalled;
void on_error(cErr& e) {
    signalled.push_back(e.as_string());
}

TEST_F(FileTree, ErrorsTravelOnTheErrorSignal) {
    // The vector outlives a test, so entries of an earlier run in the same process are dropped
    // first.
    signalled.clear();
    gFileList plain;
    cFunctionSlot1<cErr&> slot(&on_error, plain.error_signal());
    // An absolute folder needs no current folder to be set on the list.
    plain.add(root + "/nope", "*");
    EXPECT_FALSE(plain.cur_dir(root + "/gone"));
    EXPECT_EQ((std::vector<std::string>{"Folder does not exist: " + root + "/nope",
                                        "Folder does not exist: " + root + "/gone"}),
              signalled);
}

// A relative folder is resolved against the list's own current folder, not that of the process:
// after src, the name nope means src/nope. A failed change keeps the old folder. A slash at the
// end is dropped, except for the root, which is nothing but that slash.
TEST_F(FileTree, CurrentFolder) {
    EXPECT_TRUE(list.cur_dir("src/"));
    EXPECT_EQ(root + "/src", list.cur_dir());
    EXPECT_TRUE(list.cur_dir("."));
    EXPECT_EQ(root + "/src", list.cur_dir());
    EXPECT_FALSE(list.cur_dir("nope"));
    EXPECT_EQ(root + "/src", list.cur_dir());
    EXPECT_EQ((std::vector<std::string>{"Folder does not exist: " + root + "/src/nope"}),
              list.reports);
    EXPECT_TRUE(list.cur_dir(".."));
    EXPECT_EQ(root, list.cur_dir());
    EXPECT_TRUE(list.cur_dir("/"));
    EXPECT_EQ("/", list.cur_dir());
}

// The second argument allows the target folder to be made and the third allows overwriting; the
// result is the number of files copied. Without the first permission a missing folder stays
// missing and the count is 0.
TEST_F(FileTree, CopyTheList) {
    list.add("src2", "*.h");
    const std::string out = root + "/out/x";
    EXPECT_EQ(0, list.fcopy(out, false, false));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(2, list.fcopy(out, true, false));
    EXPECT_EQ("src2/b.h", testsupport::read_file(out + "/b.h"));
    ::chmod((out + "/b.h").c_str(), 0444);
    // Both files are there from the copy before, so none is copied. With overwriting both are, the
    // read-only b.h included.
    EXPECT_EQ(0, list.fcopy(out, true, false));
    EXPECT_EQ(2, list.fcopy(out, true, true));
    // An existing file or a relative path as the target folder copies nothing.
    EXPECT_EQ(0, list.fcopy(root + "/src/a.h", true, true));
    EXPECT_EQ(0, list.fcopy("rel", true, true));
}

// The folders the output folder's clearing refuses: the root, the home folder, the program's
// folder, and every added folder with the folders above it.
TEST(FileSystem, ProtectedFolders) {
    testsupport::TempDir dir;
    // A folder that no rule covers at first, so that each protection it gains below comes from the
    // step just made.
    const std::string d = dir.file("d");
    fs::create_directories(d + "/sub/inner");
    EXPECT_TRUE(gFileSystem::is_protected_dir("/"));
    EXPECT_TRUE(gFileSystem::is_protected_dir(""));
    if (const char* home = std::getenv("HOME")) {
        EXPECT_TRUE(gFileSystem::is_protected_dir(home));
    }
    // The account's home folder, whatever HOME says or whether it is set at all.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
        const char* was = std::getenv("HOME");
        // Kept as a copy, since the text behind was may not survive the calls to setenv.
        const std::string saved = was ? was : "";
        ::setenv("HOME", d.c_str(), 1);
        // Both homes are guarded at once: the one in the account's record and the one HOME names
        // now.
        EXPECT_TRUE(gFileSystem::is_protected_dir(pw->pw_dir));
        EXPECT_TRUE(gFileSystem::is_protected_dir(d));
        ::unsetenv("HOME");
        EXPECT_TRUE(gFileSystem::is_protected_dir(pw->pw_dir));
        EXPECT_EQ(platform::user_home_dir(), pw->pw_dir);
        // A HOME that was not set before stays unset.
        if (was)
            ::setenv("HOME", saved.c_str(), 1);
    }
    EXPECT_TRUE(gFileSystem::is_protected_dir(platform::program_dir()));
    // The same folder was protected while HOME named it, so the variable must be read at each call
    // and not remembered.
    EXPECT_FALSE(gFileSystem::is_protected_dir(d));

    gFileSystem::add_protected_dir(d + "/sub/inner");
    // An added folder also guards the folders above it, as clearing one of those would take it
    // along. Paths are normalized before they are compared, and whole names count: inner2 is not
    // covered by inner.
    EXPECT_TRUE(gFileSystem::is_protected_dir(d + "/sub"));
    EXPECT_TRUE(gFileSystem::is_protected_dir(d + "/sub/./inner"));
    EXPECT_FALSE(gFileSystem::is_protected_dir(d + "/sub/inner2"));

    // Removing the entry also frees the folders above it.
    gFileSystem::remove_protected_dir(d + "/sub/inner");
    EXPECT_FALSE(gFileSystem::is_protected_dir(d));
}

}  // namespace

namespace {

// Keeps only the codes of the errors, in the order in which they arrive.
struct CodeLog {
    std::vector<unsigned> codes;
    void take(cErr& e) { codes.push_back(e.code()); }
};

}  // namespace

// A caller tells an unusable current folder (3) from a missing folder of a group (2).
TEST_F(FileTree, ErrorsCarryTheirCodes) {
    gFileList plain;
    CodeLog log;
    cSlot1<CodeLog, cErr&> slot(&log, &CodeLog::take);
    plain.error_signal().connect(slot);
    plain.cur_dir(root);
    // src exists and adds nothing to the log; the missing nosuch gives the 2, and the failed
    // change of folder after it the 3.
    plain.add("src; nosuch", "");
    plain.cur_dir(root + "/gone");
    // Disconnected before the checks, while the list, the log and the slot all still exist.
    plain.error_signal().disconnect(slot);
    EXPECT_EQ((std::vector<unsigned>{2, 3}), log.codes);
}

namespace {

// A refusal says what the folder is, or what it holds: an added folder by the words it was
// added with, before the folders that are always guarded.
TEST(FileSystem, TheReasonOfAProtectedFolder) {
    testsupport::TempDir dir;
    const std::string d = dir.file("d");
    fs::create_directories(d + "/sub/inner");
    const std::string prog = platform::program_dir();
    // The second argument is the wording a refusal repeats after the word holds. Without it, as in
    // the next call, the text is made from the folder's path.
    gFileSystem::add_protected_dir(d + "/sub/inner", "the input file '" + d + "/sub/inner/a.h'");
    gFileSystem::add_protected_dir(d + "/plain");
    struct Case {
        std::string folder;
        std::string why;
    };
    // The fifth folder resolves to d/sub, the parent of the added one, and so gets the reason of
    // the folder it contains. An empty reason means that the folder is not protected.
    const Case cases[] = {
        {"/", "is the root folder"},
        {"", "names no folder"},
        {prog, "is the program's folder"},
        {d + "/sub/inner", "holds the input file '" + d + "/sub/inner/a.h'"},
        {d + "/sub/./inner/..", "holds the input file '" + d + "/sub/inner/a.h'"},
        {d + "/plain", "holds the protected folder '" + d + "/plain'"},
        {d + "/other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(gFileSystem::protection_reason(c.folder), c.why);
        // The two functions must agree: a folder is protected exactly when there is a reason for
        // it.
        EXPECT_EQ(gFileSystem::is_protected_dir(c.folder), !c.why.empty());
    }
    // The root has no folder above it to ask about. For a program in /opt/x the folder above is
    // /opt, which holds it; for one in /x it is the root, whose own reason comes first.
    if (prog != "/") {
        const std::string above = fs::path(prog).parent_path().string();
        EXPECT_EQ(gFileSystem::protection_reason(above),
                  above == "/" ? "is the root folder"
                               : "holds the program's folder '" + prog + "'");
    }
    // The added folders are kept for the whole process, so they are taken out again for the tests
    // that follow.
    gFileSystem::remove_protected_dir(d + "/sub/inner");
    gFileSystem::remove_protected_dir(d + "/plain");
    EXPECT_EQ(gFileSystem::protection_reason(d + "/sub"), "");
}

}  // namespace
