/*
 * Hands out pool slots, packs the contents of tree elements and searches the trees. gSlotPool cuts
 * numbered slots from slabs, takes them back through a free list and keeps its counts under one
 * mutex. gAtxSe packs parameters and text into one block, which sits inside the store_ word when
 * small enough and on the heap otherwise; a change that does not fit goes through rebuild, which
 * makes the new block before dropping the old. The gAtxTree searches come down to two walks,
 * FindFromTo and RevFindFromTo, except UpFind, which climbs the parents.
 */
#include "tramlet/atxtree.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "tramlet/atxmsg.h"

static_assert(std::is_trivially_destructible_v<gSlotPool>,
              "a pool in static storage must outlast the trees destroyed after it");
static_assert(std::endian::native == std::endian::little,
              "an element's block in place is told by the low byte of a block's address");

// A free_ of 0 means an empty list, so slot 0 cannot be a free slot. Without QL_POOL_BY_ALLOCATOR,
// a free slot is used first, then a slab that went back, and only then does next_ advance.
gSlotPool::slot gSlotPool::get() {
#ifdef QL_POOL_BY_ALLOCATOR
    // Here each slot has its own block, and the slabs hold one pointer-sized entry per slot. The
    // block is allocated before locking, so each later failure has to delete it.
    void* block = ::operator new(size_);
    const std::lock_guard<std::mutex> lock(mutex_);
    slot s = free_;
    if (s) {
        // A free entry holds the next free slot doubled plus one: 5 is stored as 11, and 11 >> 1
        // gives 5 back.
        const std::uintptr_t entry = reinterpret_cast<std::uintptr_t*>(slabs_[s >> slab_bits])[s & slab_mask];
        free_ = static_cast<slot>(entry >> 1);
    } else {
        if (next_ >> slab_bits >= max_slabs) {
            ::operator delete(block);
            throw std::bad_alloc();
        }
        s = next_;
        char*& slab = slabs_[s >> slab_bits];
        if (!slab) {
            try {
                slab = static_cast<char*>(::operator new(sizeof(void*) << slab_bits));
            } catch (...) {
                ::operator delete(block);
                throw;
            }
        }
        ++next_;
    }
    reinterpret_cast<void**>(slabs_[s >> slab_bits])[s & slab_mask] = block;
    ++live_;
    return s;
#else
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!free_ && given_back_ != 0) {
        // A slab that went back is cut up again before the pool grows.
        std::size_t i = 1;
        // given_back_ counts the null entries release_empty left below the last slab, so the loop
        // is sure to meet one.
        while (slabs_[i])
            ++i;
        slabs_[i] = static_cast<char*>(::operator new(size_ << slab_bits));
        --given_back_;
        ++empty_;
        const slot first = static_cast<slot>(i << slab_bits);
        // Pushed from the top down: with four slots to a slab, slab 3 pushes 15, 14, 13, 12 and
        // hands out 12 first.
        for (slot s = first + slab_mask + 1; s-- != first;) {
            next_free(s) = free_;
            free_ = s;
        }
    }
    slot s = free_;
    bool fresh = false;
    if (s) {
        free_ = next_free(s);
    } else {
        if (next_ >> slab_bits >= max_slabs)
            throw std::bad_alloc();
        s = next_;
        char*& slab = slabs_[s >> slab_bits];
        if (!slab)
            slab = static_cast<char*>(::operator new(size_ << slab_bits));
        ++next_;
        fresh = (s & slab_mask) == 0;
    }
    const std::size_t slab = s >> slab_bits;
    // The first live slot takes a slab off the empty ones. A fresh slab was not yet counted there,
    // and put does not count slab 0.
    if (counts_[slab]++ == 0 && slab != 0 && !fresh)
        --empty_;
    ++live_;
    return s;
#endif
}

