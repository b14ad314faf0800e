// The Pascal/Delphi front end: the preprocessing scanner, then the declaration parser.
#include <cstddef>
#include <cstdint>

#include "ana/anaglobals.h"
#include "ana/paskw.h"
#include "fuzzsupport.h"
#include "pas_parse.h"
#include "ppre_scan.h"

// Fills the keyword table if it is still empty, runs both front end steps, then empties the global
// elements, comments and base clauses so that none reach the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    if (gPasKeywords.size() == 0)
        gPasKeywords.init();
    fuzz::preprocess_and_parse<ppre_scan, pas_parse>(data, size, "in.pas", "in.ppre");
    g_code_elems.reset();
    g_comments.reset();
    g_pas_base_clauses.bases.reset();
    g_pas_base_clauses.derived.reset();
    return 0;
}
