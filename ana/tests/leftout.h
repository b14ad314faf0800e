// The elements that another one on their line left out, as the parser tests compare them.
#pragma once

#include <string>

#include "ana/anaglobals.h"

// "line qualified-name" of every element left out of its line, in the order met.
inline std::string left_out_elems() {
    std::string out;
    for (const cRef<gCodeElem>& e : g_left_out_elems)
        out += (out.empty() ? "" : " | ") + std::to_string(e->loc().line()) + " " +
               std::string(e->qualified_name());
    return out;
}
