// Points, rectangles and colours as value types of the attribute objects, with their text
// forms: "x y", "left top   width height", "c2 c1 c0".
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class cTypeObj;

template <class T>
struct cPointT2 {
    T x{};
    T y{};
    cPointT2() = default;
    cPointT2(T x_, T y_) : x(x_), y(y_) {}
    bool operator==(const cPointT2&) const = default;
};
using cPoint = cPointT2<int>;

struct cRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const cRect&) const = default;
};

// Three 8-bit components in storage order; which one is red is the caller's affair.
struct cColor {
    std::uint8_t c0 = 0;
    std::uint8_t c1 = 0;
    std::uint8_t c2 = 0;
    bool operator==(const cColor&) const = default;
};

// A comma or blanks separate the two numbers.
std::ostream& operator<<(std::ostream& os, const cPoint& p);
std::istream& operator>>(std::istream& is, cPoint& p);
// Read rectangles are normalised: left <= right, top <= bottom.
std::ostream& operator<<(std::ostream& os, const cRect& r);
std::istream& operator>>(std::istream& is, cRect& r);
// A component outside 0..255 fails the read and leaves the colour as it was.
std::ostream& operator<<(std::ostream& os, const cColor& c);
std::istream& operator>>(std::istream& is, cColor& c);

// The registered types "cPoint", "cRect" and "cColor".
cTypeObj& cTypeOf(cPoint*);
cTypeObj& cTypeOf(cRect*);
cTypeObj& cTypeOf(cColor*);
