/*
 * Checks how names become bookmarks, which names are valid, how text is escaped, how flags are
 * read from "unitconfig" numbers and how cited lines are fetched from a file. Bookmark numbers
 * come from one global counter and the flags from Qapp::options, both of which outlive a test:
 * expected numbers are therefore relative, and the settings tests remove "unitconfig" at their
 * end. While a gSettingsScope is alive, the flag functions go on answering from what they read
 * before, so a change to such a setting shows only afterwards.
 */
#include "ana/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

TEST(Names, MakeBookmarkCountsOn) {
    // Tests run before may have raised the counter, so the numbers count from its present value.
    // Each bookmark takes one, gBkmk included, which makes the order of the calls below matter.
    int n = g_bookmark_counter.value();
    EXPECT_EQ(make_bookmark("ns::MyClass::getValue"),
              "QL_ANS__MYCLASS__GETVALUE_" + std::to_string(n));
    EXPECT_EQ(make_bookmark("a-b c"), "QL_AA_B_C_" + std::to_string(n + 1));
    EXPECT_EQ(make_bookmark(""), "QL_A_" + std::to_string(n + 2));
    EXPECT_EQ(make_bookmark(std::string(30, 'x')),
              "QL_A" + std::string(23, 'X') + "_" + std::to_string(n + 3));
    gBkmk b("f");
    EXPECT_EQ(b.name, "f");
    EXPECT_EQ(b.bookmark, "QL_AF_" + std::to_string(n + 4));
}

TEST(Names, IsValidName) {
    struct Case { std::string name; bool valid; };
    for (const Case& c : {Case{"a", true}, Case{"A1_b", true}, Case{"_a", false},
                          Case{"1a", false}, Case{"a-b", false}, Case{"", false},
                          Case{std::string(35, 'a'), true}, Case{std::string(36, 'a'), false},
                          Case{"\xe4x", false}})
        EXPECT_EQ(is_valid_name(c.name), c.valid) << c.name;
}

TEST(Names, EscapeAtx) {
    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"x,y", "x\\,y"}, Case{"a\\b", "a\\\\b"}, Case{"{", "{"},
                          Case{"a>b}@", "a\\>b\\}\\@"}}) {
        gPString s(c.in);
        EXPECT_EQ(s.escape_atx(), c.out) << c.in;
    }
}

TEST(Names, UnitConfigFlags) {
    cMapObj& cls = Qapp::options.submap("unitconfig").submap("class");
    // The number is read by its decimal digits: hundreds for fill, tens for automatic, ones for
    // verbatim. So 110 is fill and automatic, 12 is automatic but not verbatim because its last
    // digit is 2, and the negative -111 sets none.
    for (int code : {111, 110, 11, 12, 1, -111})
        cls["@s" + std::to_string(code)] = cat::make_valobj(code);
    struct Case { const char* sub; bool fill, autom, verb; };
    // Kept answers (asked twice inside a scope) must be the settings' own.
    for (bool scoped : {false, true}) {
        std::optional<gSettingsScope> scope;
        if (scoped)
            scope.emplace();
        // With a scope the first round reads the settings and the second gets kept answers;
        // without one both rounds read afresh.
        for (int round = 0; round < 2; ++round) {
            for (const Case& c :
                 {Case{"@s111", true, true, true}, Case{"@s110", true, true, false},
                  Case{"@s11", false, true, true}, Case{"@s12", false, true, false},
                  Case{"@s1", false, false, true}, Case{"@s-111", false, false, false},
                  Case{"@absent", false, false, false}}) {
                EXPECT_EQ(subentry_flag("class", c.sub, 100), c.fill) << c.sub << scoped;
                EXPECT_EQ(is_automatic_subentry("class", c.sub), c.autom) << c.sub << scoped;
                EXPECT_EQ(is_verbatim_subentry("class", c.sub), c.verb) << c.sub << scoped;
                EXPECT_EQ(gVerbatimSubentries("class")(c.sub), c.verb) << c.sub << scoped;
                EXPECT_FALSE(subentry_flag("class", c.sub, 7)) << c.sub << scoped;
            }
        }
    }
    EXPECT_FALSE(subentry_flag("function", "@s111", 100));
    EXPECT_FALSE(subentry_flag("", "@s111", 100));
    EXPECT_FALSE(gVerbatimSubentries("function")("@s111"));
    EXPECT_FALSE(gVerbatimSubentries("")("@s111"));
    EXPECT_FALSE(gVerbatimSubentries("class")(""));
    Qapp::options["unitconfig"] = cRef<cObj>();
    EXPECT_FALSE(subentry_flag("class", "@s111", 100));
    EXPECT_FALSE(gVerbatimSubentries("class")("@s111"));
}

