#include "platform/freemem.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>

namespace platform {

void release_free_memory() {
    // jemalloc, when the program was linked with it: its thread cache first, then every arena
    // (4096 stands for all of them).
    using mallctl_fn = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    if (void* sym = dlsym(RTLD_DEFAULT, "mallctl")) {
        auto ctl = reinterpret_cast<mallctl_fn>(sym);
        ctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        ctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace platform
