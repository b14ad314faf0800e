// Whole runs over small projects: what the comment and script languages accept reaches the
// pages. Each run gets a folder of its own and may start in another working folder.
// QL_QLRUN names another qlrun to drive (to try the tests against an older build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::folder_text;
using wholerun::in_html;
using wholerun::in_rtf;

const std::string source_dir = QL_SOURCE_DIR;
const std::string fixture_dir = QL_TEST_DATA "/constructs";

struct Result {
    int status = -1;
    std::string log;
};

// qlrun with args, started in the folder cwd; the output streams are read into the log.
Result run_qlrun(const testsupport::TempDir& dir, const std::string& cwd,
                 const std::vector<std::string>& args) {
    fs::create_directories(cwd);
    wholerun::QlRun run(dir);
    run.cwd = cwd;
    Result r;
    r.status = run.run(args);
    r.log = run.log;
    return r;
}

// A project with the example's settings, one header and a script.
std::string small_project(const testsupport::TempDir& dir, const std::string& header,
                          const std::string& script) {
    fs::create_directories(dir.file("p/src"));
    fs::copy_file(source_dir + "/examples/shapes/shapes.qlp", dir.file("p/p.qlp"));
    dir.write("p/src/a.h", header);
    dir.write("p/manual.qlk", script);
    return dir.file("p/p.qlp");
}

const char* const plain_script = "@document <output=manual>\n@outfilter\n";

// ---- Every construct ----------------------------------------------------------------------

class Constructs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        const std::string proj = dir->file("constructs");
        fs::copy(fixture_dir, proj, fs::copy_options::recursive);
        // Started elsewhere: the script and its include are found from the project.
        result = run_qlrun(*dir, dir->file("elsewhere"),
                           {proj + "/constructs.qlp", "htm", "rtf", "hlp"});
        logs = result.log;
        for (const char* name : {"ana.log", "htm.log", "rtf.log", "hlp.log"})
            logs += testsupport::read_file(proj + "/out/" + name);
        html = folder_text(proj + "/out/htm", ".htm");
        rtf = testsupport::read_file(proj + "/out/rtf/manual.rtf");
        atc = testsupport::read_file(proj + "/out/manual.atc");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static testsupport::TempDir* dir;
    static Result result;
    static std::string logs, html, rtf, atc;
};

testsupport::TempDir* Constructs::dir = nullptr;
Result Constructs::result;
std::string Constructs::logs, Constructs::html, Constructs::rtf, Constructs::atc;

// The one error is the help compiler that Linux lacks; it makes the status 1.
TEST_F(Constructs, RunSucceedsWithoutErrors) {
    EXPECT_EQ(result.status, 1) << result.log;
    EXPECT_EQ(count(result.log, "ERROR 2513"), 1) << result.log;
    EXPECT_EQ(count(result.log, "qlrun: the hlp output logged errors"), 1) << result.log;
    EXPECT_EQ(error_lines(logs), "") << logs;
    EXPECT_FALSE(html.empty());
    EXPECT_FALSE(rtf.empty());
    EXPECT_TRUE(fs::exists(dir->file("constructs/out/hlp/manual.rtf")));
}

