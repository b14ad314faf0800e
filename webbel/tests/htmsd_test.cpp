#include <gtest/gtest.h>

#include <string>

#include "baslen/gexception.h"
#include "tramlet/atxtree.h"
#include "webbel/htmlinks.h"
#include "webbel/htmsd.h"
#include "webtest.h"

namespace {

struct ParseCase {
    const char* text;
    const char* elements;
    const char* log;  // lines joined by '|', each with its location
    bool accepted;
};

class HtmSDParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HtmSDParse, Elements) {
    const ParseCase& c = GetParam();
    webtest::LogCapture log;
    gHtmSD sd;
    EXPECT_EQ(sd.parse(c.text, "/s/htm.qlt", 4), c.accepted);
    EXPECT_EQ(webtest::dump(sd), c.elements) << c.text;
    EXPECT_EQ(log.lines(), c.log) << c.text;
}

#define SYN(tok) "/s/htm.qlt(4): ERROR 11: Syntax error with token: " tok
#define INV "|/s/htm.qlt(4): ERROR 3001: Ignoring invalid element in HTML style definition"

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmSDParse,
    ::testing::Values(
        ParseCase{"", "", "", true},
        ParseCase{"<b>$1</b>", "G[<B >] M[$1] G[</B >]", "", true},
        ParseCase{"x$ y", "T[x] T[ y]", SYN("#36 \"$\"") INV, true},
        ParseCase{"<<b>", "G[<B >]", SYN("#60 \"<\"") INV, true},
        ParseCase{"<$!", "T[!]", SYN("#60 \"<\"") INV, true},
        // One or two elements after an error: only the recovery is reported.
        ParseCase{"x< y< z", "T[x] T[ y] T[ z]", SYN("#60 \"<\"") INV INV, true},
        ParseCase{"x< a$1b< c", "T[x] T[ a] M[$1] T[b] T[ c]",
                  SYN("#60 \"<\"") INV "|" SYN("#60 \"<\"") INV, true},
        ParseCase{"<b>< <!---->", "G[<B >] T[ ] C[<!--] C[-->]", SYN("#60 \"<\"") INV, true},
        ParseCase{"<!-- x > y -->", "C[<!--] C[ x > y ] C[-->]", "", true},
        ParseCase{"a\n\n<foo>", "T[a\n\n] G[<UNKNOWN >]",
                  "/s/htm.qlt(6): WARNING 3008: Undefined HTML tag: foo", true},
        ParseCase{"<b", "", "", true},
        ParseCase{"HREF=\"p_1.htm#QL_STOC2\"", "T[HREF=\"p_1.htm#QL_STOC2\"]", "", true},
        ParseCase{"a > b\t&\nc", "T[a &gt; b\t&\nc]", "", true},
        ParseCase{"x\xe9y", "T[x&#233;y]", "", true},
        ParseCase{"<i>$title</i>", "G[<I >] T[$title] G[</I >]",
                  "/s/htm.qlt(4): ERROR 3005: Undefined meta keyword: $title", true}));

// A text or a tag far longer than the scanner's first buffer reads whole, and the scanner
// serves the next definition as before.
TEST(HtmSD, LongTokensPass) {
    gHtmSD sd;
    const std::string text(100000, 'z');
    EXPECT_TRUE(sd.parse(gString(text), "x", 1));
    EXPECT_EQ(webtest::dump(sd), "T[" + text + "]");
    EXPECT_TRUE(sd.parse(gString("<b title=\"" + text + "\">"), "x", 1));
    EXPECT_NE(webtest::dump(sd).find(text), std::string::npos);
    EXPECT_TRUE(sd.parse("<b>", "x", 1));
    EXPECT_EQ(webtest::dump(sd), "G[<B >]");
}

TEST(HtmSD, ParseReplacesAndCopiesShare) {
    gHtmSD sd("<b>x", "x", 1);
    gHtmSD copy(sd);
    EXPECT_EQ(copy.front().get(), sd.front().get());
    sd.parse("y", "x", 1);
    EXPECT_EQ(webtest::dump(sd), "T[y]");
    EXPECT_EQ(webtest::dump(copy), "G[<B >] T[x]");
}