void gSlotPool::put(slot s) noexcept {
#ifdef QL_POOL_BY_ALLOCATOR
    // The entry is not on the free list yet, so its block can be deleted outside the lock.
    void** entry = reinterpret_cast<void**>(slabs_[s >> slab_bits]) + (s & slab_mask);
    ::operator delete(*entry);
    const std::lock_guard<std::mutex> lock(mutex_);
    // A free entry is odd, so that no block address reads as one.
    *reinterpret_cast<std::uintptr_t*>(entry) = (std::uintptr_t(free_) << 1) | 1;
    free_ = s;
    --live_;
#else
    const std::lock_guard<std::mutex> lock(mutex_);
    next_free(s) = free_;
    free_ = s;
    --live_;
    const std::size_t slab = s >> slab_bits;
    if (--counts_[slab] != 0 || slab == 0)
        return;
    // With no slot live the pool starts over. The free list must go too, as it names slots in
    // deleted slabs; next_ at 1 cuts the first slab anew.
    if (live_ == 0) {
        // The first slab stays for the small trees that come and go between large ones.
        for (std::size_t i = 1; i <= (next_ - 1) >> slab_bits; ++i) {
            ::operator delete(slabs_[i]);
            slabs_[i] = nullptr;
        }
        next_ = 1;
        free_ = 0;
        given_back_ = 0;
        empty_ = 0;
        return;
    }
    // Each release walks the whole free list: waiting for a share of the slabs held keeps the
    // walks in proportion to the slabs cut, where a fixed batch made them grow as its square.
    const std::size_t held = ((next_ - 1) >> slab_bits) + 1 - given_back_;
    // held leaves out the gaps: with the last cut slot in slab 9 and three slabs given back, it is
    // 7.
    if (++empty_ >= std::max(release_batch, held / release_share))
        release_empty();
#endif
}

#ifndef QL_POOL_BY_ALLOCATOR
// Called by put with the mutex held. Free slots in the slabs that go are unlinked before the
// memory is deleted, and the rest keep their order.
void gSlotPool::release_empty() noexcept {
    // The one being cut up stays: next_ points into it.
    const std::size_t cut = (next_ - 1) >> slab_bits;
    auto goes = [&](std::size_t slab) { return slab != 0 && slab != cut && counts_[slab] == 0; };
    slot* link = &free_;
    for (slot s = free_; s;) {
        const slot after = next_free(s);
        if (!goes(s >> slab_bits)) {
            *link = s;
            link = &next_free(s);
        }
        s = after;
    }
    *link = 0;
    for (std::size_t i = 1; i < cut; ++i) {
        if (slabs_[i] && goes(i)) {
            ::operator delete(slabs_[i]);
            slabs_[i] = nullptr;
            ++given_back_;
            --empty_;
        }
    }
}
#endif

std::size_t gSlotPool::live() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

std::size_t gSlotPool::slabs() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (std::size_t i = 0; i < max_slabs && (slabs_[i] || i <= (next_ - 1) >> slab_bits); ++i)
        n += slabs_[i] != nullptr;
    return n;
}

const gString gAtxSe::empty_string;

gAtxSe::gAtxSe() : shared_(1 | symbol_word(PlainText)), line(0) {}

gAtxSe::gAtxSe(int l) : shared_(1 | symbol_word(PlainText)), line(l) {}

gAtxSe::gAtxSe(const gAtxSym& sym, std::string_view t, int l)
    : shared_(1 | symbol_word(sym)), line(l) {
    SetText(t);
}

gAtxSe::gAtxSe(const gAtxSe& other)
    : shared_(1 | symbol_word(other.GetIndex())), line(other.line) {
    if (!other.store_)
        return;
    if (other.in_place()) {
        store_ = other.store_;
        shared_ |= narrow_bit;
        return;
    }
    if (!other.narrow()) {
        // Text without its room: a copy may be narrow where its source is not.
        const gAtxText t = other.GetText();
        rebuild(other.ParmCount(), [&](unsigned i) { return other.GetParm(static_cast<int>(i)); },
                t, t.size());
        return;
    }
    // The block as it stands, up to the text's end and its NUL.
    const std::size_t text_at = static_cast<std::size_t>(other.text_area() - other.block());
    const std::size_t size = text_at + other.word(text_size) + 1;
    char* copy = static_cast<char*>(::operator new(size));
    std::memcpy(copy, other.block(), size);
    store_ = reinterpret_cast<std::uintptr_t>(copy);
    shared_ |= narrow_bit;
}

// rebuild comes first: if it throws, this element keeps its old content, symbol and line.
gAtxSe& gAtxSe::operator=(const gAtxSe& other) {
    if (this == &other)
        return *this;
    const gAtxText t = other.GetText();
    rebuild(other.ParmCount(), [&](unsigned i) { return other.GetParm(static_cast<int>(i)); },
            t, t.size());
    SetIndex(other.GetIndex());
    line = other.line;
    return *this;
}

gAtxSe::~gAtxSe() {
    free_data();
}

// Leaves symbol and line alone. It clears narrow_bit, so code that stores a narrow block must set
// the bit afterwards.
void gAtxSe::free_data() noexcept {
    if (!in_place())
        ::operator delete(reinterpret_cast<char*>(store_));
    store_ = 0;
    shared_ &= ~narrow_bit;
}