// Each construct carries a word of its own; every word is read in the pages and the RTF file.
TEST_F(Constructs, EveryConstructShowsItsText) {
    const char* const in_both[] = {
        // Free text unit: headline with markup, sub-headings, subtitles, index entries.
        "hdlword", "hdldfnword", "hdlxeword", "hdlemword", "freeboldword", "backtooverviewword",
        "subonetitleword", "subtwotitleword", "subthreetitleword", "subtitleoneword",
        "subtitletwoword", "normaltextword", "freexeA", "freexeB", "freexeD",
        // Named units: classes, a method, a variable.
        "baseclassword", "widgetclassword", "drawword", "varword",
        // The function: headline, formats, code text, references, tabs and breaks, notes,
        // index entries, attributes, lists with verbatim text, tables, a citation, a link line.
        "funchdlword", "funcdfnword", "emword", "kbdword", "dfnword", "boldword", "italicword",
        "ttword", "ulword", "plainword", "fontsizeword", "fmtword", "codeword", "crefword",
        "bookmarkrefword", "ltabword", "ctabword", "rtabword", "endlword", "marnoteword",
        "footnoteword", "endnoteword", "threeA", "threeB", "fiveA", "fiveB", "fiveD", "public",
        "bulletoneword", "verbinitemword", "bullettwoword", "itemboldword", "numberoneword",
        "numbertwoword", "verbatimword", "cellaword", "cellbword", "cellcword", "celldword",
        "citedlineword", "linklineword", "returnword",
        // The script: unit templates, the table template's cells, headlines, prints.
        "tplhdlword", "tpldfnword", "tplxeword", "tpllinkword", "tpldescword", "tplretword",
        "tplnoteword", "tplxeA", "tplxeB", "tplcrefword", "tplclassword", "semword",
        "skbdword", "sboldword", "sitalicword", "sttword", "splainword", "sulword", "sfontword",
        "sfmtword", "sdfnword", "scodeword", "screfword", "sltabword", "sctabword",
        "srtabword", "sendlword", "sendpword", "smarnoteword", "sfootnoteword",
        "sendnoteword", "sxeA", "sxeB", "s5B", "s5D", "scripthdlword", "shdlemword",
        "shdlcodeword", "shdldfnword", "shdlxeword", "shdlnoteword", "headleftword",
        "headdfnword", "srclinkword", "helperword",
    };
    for (const char* word : in_both) {
        EXPECT_NE(html.find(word), std::string::npos) << "HTML lacks " << word;
        EXPECT_NE(rtf.find(word), std::string::npos) << "RTF lacks " << word;
    }
    // The right head line and the foot line are print lines: the RTF file has them. Their
    // index entries are left out, as every page repeats them.
    for (const char* word : {"headrightword", "footword"})
        EXPECT_NE(rtf.find(word), std::string::npos) << "RTF lacks " << word;
    // Nothing of the markup is left over as text.
    for (const char* raw : {"@plain", "@_ql", "\\@", "\xC2"}) {
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
        EXPECT_EQ(rtf.find(raw), std::string::npos) << raw;
    }
}

// ---- One seam each -----------------------------------------------------------------------

TEST(Seams, PlainTextReachesThePagesUnchanged) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir, "/* @function\n   Does @plain{plainword} things. */\nint f(int x);\n",
        "@document <output=manual>\n@hdline{Head @plain{scriptplainword}}\n@outfilter\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf"});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
    EXPECT_NE(html.find("Does plainword things."), std::string::npos) << html;
    EXPECT_NE(html.find("Head scriptplainword"), std::string::npos) << html;
    const std::string rtf = testsupport::read_file(dir.file("p/out/rtf/manual.rtf"));
    EXPECT_NE(rtf.find("plainword"), std::string::npos);
}

// Definitions, index entries and bookmarks in every kind of head line.
TEST(Seams, MarkersOfHeadLinesBecomeBookmarksAndIndexEntries) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir,
        "/* @function\n"
        "   @hdline{f @dfn{cmtdfn} @xe<{cmtxe}> @bookmark<cmtbm> @hid<cmthid>}\n"
        "   Does things, see @cref<cmtbm>{backlink}. */\n"
        "int f(int x);\n",
        "@bdef_unittpl<U>\n@hdline{$name @xe<{tplxe}>}\n@description{About}\n@edef\n"
        "@bdef_secttpl<S>\n@headprint{Head @xe<{headxe}>}\n@footprint{Foot @dfn{footdfn}}\n"
        "@unittpl<function><U>\n@edef\n"
        "@document <output=manual>\n@section<template=S>\n"
        "@hdline{Doc @dfn{docdfn} @xe<{docxe}>}\n@outfilter\n");
    dir.write("p/src/b.h", "/* @function\n   Other. */\nint g(int x);\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm"});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    EXPECT_EQ(atc.find("@_ql"), std::string::npos) << atc;
    EXPECT_EQ(count(atc, "@bkmk<CMTBM>"), 1) << atc;
    const std::string index = testsupport::read_file(dir.file("p/out/htm/manual_idx.htm"));
    for (const char* entry : {"cmtdfn", "cmtxe", "docdfn", "docxe", "tplxe"})
        EXPECT_NE(index.find(entry), std::string::npos) << entry << "\n" << index;
    // Every page repeats the print lines: they keep their text without index entries.
    EXPECT_EQ(index.find("headxe"), std::string::npos) << index;
    EXPECT_EQ(index.find("footdfn"), std::string::npos) << index;
    const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
    EXPECT_NE(html.find("footdfn"), std::string::npos);
    EXPECT_NE(html.find("#CMTBM\">backlink</A"), std::string::npos) << html;
}

