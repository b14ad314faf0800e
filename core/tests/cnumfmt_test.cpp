/*
 * Checks the classes that tie a number to its written form. Each object refers to a variable of
 * the caller and keeps a form, with a precision for floating point. str() writes the variable in
 * that form, while set_str() reads text, stores the result through the reference and, for
 * integers, takes the form from the text. The tables therefore check the variable and the form
 * separately, also after a failed read.
 */
#include "core/cnumfmt.h"

#include <gtest/gtest.h>

namespace {

const char* form_name(cIntFormat::Format f) {
    switch (f) {
    case cIntFormat::dec: return "dec";
    case cIntFormat::hex: return "hex";
    case cIntFormat::HEX: return "HEX";
    case cIntFormat::oct: return "oct";
    case cIntFormat::bin8: return "bin8";
    case cIntFormat::bin16: return "bin16";
    case cIntFormat::bin32: return "bin32";
    }
    // Reached only for a value outside the enumeration, so that a wrong form shows up as a
    // readable mismatch.
    return "?";
}

TEST(IntFormat, SetStr) {
    struct Case {
        const char* in;
        cIntFormat::Format before;
        bool ok;
        // 99 is in none of the texts, so finding it afterwards proves that a failed read left the
        // variable alone.
        int value;  // the value after the call (it starts at 99)
        const char* form;
    };
    // Hex, octal and binary texts fill 32 bits, so 0xffffffff is -1, while decimal must fit a
    // signed int. Lower-case digits give hex and upper-case ones HEX; with mixed or no letters hex
    // stays and dec turns into HEX. The number of binary digits picks the width: 3 give bin8, 9
    // give bin16, 32 give bin32. A failure keeps the value but can change the form, as
    // "2147483648" ends in dec although hex was set.
    const Case cases[] = {
        {"0x1f", cIntFormat::dec, true, 31, "hex"},
        {"0x1F", cIntFormat::dec, true, 31, "HEX"},
        {"0x1fA", cIntFormat::hex, true, 506, "hex"},
        {"0x1fA", cIntFormat::dec, true, 506, "HEX"},
        {"0x10", cIntFormat::hex, true, 16, "hex"},
        {"0x10", cIntFormat::dec, true, 16, "HEX"},
        {"0x123456789", cIntFormat::dec, false, 99, "dec"},
        {"0xffffffff", cIntFormat::dec, true, -1, "hex"},
        {"0X1F", cIntFormat::dec, false, 99, "dec"},
        {"017", cIntFormat::dec, true, 15, "oct"},
        {"037777777777", cIntFormat::dec, true, -1, "oct"},
        {"077777777777", cIntFormat::dec, false, 99, "oct"},
        {"018", cIntFormat::dec, false, 99, "dec"},
        {"0", cIntFormat::hex, true, 0, "dec"},
        {"-12", cIntFormat::hex, true, -12, "dec"},
        {"  +7 ", cIntFormat::hex, true, 7, "dec"},
        {"-2147483648", cIntFormat::hex, true, -2147483647 - 1, "dec"},
        {"2147483648", cIntFormat::hex, false, 99, "dec"},
        {"99999999999999999999", cIntFormat::hex, false, 99, "dec"},
        {"+", cIntFormat::hex, false, 99, "dec"},
        {"b101", cIntFormat::dec, true, 5, "bin8"},
        {"b 1111 0000 1", cIntFormat::dec, true, 481, "bin16"},
        {"B11111111111111111111111111111111", cIntFormat::dec, true, -1, "bin32"},
        {"b111111111111111111111111111111111", cIntFormat::dec, false, 99, "dec"},
        {"b", cIntFormat::dec, false, 99, "dec"},
        {"b102", cIntFormat::dec, false, 99, "dec"},
        {"1 2", cIntFormat::oct, false, 99, "oct"},
        {"", cIntFormat::oct, false, 99, "oct"},
        {"12x", cIntFormat::oct, false, 99, "oct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        int v = 99;
        cIntFormat f(v, c.before);
        EXPECT_EQ(c.ok, f.set_str(c.in));
        EXPECT_EQ(c.value, v);
        EXPECT_STREQ(c.form, form_name(f.format()));
    }
}

TEST(IntFormat, Str) {
    struct Case {
        int value;
        cIntFormat::Format form;
        const char* want;
    };
    // Negative numbers appear as their 32 bits in the forms other than dec. Octal puts a 0 in
    // front of the digits, which makes zero "00". A binary form shows only its own width, so 0x1FF
    // in bin8 loses the ninth bit. An unknown form falls back to decimal.
    const Case cases[] = {
        {-5, cIntFormat::dec, "-5"},
        {255, cIntFormat::hex, "0xff"},
        {255, cIntFormat::HEX, "0xFF"},
        {-1, cIntFormat::hex, "0xffffffff"},
        {8, cIntFormat::oct, "010"},
        {0, cIntFormat::oct, "00"},
        {5, cIntFormat::bin8, "b 0000 0101"},
        {0x1234, cIntFormat::bin16, "b 0001 0010 0011 0100"},
        {-1, cIntFormat::bin32, "b 1111 1111 1111 1111 1111 1111 1111 1111"},
        {0x1FF, cIntFormat::bin8, "b 1111 1111"},
        {7, static_cast<cIntFormat::Format>(42), "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        int v = c.value;
        EXPECT_EQ(c.want, cIntFormat(v, c.form).str());
    }
}

TEST(IntFormat, EveryTextReadsBack) {
    const int values[] = {0, 1, -1, 31, -2147483647 - 1, 2147483647, 0x7F, -300};
    // bin8 and bin16 are left out because they cut off the upper bits, so -300 could not be read
    // back from them.
    const cIntFormat::Format forms[] = {cIntFormat::dec, cIntFormat::hex, cIntFormat::HEX,
                                        cIntFormat::oct, cIntFormat::bin32};
    for (int value : values)
        for (cIntFormat::Format form : forms) {
            int v = value, back = 0;
            // `in` starts as dec each time, so the form has to be recognised from the text alone.
            cIntFormat out(v, form), in(back, cIntFormat::dec);
            SCOPED_TRACE(out.str());
            EXPECT_TRUE(in.set_str(out.str().c_str()));
            EXPECT_EQ(value, back);
        }
}

TEST(IntFormat, AssignAndCompare) {
    int a = 3, b = 4;
    cIntFormat fa(a, cIntFormat::hex), fb(b, cIntFormat::oct);
    EXPECT_NE(fa, fb);
    // Copies the number through the references, from a to b, and the form with it. fb stays tied
    // to b, which is why the later 5 does not reach a.
    fb = fa;
    EXPECT_EQ(3, b);
    EXPECT_EQ(cIntFormat::hex, fb.format());
    EXPECT_EQ(fa, fb);
    fb.set_value(5);
    EXPECT_EQ(3, a);
}

TEST(FloatFormat, Str) {
    double d = 2.5;
    EXPECT_EQ("2.500", cDoubleFormat(d, cFormatFloating::fixed, 3).str());
    // In the general form the precision counts significant digits and trailing zeros stay, so 6
    // gives 2.50000. In the fixed form it counts the digits after the point.
    EXPECT_EQ("2.50000", cDoubleFormat(d, cFormatFloating::general, 6).str());
    EXPECT_EQ("2.50e+00", cDoubleFormat(d, cFormatFloating::scientific, 2).str());
    d = 1e-9;
    EXPECT_EQ("1.00000e-09", cDoubleFormat(d, cFormatFloating::general, 6).str());
    float f = 0.5f;
    EXPECT_EQ("0.5", cFloatFormat(f, cFormatFloating::fixed, 1).str());
}

TEST(FloatFormat, SetStr) {
    double d = 1.0;
    cDoubleFormat df(d, cFormatFloating::fixed, 2);
    bool changed = true;
    // `changed` starts as true to show that a failed read resets it.
    EXPECT_FALSE(df.set_str("abc", changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(1.0, d);
    // The precision of 2 matters for writing only; the number is read and stored in full.
    EXPECT_TRUE(df.set_str("0.1234567890123", changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(0.1234567890123, d);
    // The same number once more is a success without a change, so the result and `changed` have to
    // be read separately.
    EXPECT_TRUE(df.set_str("0.1234567890123", changed));
    EXPECT_FALSE(changed);

    float f = 0;
    cFloatFormat ff(f, cFormatFloating::scientific, 2);
    EXPECT_TRUE(ff.set_str("1.5e3"));
    EXPECT_EQ(1500.0f, f);

    // With a form outside the enumeration set_str refuses even a good number.
    df.set_format(static_cast<cFormatFloating::Format>(9));
    EXPECT_FALSE(df.set_str("2", changed));
    EXPECT_FALSE(changed);
}

TEST(FloatFormat, AssignCopiesNumberFormAndPrecision) {
    double a = 1.5, b = 0;
    cDoubleFormat fa(a, cFormatFloating::scientific, 4), fb(b, cFormatFloating::fixed, 1);
    // The two differ in number, form and precision, so each of the three must really have been
    // copied.
    fb = fa;
    EXPECT_EQ(1.5, b);
    EXPECT_EQ(cFormatFloating::scientific, fb.format());
    EXPECT_EQ(4, fb.precision());
}

}  // namespace
