// The comment parser: a C/C++ file preprocessed, then its structured comments parsed into text
// units with a small set of keywords.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/keywords.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpre_scan.h"
#include "doc_parse.h"
#include "fuzzsupport.h"

namespace {

// One row of the keyword table that set_up turns into global keywords. The word, kind and sub go
// to the keyword itself; idspec, slspec, slsep and type go into a source pattern, which matters
// only for rows of kind 0.
struct Kw {
    const char* word;
    int kind;
    const char* sub;
    int idspec, slspec;
    const char* slsep;
    const char* type;
};

// Fills the global keyword table and the options once per process. The target's resets between
// inputs leave both alone, so each input is parsed with the same keywords and settings.
void set_up() {
    Global::objects().init();
    Global::objects().reset();
    for (const Kw& k : std::vector<Kw>{{"@func", 0, "", 1, 0, "", "function"},
                                       {"@brief", 0, "", 0, 1, "", "function"},
                                       {"@class", 0, "", 2, 1, "-", "class"},
                                       {"@method", 0, "", 2, 0, "", "function"},
                                       {"@unit", 0, "", 0, 0, "", ""},
                                       {"@text", 1, "", 0, 0, "", ""},
                                       {"@x", 1, "", 0, 0, "", ""},
                                       {"@param", 2, "@parameter", 0, 0, "", ""},
                                       {"@sline", 2, "@sline", 0, 0, "", ""}}) {
        cRef<gSrcPattern> pat(new gSrcPattern);
        pat->idspec = k.idspec;
        pat->slspec = k.slspec;
        pat->slsep = k.slsep;
        // A row with an empty type gets no UNITTYPE entry at all, rather than an empty one.
        if (*k.type)
            pat->attrs["UNITTYPE"] = k.type;
        // Only kind 0 passes its pattern on: "@func" gets one with idspec 1, while "@param", of
        // kind 2, gets a null pattern and the one built above goes unused.
        gUEKeywords.insert(k.word, cRef<gKwd>(new gKwd(k.word, k.kind, "", k.sub,
                                                       k.kind == 0 ? pat : nullptr)));
    }
    cMapObj& ana = Qapp::options.submap("ana");
    ana["auto_enum"] = cat::make_valobj(true);
    ana["auto_num"] = cat::make_valobj(true);
    ana["start_on_par"] = cat::make_valobj(false);
    ana["verb_indent"] = cat::make_valobj(2);
    ana["tab_width"] = cat::make_valobj(4);
    cMapObj& state = Qapp::options.submap("attr").submap("state");
    state.submap("val").submap("done");
    state.submap("val").submap("open");
}

}  // namespace

// libFuzzer calls this once before the first input, so the table is complete when parsing starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    fuzz::preprocess_and_parse<cpre_scan, doc_parse>(data, size, "in.h", "in.pre");
    // The parser leaves its results in these globals, which outlive it. Fatal errors are caught
    // inside the call above, so the resets also run after an input that was cut short.
    g_text_units.reset();
    g_unnamed_text_units.reset();
    gUnitNames.reset();
    g_citations.reset();
    g_bookmark_ids.reset();
    return 0;
}
