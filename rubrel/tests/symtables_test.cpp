/*
 * Pins the numbers, kinds and classes of the RTF control words and of the "$" meta symbols. A
 * gRtfSymbolTables made by hand is filled before it is asked, while RTF::symbols() makes the
 * shared tables at the first call. Some checks use the numbers as literals, so renumbering the
 * words means changing them here too.
 */
#include "rubrel/symtables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SymbolTables, Lookups) {
    gRtfSymbolTables t;
    t.fill();
    struct Case {
        const char* text;
        int number;
    };
    // A blank or line end after the word is ignored, upper and lower case differ, and 0 stands for
    // an unknown or empty word.
    const Case words[] = {{"\\fs", 321},  {"\\fs ", 321}, {"\\fs\n", 321}, {"\\FS", 0},
                          {"\\foo", 0},   {"{", 1},       {"}", 2},        {"", 0},
                          {"\\par", 377}, {"\\line", 381}, {"\\'", 404},   {"\\trowd", 261},
                          {"\\cell", 375}, {"\\row", 376}, {"\\pard", 99}, {"\\tcl", 440},
                          {"\\~", 398},   {"\\\\", 399},   {"\\b", 308}};
    for (const Case& c : words)
        EXPECT_EQ(t.lookup_control_word(c.text), c.number) << c.text;
    // An unknown name gives 33 here, as 0 is already the number of "$1"; the digits count from
    // there, so "$9" is 8.
    const Case metas[] = {{"$style", 13}, {"$style ", 13}, {"$Style", 33}, {"$", 33},
                          {"", 33},       {"$1", 0},       {"$9", 8},      {"$editor_cmd", 32},
                          {"$val2twips", 23}};
    for (const Case& c : metas)
        EXPECT_EQ(t.lookup_meta_symbol(c.text), c.number) << c.text;
}

TEST(SymbolTables, EveryKeywordFindsItsOwnNumber) {
    gRtfSymbolTables t;
    t.fill();
    // Control words start at 1 because 0 means not found; the meta symbols below start at 0.
    for (int n = 1; n < RTF::control_word_count; ++n)
        EXPECT_EQ(t.lookup_control_word(RTF::keyword(n)), n) << RTF::keyword(n);
    for (int n = 0; n < RTF::no_meta_symbol; ++n)
        EXPECT_EQ(t.lookup_meta_symbol(RTF::meta_name(n)), n) << RTF::meta_name(n);
}

TEST(SymbolTables, ClassesKindsAndSets) {
    gRtfSymbolTables t;
    t.fill();
    int brdrw = t.lookup_control_word("\\brdrw");
    EXPECT_TRUE(t.is_border_attribute(brdrw));
    EXPECT_FALSE(t.is_border_style(brdrw));
    int trbrdrt = t.lookup_control_word("\\trbrdrt");
    // The sets overlap: \trbrdrt is part of a row definition and a border side at once.
    EXPECT_TRUE(t.is_row_definition(trbrdrt));
    EXPECT_TRUE(t.is_border_side(trbrdrt));
    int trowd = t.lookup_control_word("\\trowd");
    // \trowd belongs to none of the sets, so code that looks for the start of a table has to ask
    // opens_table.
    EXPECT_FALSE(t.is_row_definition(trowd) || t.is_border_side(trowd) ||
                 t.is_border_attribute(trowd) || t.is_border_style(trowd) ||
                 t.is_shading(trowd));
    EXPECT_TRUE(gRtfSymbolTables::opens_table(trowd));
    EXPECT_TRUE(t.is_shading(t.lookup_control_word("\\bgdkdcross")));

    EXPECT_EQ(RTF::word_kind_of(321), RTF::kind_value);   // \fs
    EXPECT_EQ(RTF::word_kind_of(308), RTF::kind_toggle);  // \b
    EXPECT_EQ(RTF::word_kind_of(3), RTF::kind_value);     // \rtf
    EXPECT_EQ(RTF::word_kind_of(377), RTF::kind_symbol);  // \par
    EXPECT_EQ(RTF::word_kind_of(99), RTF::kind_flag);     // \pard
    EXPECT_EQ(RTF::word_class_of(377), RTF::class_special);
    EXPECT_TRUE(RTF::is_destination(t.lookup_control_word("\\fldinst")));
    EXPECT_FALSE(RTF::is_destination(t.lookup_control_word("\\field")));
    EXPECT_TRUE(RTF::meta_is_value(16));
    EXPECT_EQ(RTF::meta_min_params(9), 2);
    // A number outside the table gives an empty string, not a null pointer.
    EXPECT_STREQ(RTF::keyword(9999), "");
}

TEST(SymbolTables, RunTablesAreMadeOnDemand) {
    // Earlier tests in the same program may have left tables behind; without this the lookup would
    // not show that they are made on demand.
    RTF::symbol_tables = nullptr;
    EXPECT_EQ(RTF::symbols().lookup_control_word("\\fs"), 321);
    EXPECT_TRUE(RTF::symbol_tables);
    RTF::symbol_tables = nullptr;
}

}  // namespace
