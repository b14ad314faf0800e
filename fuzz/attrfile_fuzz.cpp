// Attribute files: every object of the text, then the first one written and read back.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "core/cattrfile.h"
#include "core/cobj.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream is(fuzz::text(data, size));
    cRef<cObj> first;
    {
        cAttrScan scan(is, false);
        // Each object reads at least one token, so the text bounds the loop.
        for (int i = 0; i < 10000; ++i) {
            cRef<cObj> obj;
            int last = 0;
            const int status = scan.scan_obj(obj, &last);
            if (status < 0 || last == 0)
                break;
            if (status == 0 && !first)
                first = obj;
        }
    }
    if (first) {
        const std::string path = fuzz::workdir() + "/out.atr";
        if (write2file(*first, path.c_str(), false)) {
            cRef<cObj> back;
            file2obj(path.c_str(), back);
        }
    }
    return 0;
}
