#include "baslen/srcfile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <filesystem>
#include <string>

#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "testsupport.h"

// Every look-up of the current folder in this program, counted, then answered by the C library.
std::atomic<int> cwd_lookups{0};

extern "C" char* getcwd(char* buf, size_t size) noexcept {
    using Real = char* (*)(char*, size_t);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getcwd"));
    ++cwd_lookups;
    return real(buf, size);
}

namespace {

std::string cwd_file(const std::string& name) {
    return gFileSystem::get_curdir() + "/" + name;
}

TEST(SrcFile, TypeFromExtension) {
    struct Case {
        const char* path;
        gSrcFile::file_type type;
        const char* type_string;
        const char* name_sep;
    };
    const Case cases[] = {
        {"x.HPP", gSrcFile::cpp, "C/C++", "::"},
        {"a.c", gSrcFile::cpp, "C/C++", "::"},
        {"unit1.pas", gSrcFile::pascal, "Pascal/Delphi", "."},
        {"a.java", gSrcFile::java, "Java", "::"},
        {"a.Jav", gSrcFile::java, "Java", "::"},
        {"readme", gSrcFile::text, "Text", ""},
        {"a.txt", gSrcFile::text, "Text", ""},
        {"dir.cpp/readme", gSrcFile::text, "Text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gSrcFile f(c.path);
        EXPECT_EQ(c.type, f.type());
        EXPECT_EQ(c.type_string, f.type_string());
        EXPECT_EQ(c.name_sep, f.name_sep());
    }
}

TEST(SrcFile, ReportedFileIsAbsoluteNormalisedAndKeepsItsCase) {
    gSrcFile f("x.HPP");
    EXPECT_EQ("x.HPP", f.path());
    EXPECT_EQ(cwd_file("x.HPP"), f.opath());
    EXPECT_EQ(0, f.number());
}

TEST(SrcFile, ExtensionListsCanBeReplaced) {
    const gString saved = gSrcFile::s_extpas;
    gSrcFile::set_pas_ext("P; PAS; DPR");
    EXPECT_EQ("p; pas; dpr", gSrcFile::s_extpas);
    EXPECT_EQ(gSrcFile::pascal, gSrcFile("x.dpr").type());
    gSrcFile::set_pas_ext(saved);
    EXPECT_EQ(gSrcFile::text, gSrcFile("x.dpr").type());
}

TEST(SrcFile, TemporaryCopyReportsItsSource) {
    gSrcFile f("/tmp/~ql12.tmp", "src/A.cpp", 3);
    EXPECT_EQ("/tmp/~ql12.tmp", f.path());
    EXPECT_EQ(cwd_file("src/A.cpp"), f.opath());
    EXPECT_EQ(gSrcFile::cpp, f.type());
    EXPECT_EQ(cwd_file("src/A.cpp") + "(7)", gLoc(f, 7).make_string());
    EXPECT_EQ(cwd_file("src/A.cpp") + "7", gLoc(f, 7).hash_string());

    EXPECT_TRUE(f == gSrcFile("src/./x/../A.cpp"));
    // File names are case-sensitive.
    EXPECT_TRUE(f != gSrcFile("src/a.cpp"));
}

TEST(SrcFile, CopiesAndLocationsShareThePathTexts) {
    const gSrcFile f("/tmp/~ql1.tmp", "/src/a.cpp", 1);
    gSrcFile copy = f;
    const gLoc loc(f, 5);
    EXPECT_EQ(f.path().data(), copy.path().data());
    EXPECT_EQ(f.opath().data(), loc.file().opath().data());
    // The number belongs to each copy.
    copy.number(9);
    EXPECT_EQ(1, f.number());
    EXPECT_EQ(9, copy.number());

    gLoc moved = loc;
    moved.file(gSrcFile("/src/b.pas"));
    EXPECT_EQ("/src/a.cpp(5)", loc.make_string());
    EXPECT_EQ("/src/b.pas(5)", moved.make_string());
    EXPECT_EQ(gSrcFile::pascal, moved.file().type());
}

TEST(SrcFile, EmptyOpenedPathStillReportsItsOwnFile) {
    const gSrcFile none;
    EXPECT_EQ("", none.path());
    EXPECT_EQ("", none.opath());
    EXPECT_EQ(gSrcFile::text, none.type());
    EXPECT_EQ("(3)", gLoc(none, 3).make_string());

    const gSrcFile reported("", "/src/u.pas");
    EXPECT_EQ("", reported.path());
    EXPECT_EQ("/src/u.pas", reported.opath());
    EXPECT_EQ(gSrcFile::pascal, reported.type());
}

TEST(SrcFile, OrderByNumberThenByReportedFile) {
    EXPECT_TRUE(gSrcFile("/b", "", 1) < gSrcFile("/a", "", 2));
    EXPECT_FALSE(gSrcFile("/a", "", 2) < gSrcFile("/b", "", 1));
    EXPECT_TRUE(gSrcFile("/a", "", 2) < gSrcFile("/b", "", 0));
    EXPECT_FALSE(gSrcFile("/b", "", 2) < gSrcFile("/a", "", 0));
}

// CR LF becomes LF; a lone CR does as well where the file's first line end is one (an old
// Macintosh file), and is text where that is an LF or a CR LF.
TEST(SrcFile, TextReadingMakesEveryLineEndALineFeed) {
    testsupport::TempDir dir;
    std::string big, big_want;
    for (int i = 0; i < 60000; ++i) {
        big += "ab\r\n";  // CRLF pairs straddle every buffer boundary
        big_want += "ab\n";
    }
    // A CR as the last byte of a block of the reader (32 KiB), with and without its LF.
    const std::string block(32767, 'x');
    struct Case {
        const char* name;
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lone_cr", "a\rb\r", "a\nb\n"},
        {"cr_cr_lf", "a\r\r\nb", "a\n\nb"},
        {"lf_first", "a\nb\rc\r\n", "a\nb\rc\n"},
        {"crlf_first", "a\r\nb\rc\r", "a\nb\rc\r"},
        {"lone_cr_first", "a\rb\nc\rd\r\n", "a\nb\nc\nd\n"},
        {"bom", "\xEF\xBB\xBFx\r\n", "x\n"},
        {"bom_only_at_start", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"short", "\r", "\n"},
        {"empty", "", ""},
        {"big", big, big_want},
        {"cr_ends_block", block + "\r\ny", block + "\ny"},
        {"lone_cr_ends_block", block + "\ry", block + "\ny"},
        {"lf_file_lone_cr_ends_block", "\n" + block.substr(1) + "\ry", "\n" + block.substr(1) + "\ry"},
        {"cr_ends_block_and_file", block + "\r", block + "\n"},
        {"bom_then_cr_ends_block", "\xEF\xBB\xBF" + block.substr(3) + "\r\n",
         block.substr(3) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSrcFile f(dir.write(c.name, c.in));
        FILE* in = f.open_read_text();
        ASSERT_NE(nullptr, in);
        std::string got;
        for (int ch; (ch = std::getc(in)) != EOF;)
            got += static_cast<char>(ch);
        std::fclose(in);
        EXPECT_EQ(c.want, got);

        FILE* bin = f.open_read_bin();
        ASSERT_NE(nullptr, bin);
        std::fclose(bin);
    }
    EXPECT_EQ(nullptr, gSrcFile(dir.file("missing")).open_read_text());
}

// Only a regular file is opened: a folder reads as empty, a device never ends and a FIFO
// without a writer blocks the open. Each answers null at once, a link to one as well.
TEST(SrcFile, OnlyRegularFilesAreOpened) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_directories(dir.file("folder"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.h"));
    std::filesystem::create_symlink(dir.file("regular.h"), dir.file("link.h"));
    dir.write("regular.h", "int x;\n");
    for (const std::string& path :
         {fifo, dir.file("folder"), dir.file("zero.h"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(nullptr, gSrcFile(path).open_read_text());
        EXPECT_EQ(nullptr, gSrcFile(path).open_read_bin());
    }
    FILE* in = gSrcFile(dir.file("link.h")).open_read_text();
    ASSERT_NE(nullptr, in);
    char line[16] = {};
    EXPECT_NE(nullptr, std::fgets(line, sizeof line, in));
    EXPECT_STREQ("int x;\n", line);
    std::fclose(in);
}

TEST(Loc, LineMustNotBeNegative) {
    gSrcFile f("/src/a.cpp");
    EXPECT_EQ("/src/a.cpp(0)", gLoc(f, 0).make_string());
    try {
        gLoc bad(f, -1);
        FAIL() << "no exception";
    } catch (const gExcInternalErr& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("l >= 0"));
    }
    gLoc loc;
    EXPECT_THROW(loc.line(-2), gExcInternalErr);
    EXPECT_EQ(0, loc.line());
    EXPECT_EQ("(0)", loc.make_string());
}

TEST(Loc, Equality) {
    gLoc a(gPathstring("/x/a.cpp"), 3);
    EXPECT_TRUE(a == gLoc(gSrcFile("/x/y/../a.cpp"), 3));
    EXPECT_TRUE(a != gLoc(gSrcFile("/x/a.cpp"), 4));
    EXPECT_TRUE(a != gLoc(gSrcFile("/x/A.cpp"), 3));
}

}  // namespace

namespace {

// A run makes thousands of scanners and parses thousands of setting texts, each with the
// standard streams as its files: their names are made whole once, and an absolute path never
// asks for the current folder. A relative one still does, each time.
TEST(SrcFile, TheCurrentFolderIsLookedUpOnlyForARelativeName) {
    const std::string in_name = cwd_file("stdin"), out_name = cwd_file("stdout");
    const std::string relative_name = cwd_file("x.h");
    EXPECT_EQ(in_name, std::string(gSrcFile(gPathstring("stdin")).opath()));
    const int before = cwd_lookups;
    for (int i = 0; i < 50; ++i) {
        const gSrcFile in(gPathstring("stdin")), out(gPathstring("stdout"));
        EXPECT_EQ(in_name, std::string(in.opath()));
        EXPECT_EQ(out_name, std::string(out.opath()));
        gPathstring whole("/a/b.h");
        EXPECT_EQ("/a/b.h", std::string(whole.make_absolute()));
        EXPECT_EQ("/a/b.h", std::string(gSrcFile(gPathstring("/a/b.h")).opath()));
    }
    EXPECT_EQ(before, cwd_lookups.load());
    EXPECT_EQ(relative_name, std::string(gSrcFile(gPathstring("x.h")).opath()));
    EXPECT_EQ(relative_name, std::string(gSrcFile(gPathstring("x.h")).opath()));
    EXPECT_EQ(before + 2, cwd_lookups.load());
}

}  // namespace
