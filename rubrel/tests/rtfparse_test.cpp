/*
 * Checks the way from RTF text to a tree, first with the scanner alone, then with parser and
 * scanner together. Input passes through a file, since both take a gSrcFile. The parser is given
 * its target tree and input, then parser and scanner are both reset, and only then does parse()
 * run. It returns 0 for a complete tree and 1 after a logged syntax error, while a stack overflow
 * is thrown. Trees are compared as the text that dump() makes of them.
 */
#include "rubrel/rtfparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "rr_parse.h"
#include "rr_scan.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

using rubreltest::dump;

// Reads until lex() returns 0 at the end of the input, and writes each token as number:text with a
// blank between tokens.
std::string tokens(const std::string& path) {
    rr_scan s(1024);
    s.set_infile(gSrcFile(path));
    s.reset();
    std::string out;
    for (int t; (t = s.lex()) != 0;)
        out += (out.empty() ? "" : " ") + std::to_string(t) + ":" + s.text();
    return out;
}

class RtfScan : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(RtfScan, Tokens) {
    struct Case {
        const char* in;
        const char* want;
    };
    // One blank after a control word or its number belongs to that token, so "\fs20 Hi" gives 262
    // with the text "20 ". A tab does not. Plain text comes as one 264 per character. Control
    // words and \' escapes are known in lower case only: in \B and \'E4 the backslash itself
    // becomes text. A minus sign starts a number only before a digit.
    const Case cases[] = {
        {"{\\fs20 Hi}", "257:{ 260:\\fs 262:20  264:H 264:i 258:}"},
        {"\\par\\pard", "259:\\par 259:\\pard"},
        {"\\b text", "259:\\b  264:t 264:e 264:x 264:t"},
        {"\\li-360", "260:\\li 262:-360"},
        {"\\{\\}\\\\", "264:\\{ 264:\\} 261:\\\\"},
        {"\\'e4\\'E4", "261:\\'e4 264:\\ 264:' 264:E 262:4"},
        {"{\\*\\bkmkstart x}", "257:{ 263:\\* 259:\\bkmkstart  264:x 258:}"},
        {"a-b -5x", "264:a 264:- 264:b 264:  262:-5 264:x"},
        {"\\b\tx\n\\B", "259:\\b 264:\t 264:x 264:\\ 264:B"},
        {"\\~\\-\\:\\_", "261:\\~ 261:\\- 261:\\: 261:\\_"},
        {"", ""},
        {"\n\n\r\n", ""},
        // A lone CR is no text, as an LF is not: "\fonttbl" and the group after it stay apart.
        {"\\b\ra\r", "259:\\b 264:a"},
        {"{\\fonttbl\r{\\f0 A;}}", "257:{ 259:\\fonttbl 257:{ 260:\\f 262:0  264:A 264:; 258:} 258:}"},
        {"\xe4\xff", "264:\xe4 264:\xff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(dir.write("t.rtf", c.in)), c.want) << c.in;
}

TEST_F(RtfScan, LineOfTokenAfterLineEnd) {
    rr_scan s(1024);
    s.set_infile(gSrcFile(dir.write("t.rtf", "{a\r\nb\n\nc}")));
    s.reset();
    std::vector<int> lines;
    for (int t; (t = s.lex()) != 0;)
        lines.push_back(s.line());
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 2, 4, 4}));
}

TEST_F(RtfScan, LongControlWordPasses) {
    rr_scan s(1024);
    // The word is far longer than the 1024 handed to the scanner, and has to arrive whole as one
    // token.
    const std::string word = "\\" + std::string(100000, 'a');
    s.set_infile(gSrcFile(dir.write("t.rtf", "{" + word + "}")));
    s.reset();
    EXPECT_EQ(s.lex(), 257);
    EXPECT_NE(s.lex(), 0);
    EXPECT_EQ(s.text(), word);
}

// What one parse gives: the tree is filled in only when the result is 0, and the reports have the
// path of the temporary file taken out.
struct Parsed {
    int result;
    std::string tree;
    std::string reports;
};

