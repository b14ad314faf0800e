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
//
// One more kind is Qt's own though a frame of ours stands below it: Qt's file information
// gatherer (the thread of a file dialog's model) hands what it reads to the model's thread by
// queued signals, and the model's thread reads and frees it from Qt's event loop, below which
// stands our caller of the dialog. The gatherer runs no code of ours. A report is dropped as
// the gatherer's hand-off only when every access and allocation in it is either the gatherer's
// own (its thread, no frame of ours) or made by Qt Core itself (an interceptor whose caller is
// Qt Core's) on the thread that started the gatherer, inside the same call of ours that started
// it (the same frames below Qt's), and one of them is the gatherer's. Our code that Qt calls
// with the entries (an icon provider), a later function of ours or another thread keeps the
// report, even where Qt's copy makes the access.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                                      int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                                      int* unique_tid_count, void** sleep_trace, std::size_t trace_size);
extern "C" int __tsan_get_report_mop(void* report, std::size_t idx, int* tid, void** addr, int* size,
                                     int* write, int* atomic, void** trace, std::size_t trace_size);
extern "C" int __tsan_get_report_thread(void* report, std::size_t idx, int* tid, std::uint64_t* os_id,
                                        int* running, const char** name, int* parent_tid, void** trace,
                                        std::size_t trace_size);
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

