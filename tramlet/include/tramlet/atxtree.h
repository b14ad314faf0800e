// The element tree of an ATX file: the structural symbols, the shared element and the n-ary
// tree that the reader builds and every output target walks and searches.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "baslen/gstring.h"
#include "core/cinlinevec.h"
#include "core/cref.h"

// The numbers are stored and compared by every user of the tree and must not change; the
// output side uses 76, one past the last, for a script word that names no element.
enum gAtxSym {
    PlainText = 0,
    Unit = 1,
    Headprint = 2,
    Footprint = 3,
    Hdline = 4,
    HdlToc = 5,
    Text = 6,
    Subentry = 7,
    SubentryTitle = 8,
    Sline = 9,
    END = 10,
    Table = 11,
    ETABLE = 12,
    Row = 13,
    Cell = 14,
    Em = 15,
    Kbd = 16,
    Dfn = 17,
    Tt = 18,
    Code = 19,
    B = 20,
    I = 21,
    Ul = 22,
    Fontsize = 23,
    Fmt = 24,
    Rtab = 25,
    Ltab = 26,
    Ctab = 27,
    Endl = 28,
    Endp = 29,
    Verbatim = 30,
    EVerbatim = 31,
    NumberingBlock = 32,
    EnumBlock = 33,
    Enum = 34,
    Numbering = 35,
    EENUM = 36,
    ENUMBERING = 37,
    Bookmark = 38,
    HidAlias = 39,
    Xe = 40,
    Cref = 41,
    Macro = 42,
    Linkline = 43,
    Marnote = 44,
    Footnote = 45,
    Endnote = 46,
    Classhierarchy = 47,
    EHiera = 48,
    HieraBase = 49,
    EBASE = 50,
    HieraChild = 51,
    EChild = 52,  // "ECHILD"; errno.h takes that name
    HieraThisClass = 53,
    HieraProp = 54,
    Incl_atx = 55,
    VERINFO = 56,
    BWinType = 57,
    EWINTYPE = 58,
    WinType = 59,
    BATXFiles = 60,
    EATXFILES = 61,
    ATXFile = 62,
    UNITCOUNT = 63,
    Section = 64,
    BSectHead = 65,
    ESECTHEAD = 66,
    Outfile = 67,
    EndOfAtx = 68,
    EndOfAtc = 69,
    SubentryText = 70,
    TextBlock = 71,
    InfoBlock = 72,
    DocInfo = 73,
    File = 74,
    Intern = 75,
};

// The running text or a parameter of an element, always followed by a NUL; valid until that
// element's text or parameters change or the element goes.
class gAtxText : public std::string_view {
public:
    gAtxText() : std::string_view("", 0) {}

    const char* c_str() const { return data(); }
    operator gString() const { return gString(data(), static_cast<unsigned>(size())); }

private:
    friend class gAtxSe;
    gAtxText(const char* text, std::size_t n) : std::string_view(text, n) {}
};

inline std::string operator+(const std::string& a, const gAtxText& b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a).append(b);
}
inline std::string operator+(const gAtxText& a, const std::string& b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a).append(b);
}
inline std::string operator+(const char* a, const gAtxText& b) {
    return std::string(a) + b;
}
inline std::string operator+(const gAtxText& a, const char* b) {
    return std::string(a).append(b);
}

// One element: its symbol, running text, parameters and the line it was read from. Shared
// through cRef; copying copies the contents, never the reference count.
class gAtxSe {
public:
    gAtxSe();
    explicit gAtxSe(int line);
    gAtxSe(const gAtxSym& sym, std::string_view text, int line);
    gAtxSe(const gAtxSe& other);
    gAtxSe& operator=(const gAtxSe& other);
    ~gAtxSe();

    // Back to an empty PlainText element without parameters at line 0.
    void clear();
    // sym with text and no parameters at line l; a text that fits the room of the one
    // before takes its place without a new block (ShrinkText gives the rest back).
    void Reset(gAtxSym sym, std::string_view text, int l);

