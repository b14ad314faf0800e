// The comment parse over a generated header of documented functions, its comments framed as
// the preprocessor frames them; the time per element should not grow with the header.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ana/anaglobals.h"
#include "ana/keywords.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "doc_parse.h"

namespace {

// Each element takes the name f plus its index and refers to the next one, so element 7 is f7 and
// calls f8. The reference of the last element names one past the end, a function that the header
// does not declare.
std::string make_header(int elements) {
    std::string text;
    for (int i = 0; i < elements; ++i) {
        const std::string name = std::to_string(i).insert(0, 1, 'f');
        text += "@_qlbcom \n   @func " + name + "\n"
                "   Computes @em{the value} of ´" + name + "´ and calls @cref<f" +
                std::to_string(i + 1) + ">.\n"
                "   - first case\n"
                "   - second case\n"
                "   @param x the input\n"
                "@_qlecom \nint " + name + "(int x);\n\n";
    }
    return text;
}

// The library may call a benchmark function several times, so the flag keeps the keywords from
// being entered again. The init and reset run before the inserts, so that the two keywords go into
// tables already set up.
void set_up_keywords() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Global::objects().init();
    Global::objects().reset();
    cRef<gSrcPattern> pat(new gSrcPattern);
    pat->idspec = 1;
    pat->attrs["UNITTYPE"] = "function";
    gUEKeywords.insert("@func", cRef<gKwd>(new gKwd("@func", gKwd::kw_unit, "", "", pat)));
    gUEKeywords.insert("@param", cRef<gKwd>(new gKwd("@param", gKwd::kw_subentry, "",
                                                      "@parameter", cRef<gSrcPattern>())));
    Qapp::options.submap("ana")["auto_enum"] = cat::make_valobj(true);
}

void clear_tables() {
    g_text_units.reset();
    g_unnamed_text_units.reset();
    gUnitNames.reset();
}

void BM_CommentParse(benchmark::State& state) {
    set_up_keywords();
    const int elements = static_cast<int>(state.range(0));
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp writes the chosen name into path itself, so each
    // later exit removes the file by that name.
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/~qlXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::string text = make_header(elements);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        std::remove(path.c_str());
        state.SkipWithError("temporary file not written");
        return;
    }
    close(fd);
    const gSrcFile file(path.c_str(), "generated.h");
    doc_parse parser(150);
    for (auto _ : state) {
        // The units of the iteration before are dropped outside the timing; left in place they
        // would pile up and spoil the count after the loop.
        state.PauseTiming();
        clear_tables();
        state.ResumeTiming();
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(file);
        if (parser.parse() != 0)
            state.SkipWithError("parse failed");
    }
    // The table holds the units of the last iteration alone, so 10,000 elements must leave 10,000
    // named units.
    if (g_text_units.object_count() != static_cast<unsigned>(elements))
        state.SkipWithError("not every element got its unit");
    clear_tables();
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_CommentParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
