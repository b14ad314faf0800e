// Container objects (map, vector, set) over an attribute hash, the iterator over such a hash,
// and the registrations of the standard container and meta types.
#pragma once

#include <string>

#include "core/cattrhash.h"
#include "core/cobj.h"

class cMapObj : public cObj {
public:
    cMapObj();
    cMapObj(cTypeObj* t, bool run_create);
    // Shares h (a new hash when null); h's father becomes this map when it had none.
    explicit cMapObj(cRef<cAttrHash> h);
    cMapObj(const cMapObj&) = delete;
    ~cMapObj() override;
    using cObj::operator=;

    cAttrHash& datamap() const noexcept { return *datamap_; }
    const cRef<cAttrHash>& datamap_ref() const noexcept { return datamap_; }
    int size() const noexcept { return datamap_ ? static_cast<int>(datamap_->size()) : 0; }
    void clear() {
        if (datamap_)
            datamap_->clear();
    }
    // Gives the map private copies of its values; deep does so at every depth.
    bool detach(bool deep);
    cTypeObj* entrytype() const noexcept { return entrytype_; }
    void set_entrytype(cTypeObj* t) noexcept { entrytype_ = t; }
    // Enters each piece of text between separators as a key with the value nil, unless the
    // key is present (cattrpath.cpp).
    void append_keys(const std::string& text, char separator);

private:
    cRef<cAttrHash> datamap_;
    cTypeObj* entrytype_ = nullptr;
};

class cVectorObj : public cMapObj {
public:
    cVectorObj();
    ~cVectorObj() override;
    using cObj::operator=;
};

class cSetObj : public cMapObj {
public:
    cSetObj();
    ~cSetObj() override;
    using cObj::operator=;
};

// A position in an attribute hash. The end position is the hash's list sentinel, one step
// behind the last entry; without a hash or position the iterator is not valid.
class cIterObj : public cObj {
public:
    cIterObj();
    cIterObj(const cIterObj& o, bool restart);
    cIterObj(const cIterObj& o) : cIterObj(o, false) {}
    explicit cIterObj(cRef<cAttrHash> h);
    ~cIterObj() override;

    cAttrNode* node() const noexcept { return valid() ? static_cast<cAttrNode*>(pos_) : nullptr; }
    cAttrHash* hash() const noexcept { return hash_.get(); }
    int size() const noexcept { return hash_ ? static_cast<int>(hash_->size()) : 0; }
    bool empty() const noexcept { return !hash_ || hash_->empty(); }
    bool valid() const noexcept { return hash_ && pos_ && pos_ != hash_->end().link(); }
    explicit operator bool() const noexcept { return valid(); }
    bool valid_value() const;
    const cRef<cObj>& key() const;
    const cRef<cObj>& valref() const;
    cObj& value() const { return *valref(); }
    cObj& operator*() const { return value(); }
    cObj* operator->() const { return &value(); }
    std::string key_as_string() const;
    int key_as_index() const;
    int pos() const;
    bool setpos(int i);
    cIterObj& operator++() noexcept;
    cIterObj& operator--() noexcept;
    bool operator==(const cIterObj& o) const noexcept { return pos_ == o.pos_; }
    bool operator!=(const cIterObj& o) const noexcept { return pos_ != o.pos_; }
    cIterObj& operator=(const cIterObj& o);
    using cObj::operator=;
    // Keeps the position only while it is still an entry of the hash.
    virtual bool update();

protected:
    explicit cIterObj(cTypeObj* t);

private:
    cNode<cAttrNode>* pos_ = nullptr;
    cRef<cAttrHash> hash_;
};

// Registrations of the standard container and meta types.
namespace cTomMap {
void init(cTypeObj& t);
cRef<cObj> iterobj(cRef<cObj> self);
cRef<cObj> size(cRef<cObj> self);
bool clear(cObj& self);
}  // namespace cTomMap
namespace cTomVector {
void init(cTypeObj& t);
}
namespace cTomSet {
void init(cTypeObj& t);
}
namespace cTomIterator {
void init(cTypeObj& t);
}
namespace cTomChoice {
void init(cTypeObj& t);
}
namespace cTomAttspec {
void init(cTypeObj& t);
}
namespace cTomAttlist {
void init(cTypeObj& t);
}