class RtfParse : public ::testing::Test {
protected:
    Parsed parse_text(const std::string& text) {
        std::string path = dir.write("t.rtf", text);
        // Cleared for each text, so that the reports returned belong to this parse alone.
        log.got.clear();
        rtf_tree t;
        rr_parse p(150);
        p.target(&t);
        p.set_infile(gSrcFile(path));
        p.reset();
        p.scanner()->reset();
        int r = p.parse();
        // Taking the path out leaves "(1): ERROR ...", which stays the same whatever the temporary
        // folder is called.
        return {r, r == 0 ? dump(t) : std::string(), log.lines(path)};
    }

    testsupport::TempDir dir;
    rubreltest::LogCapture log;
};

TEST_F(RtfParse, GroupTrees) {
    struct Case {
        const char* in;
        const char* want;
    };
    // In a dump the children stand in parentheses, and the outer closing brace follows the opening
    // one as its sibling. G is an inner group, [n] the kind that rtf_control_kind() gives, and =n
    // the parameter. A blank before the bracket, as in "\b [1]", is the one the scanner kept with
    // the word. Neighbouring characters, digits and escapes are joined into one text.
    const Case cases[] = {
        {"{\\rtf1 Hi}", "\"{\"(\\rtf[1]=1 \"Hi\") \"}\""},
        {"{{\\b bold}x}", "\"{\"(G(\\b [1] \"bold\") \"x\") \"}\""},
        {"{\\stylesheet{\\s1\\fs20 Normal;}}",
         "\"{\"(\\stylesheet[14] G(\\s[15]=1 \\fs[1]=20 \"Normal;\")) \"}\""},
        {"{{\\*\\generator x;}}", "\"{\"(G(* \\generator [1] \"x;\")) \"}\""},
        {"{\\li-360 }", "\"{\"(\\li[1]=-360) \"}\""},
        {"{}", "\"{\" \"}\""},
        {"{{}{\\*}}", "\"{\"(G G(*)) \"}\""},
        {"{a\\'e4\\{12 b\\par\n c}", "\"{\"(\"a\\'e4\\{12 b\" \\par[38] \" c\") \"}\""},
        {"{\\colortbl;\\red255\\green0\\blue0;}",
         "\"{\"(\\colortbl[10] \";\" \\red[11]=255 \\green[12]=0 \\blue[13]=0 \";\") \"}\""},
        {"{\\paperw11906 \\margl1134\\pgwsxn5 \\cols2}",
         "\"{\"(\\paperw[26]=11906 \\margl[28]=1134 \\pgwsxn[26]=5 \\cols[33]=2) \"}\""},
        {"{{{{x}}}}\n\n", "\"{\"(G(G(G(\"x\")))) \"}\""},
    };
    for (const Case& c : cases) {
        Parsed p = parse_text(c.in);
        EXPECT_EQ(p.result, 0) << c.in;
        EXPECT_EQ(p.tree, c.want) << c.in;
        EXPECT_EQ(p.reports, "") << c.in;
    }
}

TEST_F(RtfParse, SyntaxErrors) {
    struct Case {
        const char* in;
        const char* want;
    };
    // The token named is the first that cannot follow. After the outer group even a blank is an
    // error, though line ends are not, as they give no token. Token texts are cut to 20 characters
    // and "...", as the last case shows.
    const Case cases[] = {
        {"{a}}", "(1): ERROR 11: Syntax error with token: #258 \"}\""},
        {"{a} ", "(1): ERROR 11: Syntax error with token: #264 \" \""},
        {"{a", "(1): ERROR 11: Syntax error with token: #0 \"end of file\""},
        {"x{}", "(1): ERROR 11: Syntax error with token: #264 \"x\""},
        {"{\\b\\*x}", "(1): ERROR 11: Syntax error with token: #263 \"\\*\""},
        {"{}\n{}", "(2): ERROR 11: Syntax error with token: #257 \"{\""},
        {"{\\bbbbbbbbbbbbbbbbbbbbbbbbb}}",
         "(1): ERROR 11: Syntax error with token: #258 \"}\""},
        {"{a}\\abcdefghijklmnopqrstuvwxyz",
         "(1): ERROR 11: Syntax error with token: #259 \"\\abcdefghijklmnopqrs...\""},
    };
    for (const Case& c : cases) {
        Parsed p = parse_text(c.in);
        EXPECT_EQ(p.result, 1) << c.in;
        EXPECT_EQ(p.reports, c.want) << c.in;
    }
}

