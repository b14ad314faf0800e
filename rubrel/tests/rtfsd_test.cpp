/*
 * Checks how a style definition becomes a list of entries. gStyleDefScan cuts the text into
 * tokens, and gRtfSD parses them into entries that write() turns back into text, collecting those
 * that describe a table in table_definition as well. Faults are logged with the file and line
 * given to gRtfSD, and only a stack overflow is thrown. The keywords already reported and the
 * symbol tables are global, so the StyleDef tests reset the former before and the latter after
 * each test.
 */
#include "rubrel/rtfsd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "baslen/gexception.h"
#include "ri_tokens.h"
#include "rubrel/riscan.h"
#include "rubrel/rtfescape.h"
#include "rubrel/styledefscan.h"
#include "rubrel/symtables.h"
#include "rubreltest.h"

namespace {

// Tokens as number:text, with the value of a meta or word token as #n.
std::string tokens(const std::string& text) {
    // The value of a token sits in the global ri_token_value, and the token number tells which
    // field holds it. It has to be used before the next lex().
    gStyleDefScan s(1024);
    s.set_text(text);
    std::string out;
    for (int t; (t = s.lex()) != 0;) {
        out += (out.empty() ? "" : " ") + std::to_string(t);
        switch (t) {
        case ri_tokens::NUMBER:
        case ri_tokens::TEXT:
            out += ":" + *ri_token_value.str;
            // The string of a number or text token belongs to the caller, who must delete it once
            // copied.
            delete ri_token_value.str;
            break;
        case ri_tokens::HEX_CHAR:
            out += ":" + ri_token_value.entry->write();
            // The temporary reference takes the entry over and lets go of it at the end of the
            // statement, so write() has to come first.
            cRef<gRtfSDEntry>{ri_token_value.entry};
            break;
        case ri_tokens::GROUP_OPEN:
        case ri_tokens::GROUP_CLOSE:
        case ri_tokens::PARAM_CLOSE:
            break;
        default:
            out += "#" + std::to_string(ri_token_value.num);
        }
    }
    return out;
}

class StyleDef : public ::testing::Test {
protected:
    // An unsupported keyword is not reported again once it is known. Without this, the expected
    // logs would depend on which tests ran before.
    void SetUp() override { RTF::reset_unsupported_keywords(); }
    void TearDown() override { RTF::symbol_tables = nullptr; }
    // Reports with their locations relative to the working folder.
    std::string reports() const {
        return log.lines(std::filesystem::current_path().string() + "/");
    }
    rubreltest::LogCapture log;
};

TEST_F(StyleDef, Tokens) {
    struct Case {
        const char* in;
        const char* want;
    };
    // A meta command takes its opening parenthesis into the token, 266, and only inside one is ")"
    // a 267; after $1 both are text. $1 carries the value 0, one less than its number. $$ stands
    // for a dollar sign, and $) for a parenthesis that does not close the list. The blank after a
    // keyword is dropped, while the one after a number stays in its text. \* and the word behind
    // it make a single token.
    const Case cases[] = {
        {"\\b Title", "259#308 264:Title"},
        {"\\fs20 Text", "260#321 261:20  264:Text"},
        {"\\fs-2", "260#321 261:-2"},
        {"a-b", "264:a-b"},
        {"--5", "264:-- 261:5"},
        {"\\fs$font_number(Courier)", "260#321 266#16 264:Courier 267"},
        {"$style (x)", "266#13 264:x 267"},
        {"$1(x)", "265#0 264:( 264:x 264:)"},
        {"$$5.00", "264:$ 261:5 264:. 261:00"},
        {"\\'e4", "258:\\'e4"},
        {"\\*\\bkmkstart", "259#409"},
        {"Chapter 12\n", "264:Chapter  261:12\n"},
        {"$style(a$))", "266#13 264:a 264:) 267"},
        {"{\\~}", "262 257#398 263"},
        {"\\{x\\}", "264:\\{ 264:x 264:\\}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.in), c.want) << c.in;
    EXPECT_EQ(log.lines(), "");
}

TEST_F(StyleDef, ScannerReports) {
    EXPECT_EQ(tokens("\\'E4"), "264:\\ 264:'E 261:4");
    EXPECT_EQ(tokens("$nosuch(a)"), "264:( 264:a 264:)");
    // The unknown keyword vanishes from the tokens together with its blank. This text and the next
    // hold \foo three times, yet only two reports come.
    EXPECT_EQ(tokens("\\foo x\\foo"), "264:x");
    EXPECT_EQ(tokens("\\foo"), "");
    EXPECT_EQ(reports(), "stdin(1): ERROR 2029: Unrecognized input: \\|"
                           "stdin(1): ERROR 2037: Unknown meta symbol: $nosuch|"
                           "WARNING 2012: Unsupported RTF keyword: \\foo |"
                           "WARNING 2012: Unsupported RTF keyword: \\foo");
    log.got.clear();
    RTF::reset_unsupported_keywords();  // the next run reports again
    EXPECT_EQ(tokens("\\foo"), "");
    EXPECT_EQ(log.lines(), "WARNING 2012: Unsupported RTF keyword: \\foo");
}

// Writes each entry on its own and joins them with |, which shows where one ends and the next
// begins.
std::string entries(const gRtfSDParm& list) {
    std::string out;
    for (const cRef<gRtfSDEntry>& e : list)
        out += (out.empty() ? "" : "|") + e->write();
    return out;
}

TEST_F(StyleDef, ParsedEntries) {
    struct Case {
        const char* in;
        const char* entries;  // each written, separated by |
        const char* written;
    };
    // The blank after a keyword is not kept but put back by write() where it is needed: "{\b x}"
    // gets it back, "{\b $1}" does not. An unknown keyword goes along with its number, \fldinst
    // gets a \* in front, and braces need not balance.
    const Case cases[] = {
        {"", "", ""},
        {"{\\b $1}", "{|\\b|$1|}", "{\\b$1}"},
        {"{\\b x}", "{|\\b|x|}", "{\\b x}"},
        {"\\fs20", "\\fs20", "\\fs20 "},
        {"$xe(1)$style(a)", "$xe(1)|$style(a)", "$xe(1)$style(a)"},
        {"$style(a$))", "$style(a))", "$style(a))"},
        {"$calc_indent(2,360)", "$calc_indent(2,360)", "$calc_indent(2,360)"},
        {"$font_number($1)", "$font_number($1)", "$font_number($1)"},
        {"\\foo5 x", "x", "x"},
        {"}{", "}|{", "}{"},
        {"\\fldinst x\\'e4", "\\*\\fldinst|x|\\'e4", "\\*\\fldinst x\\'e4"},
        {"T\\'e4\\{", "T|\\'e4|{", "T\\'e4{"},
    };
    for (const Case& c : cases) {
        gRtfSD sd(c.in, "s.qlt", 3);
        EXPECT_EQ(entries(sd), c.entries) << c.in;
        EXPECT_EQ(sd.write(), c.written) << c.in;
    }
    EXPECT_EQ(log.lines(), "WARNING 2012: Unsupported RTF keyword: \\foo");
}

TEST_F(StyleDef, ParserReports) {
    struct Case {
        const char* in;
        const char* entries;
        const char* reports;
    };
    // A keyword without its number is reported but stays in the list. In "\fs 20" the blank ends
    // the keyword, so 20 becomes an entry of its own. After a syntax error the entries finished
    // before it remain. The line is counted from the 3 passed in: one line end before the fault
    // makes it 4.
    const Case cases[] = {
        {"\\fs", "\\fs", "s.qlt(3): ERROR 2011: RTF keyword needs parameter - number expected \\fs"},
        {"\\fs$style(x)", "\\fs$style(x)",
         "s.qlt(3): ERROR 2077: Meta command is parameter of an RTF keyword but is not a "
         "number: $style"},
        {"\\fs 20", "\\fs|20",
         "s.qlt(3): ERROR 2011: RTF keyword needs parameter - number expected \\fs"},
        {"a\\fs$$", "a", "s.qlt(3): ERROR 11: Syntax error with token: #264 \"$$\"|"
                         "ERROR 2080: Error parsing style def "},
        {"x\n$style(a", "x\n", "s.qlt(4): ERROR 11: Syntax error with token: #0 \"end of file\"|"
                             "ERROR 2080: Error parsing style def "},
    };
    for (const Case& c : cases) {
        log.got.clear();
        gRtfSD sd(c.in, "s.qlt", 3);
        EXPECT_EQ(entries(sd), c.entries) << c.in;
        EXPECT_EQ(reports(), c.reports) << c.in;
    }
}

TEST_F(StyleDef, TableDefinitionIsSeparated) {
    gRtfSD sd("\\trowd\\trgaph108\\trbrdrt\\brdrs\\brdrw10 \\cellx2000{\\b Cell}\\cell\\row",
              "s.qlt", 1);
    // Row and cell properties leave the main list for table_definition, \trowd, \cell and \row
    // stand in both, and the cell's content stays in the main list only.
    EXPECT_EQ(entries(sd), "\\trowd|{|\\b|Cell|}|\\cell|\\row");
    EXPECT_EQ(entries(*sd.table_definition),
              "\\trowd|\\trgaph108|\\trbrdrt|\\brdrs|\\brdrw10|\\cellx2000|\\cell|\\row");
    EXPECT_TRUE(sd.has_table_definition);
    // \trowd counts as an opening, but \row does not count as a closing.
    EXPECT_EQ(sd.table_openings, 1);
    EXPECT_EQ(sd.table_closings, 0);

    gRtfSD tables("$open_table(std)x$close_table\\brdrs", "s.qlt", 1);
    // After $close_table the border word is no longer part of a table and stays in the main list.
    EXPECT_EQ(entries(tables), "$open_table(std)|x|$close_table|\\brdrs");
    EXPECT_EQ(entries(*tables.table_definition), "$open_table(std)|$close_table");
    EXPECT_EQ(tables.table_openings, 1);
    EXPECT_EQ(tables.table_closings, 1);
}

TEST_F(StyleDef, CopiesAreDeep) {
    gRtfSD sd("\\fs$1 x", "s.qlt", 1);
    gRtfSD copy(sd);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy.front().get(), sd.front().get());
    // The cast relies on the last entry being the text "x"; \fs and its $1 together form the first
    // one.
    static_cast<gTextEntry&>(*copy.back()).set_text("y");
    EXPECT_EQ(sd.write(), "\\fs$1 x");
    EXPECT_EQ(copy.write(), "\\fs$1 y");
}

TEST_F(StyleDef, DeepMetaNestingOverflowsTheStack) {
    // None of the 200 lists is closed, but the parser's stack runs out before the end of the text
    // could be reported as a syntax error.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "$style(";
    try {
        gRtfSD sd(deep, "s.qlt", 1);
        FAIL() << "no overflow";
    } catch (const gExcFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Stack overflow in the parser"), std::string::npos);
    }
}

TEST_F(StyleDef, LongTextPasses) {
    const std::string text(100000, 'a');
    // The entries are joined with |, so the text is found only if it was not split.
    EXPECT_NE(entries(gRtfSD(text, "s.qlt", 1)).find(text), std::string::npos);
    EXPECT_EQ(reports(), "");
}

TEST_F(StyleDef, ADefinitionAfterOneCutShortReadsAsOnItsOwn) {
    // Definitions share the parser and scanner of their thread: what one that failed left
    // (an open parameter list, its lines) reaches no other. A new thread reads afresh.
    const std::string text = "x)\n\\fs";
    std::string fresh, fresh_reports;
    // The thread is joined before the strings are read, so capturing them by reference holds.
    std::thread([&] {
        gRtfSD sd(text, "s.qlt", 7);
        fresh = entries(sd);
        fresh_reports = reports();
    }).join();
    log.got.clear();
    {
        gRtfSD cut("$style(\n" + std::string(3000, 'a'), "s.qlt", 1);
    }
    log.got.clear();
    gRtfSD sd(text, "s.qlt", 7);
    EXPECT_EQ(entries(sd), fresh);
    EXPECT_EQ(reports(), fresh_reports);
    EXPECT_EQ(fresh_reports, "s.qlt(8): ERROR 2011: RTF keyword needs parameter - number expected \\fs");
}

TEST(SDEntry, TextTests) {
    // An empty text and one that begins with a line end have no leading text.
    EXPECT_TRUE(gTextEntry("x", false).has_leading_text());
    EXPECT_FALSE(gTextEntry("\nx", false).has_leading_text());
    EXPECT_FALSE(gTextEntry("", false).has_leading_text());
    EXPECT_TRUE(is_number_text("12"));
    // Blanks around the digits are allowed, but not between them, and neither is a sign or a unit.
    EXPECT_TRUE(is_number_text(" 12 "));
    for (const char* s : {"", "1 2", "12mm", "-3", "  "})
        EXPECT_FALSE(is_number_text(s)) << s;
    EXPECT_EQ(gRtfEntry(321, 24).write(), "\\fs24");
    EXPECT_EQ(gRtfEntry(308).write(), "\\b");
    // This test runs without the StyleDef class, so it resets the pointer itself.
    RTF::symbol_tables = nullptr;
}

}  // namespace