// A scope keeps the answers it gave until its outermost level ends; a change made after
// that, or made with no scope alive, is read at once.
TEST(Names, SettingsScopeKeepsAnswersUntilItEnds) {
    cMapObj& cls = Qapp::options.submap("unitconfig").submap("class");
    cls["@s"] = cat::make_valobj(1);
    EXPECT_TRUE(is_verbatim_subentry("class", "@s"));
    cls["@s"] = cat::make_valobj(100);
    EXPECT_FALSE(is_verbatim_subentry("class", "@s"));
    {
        const gSettingsScope outer;
        EXPECT_TRUE(subentry_flag("class", "@s", 100));
        {
            const gSettingsScope inner;
            cls["@s"] = cat::make_valobj(1);
            EXPECT_TRUE(subentry_flag("class", "@s", 100));
        }
        EXPECT_TRUE(subentry_flag("class", "@s", 100));
        // The scope keeps the number, not the single flag: the verbatim flag was not asked for
        // before in this scope, yet it comes from the kept 100 and not from the 1 set meanwhile.
        EXPECT_FALSE(is_verbatim_subentry("class", "@s"));
    }
    EXPECT_FALSE(subentry_flag("class", "@s", 100));
    EXPECT_TRUE(is_verbatim_subentry("class", "@s"));
    {
        // A new scope reads the settings as they are now, a remade map included.
        const gSettingsScope scope;
        EXPECT_TRUE(gVerbatimSubentries("class")("@s"));
    }
    Qapp::options["unitconfig"] = cRef<cObj>();
    // A fresh map now stands in place of the old one, holding 0 where that had 1; an answer kept
    // from the earlier scope would be true.
    Qapp::options.submap("unitconfig").submap("class")["@s"] = cat::make_valobj(0);
    {
        const gSettingsScope scope;
        EXPECT_FALSE(gVerbatimSubentries("class")("@s"));
    }
    Qapp::options["unitconfig"] = cRef<cObj>();
}

class Citation : public CapturedLog {};

TEST_F(Citation, ReadsLines) {
    std::string path = dir.write("c.txt", "a\nb\nc\nd\n");
    struct Case { unsigned first, last; const char* text; int status; };
    // Status is 1 once the end of the file was reached, by asking past it (3-9) or by taking the
    // last line (4-4). A range that ends before it starts, 5-3, gives no text and status 0.
    for (const Case& c : {Case{2, 3, "b\nc\n", 0}, Case{3, 9, "c\nd\n", 1}, Case{5, 3, "", 0},
                          Case{1, 1, "a\n", 0}, Case{4, 4, "d\n", 1}}) {
        gCitation cit(path, c.first, c.last);
        cit.read_text();
        EXPECT_EQ(cit.text, c.text) << c.first << "-" << c.last;
        EXPECT_EQ(cit.status, c.status) << c.first << "-" << c.last;
    }
}

TEST_F(Citation, HighBytesAndDoneAndMissing) {
    std::string path = dir.write("h.txt", "x\n\xff\xfe\ny\n");
    gCitation cit(path, 2, 2);
    cit.read_text();
    // As a signed char, byte 0xff equals EOF (-1) and could be taken for the end of the file.
    EXPECT_EQ(cit.text, "\xff\xfe\n");
    cit.text = "kept";
    cit.read_text();
    EXPECT_EQ(cit.text, "kept");

    gCitation missing(dir.file("none.txt"), 1, 2);
    missing.text = "old";
    missing.read_text();
    EXPECT_EQ(missing.text, "old");
    // A failed read changes neither text nor status, so the citation still counts as unread.
    EXPECT_EQ(missing.status, gCitation::read_pending);
    EXPECT_NE(capture.got.find("Cannot read from file: "), std::string::npos);
}

}  // namespace
