/*
 * Checks the HTML scanner by running short texts through it and comparing the token stream,
 * written as one string, with an expected string. The table cases also compare the messages logged
 * during the scan, with their source locations cut off. Separate tests cover the location prefix
 * itself, tokens longer than the buffer size, and a scan that starts after another ended inside a
 * comment. Each scan follows the same order: construct, reset, then call lex until it returns 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "baslen/gexception.h"
#include "htm_tokens.h"
#include "webbel/htmstrscan.h"
#include "webtest.h"

namespace {

// Every token of text: elements dumped, stray characters as "#code".
std::string tokens(const std::string& text, int size = 1024) {
    gHtmScan scan(text, size);
    scan.reset();
    std::string out;
    for (int t = scan.lex(); t != 0; t = scan.lex()) {
        std::string item;
        // Only ELEMENT carries a value to fetch. It comes from a static call, not from the scan
        // object, so it is taken before the next lex call. Other codes print as numbers, so a
        // stray '<' gives "#60".
        if (t == htm_tokens::ELEMENT) {
            cRef<gHtmSDE> e(htm_scan_base::take_value());
            item = webtest::dump(*e);
        } else {
            item = "#" + std::to_string(t);
        }
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

struct ScanCase {
    const char* text;
    const char* tokens;
    const char* log;  // the lines after the location, joined by '|'
};

class HtmScanTable : public ::testing::TestWithParam<ScanCase> {};

// The log lines without their location prefix.
std::string strip_locations(const std::string& lines) {
    std::string out;
    std::size_t start = 0;
    // With <=, an empty input still makes one pass, yielding an empty line that is dropped. At the
    // last line end equals the size, so start moves one past it and the loop stops.
    while (start <= lines.size()) {
        std::size_t end = lines.find('|', start);
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(start, end - start);
        // Only text up to the first "): " goes: "/s/htm.qlt(8): WARNING 3008: x" becomes "WARNING
        // 3008: x". A line without that mark is kept whole.
        std::size_t colon = line.find("): ");
        if (colon != std::string::npos)
            line = line.substr(colon + 3);
        if (!line.empty())
            out += (out.empty() ? "" : "|") + line;
        start = end + 1;
    }
    return out;
}

TEST_P(HtmScanTable, Tokens) {
    const ScanCase& c = GetParam();
    // The capture must exist before tokens() runs, since scanning is what writes the log. An empty
    // expected log therefore asserts that nothing was reported.
    webtest::LogCapture log;
    EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
    EXPECT_EQ(strip_locations(log.lines()), c.log) << c.text;
}

// Code 36 is '$' and 60 is '<'. "$12" shows that a numbered variable takes one digit, leaving "2"
// as text, and "\xe4<b" that a tag cut off by the end of input yields no token.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmScanTable,
    ::testing::Values(
        ScanCase{"a < b", "T[a ] #60 T[ b]", ""},
        ScanCase{"$1 x", "M[$1] T[x]", ""},
        ScanCase{"$$ x", "M[$$] T[ x]", ""},
        ScanCase{"$12", "M[$1] T[2]", ""},
        ScanCase{"$0", "#36 T[0]", ""},
        ScanCase{"$N", "#36 T[N]", ""},
        ScanCase{"$n$next_page\n.", "M[$n] M[$next_page] T[.]", ""},
        ScanCase{"<FONT size=2>", "G[<FONT  size=2>]", ""},
        ScanCase{"<b>x</b>", "G[<B >] T[x] G[</B >]", ""},
        ScanCase{"<p>", "G[<P >\n]", ""},
        ScanCase{"<a href=\"$1\">", "G[<A  href=\"$1\">]", ""},
        ScanCase{"<a x=<!--y>", "G[<A  x=&lt;!--y>]", ""},
        ScanCase{"<foo>", "G[<UNKNOWN >]", "WARNING 3008: Undefined HTML tag: foo"},
        ScanCase{"<Unknown>", "G[<UNKNOWN >]", "WARNING 3008: Undefined HTML tag: Unknown"},
        ScanCase{"<!-- a-b -->", "C[<!--] C[ a] C[b ] C[-->]",
                 "ERROR 10: Lexical error with character: '-' (0x2d)"},
        ScanCase{"<!-- x -- y -->", "C[<!--] C[ x ] C[ y ] C[-->]",
                 "ERROR 10: Lexical error with character: '-' (0x2d)|"
                 "ERROR 10: Lexical error with character: '-' (0x2d)"},
        ScanCase{"<!----->x", "C[<!--] C[---] C[>x]", ""},
        ScanCase{"<!-- $cnt -- >b", "C[<!--] C[ ] M[$cnt] C[-- >] T[b]", ""},
        ScanCase{"<!--$A-->", "C[<!--] C[A] C[-->]",
                 "ERROR 10: Lexical error with character: '$' (0x24)"},
        ScanCase{"<i $x>", "G[<I  $x>]", "ERROR 3005: Undefined meta keyword: $x"},
        ScanCase{"<i $0>", "G[<I  0>]", "ERROR 10: Lexical error with character: '$' (0x24)"},
        ScanCase{"$bogus rest", "T[$bogus ] T[rest]",
                 "ERROR 3005: Undefined meta keyword: $bogus "},
        ScanCase{"\xe4<b", "T[&#228;]", ""},
        ScanCase{"x > y", "T[x &gt; y]", ""},
        // A document type declaration is written as it stands; "<!" alone is still stray.
        ScanCase{"<!DOCTYPE html>\n<html>", "C[<!DOCTYPE html>] T[\n] G[<HTML >]", ""},
        ScanCase{"<!doctype $cnt>", "#60 T[!doctype ] M[$cnt] T[&gt;]", ""},
        ScanCase{"<! x>", "#60 T[! x&gt;]", ""}));

TEST(HtmScan, ReportsNameTheSourceAndLine) {
    webtest::LogCapture log;
    gHtmScan scan("a\n<foo>", 1024);
    scan.reset();
    scan.set_source(gSrcFile(gPathstring("/s/htm.qlt")), 7);
    while (int t = scan.lex())
        if (t == htm_tokens::ELEMENT)
            cRef<gHtmSDE> drop(htm_scan_base::take_value());
    EXPECT_EQ(log.lines(), "/s/htm.qlt(8): WARNING 3008: Undefined HTML tag: foo");
}

// A token far longer than the scanner's first buffer reads as a short one does.
TEST(HtmScan, LongTokensPass) {
    // 1023 and 1024 sit at the edge of the default size, and 100000 is far beyond it. The
    // reference scan gets 1 << 20, or 1048576, which exceeds them all.
    for (std::size_t n : {1023u, 1024u, 100000u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tokens(std::string(n, 'a')), tokens(std::string(n, 'a'), 1 << 20));
        // The three extra characters are "T[" and "]", so the run must arrive as one text token,
        // not split.
        EXPECT_EQ(tokens(std::string(n, 'a')).size(), n + 3u);
        EXPECT_EQ(tokens("<b " + std::string(n, 'a') + ">"),
                  tokens("<b " + std::string(n, 'a') + ">", 1 << 20));
    }
}

TEST(HtmScan, ResetStartsInTextWithNoPendingTag) {
    gHtmScan scan("<!-- a", 1024);
    scan.reset();
    while (int t = scan.lex())
        if (t == htm_tokens::ELEMENT)
            cRef<gHtmSDE> drop(htm_scan_base::take_value());
    // tokens() builds a new scanner, so comment state surviving from the scan above would show
    // here as output. The unclosed tag itself gives none.
    EXPECT_EQ(tokens("<b"), "");
}

}  // namespace