    gAtxSym GetIndex() const {
        return static_cast<gAtxSym>((shared_ >> count_bits) & symbol_mask);
    }
    void SetIndex(const gAtxSym& sym) {
        shared_ = (shared_ & (count_mask | narrow_bit)) | symbol_word(sym);
    }
    gAtxText GetText() const {
        if (!store_)
            return gAtxText();
        return gAtxText(text_area(), word(text_size));
    }
    // s may be this element's own text or one of its parameters.
    void SetText(std::string_view s);
    // Appending leaves room for more, as a string does; ShrinkText gives it back.
    void AddText(std::string_view s);
    void ShrinkText();
    int GetLineNo() const { return line; }
    void SetLineNo(int l) { line = l; }

    unsigned ParmCount() const { return store_ ? word(parm_count) : 0; }
    // Exactly n parameters afterwards; new ones are empty.
    void ResizeParmList(unsigned n);
    // Grows the list to n + 1 entries when n lies beyond it. s may be this element's own
    // text or one of its parameters.
    void SetParm(int n, std::string_view s);
    void SetParm(int n, int v);
    // The whole list at once: exactly n parameters, copied from from.
    void SetParms(const gString* from, unsigned n);
    // Empty for any n outside the list.
    gAtxText GetParm(int n) const {
        const unsigned count = ParmCount();
        if (n < 0 || static_cast<unsigned>(n) >= count)
            return gAtxText();
        const std::uint32_t from = n > 0 ? word(parm_ends + n - 1) : 0;
        return gAtxText(parm_area() + from, word(parm_ends + n) - from - 1);
    }

    static const gString empty_string;


    // The reference count, for cRef. A count that reached the top of its bits stays there
    // (the element is then kept to the end) rather than run into the symbol.
    void incref() const noexcept {
        if ((shared_ & count_mask) != count_mask)
            ++shared_;
    }
    // True when this dropped the last reference; the caller deletes the element.
    bool decref() const noexcept {
        const std::uint32_t count = shared_ & count_mask;
        if (count == count_mask)
            return false;
        --shared_;
        return count == 1;
    }
    unsigned refs() const noexcept { return shared_ & count_mask; }

private:
    // A tree holds one of these per element, most of them with either text or parameters
    // and many with neither. Both live in one block, null while there is nothing:
    //   the words parm_count, text_size, text_room, then the end offset of each parameter,
    //   the parameters (each closed by a NUL), and the text (NUL, room for text_room chars).
    // Most blocks are short and have no room to spare: those are narrow, every word a byte
    // and text_room not stored (it is text_size), which puts them two or three allocator
    // sizes lower; a master file of a large project holds millions of them.
    // A narrow block of up to inline_room bytes (a line break, a level, a short word) lives
    // in the element itself, after a tag byte that no block's address has as its low byte.
    enum : unsigned { parm_count = 0, text_size = 1, text_room = 2, parm_ends = 3 };
    static constexpr std::size_t inline_room = sizeof(std::uintptr_t) - 1;
    static constexpr unsigned char inline_tag = 1;
    bool narrow() const { return (shared_ & narrow_bit) != 0; }
    bool in_place() const {
        return (*reinterpret_cast<const unsigned char*>(&store_) & inline_tag) != 0;
    }
    char* block() const {
        return in_place() ? const_cast<char*>(reinterpret_cast<const char*>(&store_)) + 1
                          : reinterpret_cast<char*>(store_);
    }
    std::uint32_t word(unsigned i) const {
        if (narrow())
            return static_cast<unsigned char>(block()[narrow_at(i)]);
        std::uint32_t w;
        std::memcpy(&w, block() + i * sizeof w, sizeof w);
        return w;
    }
    // Only a wide block has a text_room of its own; a narrow one takes w below 256.
    void set_word(unsigned i, std::uint32_t w) {
        if (narrow())
            block()[narrow_at(i)] = static_cast<char>(w);
        else
            std::memcpy(block() + i * sizeof w, &w, sizeof w);
    }
    static unsigned narrow_at(unsigned i) {
        return i < text_room ? i : i == text_room ? text_size : i - 1;
    }
    static std::size_t head_size(unsigned n, bool is_narrow) {
        return is_narrow ? parm_ends - 1 + std::size_t(n)
                         : (parm_ends + std::size_t(n)) * sizeof(std::uint32_t);
    }
    char* parm_area() const { return block() + head_size(word(parm_count), narrow()); }
    char* text_area() const {
        const unsigned n = word(parm_count);
        return parm_area() + (n ? word(parm_ends + n - 1) : 0);
    }
    // A new block with n parameters from get, the text and room for room characters of it;
    // the old block goes only afterwards, so get and text may point into it.
    template <class Get>
    void rebuild(unsigned n, Get get, std::string_view text, std::size_t room);
    void rebuild_parms(unsigned n, std::string_view changed, unsigned at);
    void free_data() noexcept;

