// Lengths with units and hexadecimal colour values. RTF lengths are whole twips.
#pragma once

#include "baslen/gstring.h"

namespace RTF {

enum measure_unit {
    unit_cm = 0,
    unit_pt = 1,
    unit_percent = 2,
    unit_mm = 3,
    unit_twips = 4,
    unit_in = 5,
    unit_none = 6,
};

}  // namespace RTF

// Splits a length such as "2.5cm" into its number and unit (RTF::measure_unit). A comma is
// reported; the number then ends at it.
void parse_measure(gString text, double& value, int& unit);
// The length in twips, truncated toward zero; 0 for a percentage or no unit (reported) and
// for an unknown unit number.
int to_twips(double value, int unit);
// Truncated toward zero; values beyond int are held at its limits.
int clamp_to_int(double value);
// Lower-case hexadecimal digits; every other character is skipped.
int hex_to_int(const char* text);
