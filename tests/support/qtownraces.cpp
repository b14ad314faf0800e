// Linked into every program of the tsan build: drops the reports that are Qt's own.
//
// Qt is not instrumented, and its locks wait on futexes the sanitizer cannot see, so two of
// Qt's own accesses made under its lock look raced (the posted-event list that postEvent grows
// on the sending thread and sendPostedEvents shifts on the receiving one; the lists of Qt's
// thread pool). The sanitizer sees Qt's accesses only where Qt calls one of its interceptors
// (malloc, realloc, free, memmove, memcpy), with the Qt function that called it as the frame
// below; Debian's Qt names only its exported functions, so no rule of the suppressions file
// can tell these frames from Qt's work on our own strings and lists.
//
// A report is Qt's own when every access in it was made by Qt Core: in each access's stack
// the first frame outside the sanitizer's runtime lies in libQt6Core. An access made by our
// code (an instrumented frame, or an interceptor our code or the C++ library called) keeps the
// report, whatever Qt did on the other side; so does every report that is not a race or a use
// after free. The controls of app/tests/tsancontrol check both ways.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>

extern "C" int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                                      int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                                      int* unique_tid_count, void** sleep_trace, std::size_t trace_size);
extern "C" int __tsan_get_report_mop(void* report, std::size_t idx, int* tid, void** addr, int* size,
                                     int* write, int* atomic, void** trace, std::size_t trace_size);

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* rep, bool suppressed);
}  // namespace __tsan

namespace {

bool module_is(const void* pc, const char* name) {
    Dl_info info;
    if (dladdr(pc, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    return std::strncmp(base ? base + 1 : info.dli_fname, name, std::strlen(name)) == 0;
}

// Whether the access was made by Qt Core: its first frame outside the runtime is Qt's.
bool made_by_qt_core(void* const* trace, std::size_t frames) {
    for (std::size_t i = 0; i < frames && trace[i] != nullptr; ++i) {
        // A return address: the call lies just before it.
        const void* pc = static_cast<const char*>(trace[i]) - (i ? 1 : 0);
        if (!module_is(pc, "libtsan.so"))
            return module_is(pc, "libQt6Core.so");
    }
    return false;
}

}  // namespace

bool __tsan::OnReport(const ReportDesc* rep, bool suppressed) {
    if (suppressed)
        return true;
    void* report = const_cast<ReportDesc*>(rep);
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locs = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep[1] = {};
    if (__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locs, &mutexes, &threads,
                               &tids, sleep, 1) == 0 ||
        description == nullptr)
        return false;
    if (std::strcmp(description, "data-race") != 0 && std::strcmp(description, "heap-use-after-free") != 0)
        return false;
    if (mops == 0)
        return false;
    for (int i = 0; i < mops; ++i) {
        constexpr std::size_t depth = 64;
        void* trace[depth] = {};
        int tid = 0, size = 0, write = 0, atomic = 0;
        void* addr = nullptr;
        if (__tsan_get_report_mop(report, static_cast<std::size_t>(i), &tid, &addr, &size, &write, &atomic, trace,
                                  depth) == 0 ||
            !made_by_qt_core(trace, depth))
            return false;
    }
    return true;
}
