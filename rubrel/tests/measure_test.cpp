/*
 * Checks that lengths such as "2.5cm" are split into value and unit by parse_measure(), turned
 * into twips by to_twips(), and that hex_to_int() reads colour values.
 */
#include "rubrel/measure.h"

#include <gtest/gtest.h>

#include "rubreltest.h"

namespace {

TEST(Measure, ParseAndConvert) {
    struct Case {
        const char* text;
        double value;
        int unit;
        int twips;  // -99999: not converted
    };
    // Twips are cut, not rounded: 1cm is 566.9 and gives 566, -1.5cm gives -850. Units ignore case
    // and may have a tail, as in "5CMX".
    const Case cases[] = {
        {"2.5cm", 2.5, RTF::unit_cm, 1417},    {"1cm", 1, RTF::unit_cm, 566},
        {"29.7cm", 29.7, RTF::unit_cm, 16837}, {"10 mm", 10, RTF::unit_mm, 566},
        {"25.4mm", 25.4, RTF::unit_mm, 1439},  {"1in", 1, RTF::unit_in, 1440},
        {"8.5in", 8.5, RTF::unit_in, 12240},   {"11in", 11, RTF::unit_in, 15840},
        {"10.5pt", 10.5, RTF::unit_pt, 200},   {"12PT", 12, RTF::unit_pt, 240},
        {"720twips", 720, RTF::unit_twips, 720}, {"720twip", 720, RTF::unit_none, -99999},
        {"50%", 50, RTF::unit_percent, -99999}, {"", 0, RTF::unit_none, -99999},
        {"cm", 0, RTF::unit_cm, 0},            {"-1.5cm", -1.5, RTF::unit_cm, -850},
        {"5CMX", 5, RTF::unit_cm, 2834},       {"1 2", 1, RTF::unit_none, -99999},
        {"3 km", 3, RTF::unit_none, -99999},
    };
    rubreltest::LogCapture log;
    for (const Case& c : cases) {
        // Neither -1 is an expected result, so an output left unset shows up.
        double v = -1;
        int u = -1;
        parse_measure(c.text, v, u);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(u, c.unit) << c.text;
        if (c.twips != -99999) {
            EXPECT_EQ(to_twips(v, u), c.twips) << c.text;
        }
    }
    EXPECT_EQ(log.lines(), "");
}

TEST(Measure, Errors) {
    rubreltest::LogCapture log;
    double v = 0;
    int u = 0;
    // The number ends at the comma, and ",5cm" is not a unit.
    parse_measure("2,5cm", v, u);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(u, RTF::unit_none);
    EXPECT_EQ(log.lines(), "ERROR 2074: Use point instead of comma as decimal separator: 2,5cm");
    log.got.clear();
    EXPECT_EQ(to_twips(50, RTF::unit_percent), 0);
    EXPECT_EQ(to_twips(5, RTF::unit_none), 0);
    EXPECT_EQ(log.lines(), "ERROR 2075: Error converting units |ERROR 2075: Error converting units ");
    log.got.clear();
    // An unknown unit code gives 0 silently, unlike percent and none.
    EXPECT_EQ(to_twips(5, 7), 0);
    EXPECT_EQ(log.lines(), "");
}

TEST(Measure, HexToInt) {
    // Only lower-case digits count; a leading # is skipped.
    EXPECT_EQ(hex_to_int("ff"), 255);
    EXPECT_EQ(hex_to_int("FF"), 0);
    EXPECT_EQ(hex_to_int("#c0c0c0"), 12632256);
    EXPECT_EQ(hex_to_int(""), 0);
    EXPECT_EQ(hex_to_int("ffffffffff"), -1);  // wraps as 32 bits
}

}  // namespace
