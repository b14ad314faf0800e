#include "qlparsebase.h"

#include <sstream>

#include "core/cvop.h"

void gQLParseBase::reset() {
    gParseBase::reset();
    table_columns = 0;
    row_cells = 0;
}

std::pair<gString, gString> norm_length(const gString& text) {
    std::istringstream is(static_cast<const std::string&>(text));
    double number = 0;
    std::string unit;
    if (!(is >> number) || !(is >> unit) || number < 0 ||
        (unit != "cm" && unit != "mm" && unit != "pt" && unit != "%"))
        return {gString(), gString()};
    std::ostringstream os;
    os << number;
    return {gString(os.str()), gString(unit)};
}

bool norm_percent(gString& text) {
    std::istringstream is(static_cast<const std::string&>(text));
    double number = 0;
    if (!(is >> number) || !(number > 0))
        return false;
    std::ostringstream os;
    os << number << '%';
    text = gString(os.str());
    return true;
}

cRef<cObj> get_attr(cRef<cObj> map, const std::string& key) {
    if (!map || cat::is_void(map))
        return cat::stdobj().nil;
    return *map / key;
}
