/* Preloaded into the compilers of scripts/test: their large anonymous mappings (GCC's
 * collected heap) are asked for huge pages. Where the kernel gives them only on request
 * (transparent_hugepage "madvise"), a compile otherwise faults its few hundred MB in 4 KiB
 * pages, which on a virtual machine cost up to half the compile. The allocator's own heap is
 * asked by GLIBC_TUNABLES=glibc.malloc.hugetlb=1. Nothing else changes: a kernel without huge
 * pages refuses the advice, and the mapping stays as it was. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void *(*mmap_fn)(void *, size_t, int, int, int, off_t);

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off) {
    static mmap_fn next;
    if (!next)
        next = (mmap_fn)dlsym(RTLD_NEXT, "mmap");
    void *p = next(addr, len, prot, flags, fd, off);
    /* Smaller ones are mostly stacks and buffers that would be rounded up for nothing. */
    if (p != MAP_FAILED && (flags & MAP_ANONYMOUS) && (prot & PROT_WRITE) && len >= (1u << 20)) {
        const int err = errno;
        madvise(p, len, MADV_HUGEPAGE);
        errno = err;
    }
    return p;
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off_t off)
    __attribute__((alias("mmap")));
