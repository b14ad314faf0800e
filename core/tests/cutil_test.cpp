/*
 * Checks the text helpers, the pattern matcher and the stack queries, mostly through tables of
 * inputs and expected results. Many helpers change their string in place and return a flag or
 * count, so the tests work on a copy and check both. The matcher returns the length of the matched
 * start of the text; 0 means no match, but is also the result for an empty text against a star.
 */
#include "core/cutil.h"

#include <gtest/gtest.h>

#include <string>

#include "outsink.h"
#include "testsupport.h"

namespace {

TEST(TextHelpers, IsIdent) {
    struct Case { const char* in; bool want; };
    const Case cases[] = {
        {"_a1", true}, {"abc", true}, {"Z", true}, {"1a", false},
        {"a-b", false}, {"", false}, {"ab\xe4", false}, {"a b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, cat::is_ident(c.in));
    }
}

// The result does not tell whether the text was changed: "a b" and the empty text stay as they are
// and still give false.
TEST(TextHelpers, Escape) {
    struct Case { const char* in; bool want; const char* out; };
    const Case cases[] = {
        {"abc", true, "abc"},
        {"a b", false, "a b"},
        {"say \"hi\"", false, "say \\\"hi\\\""},
        {"it's a\\b", false, "it\\'s a\\\\b"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        EXPECT_EQ(c.want, cat::escape(s));
        EXPECT_EQ(c.out, s);
    }
}

// Each backslash is dropped and the character after it is kept as it stands, so \n becomes the
// letter n, not a line break. In the fourth row the first and third backslashes go and the second
// stays, which makes 2. A lone backslash at the end is dropped too.
TEST(TextHelpers, Unescape) {
    struct Case { const char* in; const char* out; int removed; };
    const Case cases[] = {
        {"\\n", "n", 1},
        {"\\\\", "\\", 1},
        {"ab\\", "ab", 1},
        {"\\\\\\\"x", "\\\"x", 2},
        {"plain", "plain", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        EXPECT_EQ(c.removed, cat::unescape(s));
        EXPECT_EQ(c.out, s);
    }
}

TEST(TextHelpers, EscapeRoundTrip) {
    std::string s = "a \"quoted\" \\ 'text'";
    std::string e = s;
    cat::escape(e);
    cat::unescape(e);
    EXPECT_EQ(s, e);
}

// Runs of white space inside the text shrink to one space, and those at the ends vanish. The
// result is true only if the text changed.
TEST(TextHelpers, WhiteSpace) {
    struct Case { const char* in; const char* out; bool changed; };
    const Case cases[] = {
        {"  a\t\tb\n", "a b", true},
        {"a b", "a b", false},
        {"   ", "", true},
        {"", "", false},
        {"a\r\n\v\fb", "a b", true},
        {"\xa0x\xa0", "\xa0x\xa0", false},  // bytes above 127 are not white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        EXPECT_EQ(c.changed, cat::wsp_normalize(s));
        EXPECT_EQ(c.out, s);
    }
    std::string s = " \tx y \n";
    cat::wsp_rmleft(s);
    EXPECT_EQ("x y \n", s);
    cat::wsp_rmright(s);
    EXPECT_EQ("x y", s);
    EXPECT_TRUE(cat::wsp_only(""));
    EXPECT_TRUE(cat::wsp_only(" \t\r\n"));
    EXPECT_FALSE(cat::wsp_only(" x "));
}

TEST(TextHelpers, Rmchar) {
    std::string s = "a,b,,c,";
    cat::rmchar(s, ',');
    EXPECT_EQ("abc", s);
}

TEST(TextHelpers, File2StringKeepsBytes) {
    testsupport::TempDir dir;
    std::string text = "line1\r\nline2\r\n\0tail";
    // Appended by count, because a zero byte would end a text given as a C string.
    text += std::string(1, '\0') + "\xff";
    std::string path = dir.write("crlf.txt", text);
    EXPECT_EQ(text, cat::file2string(path.c_str()));
}

// Each failure gives an empty string, as an empty file would, so only the message tells them
// apart. The messages are compared as one text, which also fixes their order.
TEST(TextHelpers, File2StringFailures) {
    OutSink sink;
    OutSink::first_idle();
    sink.clear();
    testsupport::TempDir dir;
    std::string missing = dir.file("missing.txt");
    EXPECT_EQ("", cat::file2string(missing.c_str()));
    EXPECT_EQ("", cat::file2string(nullptr));
    EXPECT_EQ("", cat::file2string(dir.path().c_str()));  // a folder is refused
    // On Linux this file can be opened, but reading from its start fails because address 0 is not
    // mapped.
    EXPECT_EQ("", cat::file2string("/proc/self/mem"));     // the first read fails
    EXPECT_EQ("Cannot open file: " + missing + "\nNo file pointer in file2string\n" +
                  "Cannot open file: " + dir.path() + " (Is a directory)\n" +
                  "Read error in file: /proc/self/mem (Input/output error)\n",
              sink.all());
}

// With first set the matcher stops at its first hit instead of seeking the longest:
// "{cat,catalog}" gives 3 rather than 7 on "catalog". The ends of a range may stand in either
// order. A closing brace inside a set does not end the group, so "{[}]}y" matches "}y". Where char
// is signed, 0xe4 is -28, which lies between 0x80 (-128) and 'a' (97).
TEST(Match, Table) {
    struct Case { const char* text; const char* pattern; bool first; int want; };
    const Case cases[] = {
        {"abcdef", "abc", false, 3},
        {"ab", "abc", false, 0},
        {"abc", "*", false, 3},
        {"a.txt", "*.txt", false, 5},
        {"abc", "a*", true, 2},
        {"abc", "a*", false, 3},
        {"b", "[a-c]", false, 1},
        {"b", "[c-a]", false, 1},
        {"b", "[!a-c]", false, 0},
        {"d", "[!a-c]", false, 1},
        {"cat", "{dog,cat}", false, 3},
        {"catalog", "{cat,catalog}", false, 7},
        {"catalog", "{cat,catalog}", true, 3},
        {"?", "\\?", false, 1},
        {"x", "\\?", false, 0},
        {"", "*", false, 0},
        {"ABC", "abc", false, 0},
        {"a]b", "a[\\]]b", false, 3},
        {"b", "[a-c", false, 0},        // set without its closing bracket
        {"cat", "{cat,dog", false, 0},  // unbalanced group
        {"a,b", "{a\\,b,x}", false, 3},
        {"x}y", "{[}]}y", false, 0},
        {"}y", "{[}]}y", false, 2},
        {"cab", "{c{a,o}b,x}", false, 3},
        {"a.txt", "a.txt*", false, 5},  // a trailing star matches the empty run
        {"xca", "x{cat}", false, 0},    // an alternative cut off by the text end fails
        {"aaa", "*a", true, 1},
        {"aab", "*a", false, 2},
        {"\xe4", "[a-\xff]", false, 0},  // signed compare: 0xe4 is below 'a'
        {"\xe4", "[\x80-a]", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern + (c.first ? " first" : ""));
        EXPECT_EQ(c.want, cMatch(c.text, c.pattern, c.first));
    }
}

// Backtracking over many stars or groups must not take exponential time.
TEST(Match, ManyStarsStayFast) {
    // The text has no "b", so both matches must fail only after every way to spread the letters is
    // ruled out. The alternatives of one, two and three letters reach the same positions by many
    // routes. No time is measured; a slow matcher would show as a test that hangs.
    std::string text(3000, 'a');
    std::string pattern;
    for (int i = 0; i < 12; ++i)
        pattern += "*a";
    pattern += "b";
    EXPECT_EQ(0, cMatch(text.c_str(), pattern.c_str(), false));
    EXPECT_EQ(0, cMatch(text.c_str(), "{a,aa,aaa}{a,aa,aaa}*{a,aa}b", true));
}

// A static variable lies outside the stack, so it serves as the counterexample to the local one.
TEST(Stack, LocalsAreOnTheStack) {
    int local = 0;
    static int not_local = 0;
    EXPECT_NE(nullptr, cGetStackBase());
    EXPECT_TRUE(cIsOnStack(&local));
    EXPECT_FALSE(cIsOnStack(&not_local));
    EXPECT_NE(nullptr, cGetStackAddress());
    EXPECT_NE(std::string::npos, std::string(cversionstring()).find("1.2.0"));
}

}  // namespace
