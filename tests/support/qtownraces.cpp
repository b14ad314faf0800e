// Linked into every program of the tsan build: drops the reports that are Qt's own.
//
// Qt is not instrumented, and its locks wait on futexes the sanitizer cannot see, so two of
// Qt's own accesses made under its lock look raced (the lists of Qt's thread pool, shared by
// its own threads). The sanitizer sees Qt's accesses only where Qt calls one of its
// interceptors (malloc, realloc, free, memmove, memcpy), with the Qt function that called it
// as the frame below; Debian's Qt names only its exported functions, so no rule of the
// suppressions file can tell these frames from Qt's work on our own strings and lists.
//
// A report is Qt's own when no stack in it holds a frame of our code: neither the stack of an
// access (a free among them), nor the stack that allocated the memory. Every frame of our
// programs and libraries counts, wherever it stands in the stack: Qt's append of our string,
// called by our code, is our access, though every frame above ours is Qt's. Our code is
// what lies in the folder of the program that carries this filter (the build puts every
// program and library of ours there, and the modules the tests load below it), and what the
// sanitizer shows only by its caller (below). Every report that is not a race or a use after
// free is kept. The controls of app/tests/tsancontrol check both ways.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

extern "C" int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                                      int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                                      int* unique_tid_count, void** sleep_trace, std::size_t trace_size);
extern "C" int __tsan_get_report_mop(void* report, std::size_t idx, int* tid, void** addr, int* size,
                                     int* write, int* atomic, void** trace, std::size_t trace_size);
extern "C" int __tsan_get_report_loc(void* report, std::size_t idx, const char** type, void** addr,
                                     std::size_t* start, std::size_t* size, int* tid, int* fd,
                                     int* suppressable, void** trace, std::size_t trace_size);

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* rep, bool suppressed);
}  // namespace __tsan

namespace {

// More than the sanitizer keeps of a stack, with the frames of its inlined calls.
constexpr std::size_t depth = 512;

// The program that carries this filter, and its folder with the closing slash: read as the
// program starts, as the loader names its libraries found there (a whole path, links
// resolved), whatever path the program was started by.
const void* our_program = nullptr;
char our_folder[4096];
std::size_t our_folder_length = 0;

bool find_our_folder() {
    Dl_info info;
    if (dladdr(reinterpret_cast<const void*>(&find_our_folder), &info) == 0)
        return false;
    our_program = info.dli_fbase;
    const ssize_t n = readlink("/proc/self/exe", our_folder, sizeof our_folder - 1);
    if (n <= 0)
        return false;
    our_folder[n] = '\0';
    char* slash = std::strrchr(our_folder, '/');
    if (slash == nullptr)
        return false;
    slash[1] = '\0';
    our_folder_length = static_cast<std::size_t>(slash + 1 - our_folder);
    return true;
}

const bool folder_found = find_our_folder();

bool ours(const void* pc) {
    Dl_info info;
    if (pc == nullptr || dladdr(pc, &info) == 0)
        return false;
    if (info.dli_fbase == our_program)
        return true;
    return our_folder_length != 0 && info.dli_fname != nullptr &&
           std::strncmp(info.dli_fname, our_folder, our_folder_length) == 0;
}

bool runtime(const void* pc) {
    Dl_info info;
    if (pc == nullptr || dladdr(pc, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    return std::strncmp(base ? base + 1 : info.dli_fname, "libtsan.so", 10) == 0;
}

// Whether a frame of the trace, at any depth, is our code. The trace names the frames top
// first, an inlined call as frames of the same address. Only instrumented code, which is ours,
// and the sanitizer's interceptors note their calls: each frame below the access names the
// caller of one of them. Below an interceptor (malloc, memcpy) stands the code that called it,
// Qt's where Qt did; each frame below that is the caller of a function of ours, even where it
// names Qt (which called a slot of ours) or the C library (which called main). An interceptor
// that calls back into Qt (at exit) counts as ours too: that keeps a report rather than drop
// one of ours. The frames but the access itself are return addresses, whose call lies just
// before; the byte before a return address always lies in its caller's module.
bool holds_ours(void* const* trace) {
    int seen = 0;  // distinct frames since the interceptor's
    const void* last = nullptr;
    for (std::size_t i = 0; i < depth && trace[i] != nullptr; ++i) {
        if (trace[i] == last)
            continue;
        last = trace[i];
        const void* pc = static_cast<const char*>(trace[i]) - 1;
        if (ours(pc))
            return true;
        if (seen == 0 && runtime(pc))
            continue;
        if (++seen > 1)
            return true;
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
    if (mops == 0 || !folder_found)
        return false;
    for (int i = 0; i < mops; ++i) {
        void* trace[depth] = {};
        int tid = 0, size = 0, write = 0, atomic = 0;
        void* addr = nullptr;
        if (__tsan_get_report_mop(report, static_cast<std::size_t>(i), &tid, &addr, &size, &write, &atomic, trace,
                                  depth) == 0 ||
            holds_ours(trace))
            return false;
    }
    for (int i = 0; i < locs; ++i) {
        void* trace[depth] = {};
        const char* type = nullptr;
        void* addr = nullptr;
        std::size_t start = 0, size = 0;
        int tid = 0, fd = 0, suppressable = 0;
        if (__tsan_get_report_loc(report, static_cast<std::size_t>(i), &type, &addr, &start, &size, &tid, &fd,
                                  &suppressable, trace, depth) == 0 ||
            holds_ours(trace))
            return false;
    }
    return true;
}
