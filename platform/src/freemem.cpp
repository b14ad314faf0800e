#include "platform/freemem.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define QL_FREEMEM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_FREEMEM_SANITIZER 1
#endif
#endif
#ifndef QL_FREEMEM_SANITIZER
#define QL_FREEMEM_SANITIZER 0
#endif
#if QL_FREEMEM_SANITIZER
extern "C" void __sanitizer_purge_allocator();
#endif

namespace platform {

namespace {

long peak_kb() {
    struct rusage usage;
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// The resident peak at the start: what the process grew by since is the most the allocator
// can hold free.
const long start_peak_kb = peak_kb();

// Below this growth (in KB) the free pages are too few to be worth the call: asking the
// allocator costs more than a small run's output stage gains.
constexpr long small_growth_kb = 16 * 1024;

// Huge pages turned off for the process from its start (inherited from its parent): left so.
bool huge_pages_off_from_start() {
    static const bool off = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
    return off;
}

std::mutex idle_lock;
bool idle = false;  // huge pages turned off by memory_idle

}  // namespace

void memory_idle() {
    std::lock_guard<std::mutex> hold(idle_lock);
    if (!huge_pages_off_from_start() && ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0)
        idle = true;
}

void memory_for_run() {
    std::lock_guard<std::mutex> hold(idle_lock);
    if (idle)
        (void)::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    idle = false;
}

void start_child(const std::function<void()>& start) {
    std::lock_guard<std::mutex> hold(idle_lock);
    if (idle)
        (void)::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    start();
    if (idle)
        (void)::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
}

void release_free_memory() {
    if (peak_kb() - start_peak_kb < small_growth_kb)
        return;
    // jemalloc, when the program was linked with it: its thread cache first, then every arena
    // (4096 stands for all of them).
    using mallctl_fn = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    if (void* sym = dlsym(RTLD_DEFAULT, "mallctl")) {
        auto ctl = reinterpret_cast<mallctl_fn>(sym);
        ctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        ctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#if QL_FREEMEM_SANITIZER
    // The sanitizers' allocator keeps freed pages unless asked.
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