TEST_F(RtfParse, WordTemplateFixture) {
    std::string path = std::string(QL_TEST_DATA) + "/template.rtf";
    rtf_tree t;
    rr_parse p(150);
    p.target(&t);
    p.set_infile(gSrcFile(path));
    p.reset();
    p.scanner()->reset();
    // The checks below walk the tree, so the test stops here if there is none.
    ASSERT_EQ(p.parse(), 0);
    EXPECT_EQ(log.lines(), "");

    // The groups directly inside the document, each shown by its first child.
    std::string groups;
    auto doc = t.begin();
    ASSERT_EQ((*doc)->text, "{");
    for (auto it = doc; it != t.end(); ++it) {
        if (it.depth() == 1 && (*it)->kind == RTF::kind_group) {
            // The iterator goes into a group before it passes on, so one step from a group reaches
            // its first child. This relies on the group having one.
            auto first = it;
            ++first;
            groups += (groups.empty() ? "" : " ") + std::string((*first)->text);
        }
    }
    EXPECT_EQ(groups, "\\fonttbl \\colortbl \\stylesheet \\* \\info \\field");

    std::string dumped = dump(t);
    for (const char* part :
         {"G(\\f[4]=1 \\fswiss[3] \\fcharset[3]=0 \\fprq[3]=2 \"Arial;\")",
          "G(* \\panose [3] \"02020603050405020304\")",
          "\\red[11]=255 \\green[12]=0 \\blue[13]=0 \";\"",
          "G(* \\cs[16]=10 \\additive [18] \"Default Paragraph Font;\")",
          "G(\\leveltext[1] \"\\'02\\'00.;\")",
          "G(\\title [1] \"Vorlage f\\'fcr Handb\\'fccher\")",
          "\\paperw[26]=11906 \\paperh[27]=16838",
          "\\facingp[29] \\sectd [1]",
          "\\sect [1] \\margl[28]=567 \\pard[1] \\plain [1] \\par [38]) \"}\""}) {
        EXPECT_NE(dumped.find(part), std::string::npos) << part;
    }
}

TEST_F(RtfParse, DeepNestingOverflowsTheStack) {
    // 61 levels are too many for a parser built with 150. The overflow leaves parse_text() as an
    // exception, not as result 1.
    std::string text = "{" + std::string(60, '{') + std::string(60, '}') + "}";
    try {
        parse_text(text);
        FAIL() << "no overflow";
    } catch (const gExcFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Stack overflow in the parser"), std::string::npos);
    }
    // Somewhat fewer than 50 levels fit.
    Parsed p = parse_text("{" + std::string(40, '{') + std::string(40, '}') + "}");
    EXPECT_EQ(p.result, 0);
}

TEST(RtfKind, ControlWords) {
    // A blank at the end is ignored but case counts: \Par gets 1, the same as \b, and not the 38
    // of \par. A backslash alone gives 0.
    EXPECT_EQ(rtf_control_kind("\\fonttbl"), 2);
    EXPECT_EQ(rtf_control_kind("\\f"), 4);
    EXPECT_EQ(rtf_control_kind("\\par "), 38);
    EXPECT_EQ(rtf_control_kind("\\lndscpsxn"), 32);
    EXPECT_EQ(rtf_control_kind("\\shidden"), 18);
    EXPECT_EQ(rtf_control_kind("\\Par"), 1);
    EXPECT_EQ(rtf_control_kind("\\"), 0);
    EXPECT_EQ(rtf_control_kind("\\b "), 1);
}

}  // namespace
