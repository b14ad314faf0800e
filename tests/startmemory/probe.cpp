// A program that starts as qlrun and the program do (the same allocator, its settings and the
// same check before the libraries start), built without the sanitizers, which cannot start
// under an address-space limit. Without arguments it says "started"; with "exhaust" it
// allocates until the memory ends, with nothing to catch it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/startmemory.h"
#include "platform/tempfile.h"

// The check ends a run with its temporary files removed; this program makes none.
namespace platform {
void remove_temp_files_now() {}
}  // namespace platform

namespace {
// Allocates before main, as the libraries' tables do.
const std::vector<std::string> tables(64, std::string(200, 't'));
}  // namespace

int main(int argc, char** argv) {
    platform::start_done();
    if (argc > 1 && std::strcmp(argv[1], "exhaust") == 0) {
        std::vector<std::string> all;
        for (;;)
            all.emplace_back(std::size_t{1} << 20, 'x');
    }
    std::printf("started %zu\n", tables.size());
    return 0;
}
