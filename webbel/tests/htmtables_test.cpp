#include <gtest/gtest.h>

#include <string>

#include "baslen/globalobj.h"
#include "webbel/htmlinks.h"
#include "webbel/htmtags.h"
#include "webtest.h"

namespace {

TEST(HtmTagTypes, LookUpIgnoresCase) {
    gHtmTagTypes& types = Htm::tag_types();
    for (const char* name : {"TD", "Td", "td"})
        EXPECT_EQ(types.get(name)->id, 74) << name;
    EXPECT_EQ(types.get("frame")->id, gHtmTagTypes::id_unknown);
    EXPECT_EQ(types.get("frame").get(), types.get("unknown").get());
    EXPECT_EQ(types.size(), 92u);
    EXPECT_EQ(types.tag_names[91], "");
    EXPECT_EQ(types.tag_names[43], "P");
    EXPECT_EQ(types.tag_names[0], "TT");
    EXPECT_EQ(types.tag_names[92], "UNKNOWN");
}

TEST(HtmTagTypes, Flags) {
    gHtmTagTypes& types = Htm::tag_types();
    struct {
        const char* name;
        int flags;
    } rows[] = {{"body", 1}, {"tbody", 1}, {"li", 2}, {"html", 2}, {"center", 4},
                {"font", 4}, {"blink", 8}, {"marquee", 8}, {"a", 0}, {"unknown", 0}};
    for (auto& r : rows)
        EXPECT_EQ(types.get(r.name)->flags, r.flags) << r.name;
}

TEST(HtmTagTypes, SurviveTheResetOfGlobalObjects) {
    Htm::tag_types().init();  // as at start-up
    Global::objects().reset();
    EXPECT_EQ(Htm::tag_types().size(), 92u);
    EXPECT_FALSE(Htm::tag_types().insert("b", cRef<gHtmTagType>(new gHtmTagType(2, 0))));
}

struct LinksTest : ::testing::Test {
    gHtmLinks links;
    // "next prev up" of every entry, one triple per entry.
    std::string dump() const {
        std::string out;
        for (const auto& e : links.entries())
            out += (out.empty() ? "" : " ") + std::to_string(e.next) + std::to_string(e.prev) +
                   std::to_string(e.up);
        return out;
    }
};

TEST_F(LinksTest, PageExample) {
    links.add("content", "content", 0, true);
    links.add("A", "A", 1, true);
    links.add("B", "B", 2, true);
    links.add("C", "C", 1, true);
    links.add("index", "index", 0, true);
    links.link();
    EXPECT_EQ(dump(), "140 200 311 420 030");
    EXPECT_EQ(links.next("index"), "content");
    EXPECT_EQ(links.prev("content"), "index");
    EXPECT_EQ(links.up("B"), "A");
    EXPECT_EQ(links.up("C"), "content");
    EXPECT_EQ(links.next("nothing"), "");
}

TEST_F(LinksTest, EntriesOutsideTheSequenceAreSkipped) {
    links.add("u0", "p#u0", 1, true);
    links.add("u1", "p#u1", 2, false);
    links.add("u2", "p#u2", 2, true);
    links.add("u3", "p#u3", 3, false);
    links.link();
    EXPECT_EQ(links.next("u0"), "p#u2");
    EXPECT_EQ(links.prev("u2"), "p#u0");
    EXPECT_EQ(links.up("u3"), "p#u2");
    EXPECT_EQ(links.next("u1"), "p#u2");
    EXPECT_EQ(links.next("u3"), "p#u0");  // the last entry wraps around
}

TEST_F(LinksTest, SingleAndEmptyTables) {
    EXPECT_EQ(links.first(), "");
    EXPECT_EQ(links.last(), "");
    links.link();
    links.add("only", "t", 0, true);
    links.link();
    EXPECT_EQ(links.next("only"), "t");
    EXPECT_EQ(links.prev("only"), "t");
}

TEST_F(LinksTest, RepeatedKeyIsReportedOnce) {
    webtest::LogCapture log;
    links.add("x", "first", 1, true);
    links.add("x", "second", 1, true);
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(links.first(), "first");
    EXPECT_EQ(log.lines(), "ERROR 3004: Repeatedly defined bookmark: x");
}

TEST_F(LinksTest, LevelsBeyondTheSlotsStayInBounds) {
    links.add("a", "a", 0, true);
    links.add("deep", "deep", 11, true);
    links.add("deeper", "deeper", 40, false);
    links.add("neg", "neg", -3, true);
    links.link();
    EXPECT_EQ(links.up("deeper"), "deep");
    EXPECT_EQ(links.next("a"), "deep");
}

// Targets are kept as a page and an anchor where they are one: each must read back as given,
// whatever the page runs and however far the table grew.
TEST(LinkTargets, TargetsReadBackAsGiven) {
    gLinkTargets t;
    struct {
        std::string name, target;
    } rows[] = {
        {"a", "p1.htm#a"},       {"b", "p1.htm#b"},  // a run of one page
        {"c", "p2.htm#c"},       {"d", "p1.htm#d"},  // a page again after another
        {"e", "p2.htm"},         {"f", "p2.htm#xf"}, // no anchor; an anchor that is not the name
        {"g", "#g"},             {"h", "h"},         // an empty page; the name alone
        {"ij", "p.htm#j"},       {"", "p.htm#"},     // the name's end only; the empty name
    };
    for (const auto& r : rows)
        EXPECT_TRUE(t.insert(r.name, r.target)) << r.name;
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(t.insert("n" + std::to_string(i), "q" + std::to_string(i / 7) + ".htm#n" +
                                                          std::to_string(i)));
    EXPECT_FALSE(t.insert("c", "other"));
    EXPECT_FALSE(t.insert("n499", "other"));
    ASSERT_EQ(t.size(), 510);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        gString target;
        EXPECT_TRUE(t.find(rows[i].name, target)) << rows[i].name;
        EXPECT_EQ(target, rows[i].target);
        EXPECT_EQ(t.name(static_cast<int>(i)), rows[i].name);
    }
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(t.target(t.find("n" + std::to_string(i))),
                  "q" + std::to_string(i / 7) + ".htm#n" + std::to_string(i));
    gString untouched("x");
    EXPECT_FALSE(t.find("n500", untouched));
    EXPECT_EQ(untouched, "x");
    EXPECT_EQ(t.find("A"), -1);  // case counts
    t.clear();
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.find("a"), -1);
    EXPECT_TRUE(t.insert("a", "p.htm#a"));
    EXPECT_EQ(t.target(0), "p.htm#a");
}

TEST(HtmLinks, GlobalResetEmptiesBothTables) {
    Htm::page_table().add("p", "p", 0, true);
    Htm::unit_table().add("u", "u", 0, true);
    Global::objects().reset();
    EXPECT_EQ(Htm::page_table().size(), 0);
    EXPECT_EQ(Htm::unit_table().first(), "");
    Htm::page_table().add("p", "p", 0, true);
    EXPECT_EQ(Htm::page_table().size(), 1);
    Htm::page_table().reset();
}

TEST(HtmMessages, SuppressingTheTagWarningLeavesOtherReports) {
    webtest::LogCapture log;
    Msg::log.suppress(3008, 0);
    gHtmSD sd("<foo>$bad", "/s/a.qlt", 2);
    Msg::log.unsuppress(3008);
    EXPECT_EQ(log.lines(), "/s/a.qlt(2): ERROR 3005: Undefined meta keyword: $bad");
}

}  // namespace
