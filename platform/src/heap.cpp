#include "platform/heap.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>

namespace platform {

void release_free_heap() {
    // jemalloc keeps freed pages for a while and serves each size from pages of its own: a
    // stage that allocates other sizes would otherwise grow the process beyond the last peak.
    using mallctl_fn = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    if (auto* ctl = reinterpret_cast<mallctl_fn>(::dlsym(RTLD_DEFAULT, "mallctl"))) {
        // "arena.<MALLCTL_ARENAS_ALL>.purge": every arena.
        ctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
    ::malloc_trim(0);
}

}  // namespace platform
