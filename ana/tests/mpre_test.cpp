#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/cattr.h"
#include "core/cvop.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "logcapture.h"
#include "mpre_scan.h"

namespace {

class ScriptPre : public CapturedLog {
protected:
    void TearDown() override {
        Qapp::options["qlk_file"] = cRef<cObj>();
        CapturedLog::TearDown();
    }
    // Preprocesses the script at path into a file of the temporary folder; its text.
    std::string run(const std::string& path) {
        Qapp::options["qlk_file"] = cat::make_valobj(std::string(path));
        const std::string out = dir.path() + "/~qlpre";
        {
            mpre_scan scanner(1024);
            scanner.set_infile(gSrcFile(gPathstring(path)));
            scanner.set_outfile(gSrcFile(gPathstring(out)));
            EXPECT_EQ(scanner.lex(), 0);
        }
        return testsupport::read_file(out);
    }
    std::string run_text(const std::string& text) {
        const std::string path = dir.path() + "/s.qlk";
        std::ofstream(path, std::ios::binary) << text;
        return run(path);
    }
};

TEST_F(ScriptPre, IncludesBetweenLineMarkers) {
    const std::string data = QL_TEST_DATA "/script";
    const std::string got = run(data + "/main.qlk");
    const std::string want = "@section{Intro}\n"
                             "\n"
                             "\n"
                             "@set<a, b> x != y \n"
                             "#line 1 \"" + data + "/sub/inc.qlk\"\n"
                             "included 1\n#include \"other.qlk\"\n! kept\n"
                             "#line 6 \"" + data + "/main.qlk\"\n"
                             "@xe<word>\n"
                             "\n"
                             "last\n";
    EXPECT_EQ(got, want);
    EXPECT_NE(capture.got.find("Cannot read from file: " + data + "/missing.qlk"),
              std::string::npos)
        << capture.got;
    EXPECT_NE(capture.got.find("main.qlk(7)"), std::string::npos) << capture.got;
    EXPECT_EQ(Msg::log.err_count(), 1);
}

// An include whose read fails midway (the first read of /proc/self/mem gives EIO) ends the
// copy at once with a fatal error naming it and why: a copy cut short would parse as another
// script. One that cannot be opened stays an error that leaves a line break.
TEST_F(ScriptPre, IncludeThatFailsWhileReadEndsTheCopy) {
    const std::string mem = dir.path() + "/mem.qlk";
    std::filesystem::create_symlink("/proc/self/mem", mem);
    const std::string path = dir.path() + "/s.qlk";
    std::ofstream(path) << "before\n#include \"mem.qlk\"\nafter\n";
    Qapp::options["qlk_file"] = cat::make_valobj(path);
    mpre_scan scanner(1024);
    scanner.set_infile(gSrcFile(gPathstring(path)));
    scanner.set_outfile(gSrcFile(gPathstring(dir.path() + "/~qlpre")));
    std::string what;
    try {
        scanner.lex();
    } catch (const gExcFatalErr& e) {
        what = e.msg();
    }
    EXPECT_EQ(what, "FATAL ERROR: Cannot read from file: " + mem + " (Input/output error)");
    EXPECT_EQ(scanner.line(), 2);
}

// An include of zero bytes without end (the start of a pagemap) is given up at the bound,
// before much is copied.
TEST_F(ScriptPre, IncludeOfLexicalErrorsIsGivenUpAtOnce) {
    const std::string endless = dir.path() + "/zero.qlk";
    std::filesystem::create_symlink("/proc/self/pagemap", endless);
    const std::string path = dir.path() + "/s.qlk";
    std::ofstream(path) << "before\n#include \"zero.qlk\"\nafter\n";
    Qapp::options["qlk_file"] = cat::make_valobj(path);
    mpre_scan scanner(1024);
    scanner.set_infile(gSrcFile(gPathstring(path)));
    const std::string copy = dir.path() + "/~qlpre";
    scanner.set_outfile(gSrcFile(gPathstring(copy)));
    std::string what;
    try {
        scanner.lex();
    } catch (const gExcFatalErr& e) {
        what = e.msg();
    }
    scanner.close_outfile();
    EXPECT_EQ(what, "FATAL ERROR: More lexical errors than " +
                        std::to_string(gScanBase::lexical_error_bound) + " in file: " + endless +
                        ": the rest of the file is not read");
    EXPECT_LT(std::filesystem::file_size(copy), 64u * 1024u);
}

TEST_F(ScriptPre, CommentsAndDirectivesInText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"!\nnext\n", "\nnext\n"},
        {"a!=b\n", "a!=b\n"},
        {"a !x\nb", "a \nb"},
        {"a !", "a \n"},
        {"x #include \"f\"\n", "x #include \"f\"\n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\xef\xbb\xbf" "a\n", "a\n"},
        {"\t#\tinclude \"nothere\"\nz\n", "\nz\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_text(c.in), c.out) << c.in;
}

TEST_F(ScriptPre, StrayTextAfterIncludeIsReportedAndSkipped) {
    std::ofstream(dir.path() + "/inc.qlk") << "I\n";
    EXPECT_EQ(run_text("#include x\n\"inc.qlk\" tail\nend\n"),
              "#line 1 \"" + dir.path() + "/inc.qlk\"\nI\n#line 3 \"" + dir.path() +
                  "/s.qlk\"\nend\n");
    EXPECT_GE(Msg::log.err_count(), 2);
}

TEST_F(ScriptPre, IncludeNamesMayUseBackslashes) {
    std::filesystem::create_directory(dir.path() + "/sub");
    std::ofstream(dir.path() + "/sub/inc.qlk") << "I\n";
    EXPECT_EQ(run_text("#include <sub\\inc.qlk>\n"),
              "#line 1 \"" + dir.path() + "/sub/inc.qlk\"\nI\n#line 2 \"" + dir.path() +
                  "/s.qlk\"\n");
    EXPECT_EQ(Msg::log.err_count(), 0) << capture.got;
}

// A lone CR in a file of LF lines ends an include directive's line and starts one: the
// script after it is read on the directive's line by the count, and the words between the
// name and the CR are the directive's, as its line's rest is.
TEST_F(ScriptPre, LoneCarriageReturnEndsAnIncludeLine) {
    std::ofstream(dir.path() + "/inc.qlk") << "I\n";
    const std::string inc = "#line 1 \"" + dir.path() + "/inc.qlk\"\nI\n";
    const auto back = [&](int line) { return "#line " + std::to_string(line) + " \"" + dir.path() + "/s.qlk\"\n"; };
    struct Case {
        std::string in, out;
        int errors;
    };
    // The first line ends with an LF: the file is one of LF lines.
    const Case cases[] = {
        {"@z\n#include \"inc.qlk\"\r@a\n@b\n", "@z\n" + inc + back(2) + "@a\n@b\n", 0},
        {"@z\n#include <inc.qlk> rest\r @a ! note\n@b\n", "@z\n" + inc + back(2) + " @a \n@b\n", 0},
        {"@z\n@a\r#include \"inc.qlk\"\n@b\n", "@z\n@a\n" + inc + back(3) + "@b\n", 0},
        {"@z\n@a\r #include \"inc.qlk\"\r@b\n@c\n", "@z\n@a\n" + inc + back(2) + "@b\n@c\n", 0},
        {"@z\n#include \"missing.qlk\"\r@a\n@b\n", "@z\n@a\n@b\n", 1},
        {"@z\n@a\r#include \"missing.qlk\"\n@b\n", "@z\n@a\n@b\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Msg::log.reset();
        EXPECT_EQ(run_text(c.in), c.out);
        EXPECT_EQ(Msg::log.err_count(), c.errors);
    }
    Msg::log.reset();
}

// A line of any length passes: a comment line becomes an empty line, text stays.
TEST_F(ScriptPre, LongLinesPass) {
    const std::string text(100000, 'x');
    EXPECT_EQ(run_text("!" + text + "\n" + text + "\n"), "\n" + text + "\n");
}

// LF, CR LF, a lone CR and a mix read alike: the same lines, comment lines removed and
// includes expanded between their line markers.
TEST_F(ScriptPre, EveryLineEndReadsAlike) {
    const std::string script = "@a\n! comment\n#include \"inc.qlk\"\n@b != c\n\n@c\n";
    const std::string included = "! inc\n@i\n";
    std::ofstream(dir.path() + "/inc.qlk") << included;
    const std::string want = run_text(script);
    EXPECT_NE(want.find("@i\n"), std::string::npos) << want;
    const auto scripts = testsupport::line_end_variants(script);
    const auto includes = testsupport::line_end_variants(included);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(scripts[i].name);
        std::ofstream(dir.path() + "/inc.qlk", std::ios::binary) << includes[i].text;
        EXPECT_EQ(run_text(scripts[i].text), want);
    }
    EXPECT_EQ(capture.got, "");
}

// A file of more lexical errors than the bound (a binary file, or one without end such as a
// link to /proc/self/pagemap) is given up with one line, not read to its end.
TEST_F(ScriptPre, FileOfLexicalErrorsIsGivenUpPastTheBound) {
    const int bound = gScanBase::lexical_error_bound;
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        capture.got.clear();
        Msg::log.reset();
        const std::string path = dir.path() + "/s.qlk";
        std::ofstream(path) << "@section{A}\n" << std::string(bound + extra, '\0') << "\nlast\n";
        mpre_scan scanner(1024);
        scanner.set_infile(gSrcFile(gPathstring(path)));
        scanner.set_outfile(gSrcFile(gPathstring(dir.path() + "/~qlpre")));
        if (extra == 0) {
            EXPECT_EQ(scanner.lex(), 0);
            EXPECT_EQ(Msg::log.err_count(), bound);
        } else {
            try {
                scanner.lex();
                ADD_FAILURE() << "read to the end";
            } catch (const gExcFatalErr& e) {
                EXPECT_STREQ(e.what(), ("FATAL ERROR: More lexical errors than " +
                                        std::to_string(bound) +
                                        ": the rest of the file is not read").c_str());
            }
            EXPECT_EQ(Msg::log.err_count(), bound);
        }
    }
    Msg::log.reset();
}

}  // namespace
