/*
 * Checks how a template takes the style, font and colour tables out of an RTF text. Each test
 * reads a small text, or the fixture file, and looks entries up by number or name to compare their
 * definition, their own RTF and the header text rebuilt from them. The helper read() returns the
 * messages that follow the reading lines, so a test can tell which tables were reported as
 * missing. The tests also fix where a malformed table ends and what is kept of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "rubrel/rtftemplate.h"
#include "rubrel/symtables.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

class Extract : public ::testing::Test {
protected:
    // Reads text as a template; the reports after the reading lines.
    std::string read(gRtfTemplate& t, const std::string& text) {
        std::string path = dir.write("t.rtf", text);
        log.got.clear();
        // EXPECT_EQ is used because ASSERT_EQ does not compile in a function that returns a value.
        // After a failure the helper therefore goes on and still returns the messages.
        EXPECT_EQ(t.read(path), 0) << text;
        std::string lines = log.lines();
        std::string head = "STATUS: Reading RTF document template... |  " + path;
        EXPECT_EQ(lines.compare(0, head.size(), head), 0) << lines;
        // The extra character is the "|" between the reading lines and the first message. The
        // limit keeps the count within the text when no message follows.
        lines.erase(0, std::min(lines.size(), head.size() + 1));
        return lines;
    }

    testsupport::TempDir dir;
    rubreltest::LogCapture log;
};

// Reported in this order, one for each table not found. A text with a style sheet alone therefore
// gives the other two joined by "|".
const char* const no_styles = "ERROR 2001: Error extracting style table ";
const char* const no_fonts = "ERROR 2003: Error extracting fonts ";
const char* const no_colors = "ERROR 2004: Error extracting colors ";

TEST_F(Extract, Styles) {
    struct Case {
        const char* in;
        const char* name;
        int number;
        int type;
        const char* definition;
        const char* rtf;
    };
    // The types 15, 16 and 17 belong to \s, \cs and \ds. A style without a number word is
    // paragraph style 0. \sbasedon, \snext and \additive are left out of the definition but stay
    // in the entry's RTF. The name loses its ";" and outer blanks and is looked up in lower case,
    // while the RTF keeps it as written.
    const Case cases[] = {
        {"{\\stylesheet{\\s2\\sb120\\b\\f1\\fs24 \\sbasedon0 \\snext0 Heading 2;}}", "heading 2",
         2, 15, "\\sb120\\b\\f1\\fs24",
         "{\\s2 \\sb120 \\b\\f1 \\fs24 \\sbasedon0 \\snext0 Heading 2;}"},
        {"{\\stylesheet{\\*\\cs10 \\additive Default Paragraph Font;}}",
         "default paragraph font", 10, 16, "", "{\\*\\cs10 \\additive Default Paragraph Font;}"},
        {"{\\stylesheet{\\ql  Normal ;}}", "normal", 0, 15, "\\ql ", "{\\ql  Normal ;}"},
        {"{\\stylesheet{\\ds3\\sbkpage Sect;}}", "sect", 3, 17, "\\sbkpage ",
         "{\\ds3 \\sbkpage Sect;}"},
        // A nested group goes into the definition, its text too; an unknown destination
        // keeps its mark there.
        {"{\\stylesheet{\\s4{\\*\\bkmkstart x}{\\b y} Mixed;}}", "mixed", 4, 15,
         "{\\*\\bkmkstart x}{\\b y}", "{\\s4 {\\*\\bkmkstart x}{\\b y} Mixed;}"},
    };
    for (const Case& c : cases) {
        gRtfTemplate t;
        EXPECT_EQ(read(t, std::string("{") + c.in + "}"),
                  std::string(no_fonts) + "|" + no_colors)
            << c.in;
        const rtf_headertable_entry* e = t.style_table.find_name(c.name);
        // Guards the pointer used below; a missing style ends the test with the text of its case.
        ASSERT_NE(e, nullptr) << c.in;
        EXPECT_EQ(e->number, c.number) << c.in;
        EXPECT_EQ(e->type, c.type) << c.in;
        EXPECT_EQ(e->definition, c.definition) << c.in;
        EXPECT_EQ(e->rtf, c.rtf) << c.in;
    }
}

TEST_F(Extract, StyleDefinitionsAreParsed) {
    gRtfTemplate t;
    read(t, "{{\\stylesheet{\\s1\\sb120\\b\\fs24 H;}{\\cs5 C;}}}");
    const rtf_headertable_entry* e = t.style_table.find(1);
    ASSERT_NE(e, nullptr);
    // The definition is also held as parsed entries, one for each of \sb120, \b and \fs24. A
    // reference puts the word that selects the style before them, \s1 or \cs5, and a style with an
    // empty definition is just that word.
    ASSERT_EQ(e->definition_entries.size(), 3u);
    EXPECT_EQ(e->definition_entries.write(), "\\sb120\\b\\fs24 ");
    EXPECT_EQ(t.style_table.reference("h")->write(), "\\s1\\sb120\\b\\fs24 ");
    EXPECT_EQ(t.style_table.reference("c")->write(), "\\cs5 ");
}

TEST_F(Extract, StylesWithoutGroupsOrWithTheSameNumber) {
    gRtfTemplate t;
    EXPECT_EQ(read(t, "{{\\stylesheet\\b{\\s1 One;}{\\s1 Two;}}}"), std::string(no_fonts) +
                                                                        "|" + no_colors);
    // The bare word is an empty style 0; the second style 1 is another name for the first.
    ASSERT_NE(t.style_table.find(0), nullptr);
    EXPECT_EQ(t.style_table.find(0)->rtf, "{}");
    // Both names lead to one entry, and it keeps the RTF of the first. The header text is built
    // from the entries, so the second style does not appear in it.
    EXPECT_EQ(t.style_table.find_name("two")->rtf, "{\\s1 One;}");
    EXPECT_EQ(t.style_table.header_text(), "{\\stylesheet {}{\\s1 One;}}");
}

TEST_F(Extract, Fonts) {
    gRtfTemplate t;
    read(t, "{{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman,Bold;}"
            "{\\f3\\fswiss{\\*\\panose 0202}{\\*\\falt Helv}Arial;}}}");
    // The name for the lookup stops at the comma, while the entry's RTF keeps ",Bold".
    const rtf_headertable_entry* times = t.font_table.find_name("times new roman");
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->number, 0);
    EXPECT_EQ(times->definition, "\\froman\\fcharset0\\fprq2");
    EXPECT_EQ(times->rtf, "{\\f0 \\froman\\fcharset0 \\fprq2 Times New Roman,Bold;}");
    const rtf_headertable_entry* arial = t.font_table.find_name("arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->number, 3);
    // The nested groups are part of the definition with their text, so Helv does not get into the
    // font's name.
    EXPECT_EQ(arial->definition, "\\fswiss{\\*\\panose 0202}{\\*\\falt Helv}");
    EXPECT_EQ(t.font_table.header_text(),
              "{\\fonttbl {\\f0 \\froman\\fcharset0 \\fprq2 Times New Roman,Bold;}"
              "{\\f3 \\fswiss{\\*\\panose 0202}{\\*\\falt Helv}Arial;}}");
}

TEST_F(Extract, FontOutsideAGroupEndsTheTable) {
    gRtfTemplate t;
    // The error is given even when some fonts were read: in the second text font 1 is kept and
    // 2003 is still reported.
    EXPECT_EQ(read(t, "{{\\fonttbl\\f0\\fswiss Arial;}}"),
              std::string(no_styles) + "|" + no_fonts + "|" + no_colors);
    EXPECT_TRUE(t.font_table.empty());

    gRtfTemplate u;
    EXPECT_EQ(read(u, "{{\\fonttbl{\\f1 A;}x{\\f2 B;}}}"),
              std::string(no_styles) + "|" + no_fonts + "|" + no_colors);
    EXPECT_NE(u.font_table.find(1), nullptr);  // fonts before the stray text stay
    EXPECT_EQ(u.font_table.find(2), nullptr);
}

TEST_F(Extract, Colors) {
    struct Case {
        const char* in;
        const char* names;   // number:name[=value] ...
        const char* header;
    };
    // The value is red * 65536 + green * 256 + blue, so ff0000 is 255 * 65536 = 16711680 and
    // 00ff00 is 255 * 256 = 65280. A ";" with no colour words before it makes the entry "auto"
    // with value 0. Numbers count from 0 in the order of the entries.
    const Case cases[] = {
        {"{\\colortbl;\\red255\\green0\\blue0;}", "0:auto=0 1:ff0000=16711680",
         "{\\colortbl ;\\red255 \\green0 \\blue0 ;}"},
        // One text run with two ";" ends one colour only.
        {"{\\colortbl\\red1;;\\blue16;}", "0:010000=65536 1:000010=16",
         "{\\colortbl \\red1 ;;\\blue16 ;}"},
        // A nested group ends the table.
        {"{\\colortbl;\\green255;{\\red1;}\\blue1;}", "0:auto=0 1:00ff00=65280",
         "{\\colortbl ;\\green255 ;}"},
        {"{\\colortbl}", "", "{\\colortbl }"},
    };
    for (const Case& c : cases) {
        gRtfTemplate t;
        read(t, std::string("{") + c.in + "}");
        std::string names;
        // The entries come with their numbers and are joined into one line, so a missing, extra or
        // misplaced colour shows up in a single comparison.
        for (const auto& [n, e] : t.color_table.numbers())
            names += (names.empty() ? "" : " ") + std::to_string(n) + ":" + e.name + "=" +
                     std::to_string(e.value);
        EXPECT_EQ(names, c.names) << c.in;
        EXPECT_EQ(t.color_table.header_text(), c.header) << c.in;
    }
}

TEST_F(Extract, MissingTablesAreReportedAndEmpty) {
    gRtfTemplate t;
    EXPECT_EQ(read(t, "{\\rtf1 x}"),
              std::string(no_styles) + "|" + no_fonts + "|" + no_colors);
    EXPECT_TRUE(t.style_table.empty());
    EXPECT_TRUE(t.font_table.empty());
    EXPECT_TRUE(t.color_table.empty());
}

TEST_F(Extract, ReadingAgainReplacesTheTables) {
    gRtfTemplate t;
    read(t, "{{\\fonttbl{\\f1 A;}}}");
    read(t, "{{\\fonttbl{\\f2 B;}}}");
    // The old font must be gone from both lookups, by number and by name, since either could keep
    // it alive.
    EXPECT_EQ(t.font_table.find(1), nullptr);
    EXPECT_EQ(t.font_table.find_name("a"), nullptr);
    EXPECT_NE(t.font_table.find_name("b"), nullptr);
}

TEST_F(Extract, WordTemplateFixture) {
    gRtfTemplate t;
    log.got.clear();
    ASSERT_EQ(t.read(std::string(QL_TEST_DATA) + "/template.rtf"), 0);
    EXPECT_EQ(log.lines().find("ERROR"), std::string::npos) << log.got;
    // The expansion tests read the same file and count on these numbers: font 1 for Arial, colour
    // 2 for ff0000 and style 1 for the heading.
    EXPECT_EQ(t.font_table.number("Times New Roman"), 0);
    EXPECT_EQ(t.font_table.number("arial"), 1);
    EXPECT_EQ(t.font_table.find(0)->definition,
              "\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}");
    EXPECT_EQ(t.color_table.number("ff0000"), 2);
    EXPECT_EQ(t.style_table.number("Normal"), 0);
    // \adjustright belongs to the stored definition, although the expansion of $style(heading 1)
    // does not write it.
    EXPECT_EQ(t.style_table.find(1)->definition,
              "\\sb240\\sa60\\keepn\\widctlpar\\adjustright \\b\\f1\\fs28\\kerning28");
    EXPECT_EQ(t.style_table.find_name("default paragraph font")->type, 16);
}

}  // namespace
