/*
 * Checks the functions that split file names, change extensions and choose numbered names. The
 * splitting cases work on plain strings, while the searches for a free name look at files that the
 * tests create in temporary folders. The numbering functions keep their place in a series in a
 * counter, which goes on or restarts depending on the name passed beside it. Lookups of
 * configuration files are checked for the program folder's parent and for absolute paths.
 */
#include "core/cfname.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/process.h"
#include "testsupport.h"

namespace {

TEST(FileNames, TakeNamesApart) {
    struct Case {
        const char* name;
        const char* dir;
        const char* base;
        const char* file;
        const char* ext;
    };
    // Both slash kinds end a folder, a dot inside a folder name starts no extension, and a file's
    // leading dot belongs to its base name. With several dots the last one counts: "a.tar.gz"
    // gives "a.tar" and ".gz".
    const Case cases[] = {
        {"/a/b.txt", "/a/", "b", "b.txt", ".txt"},
        {"C:\\a\\b.txt", "C:\\a\\", "b", "b.txt", ".txt"},
        {"plain", "", "plain", "plain", ""},
        {"dir.d/name", "dir.d/", "name", "name", ""},
        {"a.tar.gz", "", "a.tar", "a.tar.gz", ".gz"},
        {"/home/u/.profile", "/home/u/", ".profile", ".profile", ""},
        {"/x/", "/x/", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dir, extractDirName(c.name));
        EXPECT_EQ(c.base, extractFileName(c.name, false));
        EXPECT_EQ(c.file, extractFileName(c.name, true));
        EXPECT_EQ(c.ext, extractExtension(c.name));
    }
}

TEST(FileNames, ChangeExt) {
    EXPECT_EQ("C:\\a\\b.rtf", changeExt("C:\\a\\b.txt", "rtf"));
    // changeExt puts in the dot itself, so ".rtf" gives two dots and an empty extension leaves a
    // bare one.
    EXPECT_EQ("C:\\a\\b..rtf", changeExt("C:\\a\\b.txt", ".rtf"));
    EXPECT_EQ("/a/b.", changeExt("/a/b.txt", ""));
    EXPECT_EQ("/a.d/b.rtf", changeExt("/a.d/b", "rtf"));
}

TEST(FileNames, NextVersionSkipsExistingFiles) {
    testsupport::TempDir dir;
    std::string name = dir.file("out.log");
    EXPECT_EQ(dir.file("out_1.log"), getNextVersion(name.c_str()));
    dir.write("out_1.log", "");
    dir.write("out_2.log", "");
    EXPECT_EQ(dir.file("out_3.log"), getNextVersion(name.c_str()));
}

TEST(FileNames, NextWriteName) {
    testsupport::TempDir dir;
    std::string name = dir.file("data.txt");
    std::string result;
    int counter = 7;
    // The second argument differs from the name, so the counter's 7 is dropped and numbering
    // starts at 0. The counter comes back as the next number to try.
    EXPECT_TRUE(fNextWritName(name.c_str(), "other", result, counter, ".txt"));
    EXPECT_EQ(dir.file("data0000.txt"), result);
    EXPECT_EQ(1, counter);
    dir.write("data0001.txt", "");
    // Now the names match and the search goes on from 1: 0001 is taken, so 0002 is given and the
    // counter becomes 3.
    EXPECT_TRUE(fNextWritName(name.c_str(), name, result, counter, ".txt"));
    EXPECT_EQ(dir.file("data0002.txt"), result);
    EXPECT_EQ(3, counter);

    // A dotted folder is not cut at its dot.
    testsupport::TempDir outer;
    std::string dotted = outer.path() + "/.cfg.d/plain";
    counter = 0;
    EXPECT_TRUE(fNextWritName(dotted.c_str(), "", result, counter, ".x"));
    EXPECT_EQ(outer.path() + "/.cfg.d/plain0000.x", result);
}

TEST(FileNames, NextWriteNameGivesUpAfterThousand) {
    testsupport::TempDir dir;
    std::string name = dir.file("d.txt");
    char buf[32];
    for (int i = 0; i <= 1000; ++i) {
        std::snprintf(buf, sizeof buf, "d%04d.txt", i);
        dir.write(buf, "");
    }
    std::string result;
    int counter = 0;
    EXPECT_FALSE(fNextWritName(name.c_str(), "", result, counter, ".txt"));
}

TEST(FileNames, NextReadName) {
    std::string result;
    int counter = 5;
    // While both names match, the larger of the counter and the name's own number is used: 5
    // against 3 gives 5, but 2 against 3 gives 3. With a different second name the counter's 9 is
    // ignored.
    EXPECT_TRUE(fNextReadName("part0003.dat", "part0003.dat", result, counter, ".dat"));
    EXPECT_EQ("part0005.dat", result);
    EXPECT_EQ(6, counter);
    counter = 2;
    EXPECT_TRUE(fNextReadName("part0003.dat", "part0003.dat", result, counter, ".dat"));
    EXPECT_EQ("part0003.dat", result);
    EXPECT_EQ(4, counter);
    counter = 9;
    EXPECT_TRUE(fNextReadName("part0003.dat", "other", result, counter, ".dat"));
    EXPECT_EQ("part0003.dat", result);
    EXPECT_EQ(4, counter);

    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    bool ok = fNextReadName("part.txt", "", result, counter, ".dat");
    // cerr must get its own buffer back before err is destroyed, or later output would go to a
    // dead buffer.
    std::cerr.rdbuf(old);
    EXPECT_FALSE(ok);
    EXPECT_EQ("other format required\n", err.str());
}

TEST(FileNames, ConfigFileFromTheProgramFolderOrItsParent) {
    std::string bin = platform::program_dir();
    ASSERT_FALSE(bin.empty());
    std::string parent = extractDirName(bin.c_str());
    std::string name = "cfname_test_menu.cfg";
    std::FILE* f = std::fopen((parent + name).c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    const char* found = pGetCfgFileName(name.c_str(), false);
    // Removed before the checks, since a failed ASSERT leaves the test at once and the file would
    // stay behind.
    std::remove((parent + name).c_str());
    ASSERT_TRUE(found);
    EXPECT_EQ(bin + "/../" + name, found);

    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const char* missing = pGetRuntimeFileName("no_such_file.rt", "sub", true);
    std::cerr.rdbuf(old);
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ("could not open: no_such_file.rt\n", err.str());
}

TEST(FileNames, AbsoluteNamesAreTakenAsTheyAre) {
    testsupport::TempDir dir;
    std::string name = dir.write("abs.cfg", "x");
    const char* found = pGetCfgFileName(name.c_str(), false);
    ASSERT_TRUE(found);
    EXPECT_EQ(name, found);
    EXPECT_EQ(nullptr, pGetCfgFileName(dir.file("none.cfg").c_str(), false));
}

}  // namespace