TEST(Seams, VerbatimBlockStaysInItsListItem) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(dir,
                                          "/* @function\n"
                                          "   Does things:\n"
                                          "   - itemoneword\n"
                                          "     @b_verbatim\n"
                                          "     verbword line\n"
                                          "     @e_verbatim\n"
                                          "     itemonemore\n"
                                          "   - itemtwoword\n"
                                          "   Done. */\n"
                                          "int f(int x);\n",
                                          plain_script);
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf"});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
    const std::size_t one = html.find("itemoneword"), verb = html.find("verbword line"),
                      more = html.find("itemonemore"), two = html.find("itemtwoword");
    ASSERT_NE(two, std::string::npos) << html;
    EXPECT_LT(one, verb);
    EXPECT_LT(verb, more);
    EXPECT_LT(more, two);
    // Still inside the first item: its one end tag ("</LI >") comes after all of it.
    const std::string first_item = html.substr(one, two - one);
    EXPECT_EQ(first_item.find("</LI"), first_item.rfind("</LI")) << first_item;
    EXPECT_GT(first_item.find("</LI"), more - one) << first_item;
    EXPECT_NE(first_item.find("</LI"), std::string::npos) << first_item;
    EXPECT_NE(testsupport::read_file(dir.file("p/out/rtf/manual.rtf")).find("verbword line"),
              std::string::npos);
}

// The inner note is reported at its comment, its text stays in the outer note.
TEST(Seams, NestedNoteIsReportedAtItsSourceAndTheManualIsWritten) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir,
        "/* @function\n   Does @marnote{outerword @footnote{innerword}} things. */\n"
        "int f(int x);\n",
        "@document <output=manual>\n@hdline{Head @footnote{a @endnote{scriptinner}}}\n"
        "@outfilter\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf"});
    EXPECT_EQ(count(r.log, dir.file("p/src/a.h") +
                               "(2): ERROR 207: Illegal element in text parameter or subject line"),
              1) << r.log;
    EXPECT_EQ(count(r.log, dir.file("p/manual.qlk") +
                               "(2): ERROR 207: Illegal element in text parameter or subject line"),
              1) << r.log;
    EXPECT_EQ(count(r.log, "1012"), 0) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 2) << r.log;
    // The error counts against the run's status, but the outputs are written.
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_EQ(count(r.log, "the htm output failed"), 0) << r.log;
    const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
    EXPECT_NE(html.find("outerword innerword"), std::string::npos) << html;
    EXPECT_NE(html.find("scriptinner"), std::string::npos) << html;
    EXPECT_NE(testsupport::read_file(dir.file("p/out/rtf/manual.rtf")).find("innerword"),
              std::string::npos);
}

