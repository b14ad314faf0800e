/*
 * Checks how value objects holding a bool, int, float, double or string convert, assign, add,
 * compare and read themselves from text. The tests build objects with the helpers of ktest and
 * look at the result through its written text, a typed pointer to the value or an int. Where an
 * operation is refused, they also check that the target kept its old value, and some read the
 * reported error from an ErrorLog.
 */
#include "core/cvop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

TEST(ValueObj, ConvertersBetweenTheScalarTypes) {
    struct Case {
        cRef<cObj> target;
        cRef<cObj> source;
        bool converts;
        const char* want;  // the target as written afterwards
    };
    // Most accepted rows start from a value unlike the wanted one, so a converter that did nothing
    // would fail. The row from false to a float 0 is proved by the return value alone. Fractions
    // are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    const Case cases[] = {
        {boolean(false), num(3), true, "true"},
        {boolean(true), num(0), true, "false"},
        {num(0), boolean(true), true, "1"},
        {num(9), boolean(false), true, "0"},
        {num(0), flt(2.9f), true, "2"},
        {num(0), dbl(-2.9), true, "-2"},
        {dbl(0), boolean(true), true, "1.00000"},
        {dbl(0), flt(1.5f), true, "1.50000"},
        {dbl(0), num(7), true, "7.00000"},
        {flt(0), boolean(false), true, "0.00000f"},
        {flt(0), dbl(0.25), true, "0.250000f"},
        {flt(0), num(3), true, "3.00000f"},
        {boolean(false), flt(1.0f), false, "false"},
        {boolean(false), dbl(1.0), false, "false"},
        {num(5), str("3"), false, "5"},
        {str("s"), num(3), false, "s"},
    };
    for (const Case& c : cases) {
        // Built before convert runs, so a failure shows the target's value from before the
        // conversion.
        SCOPED_TRACE(text(c.target) + " <- " + text(c.source));
        EXPECT_EQ(c.target->convert(*c.source), c.converts);
        EXPECT_EQ(text(c.target), c.want);
    }
}

TEST(ValueObj, FloatToIntIsClamped) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int want;
    };
    // A plain cast of an out-of-range double or a NaN to int is undefined in C++, so these inputs
    // need defined results: the nearest int limit, and 0 for NaN.
    const Case cases[] = {
        {1e20, INT_MAX},   {-1e20, INT_MIN},        {inf, INT_MAX},           {-inf, INT_MIN},
        {std::nan(""), 0}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN}, {-0.5, 0},
    };
    for (const Case& c : cases) {
        // Starts at 1, which no row expects, so a skipped write shows even where 0 is wanted.
        cRef<cObj> i = num(1);
        EXPECT_TRUE(i->assign(*dbl(c.in))) << c.in;
        EXPECT_EQ(cat::as_index(i), c.want) << c.in;
    }
    // A float target is not clamped: 1e300 is beyond its range and becomes infinity.
    cRef<cObj> f = flt(0);
    EXPECT_TRUE(f->assign(*dbl(1e300)));
    EXPECT_TRUE(std::isinf(*cat::value_of<float>(f)));
}

TEST(ValueObj, AssignConvertsOrReports) {
    cRef<cObj> d = dbl(0);
    EXPECT_TRUE(d->assign(*num(7)));
    EXPECT_EQ(*cat::value_of<double>(d), 7.0);

    cRef<cObj> i = num(4);
    // Records only while it lives, so it must exist before the call that fails.
    ErrorLog log;
    EXPECT_FALSE(i->assign(*str("x")));
    EXPECT_EQ(log.last_code(), 0x41800000u);
    EXPECT_EQ(log.last(), "Method 'assign', type 'int', without converter from type: string");
    EXPECT_TRUE(cat::is_equal(i, 4));
}

TEST(ValueObj, Add) {
    cRef<cObj> f = flt(1.5f);
    EXPECT_TRUE(f->add(*num(2)));
    EXPECT_EQ(*cat::value_of<float>(f), 3.5f);

    cRef<cObj> i = num(4);
    EXPECT_TRUE(i->add(*boolean(true)));
    EXPECT_TRUE(cat::is_equal(i, 5));

    cRef<cObj> s = str("x");
    EXPECT_TRUE(s->add(*str("ab")));
    EXPECT_TRUE(cat::is_equal(s, std::string("xab")));

    ErrorLog log;
    EXPECT_FALSE(i->add(*str("ab")));
    EXPECT_EQ(log.last(), "Method 'add', type 'int', without converter from type: string");
    EXPECT_TRUE(cat::is_equal(i, 5));
}

TEST(ValueObj, IntAdditionWraps) {
    // Signed overflow is undefined in C++, so the addition must not be a plain int sum. INT_MAX +
    // 1 has to give INT_MIN, and adding -1 leads back.
    cRef<cObj> i = num(INT_MAX);
    EXPECT_TRUE(i->add(*num(1)));
    EXPECT_EQ(cat::as_index(i), INT_MIN);
    EXPECT_TRUE(i->add(*num(-1)));
    EXPECT_EQ(cat::as_index(i), INT_MAX);
}

