/*
 * Runs the documentation comment scanner over small sources and compares its tokens and warnings
 * with expected text. The fixture fills the global keyword table and options, which the scanner
 * reads. A body goes through comment(), which frames it, and then scan(), which writes a file,
 * runs a fresh scanner over it and prints the tokens as one line. Tests compare that line, search
 * the captured log, or do both. As keywords, options and the token value are global, the fixture
 * sets them up and clears them again around a test. The final test covers the splitting of a
 * keyword from its separator and needs no fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ana/keywords.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "doc_scan.h"
#include "logcapture.h"

namespace {

using namespace doc_scan_tokens;

// Labels used in the expected strings, some of them shorter than the constant, such as SUB for
// SUBENTRY_KWD. A token without an entry is printed by its number or character, so adding an entry
// here changes the strings the tests must expect.
const std::map<int, const char*> token_names = {
    {CODE_BEGIN, "CODE_BEGIN"}, {CODE_END, "CODE_END"}, {VARCODE_MARK, "VARCODE"},
    {COMMENT_BEGIN, "BEGIN"}, {KW_CLASS, "KW_CLASS"}, {SCOPE, "SCOPE"},
    {KW_CONSTRUCTOR, "KW_CONSTRUCTOR"}, {KW_DESTRUCTOR, "KW_DESTRUCTOR"},
    {COMMENT_END, "END"}, {PARAM_EQ, "EQ"}, {KW_EXPORT, "KW_EXPORT"},
    {KW_FUNCTION, "KW_FUNCTION"}, {PARAM_NE, "NE"}, {KW_PROCEDURE, "KW_PROCEDURE"},
    {SUBJECT, "SUBJECT"}, {SUBJECT_END, "SUBJECT_END"}, {KW_STRUCT, "KW_STRUCT"},
    {KW_TEMPLATE, "KW_TEMPLATE"}, {KW_UNION, "KW_UNION"}, {BASE_END, "BASE_END"},
    {PARENS, "PARENS"}, {TARGS_END, "TARGS_END"}, {DECL_NAME, "NAME"},
    {PARAM_TEXT, "PARAM"}, {TEXT, "TEXT"}, {UNIT_IDENT, "IDENT"}, {SLINE_KWD, "SLINE"},
    {SUBENTRY_KWD, "SUB"}, {UNIT_KWD, "UNIT"}, {TEXT_UNIT_KWD, "TEXT_UNIT"},
    {HEAD_OPEN, "HEAD_OPEN"}};

// The table is asked first, so a label wins over the numeric ranges. After that 286 becomes
// "cmd286", the code of a brace becomes '{' in quotes, and a number outside both ranges gets a "?"
// in front.
std::string token_name(int t) {
    auto it = token_names.find(t);
    if (it != token_names.end())
        return it->second;
    if (t >= 257 && t <= 333)
        return "cmd" + std::to_string(t);
    if (t > 0 && t < 256)
        return std::string("'") + static_cast<char>(t) + "'";
    return "?" + std::to_string(t);
}

// One row of the test keyword table. In the expected lines a word of kind 0 appears as UNIT, kind
// 1 as TEXT_UNIT and kind 2 as SUB. With idspec 1 a single IDENT follows, with 2 a declaration
// head made of NAME and related tokens. A row with slspec 1 can have a subject line, which slsep
// may introduce on the same line, as "-" does for @class.
struct Kw { const char* word; int kind; const char* seps; const char* sub; int idspec, slspec;
            const char* slsep; };

class DocScan : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        // Empties the table through the base class, so that the rows below are the only keywords a
        // test starts with.
        gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
        for (const Kw& k : std::vector<Kw>{
                 {"@func", 0, "", "", 1, 0, ""},
                 {"@brief", 0, ":", "", 0, 1, ":"},
                 {"@class", 0, "", "", 2, 1, "-"},
                 {"@method", 0, "", "", 2, 0, ""},
                 {"Function", 0, ":", "", 1, 0, ""},
                 {"@var", 0, ":", "", 1, 0, ""},
                 {"Returns", 2, "", "return", 0, 0, ""},
                 {"@text", 1, "", "", 0, 0, ""},
                 {"@param", 2, "", "param", 0, 0, ""},
                 {"See also", 2, ":", "seealso", 0, 0, ""},
                 {"@sline", 2, "", "sline", 0, 0, ""},
                 {"@code", 2, "", "code", 0, 0, ""}}) {
            // Each keyword gets a pattern of its own, because the three settings differ from row
            // to row.
            cRef<gSrcPattern> pat(new gSrcPattern);
            pat->idspec = k.idspec;
            pat->slspec = k.slspec;
            pat->slsep = k.slsep;
            gUEKeywords.insert(k.word, cRef<gKwd>(new gKwd(k.word, k.kind, k.seps, k.sub, pat)));
        }
        // The starting point for every test: "- " opens a list item, "-. " is plain text, and a
        // keyword of plain words does not start a unit after an empty line of a plain comment. The
        // Options test flips each of these.
        cMapObj& ana = Qapp::options.submap("ana");
        ana["auto_enum"] = cat::make_valobj(true);
        ana["auto_num"] = cat::make_valobj(false);
        ana["start_on_par"] = cat::make_valobj(false);
        // Goes with the LiteralSubentry test, which sets unit_type to "func" and expects the text
        // of @code to come out literally.
        Qapp::options.submap("unitconfig").submap("func")["code"] = cat::make_valobj(1);
    }
    // Undoes SetUp in the shared tables. doc_lval is cleared too, since it may still hold the text
    // or keyword of the last token, and the base class comes last, in reverse of SetUp.
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        Qapp::options["unitconfig"] = cRef<cObj>();
        gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
        doc_lval.clear();
        CapturedLog::TearDown();
    }
    // Must be called before the scan it should affect. The setting stays for later scans of the
    // same test and is dropped in TearDown.
    void option(const char* name, bool on) {
        Qapp::options.submap("ana")[name] = cat::make_valobj(on);
    }

    // The tokens of one file as a line: names, text values in quotes, keywords in brackets.
    std::string scan(const std::string& text, const char* file = "in.cpp") {
        doc_scan s(1024);
        s.set_infile(gSrcFile(dir.write(file, text)));
        s.reset();
        // Assigned after reset(), so that it holds for the first token whatever reset() clears.
        s.unit_type = unit_type;
        std::string out;
        // Bounds the loop should the scanner never return 0: at most 499 tokens are printed, and
        // the missing rest then makes the comparison fail.
        int guard = 0;
        for (int t; (t = s.lex()) != 0 && ++guard < 500;) {
            out += (out.empty() ? "" : " ") + token_name(t);
            // The value belongs to the token just returned, so it has to be read before the next
            // lex(). The test is for a text being set, not for its length, which is why an empty
            // one is printed as PARAM"".
            if (doc_lval.text)
                out += "\"" + std::string(*doc_lval.text) + "\"";
            if (doc_lval.kwd)
                out += "[" + std::string(doc_lval.kwd->name) + "]";
        }
        return out;
    }
    // One comment framed as the preprocessor frames it.
    std::string comment(const std::string& body, const char* file = "in.cpp") {
        // The code around the marks must give no tokens. The blank before the end mark is scanned
        // with the body, which explains the TEXT" " before END in so many expected lines.
        return scan("int a; @_qlbcom " + body + " @_qlecom \nint b;\n", file);
    }

    testsupport::TempDir dir;
    // Empty unless a test sets it; scan() passes it to the scanner it creates.
    gString unit_type;
};

// Covers the main token forms, one body a row. Text before any unit gives no tokens, so "plain
// words" is just BEGIN END. In unit text a run of blanks becomes one TEXT" ", but a line feed and
// the blanks after it give one each. An empty line gives cmd286, except in a table, where "a" and
// "b" follow each other directly. An unknown "@" word comes back with a backslash before it.
TEST_F(DocScan, Tokens) {
    struct Case { const char* body; const char* want; };
    // Some literals are split right after a hex escape, as in "\xB4" "a": the letter is a hex
    // digit and would otherwise be read as part of the escape. A single accent or 0xEF byte
    // delimits code, a doubled one a list of variables. Verbatim text keeps its line feeds, gets
    // "@" and "," escaped, and is not ended by an escaped end command.
    const std::vector<Case> cases = {
        {"plain words", "BEGIN END"},
        {"@brief: the subject",
         "BEGIN UNIT[@brief] SUBJECT TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"subject\" TEXT\" \" END"},
        {"@func f text", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"text\" TEXT\" \" END"},
        {"@func ~ Vec text", "BEGIN UNIT[@func] IDENT\"~Vec\" TEXT\" \" TEXT\"text\" TEXT\" \" END"},
        {"Function: f", "BEGIN UNIT[Function] IDENT\"f\" TEXT\" \" END"},
        {"@text Intro body", "BEGIN TEXT_UNIT[@text] NAME\"Intro\" TEXT\" \" TEXT\"body\" TEXT\" \" END"},
        {"@func f\nSee also: g",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[See also] TEXT\" \" TEXT\"g\" TEXT\" \" END"},
        // As long as the longest keyword but for its white space.
        {"@func f\nSee \t  also: g",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[See also] TEXT\" \" TEXT\"g\" TEXT\" \" END"},
        {"@func f\na  b\n c", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"a\" TEXT\" \" TEXT\"b\" "
                              "TEXT\" \" TEXT\" \" TEXT\"c\" TEXT\" \" END"},
        {"@func f\na\n\nb", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"a\" cmd286 TEXT\"b\" "
                           "TEXT\" \" END"},
        {"@func f @b_table\na\n\nb @e_table",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd260 TEXT\"a\" TEXT\"b\" cmd279 TEXT\" \" END"},
        {"@func f\n- item", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd287 TEXT\"item\" TEXT\" \" END"},
        {"@func f\n-. item", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"-.\" TEXT\" \" "
                            "TEXT\"item\" TEXT\" \" END"},
        {"@func f @param - x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[@param] cmd287 "
                               "TEXT\"x\" TEXT\" \" END"},
        {"@func f @nothing x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"\\@nothing\" TEXT\" \" "
                               "TEXT\"x\" TEXT\" \" END"},
        {"@func f @em{a  b}.", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd282 '{' TEXT\"a b\" '}' "
                               "TEXT\".\" TEXT\" \" END"},
        {"@func f @cref<g> x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd271 '<' PARAM\"g\" '>' "
                               "TEXT\" \" TEXT\"x\" TEXT\" \" END"},
        {"@func f @em\\<x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd282 TEXT\"<x\" TEXT\" \" END"},
        {"@func f @cref<a == b, c != $curdate>",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd271 '<' PARAM\"a\" EQ PARAM\"b\" ',' "
         "PARAM\"c\" NE PARAM\"\" PARAM\"$curdate\" '>' TEXT\" \" END"},
        {"@func f \xB4x + y\xB4 z", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" CODE_BEGIN TEXT\"x + y\" "
                                   "CODE_END TEXT\" \" TEXT\"z\" TEXT\" \" END"},
        {"@func f \xEF\xEFv, $w\xEF\xEF", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" VARCODE PARAM\"v\" "
                                         "',' PARAM\"\" PARAM\"$w\" VARCODE TEXT\" \" END"},
        // UTF-8: "\xC2\xB4" is one accent; a character with 0xB4 or 0xEF inside it is text.
        {"@func f \xC2\xB4r\xC3\xB4le\xC2\xB4 \xEF\xBC\x81\xEF" "x\xEF",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" CODE_BEGIN TEXT\"r\xC3\xB4le\" CODE_END TEXT\" \" "
         "TEXT\"\xEF\xBC\x81\" CODE_BEGIN TEXT\"x\" CODE_END TEXT\" \" END"},
        {"@func f @em{\xC2\xB4" "a\xC2\xB4 \xC2\xB4\xC2\xB4" "b\xC2\xB4\xC2\xB4}",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd282 '{' CODE_BEGIN TEXT\"a\" CODE_END TEXT\" \" "
         "VARCODE PARAM\"b\" VARCODE '}' TEXT\" \" END"},
        {"@func f @b_verbatim\n a@b,c\\@e_verbatim\n@e_verbatim x",
         "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd261 TEXT\"\n\" TEXT\" a\" TEXT\"\\@\" "
         "TEXT\"b\\,c\" TEXT\"\\@e_verbatim\" TEXT\"\n\" cmd280 TEXT\" \" TEXT\"x\" TEXT\" \" END"},
        {"@func f @xe<a  b,c{d}>", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd333 '<' "
                                   "TEXT\"a b\\,c\" '{' TEXT\"d\" '}' '>' TEXT\" \" END"},
        {"@class A::B : public C - subject\nbody",
         "BEGIN UNIT[@class] NAME\"A\" SCOPE NAME\"B\" BASE_END SUBJECT TEXT\" \" "
         "TEXT\"subject\" SUBJECT_END TEXT\"body\" TEXT\" \" END"},
        {"@method template<class T> operator <<  (x)\nbody",
         "BEGIN UNIT[@method] KW_TEMPLATE TARGS_END NAME\"operator<<\" PARENS TEXT\"body\" "
         "TEXT\" \" END"},
        // A conversion's type of several words is one name with the operator.
        {"@method operator new [] ; operator const char *",
         "BEGIN UNIT[@method] NAME\"operator new[]\" NAME\"operator const char*\" END"},
        {"@method V::operator unsigned long\tint * &\nbody",
         "BEGIN UNIT[@method] NAME\"V\" SCOPE NAME\"operator unsigned long int*&\" TEXT\"body\" "
         "TEXT\" \" END"},
        {"@method V::operator->* ; V::operator>>= ; V::operator()",
         "BEGIN UNIT[@method] NAME\"V\" SCOPE NAME\"operator->*\" NAME\"V\" SCOPE "
         "NAME\"operator>>=\" NAME\"V\" SCOPE NAME\"operator()\" END"},
        {"@method X::procedure()", "BEGIN UNIT[@method] NAME\"X\" SCOPE NAME\"procedure\" PARENS END"},
        {"@func f @b_cite", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" cmd257 TEXT\" \" END"},
        {"@b_cite x", "BEGIN cmd257 END"},
    };
    // A failed row does not stop the loop, and the streamed body tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(comment(c.body), c.want) << c.body;
}

// A keyword is a whole word: one that a letter, digit or "_" goes on after is none, also
// where a shorter match would be tried (after an empty line, at a line start).
TEST_F(DocScan, KeywordsAreWholeWords) {
    // The last row is the counterpart of the first two: in the same place after an empty line the
    // exact word opens a unit, so it is the extra letter or digit that turns the others into text.
    // Likewise "Returns" opens its section where "Returnsx" does not.
    struct Case { const char* body; const char* want; };
    const Case cases[] = {
        {"@func f\n\n@funcx g", "BEGIN UNIT[@func] IDENT\"f\" cmd286 TEXT\"\\@funcx\" TEXT\" \" "
                                "TEXT\"g\" TEXT\" \" END"},
        {"@func f\n\n@func2 g", "BEGIN UNIT[@func] IDENT\"f\" cmd286 TEXT\"\\@func2\" TEXT\" \" "
                                "TEXT\"g\" TEXT\" \" END"},
        {"@func f\nReturnsx y", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"Returnsx\" TEXT\" \" "
                               "TEXT\"y\" TEXT\" \" END"},
        {"@func f\nReturns y", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[Returns] TEXT\"y\" "
                              "TEXT\" \" END"},
        {"@func f\n\n@func g", "BEGIN UNIT[@func] IDENT\"f\" cmd286 UNIT[@func] IDENT\"g\" TEXT\" \" END"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comment(c.body), c.want) << c.body;
}

// The separator after a keyword is the keyword's, never text: a head follows it where the
// keyword lists it, and where the keyword lists none it stands where the head should.
TEST_F(DocScan, SeparatorBelongsToItsKeyword) {
    // unnamed tells whether the missing identifier must be reported. @var lists ":" and so still
    // finds its head "level". @func lists none, so after "@func:" the rest is text and the unit
    // counts as unnamed. @text and the section keywords lose their separator without this message.
    struct Case { const char* body; const char* want; bool unnamed; };
    const Case cases[] = {
        {"@var: level the level", "BEGIN UNIT[@var] IDENT\"level\" TEXT\" \" TEXT\"the\" TEXT\" \" "
                                  "TEXT\"level\" TEXT\" \" END", false},
        {"@func: the level", "BEGIN UNIT[@func] TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"level\" TEXT\" \" END",
         true},
        {"@func : the level", "BEGIN UNIT[@func] TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"level\" TEXT\" \" END",
         true},
        {"@method: the level", "BEGIN UNIT[@method] TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"level\" TEXT\" \" "
                               "END", true},
        {"@text: Intro", "BEGIN TEXT_UNIT[@text] TEXT\" \" TEXT\"Intro\" TEXT\" \" END", false},
        {"@func f\n@param: x", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[@param] TEXT\" \" TEXT\"x\" "
                              "TEXT\" \" END", false},
        {"@func f\nReturns. y", "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[Returns] TEXT\" \" "
                               "TEXT\"y\" TEXT\" \" END", false},
    };
    for (const Case& c : cases) {
        // Without this, the message from "@func: the level" would still be in the log when the
        // rows that must not report it are checked.
        capture.got.clear();
        EXPECT_EQ(comment(c.body), c.want) << c.body;
        // Compares two truth values, so a missing message and an unwanted one both fail.
        EXPECT_EQ(capture.got.find("Missing identifier of text unit.") != std::string::npos, c.unnamed)
            << c.body << "\n" << capture.got;
    }
}

// In a plain comment an @-command is markup of the comment's text, no keyword gone wrong.
TEST_F(DocScan, CommandInAPlainCommentIsNoKeyword) {
    EXPECT_EQ(comment("plain @tt{x} and @b{y} @cref<g> text"), "BEGIN END");
    EXPECT_EQ(comment("@i{plain} text"), "BEGIN END");
    EXPECT_EQ(capture.got.find("410"), std::string::npos) << capture.got;
    // A section's keyword is none of a unit either: read as an element's text, it opens its section.
    EXPECT_EQ(comment("Makes it. @param x the x"), "BEGIN END");
    EXPECT_EQ(capture.got.find("410"), std::string::npos) << capture.got;
    // This word is neither a command nor a keyword, so it is reported, unlike the markup above.
    // The log has not been cleared, but the checks so far found no such message in it.
    EXPECT_EQ(comment("plain @nothing"), "BEGIN END");
    EXPECT_NE(capture.got.find("@-identifier is not a text unit keyword: @nothing"), std::string::npos)
        << capture.got;
}

// A plain comment read as its element's text is unit text with markup, and holds no keyword:
// its words were reported when it was read as a comment.
TEST_F(DocScan, CommentReadAsText) {
    // @_qlctxt is not among the fixture's keywords, yet it arrives as a unit keyword with its own
    // name. After it @tt is still a command, while @func and @nothing become escaped text without
    // a warning. The scan of two comments below uses one scanner, so a mode that outlasted its
    // comment would turn the second @func into text.
    EXPECT_EQ(comment("@_qlctxt The @tt{x} @func f @nothing\nSee also: g"),
              "BEGIN UNIT[@_qlctxt] TEXT\" \" TEXT\"The\" TEXT\" \" cmd330 '{' TEXT\"x\" '}' TEXT\" \" "
              "TEXT\"\\@func\" TEXT\" \" TEXT\"f\" TEXT\" \" TEXT\"\\@nothing\" TEXT\" \" TEXT\"See\" "
              "TEXT\" \" TEXT\"also:\" TEXT\" \" TEXT\"g\" TEXT\" \" END");
    EXPECT_EQ(capture.got, "");
    // A section's "@" keyword opens its section, as in a unit; its keyword of plain words is text.
    EXPECT_EQ(comment("@_qlctxt Makes it. @param x the x\nReturns y"),
              "BEGIN UNIT[@_qlctxt] TEXT\" \" TEXT\"Makes\" TEXT\" \" TEXT\"it.\" TEXT\" \" SUB[@param] "
              "TEXT\"x\" TEXT\" \" TEXT\"the\" TEXT\" \" TEXT\"x\" TEXT\" \" TEXT\"Returns\" TEXT\" \" "
              "TEXT\"y\" TEXT\" \" END");
    EXPECT_EQ(capture.got, "");
    // The next comment has its keywords again.
    EXPECT_EQ(scan("@_qlbcom @_qlctxt a @_qlecom \n@_qlbcom @func f @_qlecom \n"),
              "BEGIN UNIT[@_qlctxt] TEXT\" \" TEXT\"a\" TEXT\" \" END BEGIN UNIT[@func] IDENT\"f\" "
              "TEXT\" \" END");
}

TEST_F(DocScan, KeywordFollowedByForeignSeparatorIsNoKeyword) {
    // @brief lists only ":", so the ";" stops it from being a keyword. Scanning goes on in the
    // same comment and the unit starts at @func.
    EXPECT_EQ(comment("@brief; then @func f"), "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" END");
    EXPECT_NE(capture.got.find("410"), std::string::npos) << capture.got;
    EXPECT_NE(capture.got.find("@-identifier is not a text unit keyword: @brief"),
              std::string::npos) << capture.got;
}

TEST_F(DocScan, WarningsInUnitText) {
    struct Case { const char* body; const char* message; };
    // The wording depends on the place: an unknown "@" word gets one message in running text and
    // another inside a command's braces. The body "@func ;" appears twice because it must log two
    // messages.
    for (const Case& c : {Case{"@func f @nothing", "Unknown @-identifier: @nothing"},
                          Case{"@func f $nothing", "$-identifier is not a variable name: $nothing"},
                          Case{"@func f @em{@nothing}", "@-identifier is not a command: @nothing"},
                          Case{"@func ;", "Missing identifier of text unit."},
                          Case{"@func ;", "Treating text unit as unnamed."}}) {
        capture.got.clear();
        comment(c.body);
        EXPECT_NE(capture.got.find(c.message), std::string::npos) << c.body << "\n"
                                                                   << capture.got;
    }
    capture.got.clear();
    // A known variable passes through as written, where $nothing was reported above.
    EXPECT_EQ(comment("@func f $curdate"), "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"$curdate\" "
                                           "TEXT\" \" END");
    EXPECT_EQ(capture.got.find("413"), std::string::npos) << capture.got;
}

TEST_F(DocScan, LineBreakInCodeTextWarnsOncePerFile) {
    // Two comments in one file, each with a line break in the wrong place: the first inside code
    // text, the second inside an index entry.
    std::string text = "@_qlbcom @func f \xB4 a\nb @_qlecom \n@_qlbcom @func g @xe<a\nb> @_qlecom \n";
    // Only the start of the output is compared, since the code text is never closed. The blank
    // after the accent is kept, and the line feed becomes TEXT" ".
    EXPECT_EQ(scan(text).find("BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" CODE_BEGIN TEXT\" a\" TEXT\" \""),
              0u);
    EXPECT_NE(capture.got.find("Line break in code text"), std::string::npos) << capture.got;
    // Searches again from just behind the first hit; a second one would mean a repeated warning.
    EXPECT_EQ(capture.got.find("Line break in code text", capture.got.find("Line break in code text") + 1),
              std::string::npos) << capture.got;
    capture.got.clear();
    // A new scan warns again, so the limit is per file and not per run. Here the index entry comes
    // first and takes the one warning, after which the break in the code text goes unreported:
    // both kinds share the limit.
    scan("@_qlbcom @func g @xe<a\nb> \xB4x\ny\xB4 @_qlecom \n");
    EXPECT_NE(capture.got.find("Line break in index entry"), std::string::npos) << capture.got;
    EXPECT_EQ(capture.got.find("Line break in code text"), std::string::npos) << capture.got;
}

TEST_F(DocScan, Options) {
    // The reverse of the fixture's settings: now "-" stays text and "-." opens a numbered item,
    // cmd312.
    option("auto_enum", false);
    option("auto_num", true);
    EXPECT_EQ(comment("@func f\n- a\n-. b"),
              "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"-\" TEXT\" \" TEXT\"a\" TEXT\" \" "
              "cmd312 TEXT\"b\" TEXT\" \" END");
    // The same body is scanned with start_on_par off and then on; only the second time does
    // "Function:" after the empty line open a unit.
    EXPECT_EQ(comment("no unit\n\nFunction: f"), "BEGIN END");
    option("start_on_par", true);
    EXPECT_EQ(comment("no unit\n\nFunction: f"), "BEGIN UNIT[Function] IDENT\"f\" TEXT\" \" END");
    // Within a unit an "@" keyword after an empty line opens the next unit under either setting,
    // as the whole-word test shows with the option off.
    EXPECT_EQ(comment("@func f\n\n@func g"),
              "BEGIN UNIT[@func] IDENT\"f\" cmd286 UNIT[@func] IDENT\"g\" TEXT\" \" END");
}

TEST_F(DocScan, UnitStartsInsideAPlainComment) {
    // Unlike "Function:", an "@" keyword may stand in the middle of a line and does not depend on
    // start_on_par. The words before it give no tokens.
    EXPECT_EQ(comment("some text @func f"), "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" END");
}

TEST_F(DocScan, LiteralSubentry) {
    // Needed for the literal reading, as the fixture configures "code" under "func" only. The
    // double blank survives, @em is escaped text instead of a command, the accents are text, and
    // the empty line is kept as two line feeds instead of becoming cmd286.
    unit_type = "func";
    EXPECT_EQ(comment("@func f\n@code a  @em \xB4x\xB4\n\n b"),
              "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" SUB[@code] TEXT\"a\" TEXT\"  \" "
              "TEXT\"\\@em\" TEXT\" \" TEXT\"\xB4\" TEXT\"x\" TEXT\"\xB4\" TEXT\"\n\n\" "
              "TEXT\" \" TEXT\"b\" TEXT\" \" END");
    EXPECT_EQ(capture.got.find("412"), std::string::npos) << capture.got;
}

// The file's extension decides how a head is read. In a .pas file keywords match in any case, so
// CLASS gives KW_CLASS; in a .cpp file it is an ordinary name, and so is Procedure.
TEST_F(DocScan, DeclarationHeads) {
    struct Case { const char* body; const char* file; const char* want; };
    // A declaration head takes the white space that follows it. Heads that run up to the end mark
    // therefore have END right after the last name, without the TEXT" " that follows an IDENT.
    const std::vector<Case> cases = {
        {"@method Procedure X.Run", "in.pas",
         "BEGIN UNIT[@method] KW_PROCEDURE NAME\"X\" '.' NAME\"Run\" END"},
        {"@method Procedure X.Run", "in.cpp", "BEGIN UNIT[@method] NAME\"Procedure\" NAME\"X\" '.' "
                                              "NAME\"Run\" END"},
        {"@method struct S\nbody", "in.cpp", "BEGIN UNIT[@method] KW_STRUCT NAME\"S\" TEXT\"body\" "
                                             "TEXT\" \" END"},
        {"@method CLASS C", "in.pas", "BEGIN UNIT[@method] KW_CLASS NAME\"C\" END"},
        {"@method CLASS C", "in.cpp", "BEGIN UNIT[@method] NAME\"CLASS\" NAME\"C\" END"},
        // The comment end stays a comment end inside a base list or template arguments.
        {"@method C : public B", "in.cpp", "BEGIN UNIT[@method] NAME\"C\" BASE_END END"},
        // Template arguments still open at the head's end are the head's last token, with
        // their text; the head never reads on past its line or its comment.
        {"@method template<class T", "in.cpp", "BEGIN UNIT[@method] KW_TEMPLATE HEAD_OPEN\"<class T\" END"},
        {"@method lt< a\nb > c", "in.cpp",
         "BEGIN UNIT[@method] NAME\"lt\" HEAD_OPEN\"< a\" TEXT\"b\" TEXT\" \" TEXT\">\" TEXT\" \" "
         "TEXT\"c\" TEXT\" \" END"},
        {"@method template <class T> X", "in.cpp",
         "BEGIN UNIT[@method] KW_TEMPLATE TARGS_END NAME\"X\" END"},
        // A name's template arguments are left out of it, at any depth and in any part.
        {"@method A<T>::B<U, std::pair<int,int>>::f", "in.cpp",
         "BEGIN UNIT[@method] NAME\"A\" SCOPE NAME\"B\" SCOPE NAME\"f\" END"},
        // A destructor keeps its "~" in C++; Pascal has none.
        {"@method Vec::~ Vec", "in.cpp", "BEGIN UNIT[@method] NAME\"Vec\" SCOPE NAME\"~Vec\" END"},
        {"@method ~Vec()", "in.cpp", "BEGIN UNIT[@method] NAME\"~Vec\" PARENS END"},
        {"@method ~Vec", "in.pas", "BEGIN UNIT[@method] NAME\"Vec\" END"},
    };
    // The file name is streamed as well, because the same body appears for both languages with
    // different results.
    for (const Case& c : cases)
        EXPECT_EQ(comment(c.body, c.file), c.want) << c.body << " in " << c.file;
}

TEST_F(DocScan, SubjectLines) {
    // One subject line: the second line feed ends it.
    EXPECT_EQ(comment("@class C - s1\nbody"),
              "BEGIN UNIT[@class] NAME\"C\" SUBJECT TEXT\" \" TEXT\"s1\" SUBJECT_END TEXT\"body\" "
              "TEXT\" \" END");
    // With no "-" on the head's line, the subject is the next line. The empty line after it goes
    // with the end of the subject, so there is no cmd286 before "body".
    EXPECT_EQ(comment("@class C\ns1\n\nbody"),
              "BEGIN UNIT[@class] NAME\"C\" SUBJECT TEXT\"s1\" SUBJECT_END TEXT\"body\" TEXT\" \" END");
}

TEST_F(DocScan, ByteAboveAsciiIsText) {
    // Where char is signed these bytes are negative, and 0xFF equals -1, the usual end-of-file
    // value. They must still arrive as text, even though they are not valid UTF-8 here.
    EXPECT_EQ(comment("@func f caf\xE9 \xFF"),
              "BEGIN UNIT[@func] IDENT\"f\" TEXT\" \" TEXT\"caf\xE9\" TEXT\" \" TEXT\"\xFF\" TEXT\" \" END");
}

TEST_F(DocScan, LongTokensPass) {
    // Each word has to come back as one token, whole and not in pieces, both as text and as an
    // identifier.
    const std::string word(100000, 'x');
    EXPECT_NE(comment("@func f " + word).find("TEXT\"" + word + "\""), std::string::npos);
    EXPECT_NE(comment("@func " + word + " text").find("IDENT\"" + word + "\""), std::string::npos);
}

TEST_F(DocScan, ResetStartsOutsideComments) {
    doc_scan s(1024);
    // This file ends inside a comment with code text still open, so the scanner reaches its end
    // with contexts left on the stack.
    s.set_infile(gSrcFile(dir.write("in.cpp", "@_qlbcom @func f \xB4 open")));
    s.reset();
    while (s.lex() != 0) {
    }
    // Confirms that something was left over; otherwise the check after reset() would prove
    // nothing.
    EXPECT_FALSE(s.context_stack.empty());
    // "@func g" stands before the begin mark. A scanner that still believed itself inside a
    // comment would report it as a unit, while the expected tokens hold only the unit "h".
    s.set_infile(gSrcFile(dir.write("in2.cpp", "@func g @_qlbcom @func h @_qlecom ")));
    s.reset();
    EXPECT_TRUE(s.context_stack.empty());
    std::vector<int> got;
    for (int t; (t = s.lex()) != 0;)
        got.push_back(t);
    EXPECT_EQ(got, (std::vector<int>{COMMENT_BEGIN, UNIT_KWD, UNIT_IDENT, TEXT, COMMENT_END}));
    EXPECT_EQ(s.line(), 1);
}

TEST_F(DocScan, KeywordOfUnknownKindIsAnInternalError) {
    // Kind 5 is none of the kinds used in the fixture's table. The scanner logs an internal error,
    // gives no token for the word and carries on to the end of the comment.
    gUEKeywords.insert("@odd", cRef<gKwd>(new gKwd("@odd", 5, "", "", cRef<gSrcPattern>())));
    EXPECT_EQ(comment("@odd x"), "BEGIN END");
    EXPECT_NE(capture.got.find("INTERNAL ERROR: Please send the following message to the authors:\n"
                               "    ana/parser/doc_l("),
              std::string::npos) << capture.got;
    // The message is checked in two parts, leaving out the line number between the parentheses, so
    // that edits to the scanner's source do not break the test.
    EXPECT_NE(capture.got.find(") Unknown keyword type: 5"), std::string::npos) << capture.got;
}

TEST(StripCommentLine, KeywordAndSeparator) {
    // length counts the characters used up, including leading white space and the separator: "
    // Note;" is 2 + 4 + 1 = 7. Only a separator at the very end is split off, so "@brief: " keeps
    // its colon in the word and has sep 0. White space inside a keyword is reduced to one blank,
    // yet counted in full, which makes "See \t also:" 11 long.
    struct Case { const char* text; const char* word; char sep; int length; };
    for (const Case& c : {Case{"@brief: ", "@brief:", 0, 7}, Case{"@brief:", "@brief", ':', 7},
                          Case{"See \t also:", "See also", ':', 11}, Case{"Return-value", "Return-value", 0, 12},
                          Case{"@param  ", "@param", 0, 6}, Case{"  Note;", "Note", ';', 7},
                          Case{"", "", 0, 0}}) {
        gString word;
        // Starting values that no row expects, so both outputs must be written even for an empty
        // text.
        char sep = 'x';
        int length = -1;
        strip_comment_line(c.text, word, sep, length);
        EXPECT_EQ(word, c.word) << c.text;
        EXPECT_EQ(sep, c.sep) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

}  // namespace