// Lays out a header, each parameter with its NUL, then the text with its NUL. Parameters a and bc
// with text xyz take 5 + 3 + 1 bytes after the header, and the stored ends are 2 and 5. get runs
// twice for each index and must give the same string both times.
template <class Get>
void gAtxSe::rebuild(unsigned n, Get get, std::string_view text, std::size_t room) {
    if (n == 0 && text.empty()) {
        free_data();
        return;
    }
    std::size_t parm_chars = 0;
    for (unsigned i = 0; i < n; ++i)
        parm_chars += std::string_view(get(i)).size() + 1;
    room = std::max(room, text.size());
    if (parm_chars + room + 1 > UINT32_MAX)
        throw std::length_error("gAtxSe: text and parameters too long");
    // The narrow header has one byte per number and no field for room, so spare room forces the
    // wide one. n needs no test: each parameter adds at least its NUL to parm_chars, so 255 bytes
    // hold at most 255 parameters.
    const bool is_narrow = room == text.size() && room <= UCHAR_MAX && parm_chars <= UCHAR_MAX;
    const std::size_t head = head_size(n, is_narrow);
    const std::size_t size = head + parm_chars + room + 1;
    // Built aside, so that the old block (which get and text may read) stays whole.
    std::uintptr_t fresh = 0;
    char* block;
    if (is_narrow && size <= inline_room) {
        *reinterpret_cast<unsigned char*>(&fresh) = inline_tag;
        block = reinterpret_cast<char*>(&fresh) + 1;
    } else {
        block = static_cast<char*>(::operator new(size));
        fresh = reinterpret_cast<std::uintptr_t>(block);
    }
    const auto put = [&](unsigned i, std::uint32_t w) {
        if (is_narrow)
            block[narrow_at(i)] = static_cast<char>(w);
        else
            std::memcpy(block + i * sizeof w, &w, sizeof w);
    };
    put(parm_count, n);
    put(text_size, static_cast<std::uint32_t>(text.size()));
    if (!is_narrow)
        put(text_room, static_cast<std::uint32_t>(room));
    char* out = block + head;
    std::uint32_t end = 0;
    for (unsigned i = 0; i < n; ++i) {
        const std::string_view v = get(i);
        std::memcpy(out + end, v.data(), v.size());
        end += static_cast<std::uint32_t>(v.size());
        out[end++] = '\0';
        put(parm_ends + i, end);
    }
    std::memcpy(out + end, text.data(), text.size());
    out[end + text.size()] = '\0';
    free_data();
    store_ = fresh;
    if (is_narrow)
        shared_ |= narrow_bit;
}

// Carries the spare text room over, so that setting a parameter does not undo what AddText
// reserved.
void gAtxSe::rebuild_parms(unsigned n, std::string_view changed, unsigned at) {
    const gAtxText t = GetText();
    rebuild(n,
            [&](unsigned i) {
                return i == at ? changed : std::string_view(GetParm(static_cast<int>(i)));
            },
            t, store_ ? word(text_room) : 0);
}

// s may point into this element's own text, because rebuild reads it before the old block goes.
void gAtxSe::SetText(std::string_view s) {
    rebuild(ParmCount(), [&](unsigned i) { return GetParm(static_cast<int>(i)); }, s, s.size());
}

void gAtxSe::AddText(std::string_view s) {
    if (s.empty())
        return;
    if (store_) {
        const std::uint32_t size = word(text_size);
        if (s.size() <= word(text_room) - size) {
            // s may be this text itself: it ends where the copy starts.
            char* t = text_area();
            std::memmove(t + size, s.data(), s.size());
            t[size + s.size()] = '\0';
            set_word(text_size, static_cast<std::uint32_t>(size + s.size()));
            return;
        }
    }
    const gAtxText t = GetText();
    std::string joined;
    joined.reserve(t.size() + s.size());
    joined.append(t).append(s);
    // Room for twice the old text keeps repeated small additions from allocating each time: 10
    // characters plus 3 get room for 20, and the next 7 go in place.
    rebuild(ParmCount(), [&](unsigned i) { return GetParm(static_cast<int>(i)); }, joined,
            std::max(joined.size(), 2 * static_cast<std::size_t>(t.size())));
}

// Rebuilding at the exact size can also bring back the narrow layout, which spare room rules out.
void gAtxSe::ShrinkText() {
    if (store_ && word(text_room) > word(text_size))
        SetText(GetText());
}

void gAtxSe::clear() {
    SetIndex(PlainText);
    free_data();
    line = 0;
}

void gAtxSe::Reset(gAtxSym sym, std::string_view s, int l) {
    SetIndex(sym);
    line = l;
    // The block is used again only if it has no parameters to drop and the text fits. Empty text
    // goes the other way, so the element ends up without a block.
    if (!s.empty() && store_ && word(parm_count) == 0 && s.size() <= word(text_room)) {
        char* t = text_area();
        std::memmove(t, s.data(), s.size());
        t[s.size()] = '\0';
        set_word(text_size, static_cast<std::uint32_t>(s.size()));
        return;
    }
    free_data();
    SetText(s);
}