TEST(ValueObj, NewrefSharesTheValue) {
    cRef<cObj> s = str("one");
    // The new object refers to the value inside s instead of copying it, so the write through s
    // below shows in r.
    cRef<cObj> r = s->newref();
    ASSERT_TRUE(r->is_ObjDR());
    EXPECT_FALSE(s->is_ObjDR());
    *cat::value_of<std::string>(s) = "two";
    EXPECT_TRUE(cat::is_equal(r, std::string("two")));
    EXPECT_TRUE(s->equal(*r));
}

TEST(ValueObj, ReferringObjectWritesTheCallersVariable) {
    int setting = 3;
    cObjDR<int> ref(setting);
    EXPECT_TRUE(ref.assign(*dbl(8.6)));
    EXPECT_EQ(setting, 8);
    EXPECT_TRUE(ref.assign(*cat::nil()));  // nothing to take: unchanged
    EXPECT_EQ(setting, 8);
    // Text is not parsed on assignment, even when it looks like a number.
    EXPECT_FALSE(ref.assign(*str("9")));
    EXPECT_EQ(setting, 8);
}

TEST(ValueObj, SizeAndOrder) {
    EXPECT_TRUE(cat::is_equal(num(1)->call("size"), 4));
    EXPECT_TRUE(cat::is_equal(boolean(true)->call("size"), 1));
    EXPECT_TRUE(num(1)->less(*num(2)));
    EXPECT_FALSE(num(2)->less(*num(1)));
    EXPECT_TRUE(str("a")->less(*str("b")));
    EXPECT_TRUE(num(5)->less(*str("a")));  // "int" < "string"
    EXPECT_FALSE(str("a")->less(*num(5)));
    ErrorLog log;
    // The true that comes with the error is no ordering, since bool has no 'less'.
    EXPECT_TRUE(boolean(true)->less(*boolean(false)));
    EXPECT_EQ(log.last_code(), 0x48000000u);
    EXPECT_EQ(log.last(), "Attr value, type 'bool': Missing method 'less' in this type");
}

TEST(ValueObj, ReadInt) {
    struct Case {
        const char* in;
        bool ok;
        int want;
        const char* rest;
    };
    // A leading 0 does not mean octal: "012" is 12. Hex digits may fill all 32 bits, so 0xFFFFFFFF
    // is -1, while a decimal beyond the int range is refused.
    const Case cases[] = {
        {"0x1F", true, 31, ""},       {"0X1f;", true, 31, ";"},       {"012", true, 12, ""},
        {"0", true, 0, ""},           {"0;", true, 0, ";"},           {"0x", false, -7, ""},
        {"abc", false, -7, "abc"},    {"-5", true, -5, ""},           {"42 x", true, 42, " x"},
        {"0xFFFFFFFF", true, -1, ""}, {"99999999999", false, -7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::istringstream is(c.in);
        int target = -7;
        EXPECT_EQ(cat::read_int(is, target), c.ok);
        EXPECT_EQ(target, c.want);
        // A refused number must not leave the stream failed, so that the caller can read on.
        EXPECT_FALSE(is.fail());
        std::string rest;
        std::getline(is, rest, '\0');
        // After a refusal the rest is compared only for "abc", where nothing may be consumed; for
        // "0x" and the too large number it is left open.
        if (c.ok || std::string(c.rest) == "abc") {
            EXPECT_EQ(rest, c.rest);
        }
    }
}

TEST(ValueObj, ReadUnsignedFloatDouble) {
    std::istringstream u("7U;");
    unsigned uv = 0;
    EXPECT_TRUE(cat::read_unsigned(u, uv));
    EXPECT_EQ(uv, 7u);
    // The suffix belongs to the number and is consumed with it, leaving the semicolon next.
    EXPECT_EQ(u.get(), ';');

    std::istringstream f("2.5f;");
    float fv = 0;
    EXPECT_TRUE(cat::read_float(f, fv));
    EXPECT_EQ(fv, 2.5f);
    EXPECT_EQ(f.get(), ';');

    std::istringstream d("x");
    double dv = 1;
    EXPECT_FALSE(cat::read_double(d, dv));
    EXPECT_EQ(dv, 1);
    EXPECT_TRUE(d.good());
}

TEST(ValueObj, ReadThroughTheObject) {
    cRef<cObj> i = num(0);
    std::istringstream is("0x10");
    EXPECT_TRUE(i->read(is));
    EXPECT_TRUE(cat::is_equal(i, 16));

    cRef<cObj> f = flt(0);
    std::istringstream fs("1.50000f");
    EXPECT_TRUE(f->read(fs));
    EXPECT_EQ(*cat::value_of<float>(f), 1.5f);
}

TEST(ValueObj, TemporaryKeysCarryNoId) {
    cat::type_string();  // the standard objects exist before counting
    std::uint32_t live = cObjBase::ob_count;
    {
        // The inner block ends the key's life before the last count, so both its making and its
        // destruction must leave ob_count alone.
        cTempKey<std::string> k("key");
        EXPECT_EQ(k.ref()->obid(), 0u);
        EXPECT_TRUE(k.ref()->flags_of(cObjBase::f_const));
        EXPECT_EQ(cObjBase::ob_count, live);
    }
    EXPECT_EQ(cObjBase::ob_count, live);
}

}  // namespace
