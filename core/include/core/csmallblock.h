// Small blocks for the many small objects of the object model (objects, attribute nodes,
// hashes). A tree of a large attribute text holds hundreds of thousands of them; taking and
// giving back a block here is a list operation instead of a trip through the system
// allocator. Freed blocks are kept for reuse, never handed back to the system.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

namespace kernel {

// Blocks of 16 .. 256 bytes in steps of 16; other sizes go to the global operator new.
void* small_alloc(std::size_t n);
// n is the size that small_alloc was given.
void small_free(void* p, std::size_t n) noexcept;

// The pieces behind small_alloc, open for tests: the shared store that the threads' lists
// flow through, and the lists of one thread.
class cSmallDepot {
public:
    static constexpr std::size_t grain = 16;
    static constexpr std::size_t classes = 16;
    static constexpr std::size_t chunk_bytes = 64 * 1024;

    struct Block {
        Block* next;
        // The block after next when this one was freed: only a hint for fetching ahead, it
        // may be stale once lists are joined.
        Block* after;
    };
    struct List {
        Block* head = nullptr;
        Block* tail = nullptr;
        std::size_t count = 0;
    };

    // The size class of a request of n bytes (1 .. classes * grain).
    static std::size_t class_of(std::size_t n) noexcept { return (n - 1) / grain; }
    static std::size_t block_size(std::size_t c) noexcept { return (c + 1) * grain; }

    // Appends a thread's list of class c; the list is empty afterwards. Kept out of line:
    // inlined, it would weigh on every free.
    [[gnu::noinline]] void put(std::size_t c, List& list) noexcept;
    // Hands the whole list of class c to a thread; false when it is empty.
    bool take(std::size_t c, List& out) noexcept;
    bool has(std::size_t c) const noexcept { return filled_[c].load(std::memory_order_relaxed); }
    // A fresh piece of memory to cut blocks from: a remainder that a thread left, or new.
    void chunk(char*& begin, char*& end);
    // A thread leaves the rest of its chunk for others.
    void leave_chunk(char* begin, char* end) noexcept;

    cSmallDepot() = default;
    cSmallDepot(const cSmallDepot&) = delete;
    cSmallDepot& operator=(const cSmallDepot&) = delete;
    // Gives the chunks back: only once no block of them is in use.
    ~cSmallDepot();

private:
    struct Chunk {
        Chunk* next;
    };
    struct Spare {
        Spare* next;
        char* end;
    };
    std::mutex lock_;
    List lists_[classes];
    std::atomic<bool> filled_[classes] = {};
    Spare* spares_ = nullptr;
    Chunk* chunks_ = nullptr;
};

class cSmallCache {
public:
    // Above this many free blocks of one class, a thread's list goes to the depot, so that
    // blocks freed on one thread serve the allocations of another.
    static constexpr std::size_t keep_limit = 4096;

    explicit cSmallCache(cSmallDepot& depot) noexcept : depot_(&depot) {}
    cSmallCache(const cSmallCache&) = delete;
    cSmallCache& operator=(const cSmallCache&) = delete;

    void* alloc(std::size_t c) {
        cSmallDepot::List& l = lists_[c];
        if (cSmallDepot::Block* b = l.head) {
            l.head = b->next;
            // Freed blocks lie scattered: the next two are fetched while this one is used,
            // so that taking them does not wait for memory.
            __builtin_prefetch(l.head, 1);
            __builtin_prefetch(b->after, 1);
            if (--l.count == 0)
                l.tail = nullptr;
            return b;
        }
        // A fresh tree takes block after block from the chunk: that path goes without a call.
        const std::size_t size = cSmallDepot::block_size(c);
        if (static_cast<std::size_t>(bump_end_ - bump_) >= size && !depot_->has(c)) {
            void* p = bump_;
            bump_ += size;
            return p;
        }
        return refill(c);
    }
    void free(void* p, std::size_t c) noexcept {
        cSmallDepot::List& l = lists_[c];
        auto* b = static_cast<cSmallDepot::Block*>(p);
        b->next = l.head;
        b->after = l.head ? l.head->next : nullptr;
        l.head = b;
        if (l.count++ == 0)
            l.tail = b;
        if (l.count > keep_limit)
            depot_->put(c, l);
    }
    // Gives every free block and the rest of the chunk to the depot (at the thread's end).
    void close() noexcept;
    std::size_t free_count(std::size_t c) const noexcept { return lists_[c].count; }

private:
    void* refill(std::size_t c);

    cSmallDepot* depot_;
    cSmallDepot::List lists_[cSmallDepot::classes];
    char* bump_ = nullptr;
    char* bump_end_ = nullptr;
};

}  // namespace kernel

// Gives a class and the classes derived from it the small blocks. The size that delete
// passes is that of the object's own class (the destructors are virtual).
struct cSmallObject {
    static void* operator new(std::size_t n) { return kernel::small_alloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { kernel::small_free(p, n); }
};