TEST(Seams, DocumentThatStartsWithAClassBlockGetsItsSection) {
    for (const char* block : {"@b_outclass<C>\n@outfilter\n@e_outclass\n",
                              "@b_outclassfilter\n@outfilter\n@e_outclassfilter\n"}) {
        SCOPED_TRACE(block);
        testsupport::TempDir dir;
        const std::string qlp = small_project(dir,
                                              "/* @class\n   A class classword. */\n"
                                              "class C {\npublic:\n"
                                              "    /* @method\n       A method methodword. */\n"
                                              "    void m();\n};\n",
                                              std::string("@document <output=manual>\n") + block);
        const Result r = run_qlrun(dir, dir.path(), {qlp, "htm"});
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(error_lines(r.log), "") << r.log;
        const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
        EXPECT_NE(html.find("classword"), std::string::npos) << r.log;
        EXPECT_NE(html.find("methodword"), std::string::npos) << r.log;
    }
}

// "´" written in UTF-8 marks code text and reference lists in a script, as in comments.
TEST(Seams, Utf8AccentOfAScript) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir, "/* @function\n   Does things. */\nint f(int x);\n",
        "@document <output=manual>\n"
        "@hdline{Uses \xC2\xB4\xC2\xB4" "f\xC2\xB4\xC2\xB4 and \xC2\xB4" "codeword\xC2\xB4 "
        "in caf\xC3\xA9 \xC3\xB4}\n@outfilter\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm"});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    EXPECT_NE(atc.find("@cref<main><"), std::string::npos) << atc;
    EXPECT_NE(atc.find("@code{codeword} "), std::string::npos) << atc;
    EXPECT_NE(atc.find("caf\xC3\xA9 \xC3\xB4"), std::string::npos) << atc;
    EXPECT_EQ(count(atc, "\xC2"), 0) << atc;
}

// Characters that the master gives a meaning (its commands, blocks, parameters and escapes)
// in code text and reference lists are written there as text: the pages show them as
// written.
TEST(Seams, CodeTextWithMasterCharactersIsShownAsWritten) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(dir,
                                          "/* @function\n"
                                          "   Type \xB4@\xB4 to start a command.\n"
                                          "   Close with \xB4}\xB4 at the end.\n"
                                          "   Mail \xB4\xB4user@host\xB4\xB4 now.\n"
                                          "   Keep \xB4{a, b>\\c\xB4 as it is. */\n"
                                          "int f(int x);\n",
                                          "@document <output=manual>\n"
                                          "@hdline{Script \xB4x}{@y\xB4 and \xB4\xB4s@t\xB4\xB4}\n"
                                          "@outfilter\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf"});
    EXPECT_EQ(count(r.log, "output failed"), 0) << r.log;
    // The reference lists name no unit: documentation errors, which keep the status.
    EXPECT_EQ(r.status, 0) << r.log;
    const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
    for (const char* shown : {"Type <CODE >@</CODE >", "Close with <CODE >}</CODE >", "user@host",
                              "<CODE >{a, b&gt;\\c</CODE >", "<CODE >x}{@y</CODE >", "s@t"})
        EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
    const std::string rtf = testsupport::read_file(dir.file("p/out/rtf/manual.rtf"));
    for (const char* shown : {"Type ", "to start a command", "user@host", "s@t"})
        EXPECT_NE(rtf.find(shown), std::string::npos) << shown;
}

