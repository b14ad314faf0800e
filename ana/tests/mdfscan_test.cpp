/*
 * Feeds short scripts to the script scanner and compares the tokens lex() returns, written as one
 * line of text, with an expected line. A script is written to a file in the temporary folder,
 * handed over with set_infile and read until lex() returns 0, with take_value() fetching the text
 * of a word right after its token. Messages are checked through capture.got and the counts in
 * Msg::log, which are cleared between table cases where a case must see just its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "mdf_scan.h"

namespace {

// Tokens as text: "W:value" for words, "S:value" for sub-entry names, a character in
// quotes, else the number.
class ScriptScan : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
    }
    void TearDown() override {
        // Qapp::options outlives the fixture. Without this, the sub-entry name "returns" set by
        // one test would turn that word into another token in the tests after it.
        Qapp::options["ana"] = cRef<cObj>();
        CapturedLog::TearDown();
    }

    std::string scan(const std::string& text) {
        const std::string path = dir.path() + "/~qlscript";
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before the scanner opens it. Binary mode keeps CR bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        mdf_scan scanner(1024);
        scanner.set_infile(gSrcFile(gPathstring(path)));
        return tokens(scanner);
    }
    std::string tokens(mdf_scan& scanner) {
        std::string out;
        for (int t; (t = scanner.lex()) != 0;) {
            if (!out.empty())
                out += ' ';
            if (t == MDF_WORD || t == MDF_PWORD || t == MDF_SUBENTRY) {
                cRef<gPString> v = scanner.take_value();
                out += std::string(t == MDF_WORD ? "W:" : t == MDF_PWORD ? "P:" : "S:") +
                       (v ? std::string(*v) : "<null>");
            } else if (t < 256) {
                out += '\'';
                // Codes below 256 are the character itself: byte 0xe9 comes back as 233 and is
                // cast to that byte again.
                out += static_cast<char>(t);
                out += '\'';
            } else {
                out += std::to_string(t);
            }
        }
        return out;
    }
};

TEST_F(ScriptScan, TokenSequences) {
    struct Case {
        const char* in;
        const char* want;
    };
    // Words in a text can keep a blank at their ends, so of two blanks in a row in want one
    // belongs to the word and one is the separator: "@b{x @ y}" gives "x ", "\@" and " y".
    // Parameter words are trimmed and their inner blanks joined, "  a  b " giving "a b". A comma
    // inside code text or an index entry is part of the word and gets a backslash.
    const Case cases[] = {
        {"@section{Overview}", "321 '{' W:Overview '}'"},
        {"@section \n {Overview}", "321 '{' W:Overview '}'"},
        {"@section<output=p,  a  b >", "321 '<' P:output '=' P:p ',' P:a b '>'"},
        {"@filter<kind==class,x!=y>",
         "290 '<' P:kind 339 P:class ',' P:x 340 P:y '>'"},
        {"@document word", "275 W:word"},
        {"@sub1 @sub @subtitle @subtitle1", "325 325 328 328"},
        {"@hdline{a\\<b}", "297 '{' W:a\\<b '}'"},
        {"@b{@em\\<x} y", "265 '{' 282 W:<x '}' W:y"},
        {"@b{x @ y}", "265 '{' W:x  W:\\@ W: y '}'"},
        {"@b{\xb4" "a, b\xb4}", "265 '{' 334 W:a\\, b 336 '}'"},
        {"@b{\xb4\xb4" "a, b\xef\xb4}", "265 '{' 335 W:a ',' W:b 335 '}'"},
        {"@b{a @xe<k, l> b}", "265 '{' W:a  333 '<' W:k\\, l '>' W: b '}'"},
        {"@xe<k>", "333 '<' W:k '>'"},
        {"@b{a @endl\n  b @endp \n\n c}", "265 '{' W:a  284 W:b  286 W:c '}'"},
        {"$curfile", "W:$curfile"},
        {"x ; \xe9", "W:x ';' '\xe9'"},
    };
    for (const Case& c : cases) {
        capture.got.clear();
        EXPECT_EQ(scan(c.in), c.want) << c.in;
        EXPECT_EQ(Msg::log.warn_count() + Msg::log.err_count(), 0) << capture.got;
        Msg::log.reset();
    }
}

TEST_F(ScriptScan, WarningsAndLexicalErrors) {
    struct Case {
        const char* in;
        const char* want;
        const char* message;
    };
    // Scanning goes on after the message. A break in a parameter list only parts the words, P:a
    // P:b, while in code text or an index entry it gives a word of one blank. The message "\\n" is
    // a backslash and an n: the log shows the break in that form.
    const Case cases[] = {
        {"@nosuch", "W:\\@nosuch", "Unknown @-identifier: @nosuch"},
        {"@b{@nosuch}", "265 '{' W:\\@nosuch '}'", "@-identifier is not a command: @nosuch"},
        {"$undefined", "W:$undefined", "$-identifier is not a variable name: $undefined"},
        {"@section<a\nb>", "321 '<' P:a P:b '>'", "\\n"},
        {"@b{\xb4x\ny\xb4 \xb4p\nq\xb4}", "265 '{' 334 W:x W:  W:y 336 W:  334 W:p W:  W:q 336 '}'",
         "Line break in code text"},
        {"@xe<a\nb>", "333 '<' W:a W:  W:b '>'", "Line break in index entry"},
    };
    for (const Case& c : cases) {
        capture.got.clear();
        EXPECT_EQ(scan(c.in), c.want) << c.in;
        EXPECT_NE(capture.got.find(c.message), std::string::npos) << capture.got;
    }
    // The code-text warning is given once per run.
    capture.got.clear();
    scan("@b{\xb4x\ny\xb4 \xb4p\nq\xb4}");
    EXPECT_EQ(capture.got.find("Line break in code text"),
              capture.got.rfind("Line break in code text"));
}

TEST_F(ScriptScan, SubEntryNamesComeFirst) {
    cMapObj& ana = Qapp::options.submap("ana");
    ana.submap("srcpat_subentry").submap("returns");
    EXPECT_EQ(scan("returns {x} other"), "S:returns '{' W:x '}' W:other");
}

TEST_F(ScriptScan, LineMarkersSetFileAndLine) {
    const std::string path = dir.path() + "/~qlscript";
    std::ofstream(path) << "a\n#line 12 \"/x/my inc.qlk\"\nb\n\n$bad\n";
    mdf_scan scanner(1024);
    scanner.set_infile(gSrcFile(gPathstring(path)));
    EXPECT_EQ(scanner.lex(), MDF_WORD);
    EXPECT_EQ(scanner.line(), 1);
    EXPECT_EQ(scanner.lex(), MDF_WORD);
    // The value of the first token was never taken; it does not carry over into this one.
    EXPECT_EQ(*scanner.take_value(), "b");
    EXPECT_EQ(scanner.line(), 12);
    EXPECT_EQ(scanner.infile().path(), "/x/my inc.qlk");
    EXPECT_EQ(scanner.lex(), MDF_WORD);
    // The marker numbers the line after it 12, so the empty line is 13 and $bad is on 14.
    EXPECT_NE(capture.got.find("my inc.qlk(14)"), std::string::npos) << capture.got;
    EXPECT_EQ(scanner.lex(), 0);
}

TEST_F(ScriptScan, ResetEmptiesTheReturnStack) {
    const std::string path = dir.path() + "/~qlscript";
    std::ofstream(path) << "@b{unclosed";
    mdf_scan scanner(1024);
    scanner.set_infile(gSrcFile(gPathstring(path)));
    EXPECT_EQ(tokens(scanner), "265 '{' W:unclosed");
    // The brace is still open at the end of input, which leaves one state to return to; reset()
    // has to drop it and set the line count back to 1.
    EXPECT_EQ(scanner.states().size(), 1u);
    scanner.reset();
    EXPECT_TRUE(scanner.states().empty());
    EXPECT_EQ(scanner.line(), 1);
}

// A scanner put straight after a command, with no return code to go back to.
class StrandedScan : public mdf_scan {
public:
    StrandedScan() : mdf_scan(1024) { begin(AFTERCMD); }
};

TEST_F(ScriptScan, MissingReturnCodeIsReportedWithoutHanging) {
    const std::string path = dir.path() + "/~qlscript";
    std::ofstream(path) << " x";
    StrandedScan scanner;
    scanner.set_infile(gSrcFile(gPathstring(path)));
    // tokens() runs until lex() returns 0, so a scanner that got stuck in AFTERCMD would never
    // leave this call. Here the empty stack is reported as state -1 and the word after the blank
    // is still read.
    EXPECT_EQ(tokens(scanner), "W:x");
    EXPECT_NE(capture.got.find("Unexpected return state: -1"), std::string::npos)
        << capture.got;
}

// Each line end, and every other white-space character, reads as the blank or line end it
// is: the same tokens on the same lines, and nothing reported.
TEST_F(ScriptScan, EveryLineEndReadsAlike) {
    const std::string script =
        "@bdef_secttpl<S>\n@hdline{Head\nline}\n@edef\n"
        "@document <output=manual>\n@outunit<Intro>\n@outfilter\n"
        "@filter<UNITTYPE == text, unit>\n@b{a\n\nb @endl\n c}\n@xe<x>\n";
    const auto with_lines = [&](const std::string& text) {
        const std::string path = dir.path() + "/~qlscript";
        std::ofstream(path, std::ios::binary) << text;
        mdf_scan scanner(1024);
        scanner.set_infile(gSrcFile(gPathstring(path)));
        std::string out;
        for (int t; (t = scanner.lex()) != 0;) {
            out += std::to_string(scanner.line()) + ":" + std::to_string(t);
            if (t == MDF_WORD || t == MDF_PWORD)
                if (cRef<gPString> v = scanner.take_value())
                    out += "'" + std::string(*v) + "'";
            out += ' ';
        }
        return out;
    };
    const std::string want = with_lines(script);
    for (const auto& v : testsupport::line_end_variants(script))
        EXPECT_EQ(with_lines(v.text), want) << v.name;
    // Tabs, vertical tabs and form feeds are blanks.
    EXPECT_EQ(scan("@outunit<Intro>\f@outfilter\v@edef\t"), scan("@outunit<Intro> @outfilter @edef "));
    EXPECT_EQ(capture.got, "");
}

// In a script of LF lines a lone CR is a blank: between commands, after a parameter list or
// a text, and in a text.
TEST_F(ScriptScan, LoneCarriageReturnIsABlank) {
    // The two scripts of a pair differ just in CR against blank, and each has an LF at the end of
    // its first line, which makes it a script of LF lines.
    const struct {
        const char* with_cr;
        const char* with_blank;
    } cases[] = {
        {"@document\n@outunit<Intro>\r@outfilter\n", "@document\n@outunit<Intro> @outfilter\n"},
        {"@bdef_secttpl<S>\n@hdline{Head}\r@edef\r@document\n", "@bdef_secttpl<S>\n@hdline{Head} @edef @document\n"},
        {"@document\n@section\r{Over\rview}\n", "@document\n@section {Over view}\n"},
        {"@document\n@filter<\rkind==class,\rx>\r@outfilter\n", "@document\n@filter< kind==class, x> @outfilter\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan(c.with_cr), scan(c.with_blank)) << c.with_blank;
    EXPECT_EQ(capture.got, "");
}

// A token is not bounded by the scanner's first buffer.
TEST_F(ScriptScan, LongTokensPass) {
    // scan() builds its scanner with 1024, so 100000 characters in one word make the buffer grow
    // far beyond its first size.
    const std::string words(100000, 'x');
    EXPECT_EQ(scan("@b{" + words + "}"), "265 '{' W:" + words + " '}'");
    EXPECT_EQ(scan(words), "W:" + words);
}

}  // namespace
