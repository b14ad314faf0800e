// Help project files (.hpj): sections, keys and values.
#include <cstddef>
#include <cstdint>

#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "fuzzsupport.h"
#include "hp_parse.h"
#include "rubrel/hpjparse.h"

// Parses the input as a help project into a local object, which the parser is given by address
// before it starts; a fatal error just ends the input, and nothing parsed is examined.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.hpj");
    hp_parse parser(150);
    gHpjProject project;
    parser.project(&project);
    try {
        parser.set_infile(gSrcFile(path));
        parser.scanner()->reset();
        parser.parse();
    } catch (const gExcFatalErr&) {
    }
    return 0;
}
