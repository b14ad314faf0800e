// The command's own file: a program small enough to start under any address-space limit
// (ulimit -v) that lets the system start a program at all. It reads the size of the real
// program beside it (the same name with ".bin") from that program's own headers; where the
// limit leaves too little for it and its start, it says so and ends with status 1, where the
// system would otherwise have killed the real program as it mapped it, before any code of its
// own could. A stack limit (ulimit -s) below what the program takes is said the same way,
// where the program would fault at its start. Else it becomes that program (exec, not fork:
// the same process, so arguments, status, signals and the standard streams are the real
// program's own).
//
// Built without the C library: the C library's own start needs more address space than the
// limits this program is there for, and a static one several times this program's size.
#include <elf.h>

#include "platform/startmemory.h"

#if !defined(QL_LAUNCH_NAME) || !defined(QL_LAUNCH_PROGRAM)
#error "QL_LAUNCH_NAME names the command, QL_LAUNCH_PROGRAM the real program"
#endif
// The address space the program's start takes beside its image, up to its own checks: the
// libraries it loads, the allocator's start.
#ifndef QL_LAUNCH_ROOM_KIB
#define QL_LAUNCH_ROOM_KIB platform::start_room_kib
#endif

namespace {

// The system calls' numbers and constants of the kernel's interface, the same on every
// machine Linux runs on, but the calls' numbers.
constexpr long at_fdcwd = -100;
constexpr long o_rdonly_cloexec = 02000000;
constexpr long rlimit_as = 9, rlimit_stack = 3;
constexpr unsigned long long rlim_infinity = ~0ULL;
constexpr long enoent = 2, eintr = 4, eio = 5, e2big = 7, enoexec = 8, enomem = 12,
               eacces = 13, enotdir = 20, enfile = 23, emfile = 24, etxtbsy = 26,
               enametoolong = 36, eloop = 40, eperm = 1;

#if defined(__x86_64__)
enum : long { nr_write = 1, nr_close = 3, nr_pread = 17, nr_exit_group = 231,
              nr_openat = 257, nr_readlinkat = 267, nr_prlimit64 = 302, nr_execve = 59 };

long sys(long n, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    long ret;
    __asm__ volatile("syscall"
                     : "=a"(ret)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                     : "rcx", "r11", "memory");
    return ret;
}
#elif defined(__aarch64__)
enum : long { nr_write = 64, nr_close = 57, nr_pread = 67, nr_exit_group = 94,
              nr_openat = 56, nr_readlinkat = 78, nr_prlimit64 = 261, nr_execve = 221 };

long sys(long n, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    register long x4 __asm__("x4") = e;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
    return x0;
}
#else
#error "the launcher knows the system calls of x86-64 and AArch64 only"
#endif

// A failed call answers -errno.
bool failed(long r) { return r < 0 && r > -4096; }

[[noreturn]] void end(int status) {
    for (;;)
        sys(nr_exit_group, status);
}

unsigned long length(const char* s) {
    unsigned long n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

void put(const char* s) {
    unsigned long left = length(s);
    while (left > 0) {
        const long n = sys(nr_write, 2, reinterpret_cast<long>(s), static_cast<long>(left));
        if (n == -eintr)
            continue;
        if (failed(n) || n == 0)
            return;
        s += n;
        left -= static_cast<unsigned long>(n);
    }
}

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

const char* reason(long err) {
    switch (err) {
    case enoent: return "no such file";
    case eacces: return "permission denied";
    case eperm: return "not permitted";
    case enomem: return "out of memory";
    case enoexec: return "not a program this system runs";
    case e2big: return "the arguments and the environment are too long";
    case enotdir: return "a part of the path is not a folder";
    case enametoolong: return "the path is too long";
    case eloop: return "too many symbolic links";
    case etxtbsy: return "the file is being written";
    case emfile:
    case enfile: return "too many open files";
    case eio: return "input/output error";
    default: return nullptr;
    }
}

struct Limit {
    bool set = false;
    unsigned long long bytes = 0;
};

Limit soft_limit(long resource) {
    unsigned long long lim[2];  // no initializer: a compiler may make that a call of memset
    lim[0] = lim[1] = 0;
    if (failed(sys(nr_prlimit64, 0, resource, 0, reinterpret_cast<long>(lim))) ||
        lim[0] == rlim_infinity)
        return {};
    return {true, lim[0]};
}

Limit address_space_limit() { return soft_limit(rlimit_as); }

[[noreturn]] void too_little_memory(const char* name, Limit limit) {
    put(name);
    put(": too little memory to start");
    if (limit.set) {
        put(": the address-space limit (ulimit -v) is ");
        put_number(limit.bytes / 1024);
        put(" KiB");
    }
    put("\n");
    end(1);
}

// The stack is the main thread's, and the size of every thread's that does not set its own:
// below what the program takes, it would fault at its start or in a run's first deep call.
[[noreturn]] void too_small_a_stack(const char* name, Limit limit) {
    put(name);
    put(": too small a stack to start: the stack limit (ulimit -s) is ");
    put_number(limit.bytes / 1024);
    put(" KiB, and the program needs ");
    put_number(static_cast<unsigned long long>(platform::start_stack_kib));
    put(" KiB\n");
    end(1);
}

// 127, as a shell says of a command it does not find; 126 for one it cannot start.
[[noreturn]] void cannot_start(const char* name, const char* program, const char* what,
                               long err) {
    put(name);
    put(": ");
    put(what);
    put(" ");
    put(program);
    put(": ");
    if (const char* r = reason(err)) {
        put(r);
    } else {
        put("error ");
        put_number(static_cast<unsigned long long>(err));
    }
    put("\n");
    end(err == enoent ? 127 : 126);
}

bool read_at(long fd, void* to, unsigned long size, unsigned long long offset, long& err) {
    char* p = static_cast<char*>(to);
    while (size > 0) {
        const long n = sys(nr_pread, fd, reinterpret_cast<long>(p), static_cast<long>(size),
                           static_cast<long>(offset));
        if (n == -eintr)
            continue;
        if (failed(n) || n == 0) {
            err = n == 0 ? enoexec : -n;
            return false;
        }
        p += n;
        size -= static_cast<unsigned long>(n);
        offset += static_cast<unsigned long long>(n);
    }
    return true;
}

// The address space the program's image spans once mapped, from its program headers; 0 with
// err set where they cannot be read.
unsigned long long image_span(const char* program, long& err) {
    const long fd = sys(nr_openat, at_fdcwd, reinterpret_cast<long>(program), o_rdonly_cloexec);
    if (failed(fd)) {
        err = -fd;
        return 0;
    }
    unsigned long long span = 0;
    Elf64_Ehdr eh;
    if (read_at(fd, &eh, sizeof eh, 0, err)) {
        const bool elf = eh.e_ident[EI_MAG0] == ELFMAG0 && eh.e_ident[EI_MAG1] == ELFMAG1 &&
                         eh.e_ident[EI_MAG2] == ELFMAG2 && eh.e_ident[EI_MAG3] == ELFMAG3 &&
                         eh.e_ident[EI_CLASS] == ELFCLASS64 &&
                         eh.e_phentsize == sizeof(Elf64_Phdr) && eh.e_phnum > 0 &&
                         eh.e_phnum <= 256;
        if (!elf)
            err = enoexec;
        unsigned long long low = ~0ULL, high = 0;
        for (unsigned i = 0; elf && i < eh.e_phnum; ++i) {
            Elf64_Phdr ph;
            if (!read_at(fd, &ph, sizeof ph, eh.e_phoff + i * sizeof ph, err)) {
                low = ~0ULL;
                break;
            }
            if (ph.p_type != PT_LOAD)
                continue;
            const unsigned long long page = 4096;
            const unsigned long long from = ph.p_vaddr & ~(page - 1);
            const unsigned long long to = (ph.p_vaddr + ph.p_memsz + page - 1) & ~(page - 1);
            low = from < low ? from : low;
            high = to > high ? to : high;
        }
        if (low < high) {
            span = high - low;
        } else if (elf && err == 0) {
            err = enoexec;
        }
    }
    sys(nr_close, fd);
    return span;
}

const char* command_name(int argc, char** argv) {
    const char* name = QL_LAUNCH_NAME;
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        name = argv[0];
        for (const char* p = argv[0]; *p != '\0'; ++p)
            if (*p == '/' && p[1] != '\0')
                name = p + 1;
    }
    return name;
}

// On the stack: a page of data would take address space of its own.
[[noreturn, gnu::noinline]] void become(const char* name, char** argv, char** envp) {
    char program[4096];
    // The folder this file is in, as the kernel resolved it: never the search path or argv[0].
    const char suffix[] = "/" QL_LAUNCH_PROGRAM;
    const long n = sys(nr_readlinkat, at_fdcwd, reinterpret_cast<long>("/proc/self/exe"),
                       reinterpret_cast<long>(program), sizeof program - sizeof suffix);
    long dir_end = -1;
    for (long i = 0; !failed(n) && i < n; ++i)
        if (program[i] == '/')
            dir_end = i;
    if (failed(n) || n >= static_cast<long>(sizeof program - sizeof suffix) || dir_end < 0) {
        const char where[] = "/proc/self/exe";
        for (unsigned long i = 0; i < sizeof where; ++i)
            program[i] = where[i];
        cannot_start(name, program, "cannot tell the folder of its program from",
                     failed(n) ? -n : enametoolong);
    }
    for (unsigned long i = 0; i < sizeof suffix; ++i)
        program[dir_end + static_cast<long>(i)] = suffix[i];

    // Room for the image and for what the program's own check before its start asks beside
    // it, which is more than the loader, the C library and the stack take before that check
    // runs: a limit that passes here reaches that check.
    const Limit limit = address_space_limit();
    if (limit.set) {
        long err = 0;
        const unsigned long long span = image_span(program, err);
        if (err != 0)
            cannot_start(name, program, "cannot read its program", err);
        const unsigned long long need =
            span + static_cast<unsigned long long>(QL_LAUNCH_ROOM_KIB) * 1024;
        if (limit.bytes < need)
            too_little_memory(name, limit);
    }
    const long r = sys(nr_execve, reinterpret_cast<long>(program), reinterpret_cast<long>(argv),
                       reinterpret_cast<long>(envp));
    if (r == -enomem)
        too_little_memory(name, limit);
    cannot_start(name, program, "cannot start its program", -r);
}

int launch(int argc, char** argv, char** envp) {
    const char* name = command_name(argc, argv);
    // Said before anything larger is put on the stack: the least limit a system takes
    // (16 KiB) holds this far.
    if (const Limit stack = soft_limit(rlimit_stack);
        stack.set && stack.bytes < static_cast<unsigned long long>(platform::start_stack_kib) * 1024)
        too_small_a_stack(name, stack);
    become(name, argv, envp);
}

}  // namespace

// The stack as the kernel leaves it: the count of arguments, the arguments, a null, the
// environment.
extern "C" [[noreturn, gnu::used]] void launch_start(long* sp) {
    const int argc = static_cast<int>(sp[0]);
    char** argv = reinterpret_cast<char**>(sp + 1);
    end(launch(argc, argv, argv + argc + 1));
}

#if defined(__x86_64__)
__asm__(".text\n.global _start\n.type _start,@function\n_start:\n"
        "  xor %ebp, %ebp\n  mov %rsp, %rdi\n  and $-16, %rsp\n  call launch_start\n  hlt\n");
#elif defined(__aarch64__)
__asm__(".text\n.global _start\n.type _start,%function\n_start:\n"
        "  mov x29, #0\n  mov x30, #0\n  mov x0, sp\n  and sp, x0, #-16\n  bl launch_start\n");
#endif
