// The attribute hash: key objects to value objects, in list order. It stores the entries of
// every map, set and vector object and the members of objects and types.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/chash.h"
#include "core/cobj.h"

class cAttrHash;

// Hash and equality of key objects come from the key's type; a type without them hashes to
// 0 and finds no equal key.
struct cAttrKeyHash {
    std::uint32_t operator()(const cRef<cObj>& key) const;
};
struct cAttrKeyEq {
    bool operator()(const cRef<cObj>& node_key, const cRef<cObj>& key) const;
};

// One entry. The key (the public field `key` of the table node) is a private copy of the key
// it was made from; the value is shared.
class cAttrNode final : public cHashNode<cRef<cObj>, cAttrNode>, public cObjBase {
    using node_base = cHashNode<cRef<cObj>, cAttrNode>;

public:
    // Node flag: the type of the value is fixed; assignments of another type are refused.
    static constexpr int nf_fixtype = 0x2;

    explicit cAttrNode(const cRef<cObj>& k);
    cAttrNode(const cRef<cObj>& k, const cRef<cObj>& v);
    ~cAttrNode() override;

    const cRef<cObj>& valref() const noexcept { return value_; }
    // The stored reference itself; replacing it bypasses the node flags.
    cRef<cObj>& valref_() noexcept { return value_; }
    // The value object; the bad object for a node without value.
    cObj& value() const;
    cObj& operator*() const { return value(); }
    cObj* operator->() const { return &value(); }
    std::string key_as_string() const;
    // "key=value; " in the attribute text (cattrwrite.cpp); false when the stream failed.
    bool write(std::ostream& os) const;
    int key_as_index() const;
    unsigned anid() const noexcept { return anid_; }
    cAttrHash* map() const noexcept { return map_; }
    bool detach();
    // Fetches key and value ahead of the node's destruction.
    void prefetch_parts() const noexcept {
        __builtin_prefetch(value_.get(), 1);
        __builtin_prefetch(key.get(), 1);
    }

    // Assigning null or badfind removes the node from its map and answers the placeholder
    // node, so the caller must not use this node afterwards.
    cAttrNode& operator=(const cRef<cObj>& v);
    cAttrNode& operator=(const cAttrNode& o) { return *this = o.value_; }
    cAttrNode& operator=(const cObj* p);

    // The process-wide node that stands for a removed one.
    static cAttrNode& placeholder();
    static void drop_placeholder();

private:
    friend class cAttrHash;
    cAttrNode(const cAttrNode& o);
    struct adopt_key {};
    // Keeps k itself: only for a key that no one else holds and whose copy would equal it.
    cAttrNode(const cRef<cObj>& k, adopt_key);

    cRef<cObj> value_;
    cAttrHash* map_ = nullptr;
    unsigned anid_;
};