TEST(HtmSD, EscapesText) {
    EXPECT_EQ(gHtmSD("Gr\xf6\xdf" "e", "x", 1).text(), "Gr&#246;&#223;e");
    EXPECT_EQ(gHtmSD("a > b & c \"q\"", "x", 1).text(), "a &gt; b & c \"q\"");
    gString s("\x80<\xff>");
    EXPECT_EQ(html_escape(s), "&#128;&lt;&#255;&gt;");
    gString empty;
    EXPECT_EQ(html_escape(empty), "");
    // UTF-8 text stays as written; broken, overlong and surrogate sequences are bytes.
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"Gr\xc3\xb6\xc3\x9f" "e", "Gr\xc3\xb6\xc3\x9f" "e"},
        {"\xe6\x9d\xb1<", "\xe6\x9d\xb1&lt;"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xc3", "&#195;"},
        {"\xc3" "a", "&#195;a"},
        {"\xc0\xaf", "&#192;&#175;"},
        {"\xed\xa0\x80", "&#237;&#160;&#128;"},
        {"\xe6\x9d", "&#230;&#157;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        gString t(c.in);
        EXPECT_EQ(html_escape(t), c.want);
        gString appended("x>");
        append_html_escaped(appended, c.in);
        EXPECT_EQ(appended, "x>" + std::string(c.want));
    }
}

// The user's text keeps every mark as text, in running text and in attribute values alike;
// the style definition's own text keeps its entities.
TEST(HtmSD, UserTextEscapesEveryMark) {
    gString s("*&param &sect;ion a\"b'c <d>");
    EXPECT_EQ(html_escape(s), "*&amp;param &amp;sect;ion a&quot;b&#39;c &lt;d&gt;");
    EXPECT_EQ(gHtmSDEText::of_value("a\"&b").text(), "a&quot;&amp;b");
    EXPECT_EQ(gHtmSD("&larr; Back", "x", 1).text(), "&larr; Back");
    // A value in an attribute: the tag's own quotes stay, the value's are escaped.
    gHtmSD sd("<SPAN class=\"ql-fmt $1\">", "x", 1);
    cRef<gAtxTree> tree(new gAtxTree);
    cRef<gAtxSe> fmt(new gAtxSe(Fmt, gString(), 1));
    fmt->SetParm(0, gString("a\"b&c"));
    const gHtmPos at = tree->append_child(tree->end(), fmt);
    gString out;
    sd.append_expanded(out, nullptr, at, tree);
    EXPECT_EQ(std::string(out), "<SPAN  class=\"ql-fmt a&quot;b&amp;c\">");
    gHtmSD copy = sd.clone();
    copy.expand(nullptr, at, tree);
    EXPECT_EQ(std::string(copy.text()), std::string(out));
}

TEST(HtmTag, Text) {
    gHtmTagTypes& types = Htm::tag_types();
    EXPECT_EQ(gHtmTag(types.get("b"), true, "").text(), "<B >");
    EXPECT_EQ(gHtmTag(types.get("p"), false, "").text(), "</P >\n");
    EXPECT_EQ(gHtmTag(types.get("unknown"), false, "").text(), "</UNKNOWN >");
    EXPECT_EQ(gHtmTag(types.get("a"), true, "NAME=\"x\"").text(), "<A NAME=\"x\">");
    gHtmTag meta(types.get("a"), true, "HREF=\"$cnt\"");
    ASSERT_EQ(meta.attr.size(), 3u);
    EXPECT_TRUE(dynamic_cast<gHtmSDEMeta*>(std::next(meta.attr.begin())->get()));
}

// A tree: Section(param 1 "sec.htm") > Unit(param 6 "u1", param 0 "a<b") > PlainText.
struct TreeFixture : ::testing::Test {
    void SetUp() override {
        Htm::page_table().reset();
        Htm::unit_table().reset();
        tree = new gAtxTree;
        cRef<gAtxSe> sec(new gAtxSe(Section, "", 1));
        sec->SetParm(1, "sec.htm");
        section = tree->append_child(tree->end(), sec);
        cRef<gAtxSe> u(new gAtxSe(Unit, "", 2));
        u->SetParm(0, "a<b");
        u->SetParm(6, "u1");
        unit = tree->append_child(section, u);
        text = tree->append_child(unit, cRef<gAtxSe>(new gAtxSe(PlainText, "t", 3)));
        top = tree->append_child(tree->end(), cRef<gAtxSe>(new gAtxSe(PlainText, "top", 4)));
    }
    void TearDown() override {
        Htm::page_table().reset();
        Htm::unit_table().reset();
    }
    std::string write(const char* def, const gHtmPos& pos) {
        gHtmSD stored(def, "x", 1);
        gHtmSD work = stored.clone();
        work.expand(nullptr, pos, tree);
        return work.text();
    }

    cRef<gAtxTree> tree;
    gHtmPos section, unit, text, top;
};

TEST_F(TreeFixture, ParametersAreEscapedAndMissingOnesEmpty) {
    EXPECT_EQ(write("<b>$1</b>", unit), "<B >a&lt;b</B >");
    EXPECT_EQ(write("[$1]", text), "[]");
    EXPECT_EQ(write("[$9]", unit), "[]");
    EXPECT_EQ(write("<a name=\"$7\">", unit), "<A  name=\"u1\">");
    EXPECT_EQ(write("$1 text$$$n", unit), "a&lt;btext$\n");
}

