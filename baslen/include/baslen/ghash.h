// Table from text keys to values: open addressing with double hashing over prime sizes.
#pragma once

#include <string>

#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/chash.h"

// Keys compare exactly (case counts). The table owns its entries and keeps them in insertion
// order; it grows past 80 per cent load and never shrinks.
template <class T>
class gHash : public cHash<cHashPair<gString, T>, chash_fun<std::string>, chash_eq<gString>> {
    using base = cHash<cHashPair<gString, T>, chash_fun<std::string>, chash_eq<gString>>;

public:
    using entry_type = cHashPair<gString, T>;

    // Starts with the first prime slot count greater than size + 1.
    explicit gHash(unsigned size = 0) : base(size) {}
    virtual ~gHash() = default;

    // False, and nothing changes, when the key is present.
    virtual bool insert(const gString& key, const T& value) {
        entry_type** deleted;
        std::uint32_t h;
        entry_type** slot = this->find_slot(key, &deleted, &h);
        if (base::is_node(*slot))
            return false;
        if (!deleted && !this->has_room())
            throw std::length_error("hash table full");
        this->place(new entry_type(key, value), deleted ? deleted : slot, h);
        return true;
    }

    virtual bool contains(const gString& key) const { return base::find(key) != nullptr; }

    // Copies the value when the key is present; value is untouched otherwise.
    virtual bool find(const gString& key, T& value) const {
        entry_type* entry = base::find(key);
        if (!entry)
            return false;
        value = entry->value;
        return true;
    }

    // The entry of key, or null.
    entry_type* entry(const gString& key) const { return base::find(key); }

    virtual bool remove(const gString& key) {
        entry_type* entry = base::find(key);
        if (!entry)
            return false;
        delete entry;
        return true;
    }
};

// The library's own instance.
extern template class gHash<gStrList>;