    // A tree holds one element per node: the symbol shares a word with the reference count,
    // which saturates at 2^24 - 1, so that an element takes 16 bytes, not 24.
    // The top bit of the symbol's byte tells a narrow block.
    static constexpr unsigned count_bits = 24;
    static constexpr std::uint32_t count_mask = (std::uint32_t(1) << count_bits) - 1;
    static constexpr std::uint32_t symbol_mask = 0x7f;
    static constexpr std::uint32_t narrow_bit = std::uint32_t(0x80) << count_bits;
    static std::uint32_t symbol_word(gAtxSym sym) {
        return (static_cast<std::uint32_t>(sym) & symbol_mask) << count_bits;
    }

    mutable std::uint32_t shared_;
    int line;
    // The block's address, or the block itself (see in_place); 0 while there is none.
    std::uintptr_t store_ = 0;
};

template <>
struct cRefTraits<gAtxSe> {
    static void adopt(gAtxSe*) noexcept {}
    static void take(gAtxSe* p) noexcept { p->incref(); }
    // True when the element was deleted.
    static bool drop(gAtxSe* p) noexcept {
        if (!p->decref())
            return false;
        delete p;
        return true;
    }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QL_POOL_BY_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QL_POOL_BY_ALLOCATOR 1
#endif
#endif

// Blocks of one size named by 32-bit slot numbers, cut from large slabs and used again
// through a free list: a large project's tree has millions of nodes, whose links as slot
// numbers take half the room of pointers. Slot 0 is never handed out. Slabs whose blocks have
// all come back go back themselves, some at a time (see release_batch), the first slab and the
// one being cut up excepted: an output that frees a tree part by part gives the room to what
// it makes next. Under a sanitizer every block is the allocator's own, so that it still sees
// each one.
class gSlotPool {
public:
    using slot = std::uint32_t;
    static constexpr unsigned slab_bits = 12;
    static constexpr slot slab_mask = (slot(1) << slab_bits) - 1;
    // 2^28 slots; a fixed table, so that a block is found without a lock.
    static constexpr std::size_t max_slabs = std::size_t(1) << 16;
    // Empty slabs go back once there are this many: one at a time, a tree that comes and
    // goes at a slab's edge would have a slab made and dropped over and over, and each time
    // the free list is searched.
    static constexpr std::size_t release_batch = 8;
    // ... and at least one in this many of the slabs held.
    static constexpr std::size_t release_share = 16;

    // align at most that of the allocator's blocks.
    static constexpr std::size_t block_size(std::size_t size, std::size_t align) {
        align = align > alignof(slot) ? align : alignof(slot);
        size = size > sizeof(slot) ? size : sizeof(slot);
        return (size + align - 1) / align * align;
    }

