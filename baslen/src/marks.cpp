/*
 * Turns a list of marks into sorted numbers without duplicates, with 0 for "first" and -1 for
 * "last"; a 1 only sets had_one. "First, 3, 1, last" gives -1, 0, 3 and had_one true.
 */
#include "baslen/marks.h"

#include <algorithm>

std::vector<int> table_mark_set(const gString& marks, bool& had_one) {
    gString s(marks);
    s.tolower();
    std::vector<int> set;
    had_one = false;
    if (s.find("first") != gString::npos)
        set.push_back(0);
    if (s.find("last") != gString::npos)
        set.push_back(-1);
    long n = 0;
    bool in_number = false;
    auto end_number = [&] {
        if (in_number) {
            if (n == 1)
                had_one = true;
            else if (n >= 2)
                set.push_back(static_cast<int>(n));
        }
        in_number = false;
        n = 0;
    };
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            // Further digits are dropped once n reaches 100000000, so n stays below 1000000000 and
            // fits an int.
            if (n < 100000000)
                n = n * 10 + (c - '0');
            in_number = true;
        } else if (c == ',') {
            end_number();
        } else if (c != ' ') {
            in_number = false;
            n = 0;
        }
    }
    end_number();
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}
