// The C/C++ front end: the preprocessing scanner, then the declaration parser on its output.
#include <cstddef>
#include <cstdint>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    if (gCppKeywords.size() == 0)
        gCppKeywords.init();
    fuzz::preprocess_and_parse<cpre_scan, cpp_parse>(data, size, "in.h", "in.pre");
    g_code_elems.reset();
    g_comments.reset();
    return 0;
}