// Every character the master gives a meaning, in every text construct of the comments and
// of the script: whatever the analysis writes, each output reads its master to the end, and
// the words on both sides of the character reach the pages.
TEST(Seams, MasterCharactersInEveryTextConstructKeepTheMasterReadable) {
    struct Construct {
        const char* comment;  // "X" stands for the character, "N" for the construct's number
        const char* script;
    };
    const Construct constructs[] = {
        {"plainNa X plainNb", "@hdline{hdlNa X hdlNb}"},
        {"@em{emNa X emNb}", "@hdline{@b{boldNa X boldNb}}"},
        {"\xB4" "codeNa X codeNb\xB4", "@hdline{\xB4scodeNa X scodeNb\xB4}"},
        {"\xB4\xB4refNaXrefNb\xB4\xB4", "@hdline{\xB4\xB4srefNaXsrefNb\xB4\xB4}"},
        {"@xe<{xeNa X xeNb}> xewordN", "@hdline{@xe<{sxeNa X sxeNb}> sxewordN}"},
        {"@cref<crefNaXcrefNb>", "@hdline{@cref<screfNaXscrefNb>}"},
        {"@cref<t>{labelNa X labelNb}", "@hdline{@cref<t>{slabelNa X slabelNb}}"},
        {"@ul{ulwordN}<ulNaXulNb>", "@hdline{@ul{sulwordN}<sulNaXsulNb>}"},
        {"@footnote{noteNa X noteNb}", "@hdline{@footnote{snoteNa X snoteNb}}"},
        {"@hdline{headNa X headNb}", "@headprint{printNa X printNb}"},
        {"\n@b_verbatim\nverbNa X verbNb\n@e_verbatim\n", "@hdline{@dfn{sdfnNa X sdfnNb}}"},
        {"@dfn{dfnNa X dfnNb}", "@hdline{@tt{sttNa X sttNb}}"},
    };
    for (const char special : std::string("@\\{}<>,")) {
        const std::string x(1, special);
        SCOPED_TRACE("character " + x);
        std::string comment = "/* @function\n   Does things.\n", script, print;
        std::vector<std::string> words;
        int n = 0;
        for (const Construct& c : constructs) {
            const std::string num = std::to_string(++n);
            auto fill = [&](std::string text) {
                for (std::size_t at; (at = text.find('X')) != std::string::npos;)
                    text.replace(at, 1, x);
                for (std::size_t at; (at = text.find('N')) != std::string::npos;)
                    text.replace(at, 1, num);
                return text;
            };
            comment += "   " + fill(c.comment) + "\n";
            (std::string(c.script).rfind("@headprint", 0) == 0 ? print : script) +=
                fill(c.script) + "\n";
        }
        comment += "*/\nint f(int x);\n";
        testsupport::TempDir dir;
        const std::string qlp = small_project(
            dir, comment,
            "@bdef_secttpl<S>\n" + print + "@edef\n@document <output=manual>\n" +
                "@section<template=S>\n" + script + "@outfilter\n");
        const Result r = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf"});
        EXPECT_EQ(count(r.log, "output failed"), 0) << r.log;
        EXPECT_EQ(count(r.log, "FATAL"), 0) << r.log;
        EXPECT_EQ(count(r.log, ".atc("), 0) << r.log;
        const std::string html = folder_text(dir.file("p/out/htm"), ".htm");
        const std::string rtf = testsupport::read_file(dir.file("p/out/rtf/manual.rtf"));
        // Where a language reads the character as its own syntax (a brace in an index entry,
        // a comma in a parameter), it reports an error and that construct may go: only the
        // constructs that take it as text are looked for.
        for (const char* word :
             {"plain1a", "plain1b", "em2a", "em2b", "code3a", "code3b", "scode3a", "scode3b",
              "ref4a", "ref4b", "cref6a", "cref6b", "label7a", "label7b", "slabel7a", "slabel7b",
              "note9a", "note9b", "snote9a", "snote9b", "head10a", "head10b", "verb11a",
              "verb11b", "sdfn11a", "sdfn11b", "dfn12a", "dfn12b", "stt12a", "stt12b"}) {
            EXPECT_NE(html.find(word), std::string::npos) << "HTML lacks " << word;
            EXPECT_NE(rtf.find(word), std::string::npos) << "RTF lacks " << word;
        }
    }
}

// ---- Constructs that write text into the master ---------------------------------------

// The manual of a small project in every output: HTML pages, the RTF document and the
// topic file of the WinHelp sources.
struct Manual {
    Result run;
    std::string html, rtf, hlp;
};

Manual every_output(const testsupport::TempDir& dir, const std::string& qlp) {
    Manual m;
    m.run = run_qlrun(dir, dir.path(), {qlp, "htm", "rtf", "hlp"});
    m.html = folder_text(dir.file("p/out/htm"), ".htm");
    m.rtf = testsupport::read_file(dir.file("p/out/rtf/manual.rtf"));
    m.hlp = testsupport::read_file(dir.file("p/out/hlp/manual.rtf"));
    return m;
}

