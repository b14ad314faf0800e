// Runs the built generator on small rule files and checks what it reports and writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "testsupport.h"

// POSIX leaves it to the program to declare this; the generator is started with the environment of
// the test.
extern char** environ;

namespace {

struct ToolRun {
    // Stays -1 when the generator could not be started or was ended by a signal, so it cannot be
    // mistaken for one of the expected codes.
    int status = -1;  // exit code
    std::string err;  // what the generator wrote to stderr
};

// Starts the generator without a shell, so arguments need no quoting, and waits for it to end. Its
// stderr goes to a file in dir, which spares the test from draining a pipe while the child runs.
ToolRun run_tool(const testsupport::TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{QL_SCANGEN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not change or go away until the spawn
    // is done. Hence argv is built only after the last insert.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string err_path = dir.file("stderr.txt");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    ToolRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        // WEXITSTATUS means something only after a normal exit.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    // Read only after waitpid(), when the child has written everything.
    r.err = testsupport::read_file(err_path);
    return r;
}

// Runs the generator on text written to rules.l in a fresh folder.
ToolRun generate(const testsupport::TempDir& dir, const std::string& text) {
    std::string path = dir.write("rules.l", text);
    // The name t decides the output files t_scan.h and t_scan.cpp, which land in the same folder
    // as the rules.
    return run_tool(dir, {"--name", "t", "--out-dir", dir.path(), path});
}

// One malformed rule file with the line and the message it must be refused with.
struct BadCase {
    const char* text;
    int line;
    const char* message;
};

// The line counts from 1 within the text. It is not always the line where reading stopped: an
// unterminated action is reported where it opens, and a file with only "%%" after a comment at the
// %%.
const BadCase bad_cases[] = {
    {"id [a-z]+\n", 1, "missing %% before the rules"},
    {"// no rules\n%%\n", 2, "no rules after %%"},
    {"%foo bar\n%%\na x;\n", 1, "unknown directive %foo"},
    {"%x A\n%s A\n%%\na x;\n", 2, "start condition A declared twice"},
    {"id [a-z]\nid [0-9]\n%%\na x;\n", 2, "id is defined twice"},
    {"id\n%%\na x;\n", 1, "definition of id has no pattern"},
    {"x a/b\n%%\na x;\n", 1, "trailing context is not allowed in a definition"},
    {"%{\nint x;\n", 1, "missing %} after %{"},
    {"%%\n{foo} x;\n", 2, "undefined name {foo}"},
    {"%%\n\"abc  return 1;\n", 2, "unterminated string in pattern"},
    {"%%\n[a-z\n", 2, "unterminated character class"},
    {"%%\n[z-a] x;\n", 2, "bad range z-a in character class"},
    {"%%\n(ab x;\n", 2, "missing ')' in pattern"},
    {"%%\nab) x;\n", 2, "unmatched ')' in pattern"},
    {"%%\na|\n", 2, "missing pattern"},
    {"%%\n|a x;\n", 2, "missing pattern before '|'"},
    {"%%\n*a x;\n", 2, "'*' without a pattern before it"},
    {"%%\na{3,1} x;\n", 2, "bad repetition {3,1}"},
    {"%%\na{3 x;\n", 2, "missing '}' in repetition"},
    {"%%\n{3}a x;\n", 2, "repetition without a pattern before it"},
    {"%%\na/b/c x;\n", 2, "a pattern can have only one trailing context"},
    {"%%\n(a/b) x;\n", 2, "trailing context inside parentheses"},
    {"%%\na/ x;\n", 2, "missing trailing context after '/'"},
    {"%%\n\\x x;\n", 2, "missing hexadecimal digits after \\x"},
    {"%%\n<FOO>a x;\n", 2, "undefined start condition FOO"},
    {"%x A\n%%\n<A a x;\n", 3, "missing '>' after start conditions"},
    {"%%\na x;\nb {\n  if (x) { y; }\n", 3, "unterminated action: missing '}'"},
    {"%%\na { x; } y\n", 2, "unexpected text after the action"},
    {"%%\na x;\nb |\n", 3, "'|' action without a following rule"},
    {"%name 9x\n%%\na x;\n", 1, "bad scanner name '9x'"},
    {"%blanks\n%%\na x;\n", 1, "%blanks needs a character class"},
    {"%blanks ab\n%%\na x;\n", 1, "%blanks needs a character class"},
    {"%blanks [ ] c\n%blanks [ ] c\n%%\na x;\n", 2, "%blanks given twice"},
    // Blanks that may start a longer match, or only part of one.
    {"%blanks [ ] c\n%%\n\" \"+\n\" -\" x;\n", 1, "%blanks are matched whole by no rule"},
    {"%blanks [ ] c\n%%\n\" \"+\n\" -x\" x;\n", 1, "%blanks are matched whole by no rule"},
    {"%blanks [ \\n] c\n%%\n\" \"+\n\\n x;\n", 1, "%blanks are matched whole by no rule"},
    {"%x A\n%blanks [ ] c\n%%\n\" \"+ y;\n<A>\" \"+ x;\n", 2,
     "%blanks are matched by different rules"},
    {"%blanks [ ] c\n%%\n\" \"+ return reject();\n", 1,
     "%blanks are matched by a rejecting rule"},
    {"%blanks [ ]\n%%\n\" \"+ x;\n", 1, "%blanks without a condition need a rule without action"},
};

TEST(ScanGen, BadRuleFilesFailWithTheirLine) {
    for (const BadCase& c : bad_cases) {
        SCOPED_TRACE(c.text);
        testsupport::TempDir dir;
        // Every case gets its own folder, so nothing from an earlier one can be picked up.
        ToolRun r = generate(dir, c.text);
        EXPECT_EQ(1, r.status);
        // Compares the whole of stderr, so a second message or a missing line end fails the test
        // too.
        EXPECT_EQ(dir.file("rules.l") + ":" + std::to_string(c.line) + ": " + c.message + "\n",
                  r.err);
    }
}

TEST(ScanGen, TooManyActionsFailAtTheFirstOneBeyond) {
    std::string text = "%%\n";
    for (int i = 0; i < 513; ++i) text += "\"k" + std::to_string(i) + "\" return 1;\n";
    testsupport::TempDir dir;
    ToolRun r = generate(dir, text);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(dir.file("rules.l") + ":514: more than 512 actions\n", r.err);
}

TEST(ScanGen, RuleThatCanNeverMatchIsAWarning) {
    testsupport::TempDir dir;
    // The class excludes all 256 byte values and so matches nothing. That is worth a warning on
    // stderr, but the exit code remains 0.
    ToolRun r = generate(dir, "%%\n[^\\x00-\\xff] x;\na x;\n");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(dir.file("rules.l") + ":2: warning: rule cannot be matched\n", r.err);
}

TEST(ScanGen, UsageAndUnreadableFile) {
    testsupport::TempDir dir;
    // Exit code 2 stands for a wrong command line: no arguments at all, or an option without its
    // value. A rule file that cannot be read gives 1, like a malformed one.
    EXPECT_EQ(2, run_tool(dir, {}).status);
    EXPECT_EQ(2, run_tool(dir, {"--out-dir"}).status);
    ToolRun r = run_tool(dir, {"--out-dir", dir.path(), dir.file("missing.l")});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(dir.file("missing.l") + ": cannot read the rule file\n", r.err);
}

// Tells whether a file was touched: writing in place changes the modification time, and replacing
// it with a new file normally changes the inode.
struct Stamp {
    ino_t ino;
    timespec mtime;
};

Stamp stamp(const std::string& path) {
    struct stat st {};
    // EXPECT rather than ASSERT, since gtest's fatal assertions work only in functions returning
    // void.
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return {st.st_ino, st.st_mtim};
}

const char* const simple_rules =
    "%x C\n"
    "id [a-z]+\n"
    "%%\n"
    "{id}  return 1;\n"
    "<C>.  |\n"
    "\\n   { begin(C); }\n";

TEST(ScanGen, OutputIsDeterministicAndRewrittenOnlyWhenChanged) {
    testsupport::TempDir dir;
    ASSERT_EQ(0, generate(dir, simple_rules).status);
    std::string h = dir.file("t_scan.h");
    std::string cpp = dir.file("t_scan.cpp");
    std::string first_h = testsupport::read_file(h);
    std::string first_cpp = testsupport::read_file(cpp);
    // Guards the comparisons below, which two empty files would also pass.
    ASSERT_FALSE(first_cpp.empty());

    // With both files gone the second run has to write them from scratch, so equal contents show
    // that the output depends on the input alone.
    std::remove(h.c_str());
    std::remove(cpp.c_str());
    ASSERT_EQ(0, generate(dir, simple_rules).status);
    EXPECT_EQ(first_h, testsupport::read_file(h));
    EXPECT_EQ(first_cpp, testsupport::read_file(cpp));

    // The files now exist with the right contents, and a further run must leave the source file
    // untouched, down to the nanoseconds of its time.
    Stamp before = stamp(cpp);
    ASSERT_EQ(0, generate(dir, simple_rules).status);
    Stamp after = stamp(cpp);
    EXPECT_EQ(before.ino, after.ino);
    EXPECT_EQ(before.mtime.tv_sec, after.mtime.tv_sec);
    EXPECT_EQ(before.mtime.tv_nsec, after.mtime.tv_nsec);

    // The counterpart: one more rule has to reach the output, so an existing file is not simply
    // kept.
    ASSERT_EQ(0, generate(dir, std::string(simple_rules) + "x return 2;\n").status);
    EXPECT_NE(first_cpp, testsupport::read_file(cpp));
}

TEST(ScanGen, ActionsCarryLinesOfTheRuleFile) {
    testsupport::TempDir dir;
    ASSERT_EQ(0, generate(dir, simple_rules).status);
    std::string cpp = testsupport::read_file(dir.file("t_scan.cpp"));
    std::string rules = "\"" + dir.file("rules.l") + "\"";
    // The directive names the action's line in the rule file, and the action text follows
    // directly, so compiler messages point to the rules.
    EXPECT_NE(std::string::npos, cpp.find("#line 4 " + rules + "\nreturn 1;\n"));
    EXPECT_NE(std::string::npos, cpp.find("#line 6 " + rules + "\n{ begin(C); }\n"));
    // Each #line back into the generated file names the line that follows it.
    std::size_t at = cpp.find("#line 5 ");
    EXPECT_EQ(std::string::npos, at);  // rule 5 shares the action of rule 6
    // The first #line after the action's text is the one that returns to numbering the generated
    // file.
    std::size_t back = cpp.find("#line", cpp.find("return 1;"));
    std::size_t line = 1;
    for (std::size_t i = 0; i < back; ++i) line += cpp[i] == '\n';
    // 6 is the length of "#line ", to which the digits of the number are added.
    EXPECT_EQ(0u, cpp.compare(back, 6 + std::to_string(line + 1).size(),
                              "#line " + std::to_string(line + 1)));
}

TEST(ScanGen, WideAutomatonGetsWideStateType) {
    std::string text = "%%\n";
    // Distinct actions keep the minimal automaton from sharing the keywords' tails.
    for (int i = 0; i < 300; ++i)
        text += "\"kw" + std::to_string(1000 + i) + "x\" return " + std::to_string(i) + ";\n";
    testsupport::TempDir dir;
    // Each of the 300 distinct actions needs an accepting state of its own, more than the 256
    // values an 8-bit type can hold, while the count stays under the limit of 512 actions.
    ASSERT_EQ(0, generate(dir, text).status);
    std::string h = testsupport::read_file(dir.file("t_scan.h"));
    EXPECT_NE(std::string::npos, h.find("using state_type = std::uint16_t;"));

    // Runs in the same folder, so this also shows the wide header being replaced once the rules
    // are small again.
    ASSERT_EQ(0, generate(dir, simple_rules).status);
    h = testsupport::read_file(dir.file("t_scan.h"));
    EXPECT_NE(std::string::npos, h.find("using state_type = std::uint8_t;"));
}

}  // namespace
