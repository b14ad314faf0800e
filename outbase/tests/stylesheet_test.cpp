#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "outbase/stylesheet.h"
#include "outtest.h"

namespace {

using Style = gFmtStyle<outtest::FakeSD>;
using Sheet = gStyleSheet<Style>;

void define(Sheet& sheet, const char* context, const char* style) {
    sheet.add_style(context, style, gString(style) + "/", "t.qlt", 7, true);
}

// "pre-text; log lines" for the element described by its path text; through cache when
// one is given.
std::string lookup(Sheet& sheet, const std::string& element,
                   Sheet::symbol_cache* cache = nullptr) {
    outtest::LogCapture log;
    gContextPath path;
    Outbase::parse_context_path(element, path);
    cRef<Style> s = cache ? cache->find(sheet, path) : sheet.find_style(path);
    std::string out = s->pre.text.empty() ? "-" : std::string(s->pre.text);
    if (!log.lines().empty())
        out += "; " + log.lines();
    return out;
}

struct Case {
    std::vector<std::pair<const char*, const char*>> defs;
    const char* element;
    std::string want;
};

const std::string none_hdline = "-; ERROR 1600: No style definition found for Hdline";

}  // namespace

TEST(StyleSheet, LookupsByContextPath) {
    const Case cases[] = {
        // A context definition wins over the element alone, only inside that context.
        {{{"Hdline", "H"}, {"Unit\\Hdline", "UH"}}, "Section\\Unit\\Hdline", "UH"},
        {{{"Hdline", "H"}, {"Unit\\Hdline", "UH"}}, "Unit\\Section\\Hdline", "UH"},
        {{{"Hdline", "H"}, {"Unit\\Hdline", "UH"}}, "Section\\Hdline", "H"},
        // The nearer ancestor decides, whatever the order of the definitions.
        {{{"Unit\\Hdline", "UH"}, {"Section\\Hdline", "SH"}}, "Unit\\Section\\Hdline", "SH"},
        {{{"Section\\Hdline", "SH"}, {"Unit\\Hdline", "UH"}}, "Unit\\Section\\Hdline", "SH"},
        {{{"Section\\Hdline", "SH"}, {"Unit\\Hdline", "UH"}}, "Section\\Unit\\Hdline", "UH"},
        // Modifiers, and the fall-back to the element without one.
        {{{"Hdline", "H"}, {"Hdline.1", "H1"}}, "Hdline.1", "H1"},
        {{{"Hdline", "H"}, {"Hdline.1", "H1"}}, "Hdline.2", "H"},
        {{{"Hdline", "H"}, {"Hdline.1", "H1"}}, "Unit.1\\Hdline", "H"},
        {{{"Hdline.1", "H1"}, {"Unit", "U"}}, "Section\\Unit\\Hdline.2", "U"},
        {{{"Hdline.1", "H1"}}, "Section\\Hdline.2",
         "-; ERROR 1600: No style definition found for Hdline.2"},
        // Redefinition: the later one wins, also in contexts that still inherit.
        {{{"Hdline", "A"}, {"Unit\\Hdline", "UH"}, {"Hdline", "B"}}, "Section\\Hdline", "B"},
        {{{"Hdline", "A"}, {"Unit.x\\Hdline", "UX"}, {"Hdline", "B"}}, "Unit\\Hdline", "B"},
        {{{"Unit\\Hdline", "UH"}, {"Hdline", "H"}}, "Unit\\Hdline", "UH"},
        {{{"Unit\\Hdline", "UH"}, {"Hdline", "H"}}, "Section\\Hdline", "H"},
        {{{"Section\\Unit\\Hdline", "UH"}, {"Hdline", "H"}}, "Unit\\Hdline", "H"},
        // Modifier maps keep the style they were created with.
        {{{"Section\\Unit\\Hdline", "S3"}, {"Hdline", "S2"}, {"Section\\Table\\Unit\\Hdline", "S4"}},
         "Table\\Unit\\Hdline", none_hdline},
        {{{"Hdline", "S2"}, {"Section\\Unit\\Hdline", "S3"}, {"Section\\Table\\Unit\\Hdline", "S4"}},
         "Table\\Unit\\Hdline", "S2"},
        {{{"Hdline", "S2"}, {"Section\\Unit\\Hdline", "S3"}, {"Section\\Table\\Unit\\Hdline", "S4"}},
         "Section\\Table\\Unit\\Hdline", "S4"},
        // No definition for the element anywhere.
        {{{"Unit", "U"}}, "Unit\\Hdline", none_hdline},
        {{}, "Row.2", "-; ERROR 1600: No style definition found for Row.2"},
    };
    for (const Case& c : cases) {
        cRef<Sheet> sheet(new Sheet);
        for (const auto& d : c.defs)
            define(*sheet, d.first, d.second);
        std::string defs;
        for (const auto& d : c.defs)
            defs += std::string(d.first) + "=" + d.second + " ";
        EXPECT_EQ(c.want, lookup(*sheet, c.element)) << defs << "-> " << c.element;
        // A walk's cache gives the same answers and reports, whichever element of the same
        // symbol it met first.
        const std::string path(c.element);
        const std::size_t cut = path.rfind('\\');
        const std::string alone = cut == std::string::npos ? path : path.substr(cut + 1);
        Sheet::symbol_cache cache;
        EXPECT_EQ(lookup(*sheet, alone), lookup(*sheet, alone, &cache)) << defs << alone;
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(c.want, lookup(*sheet, path, &cache)) << defs << "-> " << path;
    }
}

