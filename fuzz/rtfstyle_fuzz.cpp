// RTF style definitions, as a transformation script holds them.
#include <cstddef>
#include <cstdint>

#include "baslen/gexception.h"
#include "fuzzsupport.h"
#include "rubrel/riscan.h"
#include "rubrel/rtfsd.h"
#include "rubrel/symtables.h"

// Builds style definitions from the input text and then copies them, which exercises the copy
// constructor too; a fatal error while parsing skips the copy.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    RTF::reset_unsupported_keywords();
    try {
        gRtfSD sd(gString(fuzz::text(data, size)), gString("in.qlt"), 1);
        gRtfSD copy(sd);
    } catch (const gExcFatalErr&) {
    }
    // Cleared only after both definitions are destroyed.
    RTF::symbol_tables = nullptr;
    return 0;
}
