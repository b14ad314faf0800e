// Project files: loaded over the defaults; what loads is written, loaded and written again,
// and the two writes must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "fuzzsupport.h"
#include "project/defaults.h"
#include "project/projfile.h"
#include "project/shell.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog log;
    const std::string path = fuzz::write_input(data, size, "in.qlp");
    if (!load_project(path.c_str()))
        return 0;
    const std::string first = fuzz::workdir() + "/first.qlp";
    const std::string second = fuzz::workdir() + "/second.qlp";
    set_project_file(first);
    if (!write_project())
        return 0;
    if (!load_project(first.c_str())) {
        std::cerr << "a written project file does not load again\n";
        std::abort();
    }
    set_project_file(second);
    if (!write_project())
        return 0;
    if (slurp(first) != slurp(second)) {
        std::cerr << "save, load, save changed the project file\n";
        std::abort();
    }
    return 0;
}
