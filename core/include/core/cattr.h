// Attribute references: one key of one object, read and written through the object's
// standard methods. Also the value helpers of the namespace cat.
#pragma once

#include <iosfwd>
#include <string>

#include "core/cobj.h"

class cAttr {
public:
    cAttr() = default;
    cAttr(const cRef<cObj>& holder, const cRef<cObj>& key) : holder_(holder), key_(key) {}
    cAttr(const cRef<cObj>& holder, const std::string& key);
    cAttr(const cRef<cObj>& holder, const char* key);
    cAttr(const cRef<cObj>& holder, int key);
    cAttr(const cAttr& o) : holder_(o.holder_), key_(o.key_) {}
    ~cAttr() = default;

    const cRef<cObj>& holder() const noexcept { return holder_; }
    const cRef<cObj>& key() const noexcept { return key_; }
    std::string key_as_string() const;
    // "key=value; " in the attribute text (cattrwrite.cpp); false when the stream failed.
    bool write_attr(std::ostream& os) const;
    bool is_defined() const noexcept { return holder_ && key_; }
    // Names o's attribute; no value moves.
    void set(const cAttr& o);

    // The value; bad without a holder, badfind for an absent key.
    cRef<cObj> getattr() const;
    // The value when it is of type t, else bad.
    cRef<cObj> getattr(const cTypeObj& t) const;
    operator cRef<cObj>() const { return getattr(); }
    cObj& operator*() const;
    cObj* operator->() const { return &**this; }

    // Stores v itself under the key; null or badfind removes the entry.
    cAttr& operator=(const cRef<cObj>& v);
    // Stores o's value object (shared) under this reference's key.
    cAttr& operator=(const cAttr& o);
    bool operator==(const cAttr& o) const;
    bool operator!=(const cAttr& o) const { return !(*this == o); }

    // References into the value of this attribute.
    cAttr operator[](const cRef<cObj>& key) const;
    cAttr operator[](const std::string& key) const;
    cAttr operator[](const char* key) const { return (*this)[std::string(key)]; }
    cAttr operator[](int key) const;

    cRef<cObj> swap_to(const cRef<cObj>& v);
    cRef<cObj> force_type(const cTypeObj& t);
    cRef<cObj> force_default(const cRef<cObj>& d);
    void force_value(const cRef<cObj>& v, bool copy);
    void save(cMapObj& m) const;
    cAttr& unsave(const cMapObj& m);
    // Inserts v into a vector or set at this reference's index; the result names the next
    // index, so insertions chain.
    cAttr operator<<(const cRef<cObj>& v);

protected:
    // Stores through the holder's setattr; the cache is emptied first.
    void store(const cRef<cObj>& v);
    bool holder_usable() const;

    cRef<cObj> holder_;
    cRef<cObj> key_;
    mutable cRef<cObj> cache_;  // the value read last

private:
    // A plain object where a counted reference is meant: these do nothing.
    cAttr& operator=(const cObj&) { return *this; }
    cRef<cObj> force_default(const cObj&) { return cRef<cObj>(); }
    void force_value(const cObj&) {}
    void force_value(const cObj&, bool) {}
};

// Changes one attribute for the lifetime of a scope and restores it at the end.
class cObjModifier : public cAttr {
public:
    cObjModifier(cAttr& a, const cRef<cObj>& v);
    cObjModifier(const cObjModifier& o) : cAttr(o), saved_(o.saved_) {}
    cObjModifier& operator=(const cObjModifier& o);
    ~cObjModifier();

private:
    cRef<cObj> saved_;
};

namespace cat {
// The int value of an int object; INT_MIN for anything else.
int as_index(const cRef<cObj>& r);
// The value as the attribute text writes it.
std::string as_text(const cRef<cObj>& r);
// The plain text of a string object, else as as_text.
std::string as_string(const cRef<cObj>& r);
// The type object that r names: a type object, or a string naming a registered type.
cRef<cObj> type_of_key(const cRef<cObj>& r);
bool is_equal(const cRef<cObj>& r, const std::string& s);
bool is_equal(const cRef<cObj>& r, int i);
// Gives r an object of its own when it is shared; deep also detaches a container's entries.
bool detach(const cRef<cObj>& r, bool deep);
// The global member under key; badfind when absent.
cRef<cObj> gmember(const cRef<cObj>& key);
cRef<cObj> gmember(const std::string& key);
}  // namespace cat
