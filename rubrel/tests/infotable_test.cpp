/*
 * Checks the style, font, colour and file tables, the text escaping used with RTF, and the reading
 * of a template file. The table tests fill a table by hand through entry(), look entries up by
 * name or number, and compare both the RTF they get back and the messages logged on the way. A
 * LogCapture gathers those messages and keeps adding to them until a test clears `got`, so an
 * expected log text depends on the order of the calls before it. The template tests write their
 * input to a temporary folder first, because read() takes a path.
 */
#include "rubrel/infotable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "rubrel/rtfescape.h"
#include "rubrel/rtfsd.h"
#include "rubrel/symtables.h"
#include "rubrel/rtftemplate.h"
#include "rubreltest.h"
#include "testsupport.h"
#include "tramlet/atxfiles.h"
#include "baslen/gexception.h"

namespace {

// Builds an entry without putting it in a table. insert() takes its own number and name, so
// callers repeat both and have to keep the two in step.
rtf_headertable_entry entry(const char* name, int number, const char* rtf, int value = 0) {
    rtf_headertable_entry e;
    e.name = name;
    e.rtf = rtf;
    e.number = number;
    e.value = value;
    return e;
}

TEST(InfoTable, InsertKeepsBothIndexesConsistent) {
    gStyleTable t;
    t.insert(1, "normal", entry("normal", 1, "{\\s1 Normal;}"));
    // Same number and same name: the entry is replaced. The check after it goes through the name
    // index, the one after the next insert through the number index, so each index has to see a
    // replacement.
    t.insert(1, "normal", entry("normal", 1, "{\\s1 Replaced;}"));
    EXPECT_EQ(t.find_name("normal")->rtf, "{\\s1 Replaced;}");
    t.insert(1, "normal", entry("normal", 1, "{\\s1 Again;}"));
    EXPECT_EQ(t.find(1)->rtf, "{\\s1 Again;}");

    t.insert(1, "second", entry("second", 1, "{\\s1 Other;}"));
    EXPECT_EQ(t.find_name("second")->rtf, "{\\s1 Again;}");  // a second name, first entry kept
    t.insert(2, "second", entry("second", 2, "{\\s2 Two;}"));
    EXPECT_EQ(t.find_name("second")->number, 1);              // the name stays on 1
    EXPECT_EQ(t.find(2)->rtf, "{\\s2 Two;}");                 // reachable by number only
}

TEST(InfoTable, HeaderTexts) {
    gStyleTable styles;
    gColorTable colors;
    gFontTable fonts;
    // An empty table still writes its group, with a blank before the closing brace.
    EXPECT_EQ(styles.header_text(), "{\\stylesheet }");
    EXPECT_EQ(colors.header_text(), "{\\colortbl }");
    // Inserted as 2 and then 0, but written as 0 and then 2: the header follows the numbers, not
    // the order of insertion.
    fonts.insert(2, "arial", entry("arial", 2, "{\\f2\\fswiss Arial;}"));
    fonts.insert(0, "times new roman", entry("times new roman", 0, "{\\f0 T\\'e4st;}"));
    // The escape \'e4 in the entry comes out as the single byte 0xE4.
    EXPECT_EQ(fonts.header_text(), "{\\fonttbl {\\f0 T\xe4st;}{\\f2\\fswiss Arial;}}");
    std::ostringstream os;
    fonts.write(os);
    EXPECT_EQ(os.str(), fonts.header_text());
}

TEST(InfoTable, LookupsByNameAndNumber) {
    rubreltest::LogCapture log;
    gStyleTable t;
    t.insert(3, "heading 1", entry("heading 1", 3, ""));
    // Names are matched without regard to case, with outer blanks dropped and inner runs of blanks
    // and tabs taken as one: "  Heading \t 1 " finds "heading 1".
    EXPECT_EQ(t.number("  Heading \t 1 "), 3);
    EXPECT_EQ(t.check(3), 3);
    EXPECT_EQ(log.lines(), "");
    // A failed lookup returns 0, which is also a possible entry number, so only the log tells the
    // two apart. The message quotes the name as the caller wrote it, not in its lower-case form.
    EXPECT_EQ(t.number("Heading 2"), 0);
    EXPECT_EQ(t.check(7), 0);
    EXPECT_EQ(log.lines(),
              "ERROR 2033: Cannot find entry in doc info table: Heading 2 in StyleTable|"
              "ERROR 2033: Cannot find entry in doc info table: 7 in StyleTable");
}

TEST(InfoTable, NearestColour) {
    rubreltest::LogCapture log;
    gColorTable t;
    t.insert(0, "auto", entry("auto", 0, ";"));
    t.insert(1, "ff0000", entry("ff0000", 1, "\\red255\\green0\\blue0;", 0xff0000));
    t.insert(2, "fe0000", entry("fe0000", 2, "\\red254\\green0\\blue0;", 0xfe0000));
    EXPECT_EQ(t.number("FF0000"), 1);
    EXPECT_EQ(log.lines(), "");
    // ff0001 is one step of blue from ff0000, while fe0000 also differs by one step of red, so
    // entry 1 is the nearest. A replacement is only a warning; the exact match before it logged
    // nothing.
    EXPECT_EQ(t.number("ff0001"), 1);
    EXPECT_EQ(log.lines(), "WARNING 2034: Requested color replaced by another: ff0001 by ff0000");
    log.got.clear();
    gColorTable grey;
    grey.insert(1, "100000", entry("100000", 1, "", 0x100000));
    grey.insert(2, "300000", entry("300000", 2, "", 0x300000));
    // 20 lies 0x10 from both 10 and 30 in the red part.
    EXPECT_EQ(grey.number("200000"), 1);  // of equally near entries the lowest number wins
    log.got.clear();

    // The "auto" entry is no candidate for a nearest colour. With nothing else in the table the
    // lookup fails with error 2033 instead of settling for entry 0 with a warning.
    gColorTable black;
    black.insert(0, "auto", entry("auto", 0, ";"));
    EXPECT_EQ(black.number("ffffff"), 0);
    EXPECT_EQ(log.lines(),
              "ERROR 2033: Cannot find entry in doc info table: ffffff in ColorTable");
}

TEST(InfoTable, FileTable) {
    rubreltest::LogCapture log;
    gFileTable t;
    EXPECT_EQ(t.header_text(), "{\\*\\filetbl}");
    gAtxFiles files;
    // Lookups go by the first path, the source, while the header shows the second, the output
    // name, with its backslashes and braces escaped. \frelative is 8 for the first file, the
    // length of "C:\docs\" before escaping, and 0 for a name without a folder.
    files.push_back({gPathstring("/o/main.atc"), gPathstring("C:\\docs\\part.rtf"), 1, {}});
    files.push_back({gPathstring("/o/s2.atx"), gPathstring("s{2}.rtf"), 2, {}});
    t.fill(files);
    EXPECT_EQ(t.header_text(),
              "{\\*\\filetbl{\\file\\fid1\\fvaliddos\\fvalidntfs\\frelative8 "
              "C:\\\\docs\\\\part.rtf}{\\file\\fid2\\fvaliddos\\fvalidntfs\\frelative0 "
              "s\\{2\\}.rtf}}");
    EXPECT_EQ(t.number("/o/s2.atx"), 2);
    // Paths are compared with case, unlike style and colour names.
    EXPECT_EQ(t.number("/O/S2.ATX"), 0);
    EXPECT_EQ(log.lines(),
              "ERROR 2033: Cannot find entry in doc info table: /O/S2.ATX in FileTable");
}

TEST(InfoTable, References) {
    rubreltest::LogCapture log;
    gStyleTable styles;
    // `rtf` stays empty here, so the reference texts checked below can only come from the type,
    // the number and the definition.
    auto style = [](const char* name, int number, int type, const char* def) {
        rtf_headertable_entry e = entry(name, number, "");
        e.type = type;
        e.definition = def;
        gRtfSD sd(def, "stdin", 0);
        e.definition_entries = sd;
        return e;
    };
    // The type decides which word carries the number and where it goes: 15 puts \s and 16 puts \cs
    // before the definition, 17 puts \ds after it, so "landscape" gives \lndscpsxn\ds2.
    styles.insert(3, "heading 1", style("heading 1", 3, 15, "\\b\\fs28"));
    styles.insert(10, "strong", style("strong", 10, 16, "\\b"));
    styles.insert(2, "landscape", style("landscape", 2, 17, "\\lndscpsxn"));
    EXPECT_EQ(styles.reference("Heading  1")->write(), "\\s3\\b\\fs28 ");
    EXPECT_EQ(styles.reference(10)->write(), "\\cs10\\b ");
    EXPECT_EQ(styles.reference("landscape")->write(), "\\lndscpsxn\\ds2 ");
    // A reference is a copy: changing it leaves the table's entries alone.
    styles.reference(3)->clear();
    EXPECT_EQ(styles.reference(3)->write(), "\\s3\\b\\fs28 ");
    EXPECT_EQ(log.lines(), "");
    // The shared words are the same; a missing style has none and is not reported there.
    ASSERT_NE(styles.shared_reference("Heading  1"), nullptr);
    EXPECT_EQ(styles.shared_reference("Heading  1")->write(), "\\s3\\b\\fs28 ");
    EXPECT_EQ(styles.shared_reference("none"), nullptr);
    EXPECT_EQ(log.lines(), "");
    // Here a miss gives an empty list instead of null, so the result can be used without a check,
    // and it is logged. This is the "none in StyleTable" line expected at the end.
    EXPECT_TRUE(styles.reference("none")->empty());
    // A table filled anew is read anew under the names found before.
    styles.clear();
    // Number and definition both change: a result kept from before clear() would still read
    // \s3\b\fs28.
    styles.insert(4, "heading 1", style("heading 1", 4, 15, "\\i"));
    ASSERT_NE(styles.shared_reference("Heading  1"), nullptr);
    EXPECT_EQ(styles.shared_reference("Heading  1")->write(), "\\s4\\i ");
    EXPECT_EQ(styles.shared_reference("strong"), nullptr);

    gFontTable fonts;
    fonts.insert(1, "arial", entry("arial", 1, "{\\f1 Arial;}"));
    EXPECT_EQ(fonts.reference(" Arial")->write(), "\\f1 ");
    EXPECT_EQ(fonts.reference(1)->write(), "\\f1 ");
    EXPECT_TRUE(fonts.reference(4)->empty());

    gColorTable colors;
    colors.insert(2, "00ff00", entry("00ff00", 2, "\\red0\\green255\\blue0;", 0xff00));
    // Blanks inside a colour name are dropped altogether. The final log has no warning 2034, so
    // this is an exact match and not a nearest one.
    EXPECT_EQ(colors.reference("00 ff 00")->write(), "\\cf2 ");
    // Colour 7 is not in the table, yet a reference by number is written as it stands and without
    // a message. Font 4 above gives an empty list and an error.
    EXPECT_EQ(colors.reference(7)->write(), "\\cf7 ");

    gFileTable files;
    files.insert(4, "/o/a.atx", entry("/o/a.atx", 4, "a.rtf"));
    EXPECT_EQ(files.reference("/o/a.atx")->write(), "\\par{\\subdocument4}\\par ");
    // Unknown files give an empty list like unknown fonts, but leave no line in the log.
    EXPECT_TRUE(files.reference("/o/b.atx")->empty());
    EXPECT_TRUE(files.reference(5)->empty());
    EXPECT_EQ(log.lines(),
              "ERROR 2033: Cannot find entry in doc info table: none in StyleTable|"
              "ERROR 2033: Cannot find entry in doc info table: 4 in FontTable");
    // This pointer is global and outlives the test, so it is put back to null for those that
    // follow.
    RTF::symbol_tables = nullptr;
}

TEST(RtfEscape, EscapeAndUnescape) {
    struct Case {
        const char* in;
        const char* escaped;
    };
    const Case esc[] = {{"a{b}\\c", "a\\{b\\}\\\\c"}, {"\xfc", "\\'fc"}, {"t\tx", "t\tx"}};
    for (const Case& c : esc) {
        gString s(c.in);
        EXPECT_EQ(rtf_escape(s), c.escaped);
        EXPECT_EQ(rtf_unescape(s), c.in);
    }
    // UTF-8 text: Latin-1 characters as code page bytes, others as Unicode with a fallback;
    // bytes that are no UTF-8 stay code page bytes.
    const Case utf8[] = {
        {"Gr\xc3\xb6\xc3\x9f" "e", "Gr\\'f6\\'df" "e"},
        {"\xe2\x82\xac" "1", "\\u8364?1"},
        {"\xe6\x9d\xb1", "\\u26481?"},
        {"\xef\xbf\xbd", "\\u-3?"},
        {"\xf0\x9f\x98\x80", "\\u-10179?\\u-8704?"},
        {"\xc3(", "\\'c3("},
        {"\xe2\x82", "\\'e2\\'82"},
    };
    for (const Case& c : utf8) {
        gString s(c.in);
        EXPECT_EQ(rtf_escape(s), c.escaped) << c.in;
    }
    // The help files' code page: Latin-1 and the code page's own characters as bytes, the
    // rest "?", bytes that are no UTF-8 as they stand.
    const Case ansi[] = {
        {"Gr\xc3\xb6\xc3\x9f" "e", "Gr\xf6\xdf" "e"},
        {"\xe2\x82\xac \xe2\x80\x93", "\x80 \x96"},
        {"\xe6\x9d\xb1\xf0\x9f\x98\x80", "??"},
        {"a\xe9=\\", "a\xe9=\\"},
    };
    for (const Case& c : ansi)
        EXPECT_EQ(std::string(ansi_text(c.in)), c.escaped) << c.in;
    const Case unesc[] = {{"x\\'41", "xA"}, {"\\\\'41", "\\'41"}, {"a\\'4", "a\\'4"},
                          {"\\'41", "A"},   {"\\{x\\}", "{x}"},   {"\\'5c'41", "A"}};
    // An escaped backslash is used up first, so \\'41 leaves \'41 as text. A backslash that comes
    // from \'5c does open a new escape with the '41 behind it and ends as "A". An escape with only
    // one hex digit stays as it is.
    for (const Case& c : unesc) {
        gString s(c.in);
        EXPECT_EQ(rtf_unescape(s), c.escaped) << c.in;
    }
}

class RtfTemplate : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rubreltest::LogCapture log;
};