// Whether pc lies in the library whose file name starts with name.
bool in_library(const void* pc, const char* name) {
    Dl_info info;
    if (pc == nullptr || dladdr(pc, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    return std::strncmp(base ? base + 1 : info.dli_fname, name, std::strlen(name)) == 0;
}

bool runtime(const void* pc) { return in_library(pc, "libtsan.so"); }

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

// The frames below the first that is neither the runtime's nor ours, which must be Qt
// Core's or Qt Gui's (the file system model's own): that frame called the interceptor (malloc, memcpy, pthread_create) on top; null where
// the trace is no such call of Qt Core's.
void* const* below_qt_core(void* const* trace) {
    if (trace[0] == nullptr || !runtime(trace[0]))
        return nullptr;
    for (std::size_t i = 1; i < depth && trace[i] != nullptr; ++i) {
        const void* pc = static_cast<const char*>(trace[i]) - 1;
        if (runtime(pc))
            continue;
        if (ours(pc) || !(in_library(pc, "libQt6Core.so") || in_library(pc, "libQt6Gui.so")))
            return nullptr;
        return trace + i + 1;
    }
    return nullptr;
}

// Whether two traces, from their starts, name the same frames to their ends.
bool same_frames(void* const* a, void* const* b, std::size_t room) {
    for (std::size_t i = 0; i < room; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == nullptr)
            return true;
    }
    return true;
}

// The name Qt gives the thread of its file information gatherer (cut to the 15 bytes a
// thread's name holds).
constexpr const char* gatherer_name = "QFileInfoGather";

// The gatherer's hand-off to its model's thread (see above). sides holds the thread and trace
// of each access and allocation of the report. An access of the model's thread is Qt Core's,
// made inside the same call of ours that started the gatherer (the dialog's caller, waiting in
// Qt's loop): the frames below Qt Core's are those below Qt's start of the thread.
struct Side {
    int tid = -1;
    void* trace[depth] = {};
};

// Thread i of the report: its id, the thread that started it, its name and where it was
// started.
struct ReportThread {
    int tid = 0;
    int parent = -1;
    const char* name = nullptr;
    void* trace[depth] = {};

    bool named(const char* wanted) const {
        return name != nullptr && std::strcmp(name, wanted) == 0;
    }
};

// False where the sanitizer cannot tell.
bool report_thread(void* report, int i, ReportThread& t) {
    int running = 0;
    std::uint64_t os_id = 0;
    t.tid = 0;
    t.parent = -1;
    t.name = nullptr;
    std::memset(t.trace, 0, sizeof t.trace);
    return __tsan_get_report_thread(report, static_cast<std::size_t>(i), &t.tid, &os_id, &running,
                                    &t.name, &t.parent, t.trace, depth) != 0;
}

bool gatherer_handoff(void* report, int threads, const Side* sides, int count) {
    int gatherer = -1, starter = -1;
    static void* started[depth];
    for (int i = 0; i < threads; ++i) {
        static ReportThread t;  // its trace is large for the stack of a report
        if (!report_thread(report, i, t))
            return false;
        if (t.named(gatherer_name)) {
            if (gatherer != -1)
                return false;
            gatherer = t.tid;
            starter = t.parent;
            std::memcpy(started, t.trace, sizeof started);
        }
    }
    void* const* below_start = gatherer == -1 ? nullptr : below_qt_core(started);
    if (below_start == nullptr || starter == gatherer)
        return false;
    bool gatherers = false;
    for (int i = 0; i < count; ++i) {
        if (sides[i].tid == gatherer && !holds_ours(sides[i].trace)) {
            gatherers = true;
            continue;
        }
        void* const* below = below_qt_core(sides[i].trace);
        if (sides[i].tid != starter || below == nullptr)
            return false;
        const auto used = std::max(below - sides[i].trace, below_start - started);
        const std::size_t room = depth - static_cast<std::size_t>(used);
        if (!same_frames(below, below_start, room))
            return false;
    }
    return gatherers;
}

// The name Qt's thread pool gives each of its threads. Qt Gui hands parts of its own work to
// Qt's pool (the lines of an image it draws, converts or scales) and waits for them on a
// semaphore the sanitizer cannot see; the pool's thread frees Qt's parts and copies lines.
constexpr const char* pooled_name = "Thread (pooled)";

// The index of the trace's first frame below the sanitizer's own (the interceptor's caller).
std::size_t past_interceptor(void* const* trace) {
    std::size_t i = 0;
    while (i < depth && trace[i] != nullptr && runtime(static_cast<const char*>(trace[i]) - 1))
        ++i;
    return i;
}

// Whether the trace is an interceptor called by Qt Gui with nothing below: Gui's own work that
// the pool runs. A task of ours shows its frames below, Gui's work that it asks for too.
bool gui_alone(void* const* trace) {
    const std::size_t i = past_interceptor(trace);
    if (i == 0 || i + 1 >= depth || trace[i] == nullptr || trace[i + 1] != nullptr)
        return false;
    const void* pc = static_cast<const char*>(trace[i]) - 1;
    return !ours(pc) && in_library(pc, "libQt6Gui.so");
}

// Whether the trace is an interceptor called by Qt Core or Gui, whatever stands below, or by
// libpng, which Qt Gui writes its images with and our code never calls.
bool qt_made(void* const* trace) {
    if (below_qt_core(trace) != nullptr)
        return true;
    const std::size_t i = past_interceptor(trace);
    if (i == 0 || i == depth || trace[i] == nullptr)
        return false;
    const void* pc = static_cast<const char*>(trace[i]) - 1;
    return !ours(pc) && in_library(pc, "libpng16.so");
}

// Qt Gui's work in Qt's pool against Qt's own work on the thread that started the pool's
// threads: every access and allocation of the report is either Gui's own on a pooled thread
// that Qt Core started, or Qt's own (an interceptor called by Qt, whatever stands below it)
// on the one thread that started those, and one is the pool's. An access by a frame of ours,
// on any thread, or an allocation of ours keeps the report.
bool gui_pool_work(void* report, int threads, const Side* sides, int count) {
    constexpr int most = 8;
    int pooled[most];
    int pooled_count = 0, starter = -1;
    for (int i = 0; i < threads; ++i) {
        static ReportThread t;  // its trace is large for the stack of a report
        if (!report_thread(report, i, t))
            return false;
        if (!t.named(pooled_name) || below_qt_core(t.trace) == nullptr)
            continue;
        if (pooled_count == most || (starter != -1 && t.parent != starter) || t.parent == t.tid)
            return false;
        starter = t.parent;
        pooled[pooled_count++] = t.tid;
    }
    bool pools = false;
    for (int i = 0; i < count; ++i) {
        const bool on_pool =
            std::find(pooled, pooled + pooled_count, sides[i].tid) != pooled + pooled_count;
        if (on_pool && gui_alone(sides[i].trace)) {
            pools = true;
            continue;
        }
        if (on_pool || sides[i].tid != starter || !qt_made(sides[i].trace))
            return false;
    }
    return pools;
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
    // Kept off the stack of the thread that reports: a few hundred frames for each side.
    static Side sides[8];
    if (mops + locs > static_cast<int>(sizeof sides / sizeof sides[0]))
        return false;
    bool ours_seen = false;
    for (int i = 0; i < mops; ++i) {
        Side& side = sides[i];
        side = Side{};
        int size = 0, write = 0, atomic = 0;
        void* addr = nullptr;
        if (__tsan_get_report_mop(report, static_cast<std::size_t>(i), &side.tid, &addr, &size, &write, &atomic,
                                  side.trace, depth) == 0)
            return false;
        ours_seen = ours_seen || holds_ours(side.trace);
    }
    for (int i = 0; i < locs; ++i) {
        Side& side = sides[mops + i];
        side = Side{};
        const char* type = nullptr;
        void* addr = nullptr;
        std::size_t start = 0, size = 0;
        int fd = 0, suppressable = 0;
        if (__tsan_get_report_loc(report, static_cast<std::size_t>(i), &type, &addr, &start, &size, &side.tid, &fd,
                                  &suppressable, side.trace, depth) == 0)
            return false;
        ours_seen = ours_seen || holds_ours(side.trace);
    }
    if (ours_seen)
        return gatherer_handoff(report, threads, sides, mops + locs) ||
               gui_pool_work(report, threads, sides, mops + locs);
    return true;
}
