// The element tree of an ATX file: the structural symbols, the shared element and the n-ary
// tree that the reader builds and every output target walks and searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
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

    gAtxSym GetIndex() const { return static_cast<gAtxSym>(shared_ >> count_bits); }
    void SetIndex(const gAtxSym& sym) { shared_ = (shared_ & count_mask) | symbol_word(sym); }
    gAtxText GetText() const {
        if (!data)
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

    unsigned ParmCount() const { return data ? word(parm_count) : 0; }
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
    enum : unsigned { parm_count = 0, text_size = 1, text_room = 2, parm_ends = 3 };
    std::uint32_t word(unsigned i) const {
        std::uint32_t w;
        std::memcpy(&w, data + i * sizeof w, sizeof w);
        return w;
    }
    void set_word(unsigned i, std::uint32_t w) { std::memcpy(data + i * sizeof w, &w, sizeof w); }
    char* parm_area() const {
        return data + (parm_ends + word(parm_count)) * sizeof(std::uint32_t);
    }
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
    static constexpr unsigned count_bits = 24;
    static constexpr std::uint32_t count_mask = (std::uint32_t(1) << count_bits) - 1;
    static std::uint32_t symbol_word(gAtxSym sym) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(sym)) << count_bits;
    }

    mutable std::uint32_t shared_;
    int line;
    char* data = nullptr;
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

// Blocks of one size, cut from large slabs and used again through a free list: a large
// project's tree has a million nodes, which the allocator's size classes would round up
// (40 bytes to 48). The slabs but the first go back when the last block does. Under a
// sanitizer every block is the allocator's own, so that it still sees each one.
class gBlockPool {
public:
    // align at most that of the allocator's blocks.
    gBlockPool(std::size_t size, std::size_t align);
    gBlockPool(const gBlockPool&) = delete;
    gBlockPool& operator=(const gBlockPool&) = delete;

    void* get();
    void put(void* block) noexcept;
    // The blocks handed out and not yet given back.
    std::size_t live() const;

private:
    mutable std::mutex mutex_;
    std::size_t size_ = 0;
    void* free_ = nullptr;
    std::vector<char*> slabs_;
    std::size_t carved_ = 0;  // blocks handed out of the last slab
    std::size_t live_ = 0;
};

// An ordered n-ary tree with a header node. Siblings are linked through next and prev; the
// last child's next and the first child's prev lead back to the parent (to the header at the
// top level), and a node without children points first_child and last_child at itself.
template <class T>
class tree {
    struct node {
        node* next;
        node* prev;
        node* first_child;
        node* last_child;
        T value;

        node() : next(this), prev(this), first_child(this), last_child(this), value() {}
        explicit node(const T& v)
            : next(this), prev(this), first_child(this), last_child(this), value(v) {}
        bool has_children() const { return first_child != this; }

        // The header lives in its tree; every other node comes from the pool.
        static void* operator new(std::size_t) { return pool().get(); }
        static void operator delete(void* p) noexcept { pool().put(p); }
        static gBlockPool& pool() {
            // Never destroyed: a tree may outlive the statics.
            static gBlockPool* p = new gBlockPool(sizeof(node), alignof(node));
            return *p;
        }
    };

public:
    // Preorder position: the node and the ancestors entered on the way down, which tell a
    // link back to the parent from a link to a sibling.
    class preorder_iterator {
    public:
        preorder_iterator() : node_(nullptr) {}

        T& operator*() const { return node_->value; }
        T* operator->() const { return &node_->value; }
        bool operator==(const preorder_iterator& other) const { return node_ == other.node_; }
        bool operator!=(const preorder_iterator& other) const { return node_ != other.node_; }

