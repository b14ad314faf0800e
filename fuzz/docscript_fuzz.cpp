// Documentation scripts (.qlk): the script parser with its definitions, without running the
// analysis stages or writing documents.
#include <cstddef>
#include <cstdint>

#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "baslen/gexception.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "fuzzsupport.h"
#include "mdf_parse.h"

namespace {

// Empty overrides replace the two hooks, so a script that asks for stages or a document is still
// parsed but sets off no such work.
class Parser : public mdf_parse {
public:
    Parser() : mdf_parse(150) {}
    void run_stages() override {}
    void document(gActParList&, const cRef<gCmdSeq>&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Global::objects().init();
    // Points the output directory at this process's own folder, which is removed at exit.
    Qapp::options["out_dir"] = cat::make_valobj(fuzz::workdir());
    cMapObj& val = Qapp::options.submap("attr").submap("KIND").submap("val");
    val["a"] = cat::make_valobj("A");
    val["b"] = cat::make_valobj("B");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.qlk");
    // Cleared before the parse, so that attributes and documents defined by an earlier script
    // cannot affect this one.
    gQLAttributes.reset();
    g_doc_manager.reset();
    try {
        Parser parser;
        parser.own_scanner().grow_tokens(true);
        parser.set_infile(gSrcFile(gPathstring(path)));
        parser.parse();
    } catch (const gExcFatalErr&) {
    }
    // The parser is local to the try block, so it is already destroyed here, after a fatal error
    // too, when the global objects are reset.
    Global::objects().reset();
    return 0;
}
