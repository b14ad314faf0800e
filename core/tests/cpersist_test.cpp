/*
 * Tests a map that is kept in a settings file. The file is read when the map is in use and written
 * when the last use of the object ends, so most tests open a block, work on the map, and compare
 * the file's exact text after the block. The fixture gives each of its tests a separate file in
 * the program's folder; the later tests use temporary folders and cover writing at exit, making
 * folders, failed saves and the choice of folder.
 */
#include "core/cpersist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cvop.h"
#include "platform/process.h"
#include "testsupport.h"

namespace {

// The expected start of a written file. The comparisons are of whole texts, so a change in the
// writer's heading or blank line has to be made here too.
const char* const header =
    "// Platform Orvanta(R), Attributes version 2.0\n"
    "// Written by the Quillory attribute writer\n"
    "\n";

// A settings file name of its own in the program's folder, removed again.
class PersistTest : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the file name, so tests of this fixture do not read
        // each other's files.
        name = std::string("persist_test_") +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        path = platform::program_dir() + "/" + name;
        // A file left by a run that broke off would be loaded as content, so it is removed before
        // the test as well as after it.
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string name, path;
};

bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

// busmap() is not called, so there is nothing to write and no file may appear.
TEST_F(PersistTest, UnusedMapLeavesTheFileAlone) {
    { cPersistentMap m(name.c_str(), false); }
    EXPECT_FALSE(exists(path));
}

TEST_F(PersistTest, MissingFileGivesEmptyMapAndIsCreated) {
    {
        cPersistentMap m(name.c_str(), false);
        EXPECT_EQ(0, m.busmap().size());
        // A bare name is placed in the program's folder.
        EXPECT_EQ(path, m.filename());
    }
    EXPECT_EQ(std::string(header) + "{\n}", testsupport::read_file(path));
}

TEST_F(PersistTest, ValuesSurviveAndReadOnlyFilesAreOverwritten) {
    {
        cPersistentMap m(name.c_str(), false);
        m.busmap().datamap().mapitem("width", cat::make_valobj(640));
    }
    ::chmod(path.c_str(), 0444);
    {
        cPersistentMap m(name.c_str(), false);
        EXPECT_EQ(640, *cat::value_of<int>(m.busmap().getattrp("width")));
        m.busmap().datamap().mapitem("height", cat::make_valobj(480));
    }
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // The file was set to 0444 between the blocks. The owner's write bit is back, so saving did
    // more than open the old file for writing.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    // Width was read back from the first save and height added, and they are written in that
    // order.
    EXPECT_EQ(std::string(header) + "{\n  width= 640; \n  height= 480; \n}",
              testsupport::read_file(path));
}

TEST_F(PersistTest, CommentsAreKeptWhenAskedFor) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("{\n  a= 1; // first\n}\n", f);
    std::fclose(f);
    { cPersistentMap(name.c_str(), true).busmap(); }
    EXPECT_EQ(std::string(header) + "{\n  a= 1; // first\n}", testsupport::read_file(path));
    { cPersistentMap(name.c_str(), false).busmap(); }
    // The second pass reads the file the first one wrote, heading included. The heading must
    // appear once and not pile up, while the comment goes and the entry stays.
    EXPECT_EQ(std::string(header) + "{\n  a= 1; \n}", testsupport::read_file(path));
}

TEST_F(PersistTest, FileWithoutMapIsReplaced) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    // Valid text, but a list and not a map: the map starts empty and the old content is
    // overwritten.
    std::fputs("[1, 2]", f);
    std::fclose(f);
    {
        cPersistentMap m(name.c_str(), false);
        EXPECT_EQ(0, m.busmap().size());
    }
    EXPECT_EQ(std::string(header) + "{\n}", testsupport::read_file(path));
}

TEST_F(PersistTest, CopiesShareTheMap) {
    auto* first = new cPersistentMap(name.c_str(), false);
    first->busmap().datamap().mapitem("a", cat::make_valobj(1));
    {
        cPersistentMap copy(*first);
        EXPECT_EQ(&first->busmap(), &copy.busmap());
        copy.busmap().datamap().mapitem("b", cat::make_valobj(2));
    }
    // first is still alive here, so the end of the copy alone has written the file, with entries
    // made through both objects.
    EXPECT_EQ(std::string(header) + "{\n  a= 1; \n  b= 2; \n}", testsupport::read_file(path));
    // The file is taken away so that its return shows the second write, by the last owner.
    std::remove(path.c_str());
    delete first;
    EXPECT_TRUE(exists(path));
}

// A process-wide persistent map goes at exit, after the library's own statics.
TEST(PersistentMapDeathTest, WrittenAtExit) {
    testsupport::TempDir dir;
    std::string name = dir.path() + "/atexit.ini";
    // Runs in the child process of the death test, so the static map is made there and the parent
    // only reads the file.
    auto run = [&] {
        static cPersistentMap m(name.c_str(), false);
        m.busmap().datamap().mapitem("k", cat::make_valobj(1));
        // exit destroys statics but not the locals of the calling functions, so dir stays alive in
        // the child and the folder is still there when the map is written.
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::string(header) + "{\n  k= 1; \n}", testsupport::read_file(name));
}

TEST(PersistentMap, MissingFoldersAreMade) {
    testsupport::TempDir dir;
    std::string name = dir.path() + "/quillory/dialogs.ini";
    { cPersistentMap(name.c_str(), false).busmap(); }
    EXPECT_EQ(std::string(header) + "{\n}", testsupport::read_file(name));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/quillory").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: the new folder is open to its
    // owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A folder on the way that cannot be made: the save says so, naming the file.
TEST(PersistentMap, FoldersThatCannotBeMadeAreReported) {
    testsupport::TempDir dir;
    // A plain file stands where a folder is needed, so "sub" cannot be made below it.
    const std::string blocker = dir.write("quillory", "a file\n");
    const std::string name = blocker + "/sub/dialogs.ini";
    cPersistentMap map(name.c_str(), false);
    map.busmap().datamap().mapitem("k", cat::make_valobj(1));
    std::string refusal;
    EXPECT_FALSE(map.save(refusal));
    // rfind with position 0 tests for a prefix; the reason after the last colon is left open, as
    // it depends on the system.
    EXPECT_EQ(refusal.rfind("Could not write the settings file '" + name + "': ", 0), 0u)
        << refusal;
    map.drop();
    EXPECT_EQ(testsupport::read_file(blocker), "a file\n");
}

TEST(PersistentMap, UnwritableProgramFolderGivesTheUserFolder) {
    testsupport::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // No files can be created in /proc/self, so the folder below the user's configuration folder
    // is chosen; the next line shows a writable folder being kept.
    EXPECT_EQ(dir.path() + "/quillory/", cPersistentMap::settings_folder("/proc/self"));
    EXPECT_EQ(dir.path() + "/", cPersistentMap::settings_folder(dir.path()));
    // Unset and empty are different states, so a variable that was not set is removed again.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
