// Open-addressing hash table with double hashing over prime sizes. Every node is also kept in
// an intrusive list in the order of insertion, which is the order of iteration.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/cref.h"
#include "core/csmallblock.h"

// The first size of the table of primes that is greater than n; 0 when there is none.
// Sizes: 11, 23, 47, 97, ..., 13158023, each roughly twice the one before.
unsigned hash_new_size(unsigned n);

// The string hash of the tables: h = (h * 31) ^ byte, over unsigned bytes, modulo 2^32.
inline std::uint32_t chash_string(std::string_view s) noexcept {
    std::uint32_t h = 0;
    for (char c : s)
        h = (h * 31u) ^ static_cast<unsigned char>(c);
    return h;
}

template <class K>
struct chash_fun;

template <>
struct chash_fun<std::string> {
    std::uint32_t operator()(std::string_view s) const noexcept { return chash_string(s); }
};

template <class K>
struct chash_eq {
    bool operator()(const K& a, const K& b) const { return a == b; }
};

template <class N>
class cHashBase;

// Base of every node type N of a table. A node belongs to at most one table; while it
// belongs to none, hash has all bits set and slot and owner are null.
template <class K, class N>
class cHashNode : public cNode<N> {
public:
    using key_type = K;

    explicit cHashNode(const K& k) : key(k) {}
    // A copy takes the key only; it belongs to no table.
    cHashNode(const cHashNode& other) : cNode<N>(), key(other.key) {}
    cHashNode& operator=(const cHashNode&) = delete;
    ~cHashNode() { remove(); }

    // Takes the node out of its table and list; its slot becomes a deleted marker.
    // The node is not destroyed: whoever removes it owns it afterwards.
    void remove() noexcept;

    bool in_table() const noexcept { return owner != nullptr; }

    K key;
    std::uint32_t hash = ~std::uint32_t(0);
    N** slot = nullptr;
    cHashBase<N>* owner = nullptr;
};

// A node with a value beside the key.
template <class K, class V>
class cHashPair : public cHashNode<K, cHashPair<K, V>> {
public:
    explicit cHashPair(const K& k) : cHashNode<K, cHashPair<K, V>>(k), value() {}
    cHashPair(const K& k, const V& v) : cHashNode<K, cHashPair<K, V>>(k), value(v) {}

    V value;
};

// Slots, list and counts of a table; everything that needs neither hash nor equality.
// A slot word is null (empty since the last growth), deleted_mark() or a node.
template <class N>
class cHashBase {
public:
    using node_type = N;

    class iterator {
    public:
        explicit iterator(cNode<N>* link = nullptr) noexcept : link_(link) {}
        N* operator->() const noexcept { return element(); }
        N& operator*() const noexcept { return *element(); }
        N* element() const noexcept { return static_cast<N*>(link_); }
        cNode<N>* link() const noexcept { return link_; }
        iterator& operator++() noexcept { link_ = link_->next; return *this; }
        iterator operator++(int) noexcept { iterator old = *this; link_ = link_->next; return old; }
        iterator& operator--() noexcept { link_ = link_->prev; return *this; }
        bool operator==(const iterator& o) const noexcept { return link_ == o.link_; }

    private:
        cNode<N>* link_;
    };

    static N* deleted_mark() noexcept { return reinterpret_cast<N*>(std::uintptr_t(1)); }
    static bool is_node(const N* word) noexcept {
        return reinterpret_cast<std::uintptr_t>(word) > 1;
    }

    // A hint beyond the size table gives its largest size.
    explicit cHashBase(unsigned size_hint) {
        unsigned n = hash_new_size(size_hint + 1);
        allocate(n ? n : hash_new_size(13158022));
    }
    cHashBase(const cHashBase&) = delete;
    cHashBase& operator=(const cHashBase&) = delete;
    ~cHashBase() {
        erase(begin(), end());
        release(sbegin_, n_);
    }

    iterator begin() const noexcept { return iterator(nodes_.next); }
    iterator end() const noexcept { return iterator(const_cast<cNode<N>*>(&nodes_)); }
    unsigned size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }

    // The slot array [slots(), slots_end()) of slot_count() words.
    N** slots() const noexcept { return sbegin_; }
    N** slots_end() const noexcept { return send_; }
    unsigned slot_count() const noexcept { return n_; }
    // Deleted markers currently in the slot array.
    unsigned deleted_count() const noexcept { return deleted_; }
    // Nodes taken out of the table so far; an outside position into the list (an iterator)
    // compares it to learn that its node may be gone.
    std::uint64_t removals() const noexcept { return removals_; }

    // Destroys the nodes of [first, last) in list order.
    void erase(iterator first, iterator last) {
        while (first != last) {
            N* node = first.element();
            ++first;
            // The nodes lie scattered: the next one is fetched while this one goes. Nodes
            // that hold parts of their own have the one after next fetched instead, and the
            // parts of the next one (fetched a round ago).
            if constexpr (requires(const N& n) { n.prefetch_parts(); }) {
                if (first != last) {
                    __builtin_prefetch(first.link()->next, 1);
                    first.element()->prefetch_parts();
                }
            } else {
                __builtin_prefetch(first.link(), 1);
            }
            delete node;
        }
    }
    void erase(N* node) { delete node; }
    void clear() { erase(begin(), end()); }

    // Grows the slot array to the next size and places every node again.
    void rehash() {
        unsigned next = hash_new_size(n_ + 1);
        rebuild(next ? next : n_);
    }

