// RTF templates: the header parts a run takes from the template file.
#include <cstddef>
#include <cstdint>

#include "baslen/gexception.h"
#include "fuzzsupport.h"
#include "rubrel/rtftemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.rtf");
    try {
        cRef<gRtfTemplate> t(new gRtfTemplate);
        t->read(gString(path));
    } catch (const gExcFatalErr&) {
    }
    return 0;
}
