// Help maps (.hm): the definitions of help ids.
#include <cstddef>
#include <cstdint>
#include <set>

#include "baslen/gexception.h"
#include "fuzzsupport.h"
#include "outbase/helpmap.h"

// Hands the input to a help id numbering as the one file of its list; numbering and set of used
// ids are both new for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.hm");
    gHelpIdNumbering n;
    n.hm_file_list.push_back(gPathstring(path));
    std::set<int> used;
    try {
        n.parse_hm_files(used);
    } catch (const gExcFatalErr&) {
    }
    return 0;
}
