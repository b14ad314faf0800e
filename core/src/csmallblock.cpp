#include "core/csmallblock.h"

#include <new>

namespace kernel {

void cSmallDepot::put(std::size_t c, List& list) noexcept {
    if (!list.head)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    List& d = lists_[c];
    list.tail->next = d.head;
    d.head = list.head;
    if (!d.tail)
        d.tail = list.tail;
    d.count += list.count;
    filled_[c].store(true, std::memory_order_relaxed);
    list = List();
}

bool cSmallDepot::take(std::size_t c, List& out) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    if (!lists_[c].head)
        return false;
    out = lists_[c];
    lists_[c] = List();
    filled_[c].store(false, std::memory_order_relaxed);
    return true;
}

void cSmallDepot::chunk(char*& begin, char*& end) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (Spare* s = spares_) {
            spares_ = s->next;
            begin = reinterpret_cast<char*>(s);
            end = s->end;
            return;
        }
    }
    auto* c = static_cast<Chunk*>(::operator new(chunk_bytes));
    {
        std::lock_guard<std::mutex> hold(lock_);
        c->next = chunks_;
        chunks_ = c;
    }
    // The head keeps the chunk in the list; blocks start behind it, aligned to the grain.
    begin = reinterpret_cast<char*>(c) + grain;
    end = reinterpret_cast<char*>(c) + chunk_bytes;
}

cSmallDepot::~cSmallDepot() {
    while (Chunk* c = chunks_) {
        chunks_ = c->next;
        ::operator delete(c);
    }
}

void cSmallDepot::leave_chunk(char* begin, char* end) noexcept {
    // A rest smaller than the largest block stays unused.
    if (!begin || static_cast<std::size_t>(end - begin) < block_size(classes - 1))
        return;
    std::lock_guard<std::mutex> hold(lock_);
    auto* s = reinterpret_cast<Spare*>(begin);
    s->next = spares_;
    s->end = end;
    spares_ = s;
}

void* cSmallCache::refill(std::size_t c) {
    cSmallDepot::List& l = lists_[c];
    if (depot_->has(c) && depot_->take(c, l)) {
        cSmallDepot::Block* b = l.head;
        l.head = b->next;
        if (--l.count == 0)
            l.tail = nullptr;
        return b;
    }
    const std::size_t size = cSmallDepot::block_size(c);
    if (static_cast<std::size_t>(bump_end_ - bump_) < size) {
        // The rest of the old chunk is cut into blocks of the largest classes it holds.
        while (bump_ != bump_end_) {
            const std::size_t rest = static_cast<std::size_t>(bump_end_ - bump_);
            const std::size_t k = cSmallDepot::class_of(rest - rest % cSmallDepot::grain);
            free(bump_, k);
            bump_ += cSmallDepot::block_size(k);
        }
        depot_->chunk(bump_, bump_end_);
    }
    void* p = bump_;
    bump_ += size;
    return p;
}

void cSmallCache::close() noexcept {
    for (std::size_t c = 0; c < cSmallDepot::classes; ++c)
        depot_->put(c, lists_[c]);
    depot_->leave_chunk(bump_, bump_end_);
    bump_ = bump_end_ = nullptr;
}

}  // namespace kernel

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees every block on its own, so that it still finds faults of use and leaks.
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

constexpr std::size_t largest = kernel::cSmallDepot::classes * kernel::cSmallDepot::grain;

kernel::cSmallDepot& depot() {
    // Never destroyed: objects may still go after the end of main.
    static auto* d = new kernel::cSmallDepot;
    return *d;
}

// The lists of one thread, made with its first block. Two plain words without a destructor,
// so that they can still be read while the thread's other objects go: the closer gives the
// lists back first and leaves the thread without lists. So small a thread part is reached
// without a call (initial-exec), also from a library loaded later.
struct ThreadLists {
    kernel::cSmallCache* cache;
    bool closed;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadLists lists;

struct Closer {
    ~Closer() {
        ThreadLists& t = lists;
        if (t.cache) {
            t.cache->close();
            delete t.cache;
        }
        t.cache = nullptr;
        t.closed = true;
    }
};

kernel::cSmallCache* open_lists(ThreadLists& t) {
    if (t.closed)
        return nullptr;
    thread_local Closer closer;
    (void)closer;
    t.cache = new kernel::cSmallCache(depot());
    return t.cache;
}

}  // namespace

void* kernel::small_alloc(std::size_t n) {
    if (!pooled || n == 0 || n > largest)
        return ::operator new(n);
    const std::size_t c = cSmallDepot::class_of(n);
    ThreadLists& t = lists;
    if (cSmallCache* k = t.cache ? t.cache : open_lists(t))
        return k->alloc(c);
    // A thread past its end: a block of the full class size, so that it can join a list.
    return ::operator new(cSmallDepot::block_size(c));
}

void kernel::small_free(void* p, std::size_t n) noexcept {
    if (!p)
        return;
    if (!pooled || n == 0 || n > largest) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = cSmallDepot::class_of(n);
    if (cSmallCache* k = lists.cache) {
        k->free(p, c);
        return;
    }
    // A thread without lists (past its end) gives the block to the depot directly.
    cSmallDepot::List one;
    one.head = one.tail = static_cast<cSmallDepot::Block*>(p);
    one.head->next = nullptr;
    one.head->after = nullptr;
    one.count = 1;
    depot().put(c, one);
}
