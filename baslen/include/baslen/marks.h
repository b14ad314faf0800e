// The marked rows and columns of a table: the rule that the analysis checks a mark list by
// and that the ATX reader reads it by, so that a mark the one accepts the other reads.
#pragma once

#include <vector>

#include "baslen/gstring.h"

// The positions that a mark list names: 0 for "first", -1 for "last" (found anywhere, in
// any case), then every number of 2 or more between commas (blanks ignored, any other
// character drops the number it interrupts), sorted and unique. A 1 would mark every
// position: it is left out and sets had_one.
std::vector<int> table_mark_set(const gString& marks, bool& had_one);