void expect_masters_read(const Result& r) { wholerun::expect_masters_read(r.log); }

// Quoted lines of source are code: every character the master reads as markup is shown.
TEST(Seams, QuotedSourceIsShownAsWrittenInEveryOutput) {
    testsupport::TempDir dir;
    const char* const lines[] = {
        "const char* m = \"x@y\";",
        "const char* p = \"a\\\\b\";",
        "int g(int a) { return a < 2 ? a : (a > 3, 1); }",
        "struct S { int s; };",
    };
    std::string quoted;
    for (const char* l : lines)
        quoted += std::string(l) + "\n";
    const std::string qlp = small_project(dir,
                                          "/* @function\n   Quotes the code:\n   @cite<c>\n*/\n"
                                          "int f(int x);\n"
                                          "/* @b_cite<c> */\n" +
                                              quoted + "/* @e_cite */\n",
                                          "@bdef_unittpl<U>\n@description{Text}\n@cite<c>\n@edef\n"
                                          "@bdef_secttpl<S>\n@unittpl<function><U>\n@edef\n"
                                          "@document <output=manual>\n@section<template=S>\n"
                                          "@outfilter\n");
    const Manual m = every_output(dir, qlp);
    expect_masters_read(m.run);
    EXPECT_EQ(error_lines(m.run.log), "") << m.run.log;
    // Quoted by the comment and by the unit template (of each function, the quoted one too).
    for (const char* l : lines) {
        EXPECT_GE(count(m.html, in_html(l)), 2) << l << "\n" << m.html;
        EXPECT_GE(count(m.rtf, in_rtf(l)), 2) << l;
        EXPECT_GE(count(m.hlp, in_rtf(l)), 2) << l;
    }
}

// The text of every subentry keeps a brace and the other characters of the master as text.
TEST(Seams, SubentryTextWithMasterCharactersIsShownAsWritten) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(dir,
                                          "/* @function\n"
                                          "   @sline a}b and c{d\n"
                                          "   @description e}f, g{h> i<j\n"
                                          "   @comment k}l\n"
                                          "   @return o}p\n"
                                          "*/\n"
                                          "int f(int x);\n"
                                          "/* @function\n   @sli}m{n\n   @des q}r */\n"
                                          "int g(int y);\n",
                                          plain_script);
    const Manual m = every_output(dir, qlp);
    expect_masters_read(m.run);
    // The example permits neither "@sline" nor "@comment" for a function: documentation
    // errors, which keep the subentries in the manual.
    EXPECT_EQ(count(error_lines(m.run.log), "ERROR"), count(m.run.log, "DOC ERROR 331")) << m.run.log;
    for (const char* shown : {"a}b and c{d", "e}f, g{h> i<j", "k}l", "o}p", "}m{n", "q}r"}) {
        EXPECT_NE(m.html.find(in_html(shown)), std::string::npos) << shown << "\n" << m.html;
        EXPECT_NE(m.rtf.find(in_rtf(shown)), std::string::npos) << shown;
        EXPECT_NE(m.hlp.find(in_rtf(shown)), std::string::npos) << shown;
    }
}

