// Iterators over attribute hashes, choice values (iterators over the choice list of their
// type), and the standard methods of the iterator type, the choice types and the meta type
// "choice".
#pragma once

#include <cstdint>
#include <string>

#include "core/cattrhash.h"
#include "core/cobj.h"

// A position in an attribute hash, in list order. The end position is the list's sentinel,
// one step behind the last entry and one before the first; without a hash or a position the
// iterator is not valid. The iterator holds its hash alive, not the container.
//
// A position whose entry was removed from the hash is never used: every operation first
// learns from the hash's removal count whether its node may be gone and, if it is, drops
// the position (as update() does). Stepping without a position does nothing.
class cIterObj : public cObj {
public:
    cIterObj();
    // Shares o's hash and position; restart moves to the first entry.
    cIterObj(const cIterObj& o, bool restart);
    cIterObj(const cIterObj& o) : cIterObj(o, false) {}
    // At the first entry of h (the end position when h is empty).
    explicit cIterObj(cRef<cAttrHash> h);
    // At obj's first entry; with follow, every "changed" of obj runs update().
    cIterObj(cObj* obj, bool follow);
    ~cIterObj() override;

    // The current entry; null when not valid.
    cAttrNode* node() const {
        return valid() ? static_cast<cAttrNode*>(pos_) : nullptr;
    }
    cAttrHash* hash() const noexcept { return hash_.get(); }
    int size() const noexcept { return hash_ ? static_cast<int>(hash_->size()) : 0; }
    bool empty() const noexcept { return !hash_ || hash_->empty(); }
    bool valid() const {
        check();
        return pos_ && pos_ != hash_->end().link();
    }
    explicit operator bool() const { return valid(); }
    bool valid_value() const;
    // The current key; a null reference when not valid.
    const cRef<cObj>& key() const;
    // The current value; the bad object when not valid (never null).
    const cRef<cObj>& valref() const;
    cObj& value() const;
    cObj& operator*() const { return value(); }
    cObj* operator->() const { return &value(); }
    std::string key_as_string() const;
    int key_as_index() const;
    // Position in list order from 0; -1 when not valid.
    int pos() const;
    // -1: the end position; -2: the last entry; else the entry i steps from the first. A
    // move that fails leaves the position.
    bool setpos(int i);
    bool setkey(const cRef<cObj>& key);
    bool setkey(const std::string& key);

    // One step along the ring (no bound test).
    cIterObj& operator++();
    cIterObj& operator--();
    cIterObj operator++(int);
    cIterObj operator--(int);
    // Same node (two iterators without position are equal).
    bool operator==(const cIterObj& o) const {
        check();
        o.check();
        return pos_ == o.pos_;
    }
    bool operator!=(const cIterObj& o) const { return !(*this == o); }
    // Takes o's position and shares its hash.
    cIterObj& operator=(const cIterObj& o);
    using cObj::operator=;

    // True while the position is an entry of the hash; else the position is dropped.
    virtual bool update();

protected:
    explicit cIterObj(cTypeObj* t);
    // Walks h from its first entry (the end position when empty; no position without h).
    void reset(cRef<cAttrHash> h);
    // Makes a slot under the own member `member` that runs update() on every "changed" of
    // source.
    void follow(cObj& source, const char* member);

private:
    void check() const {
        if (pos_ && seen_ != hash_->removals())
            recheck();
    }
    void recheck() const;
    void place(cNode<cAttrNode>* p) {
        pos_ = p;
        seen_ = hash_ ? hash_->removals() : 0;
    }

    // pos_ is a node of hash_'s list (or its sentinel) as of the removal count seen_.
    mutable cNode<cAttrNode>* pos_ = nullptr;
    cRef<cAttrHash> hash_;
    mutable std::uint64_t seen_ = 0;
};

// A setting that takes one of the choices of its type: an iterator over the map under the
// type's member "choices".
class cChoiceVal : public cIterObj {
public:
    // At the first choice; with follow, the value follows changes of the type's list.
    cChoiceVal(cTypeObj* t, bool follow);
    // The type found by name; at the choice of that key (none when absent), or at the first
    // choice when choice is null.
    cChoiceVal(const std::string& type_name, const char* choice);
    // Same type and the choice of the same key.
    cChoiceVal(const cChoiceVal& o);
    ~cChoiceVal() override;

    // The list the value walks; null before the first update.
    cRef<cObj> choices() const { return choices_; }

    cChoiceVal& operator=(const cChoiceVal& o) {
        assign(o);
        return *this;
    }
    cChoiceVal& operator=(const cObj& o) {
        assign(o);
        return *this;
    }
    cChoiceVal& operator=(const std::string& key);
    cChoiceVal& operator=(const char* key);
    cChoiceVal& operator=(int key);

    void set_undefined() { setpos(-1); }
    bool is_undefined() const { return !valid(); }
    // Moves to the list the type holds now, at the entry of the same key when it has one
    // (else at its first entry); a value without choice stays without one.
    bool update() override;

private:
    // Counted, so a list that the type dropped is never freed under the value.
    cRef<cObj> choices_;
};

namespace cTomIterator {
void init(cTypeObj& t);
// "key", "value" and "pos" (a new int); other keys read as bad.
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
// Only "value", and only on an entry: stored into that entry.
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
bool m_assign(cObj& self, cRef<cObj>& src);
// True when both stand on the same entry.
bool m_equal(cObj& self, cRef<cObj>& other);
cRef<cObj> size(cRef<cObj> self);
// The entries of obj on the standard output stream, one per line.
void dump(const cObj& obj);
}  // namespace cTomIterator

// Methods of every choice type, for its values.
namespace cTomChoiceVal {
cRef<cObj> newobj(cRef<cObj> type);
bool m_assign(cObj& self, cRef<cObj>& src);
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
}  // namespace cTomChoiceVal

// Methods of the meta type "choice", for the choice types.
namespace cTomChoice {
void init(cTypeObj& t);
cRef<cObj> newobj(cRef<cObj> type);
bool create(cObj& self);
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
cRef<cObj> iterobj(cRef<cObj> self);
bool m_append(cObj& self, cRef<cObj>& value);
}  // namespace cTomChoice
