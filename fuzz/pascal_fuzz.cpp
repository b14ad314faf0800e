// The Pascal/Delphi front end: the preprocessing scanner, then the declaration parser.
#include <cstddef>
#include <cstdint>

#include "ana/anaglobals.h"
#include "ana/paskw.h"
#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "fuzzsupport.h"
#include "pas_parse.h"
#include "ppre_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    if (gPasKeywords.size() == 0)
        gPasKeywords.init();
    const std::string source = fuzz::write_input(data, size, "in.pas");
    const std::string pre = fuzz::workdir() + "/in.ppre";
    try {
        ppre_scan scan(1024);
        scan.reset();
        scan.set_infile(gSrcFile(source));
        scan.set_outfile(gSrcFile(pre));
        const int r = scan.lex();
        scan.close_outfile();
        if (r == 0) {
            pas_parse parser(150);
            parser.reset();
            parser.scanner()->reset();
            parser.set_infile(gSrcFile(pre, source));
            parser.parse();
        }
    } catch (const gExcFatalErr&) {
    }
    g_code_elems.reset();
    g_comments.reset();
    g_pas_base_clauses.bases.reset();
    g_pas_base_clauses.derived.reset();
    return 0;
}