TEST(StyleSheet, EveryFailedLookupReportsAndBuildsItsOwnStyle) {
    Sheet sheet;
    outtest::LogCapture log;
    gContextPath p;
    p.append(Hdline, "");
    cRef<Style> a = sheet.find_style(p);
    cRef<Style> b = sheet.find_style(p);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(a->process_children);
    EXPECT_EQ("ERROR 1600: No style definition found for Hdline|"
              "ERROR 1600: No style definition found for Hdline",
              log.lines());
}

TEST(StyleSheet, LookupWithoutAnyElementIsReportedNotThrown) {
    Sheet sheet;
    outtest::LogCapture log;
    cRef<Style> s = sheet.find_style(gContextPath());
    ASSERT_TRUE(s);
    EXPECT_EQ("ERROR 1601: Context paths must not be empty.|"
              "ERROR 1600: No style definition found for ",
              log.lines());
}

TEST(StyleSheet, UnknownNamesDropOutOfDefinitions) {
    Sheet sheet;
    {
        outtest::LogCapture log;
        define(sheet, "Foo\\Hdline", "H");
        EXPECT_EQ("ERROR 1500: Unknown structural element: Foo|"
                  "    Using default \"empty se class\"",
                  log.lines());
    }
    EXPECT_EQ("H", lookup(sheet, "Unit\\Hdline"));
    {
        outtest::LogCapture log;
        define(sheet, "Foo\\Bar", "X");
        EXPECT_EQ("ERROR 1500: Unknown structural element: Foo|"
                  "    Using default \"empty se class\"|"
                  "ERROR 1500: Unknown structural element: Bar|"
                  "    Using default \"empty se class\"|"
                  "ERROR 1601: Context paths must not be empty.",
                  log.lines());
    }
    EXPECT_EQ(1u, sheet.size());
}

TEST(StyleSheet, StyleKeepsItsEntry) {
    Sheet sheet;
    sheet.add_style("Unit\\Hdline", "pre", "post", "x.qlt", 12, false);
    gContextPath p;
    Outbase::parse_context_path("Unit\\Hdline", p);
    cRef<Style> s = sheet.find_style(p);
    EXPECT_EQ("pre", s->pre.text);
    EXPECT_EQ("post", s->post.text);
    EXPECT_EQ(12, s->line);
    EXPECT_FALSE(s->process_children);
    EXPECT_EQ(2u, p.size());  // the caller's path is left alone
}

namespace {

// A definition type that must know which side of the element it stands on.
struct SidedSD : cShared {
    SidedSD() = default;
    SidedSD(const gString& t, const gString& f, int l, bool is_post)
        : text(t + "@" + f + ":" + std::to_string(l) + (is_post ? " post" : " pre")) {}
    gString text;
};

}  // namespace

TEST(StyleSheet, DefinitionsLearnTheirSide) {
    gFmtStyle<SidedSD> style("a", "b", "x.qlt", 3, true);
    EXPECT_EQ("a@x.qlt:3 pre", style.pre.text);
    EXPECT_EQ("b@x.qlt:3 post", style.post.text);
}

namespace {

// A definition type whose parse depends on its text alone: it counts its parses and reports
// a text with "!" in it, at the file and line it is given.
struct CountedSD : cShared {
    static constexpr bool text_decides_parse = true;
    static int parses;
    CountedSD() = default;
    CountedSD(const gString& t, const gString& f, int l) : text(t) {
        ++parses;
        if (t.find('!') != gString::npos)
            Msg::log(Msg::warning, Outbase::msg_bad_style_def,
                     gString(f + ":" + std::to_string(l)));
    }
    CountedSD(const CountedSD& other) : cShared(), text(other.text) {}
    gString text;
};
int CountedSD::parses = 0;

}  // namespace

TEST(StyleSheet, ATextParsedWithoutAReportIsParsedOnceAndCopied) {
    using Counted = gFmtStyle<CountedSD>;
    outtest::LogCapture log;
    CountedSD::parses = 0;
    // Texts of their own, so that no other test has parsed them.
    Counted a("once pre 1", "once post 1", "t.qlt", 3, true);
    Counted b("once pre 1", "once post 1", "t.qlt", 9, true);
    Counted c("once post 1", "once pre 1", "u.qlt", 12, true);
    // A side is a text of its own: c's sides are parsed again.
    EXPECT_EQ(4, CountedSD::parses);
    EXPECT_EQ("once pre 1", b.pre.text);
    EXPECT_EQ("once post 1", c.pre.text);
    EXPECT_NE(&a.pre, &b.pre);
    EXPECT_EQ("", log.lines());
}

TEST(StyleSheet, ATextThatReportsIsParsedAndReportedAtEveryUse) {
    using Counted = gFmtStyle<CountedSD>;
    outtest::LogCapture log;
    CountedSD::parses = 0;
    Counted a("bad!", "fine post 2", "t.qlt", 3, true);
    Counted b("bad!", "fine post 2", "t.qlt", 9, true);
    // Both bad sides and the first good one.
    EXPECT_EQ(3, CountedSD::parses);
    const std::string lines = log.lines();
    const auto first = lines.find("t.qlt:3");
    ASSERT_NE(std::string::npos, first) << lines;
    EXPECT_NE(std::string::npos, lines.find("t.qlt:9", first)) << lines;
}
