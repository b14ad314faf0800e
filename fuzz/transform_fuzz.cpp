// Transformation scripts (.qlt): the reader of contexts and their texts.
#include <cstddef>
#include <cstdint>

#include "baslen/gexception.h"
#include "fuzzsupport.h"
#include "outbase/stylesheet.h"

namespace {

// Accepts the styles passed to it and drops them, so that a script is read without any style being
// built.
class Sheet : public gStyleSheetBase {
public:
    void add_style(const gString&, const gString&, const gString&, const gString&, int,
                   bool) override {}
};

}  // namespace

// Each input gets its own sheet, and a fatal error from the reader counts as a normal end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.qlt");
    Sheet sheet;
    try {
        sheet.read_script(gString(path));
    } catch (const gExcFatalErr&) {
    }
    return 0;
}
