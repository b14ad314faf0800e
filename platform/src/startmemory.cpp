#include "platform/startmemory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

#include "platform/tempfile.h"

namespace platform {
namespace {

const char* program_name = "quillory";
std::atomic<bool> started{false};
std::terminate_handler terminate_before = nullptr;

void put(const char* s) {
    std::size_t left = std::strlen(s);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, s, left);
        if (n <= 0)
            return;
        s += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Decimal, without the allocator or the locale.
void put_number(unsigned long long v) {
    char buf[24];
    char* p = buf + sizeof buf;
    *--p = '\0';
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    put(p);
}

// "; the address-space limit (ulimit -v) is N KiB", or nothing where there is none.
void put_limit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return;
    put(": the address-space limit (ulimit -v) is ");
    put_number(lim.rlim_cur / 1024);
    put(" KiB");
}

[[noreturn]] void end_with(const char* what) {
    put(program_name);
    put(": ");
    put(what);
    put_limit();
    put("\n");
    remove_temp_files_now();
    ::_exit(1);
}

void new_failed() {
    if (started.load(std::memory_order_acquire))
        throw std::bad_alloc();
    end_with("too little memory to start");
}

// A std::bad_alloc that nothing caught (a library's own, a thread's) is still the end of the
// memory, not a fault of the program.
void terminated() {
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            end_with("out of memory");
        } catch (...) {
        }
    }
    if (terminate_before)
        terminate_before();
    std::abort();
}

bool room_to_start(long kib = start_room_kib) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return true;
    // Reserved and given back at once: it only asks whether the limit leaves that much.
    const std::size_t size = static_cast<std::size_t>(kib) * 1024;
    void* p = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return false;
    ::munmap(p, size);
    return true;
}

// Runs before every library's initializers, the allocator's and the C++ library's among
// them: nothing has allocated yet.
void before_start(int argc, char** argv, char**) {
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        program_name = slash ? slash + 1 : argv[0];
    }
    if (!room_to_start()) {
        put(program_name);
        put(": too little memory to start");
        put_limit();
        put("\n");
        ::_exit(1);
    }
    std::set_new_handler(new_failed);
    terminate_before = std::set_terminate(terminated);
}

}  // namespace

[[gnu::used, gnu::section(".preinit_array")]] void (*const start_memory_check)(int, char**,
                                                                                char**) =
    before_start;

void need_start_room(long kib) {
    if (!room_to_start(kib))
        end_with("too little memory to start");
}

void start_done() { started.store(true, std::memory_order_release); }

}  // namespace platform