// A row or column mark of 1 would mark every row: the outputs take no such mark, so the
// analysis reports it where it is written, leaves it out and the table reaches the manual.
// So with a column definition that has more than a width.
TEST(Seams, TableMarkOfOneIsReportedAtItsCommentAndTheTableIsWritten) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(dir,
                                          "/* @function\n"
                                          "   A table:\n"
                                          "   @b_table @columns<3cm,3cm> @markrows<1>\n"
                                          "   @markcolumns<first,1>\n"
                                          "   @row @cell{cellaword} @cell{cellbword}\n"
                                          "   @row @cell{cellcword} @cell{celldword}\n"
                                          "   @e_table\n"
                                          "   @b_table<t> @row @cell{celleword} @e_table\n"
                                          "   @b_table @columns<2 cm x> @row @cell{y} @e_table\n"
                                          "*/\n"
                                          "int f(int x);\n",
                                          "@bdef_table<t>\n@columns<3cm>\n@markrows<2,1>\n@edef\n"
                                          "@document <output=manual>\n@outfilter\n");
    const Manual m = every_output(dir, qlp);
    expect_masters_read(m.run);
    const std::string at_header = dir.file("p/src/a.h") + "(", at_script = dir.file("p/manual.qlk");
    EXPECT_EQ(count(m.run.log, "ERROR 173: Invalid markup specification: 1"), 3) << m.run.log;
    EXPECT_EQ(count(m.run.log, at_header + "3): ERROR 173"), 1) << m.run.log;
    EXPECT_EQ(count(m.run.log, at_header + "4): ERROR 173"), 1) << m.run.log;
    EXPECT_EQ(count(m.run.log, at_script + "(3): ERROR 173"), 1) << m.run.log;
    // A column the outputs cannot read is reported too; its table has no cell left to show.
    EXPECT_EQ(count(m.run.log, at_header + "9): ERROR 172: Invalid column definition: 2 cm x"), 1)
        << m.run.log;
    EXPECT_EQ(m.run.status, 1) << m.run.log;
    for (const char* word : {"cellaword", "cellbword", "cellcword", "celldword", "celleword"}) {
        EXPECT_NE(m.html.find(word), std::string::npos) << word;
        EXPECT_NE(m.rtf.find(word), std::string::npos) << word;
        EXPECT_NE(m.hlp.find(word), std::string::npos) << word;
    }
}

// A script and its include found from the project, whatever folder qlrun starts in; an
// include that is missing makes the run fail.
TEST(Seams, IncludeOfAScriptIsFoundBesideTheScript) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir, "/* @function\n   Does things. */\nint f(int x);\n",
        "#include \"common.qlk\"\n@document <output=manual>\n@section<template=S>\n"
        "@outfilter\n");
    dir.write("p/common.qlk", "@bdef_secttpl<S>\n@headprint{includedheadword}\n@edef\n");
    const Result r = run_qlrun(dir, dir.file("elsewhere"), {qlp, "htm"});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    EXPECT_NE(folder_text(dir.file("p/out/htm"), ".htm").find("includedheadword"),
              std::string::npos);

    // A missing include and one that is a folder: neither can be read.
    fs::create_directories(dir.file("p/folder.qlk"));
    for (const char* name : {"missing.qlk", "folder.qlk"}) {
        SCOPED_TRACE(name);
        dir.write("p/manual.qlk",
                  "#include \"" + std::string(name) + "\"\n" + std::string(plain_script));
        const Result failed = run_qlrun(dir, dir.file("elsewhere"), {qlp, "htm"});
        EXPECT_EQ(failed.status, 1) << failed.log;
        EXPECT_NE(failed.log.find("ERROR 20: Cannot read from file: " + dir.file("p/") + name),
                  std::string::npos) << failed.log;
    }
}

// The master announces each written unit once: a class counts once, and a section whose
// file is refused counts none of its units.
TEST(Seams, UnitCountOfTheMaster) {
    testsupport::TempDir dir;
    const std::string qlp = small_project(
        dir,
        "/* @class\n   A class. */\nclass C {\npublic:\n"
        "    /* @method\n       A method. */\n    void m();\n};\n"
        "/* @function\n   A function. */\nint f(int x);\n",
        "@document <output=manual>\n"
        "@section<output=one>\n@b_outclassfilter\n@outfilter\n@e_outclassfilter\n"
        "@section<output=one>\n@filter<UNITTYPE == function>\n@outfilter\n");
    const Result r = run_qlrun(dir, dir.path(), {qlp});
    EXPECT_EQ(count(r.log, "ERROR 21: Cannot write to file: "), 1) << r.log;
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    EXPECT_NE(atc.find("@unitcount<2>"), std::string::npos) << atc;
}

}  // namespace
