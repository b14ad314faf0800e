// ATX files: the parser over one section file.
#include <cstddef>
#include <cstdint>

#include "aa_parse.h"
#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "fuzzsupport.h"

// Writes the input to a file and parses it into a new tree, which the parser reaches through a
// static result slot.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.atx");
    aa_parse p(150);
    aa_parse_base::result() = new gAtxTree;
    try {
        p.set_infile(gSrcFile(path));
        p.reset();
        p.scanner()->reset();
        p.parse();
    } catch (const gExcFatalErr&) {
    }
    // Reached after a normal parse and after a caught fatal error alike, so the slot holds no tree
    // between inputs.
    aa_parse_base::result() = nullptr;
    return 0;
}