TEST_F(TreeFixture, CloneAndExpandLeaveTheStoredDefinition) {
    gHtmSD stored("<a href=\"$1\">$1</a>", "x", 1);
    std::string before = webtest::dump(stored);
    for (int i = 0; i < 2; ++i) {
        gHtmSD work = stored.clone();
        work.expand(nullptr, unit, tree);
        EXPECT_EQ(work.text(), "<A  href=\"a&lt;b\">a&lt;b</A >");
    }
    EXPECT_EQ(webtest::dump(stored), before);
}

TEST_F(TreeFixture, AppendedExpansionIsTheWrittenExpansion) {
    const char* defs[] = {"<b>$1</b>", "[$1]$9", "<a name=\"$7\" x=$$>$n", "<p>x<!-- $1 -->",
                          "$up_unit<i>$prev_unit</i>", "", "plain > text"};
    for (const char* def : defs)
        for (const gHtmPos& pos : {section, unit, text, top}) {
            gHtmSD stored(def, "x", 1);
            gString appended("pre:");
            stored.append_expanded(appended, nullptr, pos, tree);
            EXPECT_EQ(appended, "pre:" + write(def, pos)) << def;
        }
}

TEST_F(TreeFixture, NavigationFromTheLinkTables) {
    gHtmLinks& pages = Htm::page_table();
    pages.add("content.htm", "content.htm", 0, true);
    pages.add("sec.htm", "sec.htm", 1, true);
    pages.add("sec2.htm", "sec2.htm", 1, true);
    pages.add("m_idx.htm", "m_idx.htm", 0, true);
    pages.link();
    gHtmLinks& units = Htm::unit_table();
    units.add("u0", "sec.htm#u0", 1, true);
    units.add("u1", "sec.htm#u1", 2, true);
    units.add("u2", "sec2.htm#u2", 1, true);
    units.link();
    EXPECT_EQ(write("$next_page|$prev_page|$up_page", text), "sec2.htm|content.htm|content.htm");
    EXPECT_EQ(write("$next_page", section), "sec2.htm");
    EXPECT_EQ(write("$next_unit|$prev_unit|$up_unit", text), "sec2.htm#u2|sec.htm#u0|sec.htm#u0");
    EXPECT_EQ(write("$first_page|$last_page|$first_unit|$last_unit", top),
              "sec.htm|sec2.htm|sec.htm#u0|sec2.htm#u2");
    EXPECT_EQ(write("$cnt $idx", top), "content.htmm_idx.htm");
    // The appended expansion, which the writer uses, finds the same links.
    const char* all = "$next_page|$prev_page|$up_page|$next_unit|$prev_unit|$up_unit|"
                      "$first_page|$last_page|$first_unit|$last_unit|$cnt|$idx";
    for (const gHtmPos& pos : {section, text, top}) {
        gString appended;
        gHtmSD(all, "x", 1).append_expanded(appended, nullptr, pos, tree);
        EXPECT_EQ(appended, write(all, pos));
    }
}

TEST_F(TreeFixture, NavigationOutsideASectionOrUnit) {
    webtest::LogCapture log;
    EXPECT_EQ(write("[$up_page]", top), "[]");
    EXPECT_EQ(write("[$next_unit ]", top), "[]");
    EXPECT_EQ(log.lines(),
              "ERROR 3003: No containing section found |"
              "    $up_page is available within a section only|"
              "ERROR 3002: No containing unit found |"
              "    $next_unit is available within a unit only");
    // A key that the table lacks writes nothing, without a report.
    EXPECT_EQ(write("[$next_page]", text), "[]");
}

TEST(HtmSDEMeta, KeywordsAndKinds) {
    EXPECT_EQ(gHtmSDEMeta("$up_unit\n").kind, htm_meta_up_unit);
    EXPECT_EQ(gHtmSDEMeta("$5").kind, 17);
    EXPECT_TRUE(gHtmSDEMeta("$nope").undefined());
    EXPECT_EQ(gHtmSDEMeta(htm_meta_cnt).text(), "$cnt");
    std::unique_ptr<gHtmSDE> copy(gHtmSDEMeta("$9").clone());
    EXPECT_EQ(copy->text(), "$9");
    webtest::LogCapture log;
    EXPECT_EQ(gHtmSDEMeta(htm_meta_undefined).text(), "$$???????$$");
    EXPECT_EQ(log.lines(), "ERROR 3106: Undefined meta index: 0");
}

}  // namespace