        preorder_iterator& operator++() { return ahead<&node::next, &node::first_child>(); }
        preorder_iterator& operator--() { return back<&node::prev, &node::last_child>(); }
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
                node* s = node_->next;
                while (!stack_.empty() && s == stack_.back()) {
                    stack_.pop_back();
                    s = s->next;
                }
                node_ = s;
            }
            return *this;
        }
        // n times to the previous sibling; from a first child to the parent.
        preorder_iterator& prev_sibling(int n = 1) {
            for (; n > 0; --n) {
                node* p = node_->prev;
                if (!stack_.empty() && p == stack_.back())
                    stack_.pop_back();
                node_ = p;
            }
            return *this;
        }

        // The next node when each node's children are taken last to first.
        preorder_iterator& rev_children_next() { return ahead<&node::prev, &node::last_child>(); }
        // The node before, in the order of rev_children_next.
        preorder_iterator& rev_children_prev() { return back<&node::next, &node::first_child>(); }
        // No next sibling (for a top-level node: the last top-level node).
        bool is_last_sibling() const {
            return node_->next == (stack_.empty() ? header_ : stack_.back());
        }

        // 0 at the top level.
        std::size_t depth() const { return stack_.size(); }
        bool has_children() const { return node_->has_children(); }
        // The iterator of the parent; end() for a top-level node.
        preorder_iterator parent() const {
            preorder_iterator p(*this);
            return p.to_parent();
        }
        // The same step in place, without a copy of the ancestors.
        preorder_iterator& to_parent() {
            if (stack_.empty()) {
                node_ = header_;
            } else {
                node_ = stack_.back();
                stack_.pop_back();
            }
            return *this;
        }

    private:
        friend class tree;
        preorder_iterator(node* n, node* header) : node_(n), header_(header) {}

        // One step in preorder where Ahead leads to the following sibling and Down to the child
        // taken first; back is the step the other way.
        template <node* node::*Ahead, node* node::*Down>
        preorder_iterator& ahead() {
            if (node_->has_children()) {
                stack_.push_back(node_);
                node_ = node_->*Down;
                return *this;
            }
            node* n = node_->*Ahead;
            while (!stack_.empty() && n == stack_.back()) {
                stack_.pop_back();
                n = n->*Ahead;
            }
            node_ = n;
            return *this;
        }
        template <node* node::*Behind, node* node::*Down>
        preorder_iterator& back() {
            node* n = node_->*Behind;
            if (!stack_.empty() && n == stack_.back()) {
                stack_.pop_back();
                node_ = n;
                return *this;
            }
            node_ = n;
            while (node_->has_children() && node_ != header_) {
                stack_.push_back(node_);
                node_ = node_->*Down;
            }
            return *this;
        }

        node* node_;
        node* header_ = nullptr;
        // The ancestors: a tree is seldom deeper than this holds in place, and positions are
        // copied all the time.
        cInlineVec<node*, 12> stack_;
    };
    using iterator = preorder_iterator;

    tree() : head_(&header_), size_(0) {}
    tree(const tree& other) : tree() { copy_from(other); }
    tree& operator=(const tree& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ~tree() { clear(); }

    preorder_iterator begin() const { return preorder_iterator(head_->next, head_); }
    preorder_iterator end() const { return preorder_iterator(head_, head_); }
    std::size_t size() const { return size_; }
    bool empty() const { return head_->next == head_; }

    // A new sibling before pos; at end() a new last top-level node.
    preorder_iterator insert_before(const preorder_iterator& pos, const T& value) {
        node* n = new node(value);
        link_before(parent_of(pos), pos.node_, n, n);
        ++size_;
        preorder_iterator it(pos);
        it.node_ = n;
        return it;
    }
    // A new first or last child of pos; at end() a new last top-level node.
    preorder_iterator prepend_child(const preorder_iterator& pos, const T& value) {
        node* p = pos.node_;
        node* n = new node(value);
        link_before(p, p == head_ ? p : first_of(p), n, n);
        ++size_;
        return child_iterator(pos, n);
    }
    preorder_iterator append_child(const preorder_iterator& pos, const T& value) {
        node* p = pos.node_;
        node* n = new node(value);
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
        node* p = pos.node_;
        move_from(other, p, p == head_ ? p : first_of(p));
    }
    void splice_last_children(const preorder_iterator& pos, tree& other) {
        move_from(other, pos.node_, pos.node_);
    }

    // Removes the node at pos with its subtree; pos is invalid afterwards.
    void erase(const preorder_iterator& pos) {
        node* n = pos.node_;
        if (n == head_)
            return;
        unlink(parent_of(pos), n);
        tree gone;
        gone.link_before(gone.head_, gone.head_, n, n);
        std::size_t count = 0;
        for (preorder_iterator it = gone.begin(); it != gone.end(); ++it)
            ++count;
        gone.size_ = count;
        size_ -= count;
    }
    // Removes the subtrees below pos; pos keeps its place and stays valid.
    void erase_children(const preorder_iterator& pos) {
        node* n = pos.node_;
        if (n == head_ || !n->has_children())
            return;
        tree gone;
        gone.link_before(gone.head_, gone.head_, n->first_child, n->last_child);
        n->first_child = n->last_child = n;
        std::size_t count = 0;
        for (preorder_iterator it = gone.begin(); it != gone.end(); ++it)
            ++count;
        gone.size_ = count;
        size_ -= count;
    }
    // A new node takes the place of the node at pos, which becomes its only child; answers
    // the new node. pos is invalid afterwards.
    preorder_iterator wrap(const preorder_iterator& pos, const T& value) {
        node* n = pos.node_;
        node* p = parent_of(pos);
        node* w = new node(value);
        w->prev = n->prev;
        w->next = n->next;
        if (n->prev == p)
            first_link(p) = w;
        else
            n->prev->next = w;
        if (n->next == p)
            last_link(p) = w;
        else
            n->next->prev = w;
        n->prev = n->next = w;
        w->first_child = w->last_child = n;
        ++size_;
        preorder_iterator it(pos);
        it.node_ = w;
        return it;
    }
    // Detaches the node at pos with its subtree and makes it the last child of target (at
    // end(): the last top-level node); target must not lie inside that subtree. Answers the
    // moved node; pos is invalid afterwards.
    preorder_iterator move_to_end_of(const preorder_iterator& target, const preorder_iterator& pos) {
        node* n = pos.node_;
        unlink(parent_of(pos), n);
        link_before(target.node_, target.node_, n, n);
        return child_iterator(target, n);
    }

    // Detaches the node at pos and every later sibling, with their subtrees, and appends them
    // in their order to the children of target (at end(): the top level); target must lie
    // outside them. pos is invalid afterwards.
    void move_rest_to_end_of(const preorder_iterator& target, const preorder_iterator& pos) {
        node* p = parent_of(pos);
        node* f = pos.node_;
        if (f == head_)
            return;
        node* l = last_link(p);
        if (f->prev == p) {
            first_link(p) = p;
            last_link(p) = p;
        } else {
            f->prev->next = p;
            last_link(p) = f->prev;
        }
        link_before(target.node_, target.node_, f, l);
    }

    void clear() {
        // Without recursion, so a deep tree cannot exhaust the stack.
        node* n = head_->next;
        while (n != head_) {
            if (n->has_children()) {
                // Lift the children into the sibling chain in place of their parent.
                node* f = n->first_child;
                node* l = n->last_child;
                l->next = n->next;
                n->next = f;
                n->first_child = n->last_child = n;
            }
            node* next = n->next;
            delete n;
            n = next;
        }
        head_->next = head_->prev = head_;
        size_ = 0;
    }

private:
    static node*& first_of(node* p) { return p->first_child; }

    // The node whose children (the header for the top level) pos belongs to.
    node* parent_of(const preorder_iterator& pos) const {
        if (pos.node_ == head_ || pos.stack_.empty())
            return head_;
        return pos.stack_.back();
    }
    node*& first_link(node* p) const { return p == head_ ? p->next : p->first_child; }
    node*& last_link(node* p) const { return p == head_ ? p->prev : p->last_child; }

    // Links the sibling chain f..l into the children of p before pos (pos == p: at the end).
    void link_before(node* p, node* pos, node* f, node* l) {
        if (pos == p) {
            node* last = last_link(p);
            if (last == p) {
                first_link(p) = f;
                f->prev = p;
            } else {
                last->next = f;
                f->prev = last;
            }
            l->next = p;
            last_link(p) = l;
            return;
        }
        f->prev = pos->prev;
        if (pos->prev == p)
            first_link(p) = f;
        else
            pos->prev->next = f;
        l->next = pos;
        pos->prev = l;
    }

    void unlink(node* p, node* n) {
        if (n->prev == p)
            first_link(p) = n->next;
        else
            n->prev->next = n->next;
        if (n->next == p)
            last_link(p) = n->prev;
        else
            n->next->prev = n->prev;
        n->next = n->prev = n;
    }

    void move_from(tree& other, node* p, node* pos) {
        if (&other == this || other.empty())
            return;
        node* f = other.head_->next;
        node* l = other.head_->prev;
        other.head_->next = other.head_->prev = other.head_;
        link_before(p, pos, f, l);
        size_ += other.size_;
        other.size_ = 0;
    }

    preorder_iterator child_iterator(const preorder_iterator& pos, node* n) const {
        preorder_iterator it(n, head_);
        if (pos.node_ != head_) {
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
        std::vector<node*> parents;
        for (preorder_iterator it = other.begin(); it != other.end(); ++it) {
            parents.resize(it.depth());
            node* p = parents.empty() ? head_ : parents.back();
            node* n = new node(make(*it));
            link_before(p, p, n, n);
            ++size_;
            if (it.has_children())
                parents.push_back(n);
        }
    }

private:

    // The header lives in the tree: the parser makes a small tree for every element.
    node header_;
    node* head_;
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
