// HTML style definitions, as a transformation script holds them.
#include <cstddef>
#include <cstdint>

#include "baslen/gexception.h"
#include "fuzzsupport.h"
#include "webbel/htmsd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    gHtmSD sd;
    try {
        sd.parse(gString(fuzz::text(data, size)), gString("in.qlt"), 1);
    } catch (const gExcFatalErr&) {
    }
    return 0;
}
