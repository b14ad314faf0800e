// Container objects (map, vector, set) over an attribute hash, and the standard methods of
// the map, vector and set types.
#pragma once

#include <string>

#include "core/cattrhash.h"
#include "core/citer.h"
#include "core/cobj.h"

class cAttspec;

class cMapObj : public cObj {
public:
    cMapObj();
    // With run_create, the type's create runs (not for the nil type).
    cMapObj(cTypeObj* t, bool run_create);
    // Shares h (a new hash when null); h's father becomes this map when it had none.
    explicit cMapObj(cRef<cAttrHash> h);
    // Copies: the type's create, then assign, then the source's flag word.
    cMapObj(const cMapObj& o);
    explicit cMapObj(const cObj& o);
    ~cMapObj() override;
    cMapObj& operator=(const cMapObj& o) {
        assign(o);
        return *this;
    }
    using cObj::operator=;

    // The map stored under key, made (replacing a value of any other type) when absent. A key
    // the hash refuses (null or nil-typed) gives a scratch map that belongs to no tree.
    cMapObj& submap(const cRef<cObj>& key);
    cMapObj& submap(const std::string& key);
    // The stored reference of key's value, made with nil when absent. A refused key gives a
    // scratch reference holding the bad object; what is stored there goes nowhere.
    cRef<cObj>& valref_(const cRef<cObj>& key);
    // The value of the first entry that is the very object p (or equals v); else badfind.
    cRef<cObj> findvalref(const cObj* p) const;
    cRef<cObj> findvalref(const cRef<cObj>& r) const { return findvalref(r.get()); }
    cRef<cObj> findvalue(const cObj& v) const;
    // Removes entries whose value is an empty map; deep does so inside the child maps too.
    void remove_emptychilds(bool deep);
    // Same keys with equal values, in any order.
    bool equal_unsorted(const cObj& o) const;

    // Attspecs of single keys, kept as own members under the key.
    void set_attspec(const cRef<cObj>& key, cRef<cAttspec> spec);
    void set_attspec(const std::string& key, cRef<cAttspec> spec);
    cRef<cAttspec> attspec(const cRef<cObj>& key) const;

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

// Values at the positions 0 .. n-1.
class cVectorObj : public cMapObj {
public:
    cVectorObj();
    cVectorObj(const cVectorObj& o);
    explicit cVectorObj(const cObj& o);
    ~cVectorObj() override;
    cVectorObj& operator=(const cVectorObj& o) {
        assign(o);
        return *this;
    }
    using cObj::operator=;

    bool insert(int i, const cRef<cObj>& value);
    // Removes count entries from position from (a negative from counts from 0 on).
    bool erase(int from, int count);
    // Replaces the positions [from, from + count) by the values of src (only those of the
    // entry type when one is set); refused when from lies behind the end.
    bool setslice(const cObj& src, int from, int count);
};

// Distinct values at the positions 0 .. n-1.
class cSetObj : public cMapObj {
public:
    cSetObj();
    cSetObj(const cSetObj& o);
    explicit cSetObj(const cObj& o);
    ~cSetObj() override;
    cSetObj& operator=(const cSetObj& o) {
        assign(o);
        return *this;
    }
    using cObj::operator=;
};

// Standard methods of the map, vector and set types. Refusals are reported on the error
// signal; a method's result is then true only when a handler accepted the error.
namespace cTomMap {
void init(cTypeObj& t);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
// A missing entry is made as a new empty map.
cRef<cObj> getattr_insert(cRef<cObj> self, cRef<cObj> key);
bool m_assign(cObj& self, cRef<cObj>& src);
bool m_add(cObj& self, cRef<cObj>& src);
bool m_append(cObj& self, cRef<cObj>& value);
bool equal_sorted(cObj& self, cRef<cObj>& other);
bool equal_unsorted(cObj& self, cRef<cObj>& other);
cRef<cObj> iterobj(cRef<cObj> self);
cRef<cObj> size(cRef<cObj> self);
bool clear(cObj& self);
}  // namespace cTomMap

namespace cTomVector {
void init(cTypeObj& t);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
bool m_assign(cObj& self, cRef<cObj>& src);
bool m_add(cObj& self, cRef<cObj>& src);
bool m_equal(cObj& self, cRef<cObj>& other);
}  // namespace cTomVector

namespace cTomSet {
void init(cTypeObj& t);
bool setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value);
cRef<cObj> getattr(cRef<cObj> self, cRef<cObj> key);
bool m_assign(cObj& self, cRef<cObj>& src);
bool m_add(cObj& self, cRef<cObj>& src);
bool m_append(cObj& self, cRef<cObj>& value);
bool m_equal(cObj& self, cRef<cObj>& other);
}  // namespace cTomSet

