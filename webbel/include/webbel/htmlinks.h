// Navigation between generated files: entries in document order with the next, previous
// and parent entry of the browse sequence.
#pragma once

#include <vector>

#include "baslen/ghash.h"
#include "baslen/globalobj.h"
#include "baslen/gstring.h"

class gHtmLinks : public gGlobalObj {
public:
    struct entry {
        int index;
        gString target;
        int level;
        int next;
        int prev;
        int up;
        bool in_sequence;
    };

    // Levels 0 to max_level take part in the sequence; one more is allowed outside it.
    static constexpr int max_level = 10;

    gHtmLinks();

    // A repeated key is reported (3004) and leaves the table unchanged.
    void add(const gString& key, const gString& target, int level, bool in_sequence);
    // Computes next, prev and up of every entry; after the last add.
    void link();

    // Targets of the entry that key's entry links to; empty for an absent key.
    gString next(const gString& key) const;
    gString prev(const gString& key) const;
    gString up(const gString& key) const;
    // Targets of the first and last entries; empty for an empty table.
    gString first() const;
    gString last() const;

    int size() const { return count; }
    const std::vector<entry>& entries() const { return entries_; }

    void init() override {}
    void reset() override;

private:
    const entry* find_entry(const gString& key) const;

    int count;
    gHash<int> names_;
    std::vector<entry> entries_;
};

namespace Htm {
// The pages (contents, one per section page, index) and the documentation units.
gHtmLinks& page_table();
gHtmLinks& unit_table();
}  // namespace Htm