// Passing n as the changed index, one past the last, replaces no parameter.
void gAtxSe::ResizeParmList(unsigned n) {
    if (n != ParmCount())
        rebuild_parms(n, std::string_view(), n);
}

// A negative n is ignored, and one past the end grows the list: setting 3 on an element with one
// parameter makes four.
void gAtxSe::SetParm(int n, std::string_view s) {
    if (n < 0)
        return;
    const unsigned at = static_cast<unsigned>(n);
    rebuild_parms(std::max(ParmCount(), at + 1), s, at);
}

void gAtxSe::SetParm(int n, int v) {
    SetParm(n, std::string_view(std::to_string(v)));
}

void gAtxSe::SetParms(const gString* from, unsigned n) {
    const gAtxText t = GetText();
    rebuild(n, [&](unsigned i) { return std::string_view(from[i]); }, t,
            store_ ? word(text_room) : 0);
}

namespace {

// A node may hold a null reference, which matches no symbol.
bool is(const gAtxTree::iterator& it, gAtxSym sym) {
    const cRef<gAtxSe>& se = *it;
    return se && se->GetIndex() == sym;
}

}  // namespace

bool gAtxTree::Find(gAtxSym sym, iterator& it) const {
    return FindFromTo(sym, it, begin(), end());
}

bool gAtxTree::FindNext(gAtxSym sym, iterator& it, const iterator& from) const {
    if (from == end()) {
        it = end();
        return false;
    }
    iterator start(from);
    ++start;
    return FindFromTo(sym, it, start, end());
}

// The node at to is not tested. A failed search sets the result to to, which may be a real node,
// so callers must go by the return value.
bool gAtxTree::FindFromTo(gAtxSym sym, iterator& it, const iterator& from,
                          const iterator& to) const {
    // end() also bounds the walk, so a to that does not follow from cannot make it wrap.
    for (iterator i(from); i != to && i != end(); ++i) {
        if (is(i, sym)) {
            it = i;
            return true;
        }
    }
    it = to;
    return false;
}

bool gAtxTree::RevFind(gAtxSym sym, iterator& it) const {
    return RevFindFromTo(sym, it, begin(), end());
}

// Tests backwards from just before to, down to and including from. Failure sets the result to
// from, so RevFind then gives begin(), not end().
bool gAtxTree::RevFindFromTo(gAtxSym sym, iterator& it, const iterator& from,
                             const iterator& to) const {
    iterator i(to);
    while (i != from && i != begin()) {
        --i;
        if (is(i, sym)) {
            it = i;
            return true;
        }
    }
    it = from;
    return false;
}

bool gAtxTree::SubtreeFind(gAtxSym sym, iterator& it, const iterator& root) const {
    if (root == end()) {
        it = end();
        return false;
    }
    iterator stop(root);
    stop.skip_children();
    return FindFromTo(sym, it, root, stop);
}

// The walk also enters children: in A(B(C) D), starting at B, it tests B, C and D. At depth 0
// there is no parent to bound it, so only the subtree of pos is searched.
bool gAtxTree::ThisLevelFind(gAtxSym sym, iterator& it, const iterator& pos) const {
    if (pos == end()) {
        it = end();
        return false;
    }
    iterator stop = pos.depth() == 0 ? pos : pos.parent();
    stop.skip_children();
    return FindFromTo(sym, it, pos, stop);
}

// Starts at the parent, so pos itself is not tested and the nearest matching ancestor wins.
bool gAtxTree::UpFind(gAtxSym sym, iterator& it, const iterator& pos) const {
    if (pos != end()) {
        for (iterator up = pos.parent(); up != end(); up.to_parent()) {
            if (is(up, sym)) {
                it = up;
                return true;
            }
        }
    }
    it = end();
    return false;
}

// Only the first Outfile node counts: if its parameter 0 is empty, the error is logged without
// trying later ones.
gString gAtxTree::outfile() const {
    iterator it;
    if (Find(Outfile, it) && !(*it)->GetParm(0).empty())
        return (*it)->GetParm(0);
    Msg::log(Msg::error, Tramlet::msg_no_outfile, gString());
    return gString();
}

// Each node gets an element of its own, so changing one in the copy leaves this tree as it was.
// Null references stay null.
cRef<gAtxTree> gAtxTree::deep_copy() const {
    cRef<gAtxTree> copy(new gAtxTree);
    copy->copy_from(*this, [](const cRef<gAtxSe>& e) {
        return e ? cRef<gAtxSe>(new gAtxSe(*e)) : cRef<gAtxSe>();
    });
    return copy;
}