TEST_F(RtfTemplate, ReadsAWellFormedTemplate) {
    // The template has fonts but neither styles nor colours. Each absent table is logged as an
    // error, yet read() still returns 0.
    std::string path = dir.write("t.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n\\par}\r\n");
    gRtfTemplate t;
    EXPECT_EQ(t.read(path), 0);
    EXPECT_EQ(log.lines(), "STATUS: Reading RTF document template... |  " + path +
                               "|ERROR 2001: Error extracting style table "
                               "|ERROR 2004: Error extracting colors ");
    // The font is filed in lower case and without the semicolon that ends its name in the file.
    EXPECT_NE(t.font_table.find_name("arial"), nullptr);
}

TEST_F(RtfTemplate, ByteOrderMarkIsSkipped) {
    gRtfTemplate t;
    EXPECT_EQ(t.read(dir.write("bom.rtf", "\xef\xbb\xbf{\\rtf1 x}\n")), 0);
    // Two bytes are fewer than a byte order mark has, so looking for the mark must not lose them.
    // The empty file below holds no group and gives 1.
    EXPECT_EQ(t.read(dir.write("short.rtf", "{}")), 0);
    EXPECT_EQ(t.read(dir.write("empty.rtf", "")), 1);
}

TEST_F(RtfTemplate, SyntaxErrorIsAResult) {
    // The blank after the closing brace is text outside the group, which the grammar does not
    // allow. Such an error comes back as result 1, whereas an unreadable file throws.
    std::string path = dir.write("t.rtf", "{\\rtf1 x} ");
    gRtfTemplate t;
    EXPECT_EQ(t.read(path), 1);
    EXPECT_EQ(log.lines(), "STATUS: Reading RTF document template... |  " + path + "|" + path +
                               "(1): ERROR 11: Syntax error with token: #264 \" \"");
}

// The fatal error that ends the output names the template and the cause, once: it was an
// empty "FATAL ERROR: " line after the 2030.
TEST_F(RtfTemplate, MissingFileIsFatal) {
    std::string path = dir.path() + "/none.rtf";
    gRtfTemplate t;
    std::string fatal;
    try {
        // If read() returned normally, `fatal` would stay empty and the last check would fail.
        t.read(path);
    } catch (const gExcFatalErr& e) {
        fatal = e.what();
    }
    EXPECT_NE(log.got.find("ERROR 2030: Error reading RTF document template: "),
              std::string::npos);
    EXPECT_NE(log.got.find("Cannot read from file: " + path), std::string::npos);
    // rfind() with position 0 can only match at the start, so this tests the beginning of the
    // message and lets more text follow.
    EXPECT_EQ(fatal.rfind("FATAL ERROR: Error reading RTF document template: " + path +
                              ": Cannot read from file: " + path,
                          0),
              0u)
        << fatal;
}

}  // namespace