    // slabs: a zeroed table of max_slabs entries, which the pool keeps for good. Constant,
    // so that a pool in static storage is ready before any code runs; it is never destroyed,
    // as a tree may outlive the statics. A stride below the size lays the first stride bytes
    // of the blocks side by side at the start of a slab and the rest of each after all of
    // them, where its user finds it; at(s) gives the first part.
    constexpr gSlotPool(std::size_t size, std::size_t align, char** slabs, std::size_t stride = 0)
        : size_(block_size(size, align)), stride_(stride ? stride : block_size(size, align)),
          slabs_(slabs), counts_{} {}
    gSlotPool(const gSlotPool&) = delete;
    gSlotPool& operator=(const gSlotPool&) = delete;

    // Throws std::bad_alloc when every slot is taken.
    slot get();
    void put(slot s) noexcept;
    void* at(slot s) const { return block(slabs_, stride_, s); }
    // The block of slot s, handed out and not yet given back, in the pool of that table and
    // block size. A slab is in place before any slot of it is handed out.
    static void* block(char* const* slabs, std::size_t size, slot s) {
#ifdef QL_POOL_BY_ALLOCATOR
        (void)size;
        return reinterpret_cast<void* const*>(slabs[s >> slab_bits])[s & slab_mask];
#else
        return slabs[s >> slab_bits] + (s & slab_mask) * size;
#endif
    }
    // The blocks handed out and not yet given back.
    std::size_t live() const;
    // The slabs held.
    std::size_t slabs() const;

private:
#ifndef QL_POOL_BY_ALLOCATOR
    slot& next_free(slot s) const { return *static_cast<slot*>(at(s)); }
    void release_empty() noexcept;
#endif
    mutable std::mutex mutex_;
    std::size_t size_;
    std::size_t stride_;
    // Each a slab of blocks; under a sanitizer, the blocks' addresses.
    char** slabs_;
    slot next_ = 1;  // the first slot never handed out
    slot free_ = 0;  // each free block (its entry, under a sanitizer) holds the next one
    std::size_t live_ = 0;
    std::size_t given_back_ = 0;  // slabs below next_ that are gone
    std::size_t empty_ = 0;       // slabs but the first with blocks all back, still held
    // The blocks handed out of each slab.
    std::uint16_t counts_[max_slabs];
};

// An ordered n-ary tree with a header node. Siblings are linked through next and prev; the
// last child's next leads back to the parent (to the header at the top level), the first
// child's prev to the last child, and a node without children points first_child at itself.
// Links are slot numbers in one pool for all trees of a type; 0 stands for the header of the
// tree that holds the node.
template <class T>
class tree {
    using slot = gSlotPool::slot;
    // The links of a node. Its value lies in the same slab, after the links of all its
    // nodes, so that a node takes 20 bytes rather than the 24 of links and value together.
    struct node {
        slot next;
        slot prev;
        slot first_child;

