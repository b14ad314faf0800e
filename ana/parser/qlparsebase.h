// Base of the analysis parsers (text units, scripts, C/C++ and Pascal declarations): the
// table state of the script and text-unit languages and small reading helpers.
#pragma once

#include <string>
#include <utility>

#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cobj.h"
#include "core/cref.h"

class gQLParseBase : public gParseBase {
public:
    void reset() override;

    // Columns of the current table (0: none defined) and cells of the current row.
    int table_columns = 0;
    int row_cells = 0;
};

// A length "<number> <unit>" with unit cm, mm, pt or %: the number in the default stream
// format and the unit; two empty texts when it is no valid length.
std::pair<gString, gString> norm_length(const gString& text);
// "50" and "50%" both become "50%"; false (text unchanged) unless the number is above 0.
bool norm_percent(gString& text);
// The value of key in a settings map; a nil object when the key is absent.
cRef<cObj> get_attr(cRef<cObj> map, const std::string& key);
