/*
 * Converts measures and hexadecimal digits from text to numbers. parse_measure() splits a text
 * into value and unit, and to_twips() turns such a pair into twips, 1440 to the inch.
 */
#include "rubrel/measure.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "baslen/msg.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rubrelmsg.h"

namespace {
// Single-precision factors, as the lengths have always been converted.
constexpr double cm_factor = static_cast<double>(566.92914f);
constexpr double mm_factor = static_cast<double>(56.692913f);
}  // namespace

void parse_measure(gString text, double& value, int& unit) {
    // Blanks count as part of the number, so "2.5 cm" splits at the "c" and atof stops at the
    // blank.
    std::size_t pos = text.find_first_not_of(" 0.123456789-+");
    // A comma is logged but parsing goes on: "1,5cm" gives the value 1 and no unit.
    if (text.find(',') != gString::npos)
        Msg::log(Msg::error, RTF::msg_decimal_comma, text, RTF::current_location());
    std::string number = pos == gString::npos ? std::string(text) : text.substr(0, pos);
    value = std::atof(number.c_str());
    if (pos == gString::npos) {
        unit = RTF::unit_none;
        return;
    }
    // Only the case changes, so pos still marks the unit.
    text.toupper();
    const char* u = text.c_str() + pos;
    if (std::strncmp(u, "CM", 2) == 0)
        unit = RTF::unit_cm;
    else if (std::strncmp(u, "MM", 2) == 0)
        unit = RTF::unit_mm;
    else if (std::strncmp(u, "PT", 2) == 0)
        unit = RTF::unit_pt;
    else if (std::strncmp(u, "IN", 2) == 0)
        unit = RTF::unit_in;
    else if (std::strncmp(u, "TWIPS", 5) == 0)
        unit = RTF::unit_twips;
    else if (*u == '%')
        unit = RTF::unit_percent;
    else
        unit = RTF::unit_none;
}

int clamp_to_int(double value) {
    // NaN is the one value unequal to itself. It and values out of range are caught because
    // converting them to int is undefined.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

int to_twips(double value, int unit) {
    switch (unit) {
    case RTF::unit_cm:
        return clamp_to_int(value * cm_factor);
    case RTF::unit_pt:
        // Points lose their fraction before the conversion: 10.5 pt gives 200 twips, not 210.
        return clamp_to_int(std::trunc(value) * 20);
    case RTF::unit_mm:
        return clamp_to_int(value * mm_factor);
    case RTF::unit_twips:
        return clamp_to_int(value);
    case RTF::unit_in:
        return clamp_to_int(value * 2.54 * cm_factor);
    // Neither is a length in itself, so there is nothing to convert.
    case RTF::unit_percent:
    case RTF::unit_none:
        Msg::log(Msg::error, RTF::msg_unit_conversion, gString(), RTF::current_location());
        return 0;
    default:
        return 0;
    }
}

// Characters other than 0-9 and a-f are skipped, so "#ff8000" gives 0xff8000. Null or empty text
// gives 0, and more than eight digits keep the last eight.
int hex_to_int(const char* text) {
    std::uint32_t result = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p >= '0' && *p <= '9')
            result = result * 16 + static_cast<std::uint32_t>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            result = result * 16 + static_cast<std::uint32_t>(*p - 'a' + 10);
    }
    return static_cast<int>(result);
}