protected:
    template <class, class> friend class cHashNode;

    // Places a new node into slot (empty or deleted) and appends it to the list; keeps at
    // least one empty slot so that every probe ends.
    void place(N* node, N** slot, std::uint32_t h) {
        if (*slot == deleted_mark())
            --deleted_;
        node->hash = h;
        node->slot = slot;
        node->owner = this;
        *slot = node;
        node->insert_before(&nodes_);
        ++count_;
        if (count_ * 100u > n_ * 80u)
            rehash();
        else if ((count_ + deleted_) * 100u > n_ * 90u)
            rebuild(n_);  // too few empty slots left: drop the deleted markers
    }

    // True when one more node still leaves an empty slot after every growth there can be.
    bool has_room() const noexcept { return count_ + 2 <= n_ || hash_new_size(n_ + 1) != 0; }

    // Places every node again into a fresh array of size slots, with the stored hashes.
    void rebuild(unsigned size) {
        N** old_begin = sbegin_;
        N** old_end = send_;
        const unsigned old_size = n_;
        allocate(size);
        for (N** s = old_begin; s != old_end; ++s) {
            if (!is_node(*s))
                continue;
            N* node = *s;
            std::uint32_t h = node->hash;
            unsigned i = h % n_;
            unsigned step = h % (n_ - 2) + 1;
            while (sbegin_[i])
                i = (i + step) % n_;
            sbegin_[i] = node;
            node->slot = sbegin_ + i;
            node->owner = this;
            ++count_;
        }
        release(old_begin, old_size);
    }

    // The arrays of the small tables, which most are, come from the small blocks.
    void allocate(unsigned size) {
        sbegin_ = static_cast<N**>(kernel::small_alloc(size * sizeof(N*)));
        std::memset(static_cast<void*>(sbegin_), 0, size * sizeof(N*));
        send_ = sbegin_ + size;
        n_ = size;
        count_ = 0;
        deleted_ = 0;
    }

    static void release(N** slots, unsigned size) noexcept {
        kernel::small_free(slots, size * sizeof(N*));
    }

    void unhook(N** slot) noexcept {
        if (slot) {
            *slot = deleted_mark();
            ++deleted_;
        }
        --count_;
        ++removals_;
    }

    N** sbegin_ = nullptr;
    N** send_ = nullptr;
    unsigned n_ = 0;
    cNode<N> nodes_;
    unsigned count_ = 0;
    unsigned deleted_ = 0;
    std::uint64_t removals_ = 0;
};

template <class K, class N>
void cHashNode<K, N>::remove() noexcept {
    this->unlink();
    if (owner)
        owner->unhook(slot);
    slot = nullptr;
    owner = nullptr;
    hash = ~std::uint32_t(0);
}

// The table: N is the node type (derived from cHashNode<K, N>), F hashes a key to an
// unsigned 32-bit value, E compares a node's key with a searched key.
template <class N, class F = chash_fun<typename N::key_type>,
          class E = chash_eq<typename N::key_type>>
class cHash : public cHashBase<N> {
    using base = cHashBase<N>;

public:
    using key_type = typename N::key_type;
    using typename base::iterator;

    explicit cHash(unsigned size_hint = 0, const F& f = F(), const E& e = E())
        : base(size_hint), hashfun_(f), equal_(e) {}

    // The slot of the key's node, or the empty slot that ended the search. When deleted is
    // given it receives the first deleted slot met (or null); when hash is given, the hash.
    template <class Q>
    N** find_slot(const Q& key, N*** deleted = nullptr, std::uint32_t* hash = nullptr) const {
        std::uint32_t h = hashfun_(key);
        if (hash)
            *hash = h;
        return find_slot_hashed(key, h, deleted);
    }

    // As find_slot, for a key whose hash h the caller already has.
    template <class Q>
    N** find_slot_hashed(const Q& key, std::uint32_t h, N*** deleted = nullptr) const {
        unsigned n = this->n_;
        unsigned i = h % n;
        unsigned step = h % (n - 2) + 1;
        if (deleted)
            *deleted = nullptr;
        N** slots = this->sbegin_;
        while (slots[i]) {
            N* word = slots[i];
            if (word == base::deleted_mark()) {
                if (deleted && !*deleted)
                    *deleted = slots + i;
            } else if (word->hash == h && equal_(word->key, key)) {
                // The stored hash first: a key's text may lie apart from its node.
                break;
            }
            i = (i + step) % n;
        }
        return slots + i;
    }

    template <class Q>
    N* find(const Q& key) const {
        N* word = *find_slot(key);
        return base::is_node(word) ? word : nullptr;
    }

    // The node of the key; a new node (made from the key) appended to the list when absent.
    template <class Q>
    N* insert(const Q& key) {
        N** deleted;
        std::uint32_t h;
        N** slot = find_slot(key, &deleted, &h);
        if (base::is_node(*slot))
            return *slot;
        if (!deleted && !this->has_room())
            throw std::length_error("hash table full");
        N* node = new N(key);
        this->place(node, deleted ? deleted : slot, h);
        return node;
    }

    const F& hash_function() const noexcept { return hashfun_; }
    const E& key_eq() const noexcept { return equal_; }

private:
    F hashfun_;
    E equal_;
};
