/*
 * Drives the interactive routines from memory: a string takes the place of the keyboard, a string
 * stream catches what is printed, and the tests compare or search that text. Input is kept short
 * on purpose in places, since a routine that missed the end of input would hang here. The last
 * test instead starts the built program through a shell, feeds it the bundled dialogue and judges
 * it by exit status and captured output.
 */
#include "baslen/selftest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/spawn.h"
#include "testsupport.h"

namespace {

// Runs a routine on the given input and answers what it printed.
std::string dialogue(void (*routine)(std::istream&, std::ostream&, bool), const std::string& input,
                     bool echo = false) {
    std::istringstream in(input);
    std::ostringstream out;
    routine(in, out, echo);
    return out.str();
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SelfTest, EveryReadingRoutineEndsAtTheEndOfInput) {
    using Routine = void (*)(std::istream&, std::ostream&, bool);
    for (Routine routine : {Routine(gpathstring_tst), Routine(split_tst), Routine(match_tst),
                            Routine(gfilelist_tst)})
        dialogue(routine, "");
    // The texts pair up as mask and name: *.cpp covers all 5 characters of x.cpp, and a?c all 3 of
    // abc. The last mask, *.c, has no name, so the input ends in the middle of a pair.
    std::string out = dialogue(match_tst, "*.cpp\"x.cpp\"a?c\"abc\"*.c\"");
    EXPECT_TRUE(has(out, "matches: 5\n")) << out;
    EXPECT_TRUE(has(out, "matches: 3\n")) << out;
}

TEST(SelfTest, Dialogues) {
    // A mask must cover the whole name, so the extra x in x.cppx gives 0. The mask end stops the
    // routine before it asks for a name, which leaves never unread.
    std::string out = dialogue(match_tst, "*.cpp\"\nx.cppx\"\nend\"\nnever\"");
    EXPECT_EQ("mask: (ends at \") name: (ends at \") matches: 0\nmask: (ends at \") ", out);
    // With echo on, each answer is repeated after its prompt with its closing quote and a line
    // feed.
    out = dialogue(match_tst, "*.cpp\"\nx.cppx\"\nend\"\nnever\"", true);
    EXPECT_EQ("mask: (ends at \") *.cpp\"\nname: (ends at \") x.cppx\"\nmatches: 0\n"
              "mask: (ends at \") end\"\n",
              out);

    // Spaces around an item and the backslash after inc are dropped, and the blank item between
    // the semicolons yields no line.
    out = dialogue(split_tst, " src ; ;inc\\ \"");
    EXPECT_EQ("path list: (ends at \") split: src\nsplit: inc\n", out);

    // cut_last works on the path as typed and keeps the dots, while normalize resolves them.
    // base_name takes off just the last extension, so e.tar.gz gives e.tar.
    out = dialogue(gpathstring_tst, "/a/./b/../c.d/e.tar.gz\"");
    EXPECT_TRUE(has(out, "normalize: \"/a/c.d/e.tar.gz\"\n")) << out;
    EXPECT_TRUE(has(out, "base_name: \"e.tar\"\n")) << out;
    EXPECT_TRUE(has(out, "cut_last: \"/a/./b/../c.d\"\n")) << out;

    out = dialogue(gstring_tst, "");
    EXPECT_TRUE(has(out, " norm: \"first word\"\n")) << out;
    EXPECT_TRUE(has(out, " trim: \" one two \"\n")) << out;

    out = dialogue(ifiln_tst, "");
    for (const char* line : {"abs? yes\n", "abs? no\n", "bad1: \"/../x\"\n", "bad2: \"/../b/c\"\n",
                             "bad3: \"/../x\"\n", "  norm: \"./src/main.tar.gz\"\n"})
        EXPECT_TRUE(has(out, line)) << line << out;

    out = dialogue(strlist_tst, "");
    EXPECT_TRUE(has(out, "hash g   : goo, goe, gie\n")) << out;
    EXPECT_TRUE(has(out, "assign   : FOO, foe, fie\n")) << out;
    EXPECT_TRUE(has(out, "deep copy: foo, foe, fie\n")) << out;
}

TEST(SelfTest, FileListCycle) {
    testsupport::TempDir dir;
    dir.write("src/a.h", "a");
    dir.write("src/b.h", "b");
    // A cycle takes four texts, each closed by a quote, then two y or n answers. The second cycle
    // names a folder that does not exist, which accounts for the ERROR and the copied 0 below.
    const std::string input = dir.path() + "\"\nsrc\"\n*.h\"\nout\"\ny\nn\n" +  // first cycle
                              dir.path() + "/none\"\nsrc\"\n*.x\"\nout\"\nn\nn\n" +  // second
                              "\"";                                           // stop
    std::string out = dialogue(gfilelist_tst, input);
    EXPECT_TRUE(has(out, "OK\n")) << out;
    EXPECT_TRUE(has(out, "# of files added: 2\n")) << out;
    EXPECT_TRUE(has(out, "copied 2\nclearing file list\n")) << out;
    EXPECT_TRUE(has(out, "ERROR\n")) << out;
    EXPECT_TRUE(has(out, "Folder does not exist: " + dir.path() + "/none\n")) << out;
    EXPECT_TRUE(has(out, "copied 0\n")) << out;
    // The relative name out is taken below the folder typed first.
    EXPECT_EQ("b", testsupport::read_file(dir.file("out/b.h")));
}

TEST(SelfTest, TheProgramRunsTheBundledInputToItsEnd) {
    const std::string program = testsupport::bin_dir() + "/baslen_selftest";
    // QL_TEST_DATA is <source>/baslen/tests/data, which need not exist.
    const std::filesystem::path source =
        std::filesystem::path(QL_TEST_DATA).parent_path().parent_path().parent_path();
    const std::string input = (source / "examples/selftest.txt").string();
    // Checked up front, because the script discards stderr and a missing file would otherwise show
    // up as a bare nonzero status.
    ASSERT_TRUE(std::filesystem::exists(program));
    ASSERT_TRUE(std::filesystem::exists(input));
    // The bundled dialogue copies into ../build, which stays inside the folder of the test.
    testsupport::TempDir dir;
    const std::string cwd = dir.file("work");
    std::filesystem::create_directory(cwd);
    const std::string out = dir.file("out.txt");
    // The paths arrive as $1 to $4, with the second sh filling $0, so the shell does not parse
    // spaces or quotes in them. They have to be absolute, as the redirections happen after the cd.
    // A failed cd gives a nonzero status, and exec makes the program's own status the one that is
    // checked.
    const char* script = "cd \"$1\" && exec \"$2\" < \"$3\" > \"$4\" 2>/dev/null";
    EXPECT_EQ(0, platform::run_process({"sh", "-c", script, "sh", cwd, program, input, out}));
    const std::string text = testsupport::read_file(out);
    EXPECT_TRUE(has(text, "--- strlist_tst\n")) << text;
    EXPECT_TRUE(has(text, "choice: 0\n")) << text;
}

}  // namespace
