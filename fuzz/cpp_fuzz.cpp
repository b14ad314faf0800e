// The C/C++ front end: the preprocessing scanner, then the declaration parser on its output.
#include <cstddef>
#include <cstdint>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    if (gCppKeywords.size() == 0)
        gCppKeywords.init();
    const std::string source = fuzz::write_input(data, size, "in.h");
    const std::string pre = fuzz::workdir() + "/in.pre";
    try {
        cpre_scan scan(1024);
        scan.reset();
        scan.set_infile(gSrcFile(source));
        scan.set_outfile(gSrcFile(pre));
        const int r = scan.lex();
        scan.close_outfile();
        if (r == 0) {
            cpp_parse parser(150);
            parser.reset();
            parser.scanner()->reset();
            parser.set_infile(gSrcFile(pre, source));
            parser.parse();
        }
    } catch (const gExcFatalErr&) {
    }
    g_code_elems.reset();
    g_comments.reset();
    return 0;
}
