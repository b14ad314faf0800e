/*
 * Writes points, rectangles and colours to text and reads them back, and checks that their types
 * are registered by name. A failed read must leave the target as it was.
 */
#include "cwin/geometry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/ctype.h"

namespace {

template <class T>
std::string text(const T& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

template <class T>
bool read(const std::string& s, T& v) {
    std::istringstream is(s);
    is >> v;
    // Reading up to the end of the text sets eofbit as well, so only a failure counts.
    return !is.fail();
}

TEST(Geometry, RectTextFormRoundTrips) {
    cRect r{10, 20, 110, 70};
    // The text holds left, top, width and height: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(text(r), "10 20   100 50");
    cRect back;
    ASSERT_TRUE(read(text(r), back));
    EXPECT_EQ(back, r);
}

TEST(Geometry, RectIsNormalisedWhenRead) {
    cRect r;
    ASSERT_TRUE(read("30 40 -20 -10", r));
    // 30 - 20 = 10 and 40 - 10 = 30 lie before the start, so the sides are swapped.
    EXPECT_EQ(r, (cRect{10, 30, 30, 40}));
}

TEST(Geometry, ColourOutOfRangeFailsAndKeepsTheValue) {
    cColor c{1, 2, 3};
    EXPECT_FALSE(read("256 0 0", c));
    EXPECT_EQ(c, (cColor{1, 2, 3}));
    ASSERT_TRUE(read("7 8 9", c));
    // The members stand in the reverse order of the text.
    EXPECT_EQ(c, (cColor{9, 8, 7}));
    EXPECT_EQ(text(c), "7 8 9");
}

TEST(Geometry, PointReadsCommaOrBlank) {
    for (const char* in : {"5,7", "5 7", "5, 7"}) {
        SCOPED_TRACE(in);
        cPoint p;
        ASSERT_TRUE(read(in, p));
        EXPECT_EQ(p, cPoint(5, 7));
    }
    EXPECT_EQ(text(cPoint(5, 7)), "5 7");
    // The comma must follow the first number directly.
    cPoint p(1, 2);
    EXPECT_FALSE(read("5 , 7", p));
    EXPECT_EQ(p, cPoint(1, 2));
}

TEST(Geometry, TypesAreRegisteredByName) {
    EXPECT_EQ(cat::find_type("cPoint").name(), "cPoint");
    EXPECT_EQ(cat::find_type("cRect").name(), "cRect");
    EXPECT_EQ(cat::find_type("cColor").name(), "cColor");
    EXPECT_EQ(&cTypeOf(static_cast<cRect*>(nullptr)), &cat::find_type("cRect"));
}

}  // namespace