class cAttrHash : public cShared,
                  public cSmallObject,
                  public cHash<cAttrNode, cAttrKeyHash, cAttrKeyEq> {
    using table = cHash<cAttrNode, cAttrKeyHash, cAttrKeyEq>;

public:
    using table::begin;
    using table::end;
    using table::iterator;
    using table::size;

    explicit cAttrHash(cObj* father = nullptr);
    cAttrHash(const cAttrHash&) = delete;
    ~cAttrHash() = default;
    cAttrHash& operator=(const cAttrHash& src);

    bool empty() const noexcept { return table::empty(); }
    void clear() { table::clear(); }
    cObj* father() const noexcept { return father_; }
    void father(cObj* f, bool force) noexcept {
        if (!father_ || force)
            father_ = f;
    }
    cAttrNode* first() const noexcept { return empty() ? nullptr : begin().element(); }
    // The node after `n` in list order; null after the last.
    cAttrNode* next(const cAttrNode* n) const noexcept {
        return n->next == end().link() ? nullptr : static_cast<cAttrNode*>(n->next);
    }

    cAttrNode* find(const cRef<cObj>& key) const;
    // As find; hash receives the key's hash (for a non-null key), so that a following
    // mapitem_own of the same key need not compute it again.
    cAttrNode* find(const cRef<cObj>& key, std::uint32_t& hash) const;
    cAttrNode* find(const std::string& key) const;
    cAttrNode* find(int key) const;
    cRef<cObj> getitem(const cRef<cObj>& key) const;
    cRef<cObj> getitem(const std::string& key) const;
    cRef<cObj> getitem(int key) const;
    bool mapitem(const cRef<cObj>& key, const cRef<cObj>& value);
    bool mapitem(const std::string& key, const cRef<cObj>& value);
    // As mapitem, for a key that only the caller holds (one just read): a plain value key
    // is stored as it is instead of as a copy, which would be equal to it. After success
    // key is null.
    bool mapitem_own(cRef<cObj>& key, const cRef<cObj>& value);
    // The same with the key's hash from find.
    bool mapitem_own(cRef<cObj>& key, const cRef<cObj>& value, std::uint32_t hash);
    bool setitem(const cRef<cObj>& key, const cRef<cObj>& value);
    bool setitem(const std::string& key, const cRef<cObj>& value);
    bool copyitem(const cRef<cObj>& key, const cRef<cObj>& value, bool detach);
    bool delitem(const cRef<cObj>& key);
    bool delitem(const std::string& key);
    cAttrNode* insert(const cRef<cObj>& key, const cRef<cObj>& value, cAttrNode* before);
    cAttrNode* erase(const cRef<cObj>& key);
    void rename(const cRef<cObj>& old_key, const cRef<cObj>& new_key);
    cAttrNode* findpos(unsigned i) const;
    cAttrNode* findvalref(const cObj* p) const;
    cAttrNode* findvalref(const cRef<cObj>& r) const { return findvalref(r.get()); }
    cAttrNode* findvalue(const cObj& v) const;
    int posofkey(const cRef<cObj>& key) const;
    int posofkey(const std::string& key) const;
    bool detach(const cRef<cObj>& key);
    bool detach(const std::string& key);
    bool detach(int key);
    bool detach();
    void flags(int f);

    // Vector mode: the keys are the int objects 0, 1, ... in list order.
    bool is_vector() const;
    void set_vector();
    int after_last_index() const;
    bool vect_append(const cRef<cObj>& value);
    bool vect_insert(int i, const cRef<cObj>& value);
    bool vect_erase(int i);

    // Attribute text (cattrwrite.cpp, cattrread.cpp): the entries written with keys unless
    // type is a vector or set type, one per line unless format starts with 's'; and read
    // back up to the closing bracket of type, or to the end of the text for a null type.
    // read_hash answers the count of lines the entries took, 0 when one could not be
    // stored, -1 for no entry at the end of the text.
    bool write_hash(std::ostream& os, const char* format, cTypeObj* type) const;
    int read_hash(std::istream& is, cTypeObj* type);

private:
    bool store(const cRef<cObj>& key, const cRef<cObj>& value, bool own,
               const std::uint32_t* known_hash = nullptr);

    cObj* father_;
};

// Orderings of nodes; nothing in the library sorts with them.
struct keyord {
    bool operator()(const cAttrNode& a, const cAttrNode& b) const;
};
struct valord {
    bool operator()(const cAttrNode& a, const cAttrNode& b) const;
};
struct obidord {
    bool operator()(const cAttrNode& a, const cAttrNode& b) const;
};
struct anidord {
    bool operator()(const cAttrNode& a, const cAttrNode& b) const;
};

namespace cat {
// A key object read as an integer: int objects directly, other types through their
// converter to int. False for null, nil-typed and unconvertible keys.
bool key_to_int(const cRef<cObj>& key, int& out);
// The same with the type "string".
bool key_to_string(const cRef<cObj>& key, std::string& out);
}  // namespace cat