        explicit node(slot self) : next(self), prev(self), first_child(self) {}
    };
    struct header_node : node {
        T value;
        header_node() : node(0), value() {}
    };

#ifdef QL_POOL_BY_ALLOCATOR
    static constexpr std::size_t value_at =
        (sizeof(node) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr std::size_t block = value_at + sizeof(T);
#else
    static constexpr std::size_t block = sizeof(node) + sizeof(T);
    static_assert((sizeof(node) << gSlotPool::slab_bits) % alignof(T) == 0 &&
                  sizeof(T) % alignof(T) == 0 && alignof(T) <= alignof(std::max_align_t));
#endif
    static inline char* slabs_[gSlotPool::max_slabs];
    static inline constinit gSlotPool pool_{block, alignof(node), slabs_, sizeof(node)};

    static node& in_pool(slot s) {
        return *static_cast<node*>(gSlotPool::block(slabs_, sizeof(node), s));
    }
    static T* value_place(slot s) {
#ifdef QL_POOL_BY_ALLOCATOR
        return reinterpret_cast<T*>(static_cast<char*>(gSlotPool::block(slabs_, 0, s)) + value_at);
#else
        return reinterpret_cast<T*>(slabs_[s >> gSlotPool::slab_bits] +
                                    (sizeof(node) << gSlotPool::slab_bits)) +
               (s & gSlotPool::slab_mask);
#endif
    }
    static T& value_of(slot s) { return *std::launder(value_place(s)); }
    static slot new_node(const T& value) {
        const slot s = pool_.get();
        try {
            new (value_place(s)) T(value);
        } catch (...) {
            pool_.put(s);
            throw;
        }
        new (&in_pool(s)) node(s);
        return s;
    }
    static void delete_node(slot s) noexcept {
        value_of(s).~T();
        pool_.put(s);
    }

public:
    // Preorder position: the node and the ancestors entered on the way down, which tell a
    // link back to the parent from a link to a sibling.
    class preorder_iterator {
    public:
        preorder_iterator() : at_(nullptr), node_(0) {}

        T& operator*() const { return node_ ? value_of(node_) : head().value; }
        T* operator->() const { return &**this; }
        bool operator==(const preorder_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const preorder_iterator& other) const { return at_ != other.at_; }

        preorder_iterator& operator++() { return ahead<false>(); }
        preorder_iterator& operator--() { return back<false>(); }
        preorder_iterator operator++(int) {
            preorder_iterator old(*this);
            ++*this;
            return old;
        }
        preorder_iterator operator--(int) {
            preorder_iterator old(*this);
            --*this;
            return old;
        }

        // n times to the node after the subtree of the current one.
        preorder_iterator& skip_children(int n = 1) {
            for (; n > 0; --n) {
                slot s = at_->next;
                while (!stack_.empty() && s == stack_.back()) {
                    stack_.pop_back();
                    s = in_pool(s).next;
                }
                go(s);
            }
            return *this;
        }
        // n times to the previous sibling; from a first child to the parent.
        preorder_iterator& prev_sibling(int n = 1) {
            for (; n > 0; --n) {
                const slot up = parent_slot();
                if (node_ == 0) {
                    go(beside<true>(0, *at_, 0));
                } else if (node_ == first_of(up)) {
                    if (!stack_.empty())
                        stack_.pop_back();
                    go(up);
                } else {
                    go(at_->prev);
                }
            }
            return *this;
        }

        // The next node when each node's children are taken last to first.
        preorder_iterator& rev_children_next() { return ahead<true>(); }
        // The node before, in the order of rev_children_next.
        preorder_iterator& rev_children_prev() { return back<true>(); }
        // No next sibling (for a top-level node: the last top-level node).
        bool is_last_sibling() const { return at_->next == parent_slot(); }

        // 0 at the top level.
        std::size_t depth() const { return stack_.size(); }
        bool has_children() const { return at_->first_child != node_; }
        // The iterator of the parent; end() for a top-level node.
        preorder_iterator parent() const {
            preorder_iterator p(*this);
            return p.to_parent();
        }
        // The same step in place, without a copy of the ancestors.
        preorder_iterator& to_parent() {
            if (stack_.empty()) {
                go(0);
            } else {
                go(stack_.back());
                stack_.pop_back();
            }
            return *this;
        }

    private:
        friend class tree;
        preorder_iterator(slot n, node* header) : at_(n ? &in_pool(n) : header), node_(n), header_(header) {}

        header_node& head() const { return *static_cast<header_node*>(header_); }
        node& at(slot s) const { return s ? in_pool(s) : *header_; }
        void go(slot s) {
            node_ = s;
            at_ = &at(s);
        }
        slot parent_slot() const { return stack_.empty() ? 0 : stack_.back(); }
        slot first_of(slot p) const { return p ? in_pool(p).first_child : header_->next; }
        // The child taken first: the first one, or with Reverse the last.
        template <bool Reverse>
        static slot down(const node& c) {
            return Reverse ? in_pool(c.first_child).prev : c.first_child;
        }
        // The sibling after n in the order of Reverse, or its parent up when there is none.
        // From the header (n == 0), the top-level node taken first.
        template <bool Reverse>
        slot beside(slot n, const node& c, slot up) const {
            if (!Reverse)
                return c.next;
            if (n == 0)
                return c.next ? in_pool(c.next).prev : 0;
            return n == first_of(up) ? up : c.prev;
        }

        // One step in preorder, the children taken first to last or, with Reverse, last to
        // first; back is the step the other way.
        template <bool Reverse>
        preorder_iterator& ahead() {
            // A child and an ancestor are never the header.
            const node& c = *at_;
            if (c.first_child != node_) {
                stack_.push_back(node_);
                node_ = down<Reverse>(c);
                at_ = &in_pool(node_);
                return *this;
            }
            slot n = beside<Reverse>(node_, c, parent_slot());
            while (!stack_.empty() && n == stack_.back()) {
                stack_.pop_back();
                n = beside<Reverse>(n, in_pool(n), parent_slot());
            }
            go(n);
            return *this;
        }
        template <bool Reverse>
        preorder_iterator& back() {
            // From end(), the top-level node taken last.
            const slot n = beside<!Reverse>(node_, *at_, parent_slot());
            if (!stack_.empty() && n == stack_.back()) {
                stack_.pop_back();
                go(n);
                return *this;
            }
            go(n);
            while (node_ != 0 && at_->first_child != node_) {
                stack_.push_back(node_);
                node_ = down<!Reverse>(*at_);
                at_ = &in_pool(node_);
            }
            return *this;
        }

        node* at_;  // the links of node_, for the many reads of them
        slot node_;
        node* header_ = nullptr;
        // The ancestors: a tree is seldom deeper than this holds in place, and positions are
        // copied all the time.
        cInlineVec<slot, 24> stack_;
    };
    using iterator = preorder_iterator;

    tree() : size_(0) {}
    tree(const tree& other) : tree() { copy_from(other); }
    tree& operator=(const tree& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ~tree() { clear(); }

    preorder_iterator begin() const { return preorder_iterator(header_.next, &header_); }
    preorder_iterator end() const { return preorder_iterator(0, &header_); }
    std::size_t size() const { return size_; }
    bool empty() const { return header_.next == 0; }

    // A new sibling before pos; at end() a new last top-level node.
    preorder_iterator insert_before(const preorder_iterator& pos, const T& value) {
        const slot n = new_node(value);
        link_before(parent_of(pos), pos.node_, n, n);
        ++size_;
        preorder_iterator it(pos);
        it.go(n);
        return it;
    }
    // A new first or last child of pos; at end() a new last top-level node.
    preorder_iterator prepend_child(const preorder_iterator& pos, const T& value) {
        const slot p = pos.node_;
        const slot n = new_node(value);
        link_before(p, p == 0 ? p : at(p).first_child, n, n);
        ++size_;
        return child_iterator(pos, n);
    }
    preorder_iterator append_child(const preorder_iterator& pos, const T& value) {
        const slot p = pos.node_;
        const slot n = new_node(value);
        link_before(p, p, n, n);
        ++size_;
        return child_iterator(pos, n);
    }

    // Move every top-level node of other, with its subtree, before pos, or in front of or
    // behind the children of pos; at end() all three append at the top level. other ends
    // up empty.
    void splice_before(const preorder_iterator& pos, tree& other) {
        move_from(other, parent_of(pos), pos.node_);
    }
    void splice_first_children(const preorder_iterator& pos, tree& other) {
        const slot p = pos.node_;
        move_from(other, p, p == 0 ? p : at(p).first_child);
    }
    void splice_last_children(const preorder_iterator& pos, tree& other) {
        move_from(other, pos.node_, pos.node_);
    }

    // Removes the node at pos with its subtree; pos is invalid afterwards.
    void erase(const preorder_iterator& pos) {
        const slot n = pos.node_;
        if (n == 0)
            return;
        unlink(parent_of(pos), n);
        tree gone;
        gone.link_before(0, 0, n, n);
        std::size_t count = 0;
        for (preorder_iterator it = gone.begin(); it != gone.end(); ++it)
            ++count;
        gone.size_ = count;
        size_ -= count;
    }
    // Removes the subtrees below pos; pos keeps its place and stays valid.
    void erase_children(const preorder_iterator& pos) {
        const slot n = pos.node_;
        if (n == 0)
            return;
        node& c = at(n);
        if (c.first_child == n)
            return;
        tree gone;
        const slot f = c.first_child;
        c.first_child = n;
        gone.link_before(0, 0, f, at(f).prev);
        std::size_t count = 0;
        for (preorder_iterator it = gone.begin(); it != gone.end(); ++it)
            ++count;
        gone.size_ = count;
        size_ -= count;
    }
    // A new node takes the place of the node at pos, which becomes its only child; answers
    // the new node. pos is invalid afterwards.
    preorder_iterator wrap(const preorder_iterator& pos, const T& value) {
        const slot n = pos.node_;
        const slot p = parent_of(pos);
        const slot w = new_node(value);
        node& c = at(n);
        node& wn = at(w);
        slot& first = first_link(p);
        wn.prev = c.prev;
        if (first == n)
            first = w;
        else
            at(c.prev).next = w;
        wn.next = c.next;
        if (c.next == p)
            at(first).prev = w;
        else
            at(c.next).prev = w;
        c.prev = n;
        c.next = w;
        wn.first_child = n;
        ++size_;
        preorder_iterator it(pos);
        it.go(w);
        return it;
    }
    // Detaches the node at pos with its subtree and makes it the last child of target (at
    // end(): the last top-level node); target must not lie inside that subtree. Answers the
    // moved node; pos is invalid afterwards.
    preorder_iterator move_to_end_of(const preorder_iterator& target, const preorder_iterator& pos) {
        const slot n = pos.node_;
        unlink(parent_of(pos), n);
        link_before(target.node_, target.node_, n, n);
        return child_iterator(target, n);
    }

    // Detaches the node at pos and every later sibling, with their subtrees, and appends them
    // in their order to the children of target (at end(): the top level); target must lie
    // outside them. pos is invalid afterwards.
    void move_rest_to_end_of(const preorder_iterator& target, const preorder_iterator& pos) {
        const slot p = parent_of(pos);
        const slot f = pos.node_;
        if (f == 0)
            return;
        slot& first = first_link(p);
        const slot l = at(first).prev;
        if (first == f) {
            first = p;
        } else {
            const slot before = at(f).prev;
            at(before).next = p;
            at(first).prev = before;
        }
        link_before(target.node_, target.node_, f, l);
    }

    void clear() {
        // Without recursion, so a deep tree cannot exhaust the stack.
        slot n = header_.next;
        while (n != 0) {
            node& c = at(n);
            if (c.first_child != n) {
                // Lift the children into the sibling chain in place of their parent.
                at(at(c.first_child).prev).next = c.next;
                c.next = c.first_child;
                c.first_child = n;
            }
            const slot next = c.next;
            delete_node(n);
            n = next;
        }
        header_.next = 0;
        size_ = 0;
    }

private:
    node& at(slot s) const { return s ? in_pool(s) : header_; }

    // The node whose children (the header for the top level) pos belongs to.
    static slot parent_of(const preorder_iterator& pos) {
        if (pos.node_ == 0 || pos.stack_.empty())
            return 0;
        return pos.stack_.back();
    }
    // The first child of p, or p itself when it has none.
    slot& first_link(slot p) const { return p == 0 ? header_.next : at(p).first_child; }

    // Links the sibling chain f..l into the children of p before pos (pos == p: at the end).
    void link_before(slot p, slot pos, slot f, slot l) {
        slot& first = first_link(p);
        if (first == p) {
            first = f;
            at(f).prev = l;
            at(l).next = p;
            return;
        }
        if (pos == p) {
            const slot last = at(first).prev;
            at(last).next = f;
            at(f).prev = last;
            at(l).next = p;
            at(first).prev = l;
            return;
        }
        node& at_pos = at(pos);
        at(f).prev = at_pos.prev;
        if (pos == first)
            first = f;
        else
            at(at_pos.prev).next = f;
        at(l).next = pos;
        at_pos.prev = l;
    }

    void unlink(slot p, slot n) {
        node& c = at(n);
        slot& first = first_link(p);
        if (first == n) {
            first = c.next;
            if (c.next != p)
                at(c.next).prev = c.prev;
        } else {
            at(c.prev).next = c.next;
            if (c.next == p)
                at(first).prev = c.prev;
            else
                at(c.next).prev = c.prev;
        }
        c.next = c.prev = n;
    }

    void move_from(tree& other, slot p, slot pos) {
        if (&other == this || other.empty())
            return;
        const slot f = other.header_.next;
        const slot l = at(f).prev;
        other.header_.next = 0;
        link_before(p, pos, f, l);
        size_ += other.size_;
        other.size_ = 0;
    }

    preorder_iterator child_iterator(const preorder_iterator& pos, slot n) const {
        preorder_iterator it(n, &header_);
        if (pos.node_ != 0) {
            it.stack_ = pos.stack_;
            it.stack_.push_back(pos.node_);
        }
        return it;
    }

    void copy_from(const tree& other) {
        copy_from(other, [](const T& v) -> const T& { return v; });
    }

protected:
    // Appends a copy of other's nodes, each value made by make from the original's.
    template <class Make>
    void copy_from(const tree& other, Make make) {
        // Parallel walk in preorder; the stacks hold the copies of the open parents.
        std::vector<slot> parents;
        for (preorder_iterator it = other.begin(); it != other.end(); ++it) {
            parents.resize(it.depth());
            const slot p = parents.empty() ? 0 : parents.back();
            const slot n = new_node(make(*it));
            link_before(p, p, n, n);
            ++size_;
            if (it.has_children())
                parents.push_back(n);
        }
    }

private:
    // The header lives in the tree: the parser makes a small tree for every element.
    mutable header_node header_;
    std::size_t size_;
};

// The element tree of one ATX file; held by cRef<gAtxTree>. A search compares each element's
// symbol with sym, leaves its result in it and answers whether it stands on a match.
class gAtxTree : public tree<cRef<gAtxSe>>, public cShared {
public:
    gAtxTree() = default;
    gAtxTree(const gAtxTree& other) : tree(other), cShared() {}
    gAtxTree& operator=(const gAtxTree& other) {
        tree::operator=(other);
        return *this;
    }
    ~gAtxTree() = default;

    // Forward in preorder from begin(); no match: it == end().
    bool Find(gAtxSym sym, iterator& it) const;
    // From the node after from up to end().
    bool FindNext(gAtxSym sym, iterator& it, const iterator& from) const;
    // From from (tested) up to, not including, to; no match: it == to.
    bool FindFromTo(gAtxSym sym, iterator& it, const iterator& from, const iterator& to) const;
    // Backward from the last node to the first; no match: it on the first node.
    bool RevFind(gAtxSym sym, iterator& it) const;
    // From the node before to down to from (tested last); no match: it == from.
    bool RevFindFromTo(gAtxSym sym, iterator& it, const iterator& from,
                       const iterator& to) const;
    // root and its descendants; no match: it on the node after the subtree.
    bool SubtreeFind(gAtxSym sym, iterator& it, const iterator& root) const;
    // From pos to the end of its parent's subtree (of its own at the top level); no match:
    // it at the end of that range.
    bool ThisLevelFind(gAtxSym sym, iterator& it, const iterator& pos) const;
    // The ancestors of pos, nearest first; no match: it == end().
    bool UpFind(gAtxSym sym, iterator& it, const iterator& pos) const;

    // Parameter 0 of the first Outfile element; reported as missing when empty or absent.
    gString outfile() const;

    // A tree of the same shape whose elements are copies of these, shared with nothing.
    cRef<gAtxTree> deep_copy() const;
};
