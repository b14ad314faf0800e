// Navigation between generated files: entries in document order with the next, previous
// and parent entry of the browse sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "baslen/globalobj.h"
#include "baslen/gstring.h"
#include "core/cnameindex.h"

// Names and their link targets, numbered from 0 in the order added. A manual's units and
// bookmarks are many thousands, and most targets are a page with the name as its anchor
// ("page.htm#name"), the pages in runs: the names lie in one block of text, each page once
// for its run, and a string per entry would take three times the room.
class gLinkTargets {
public:
    // False, and nothing changes, when name is present.
    bool insert(std::string_view name, std::string_view target);
    // The number of name; -1 when it is absent.
    int find(std::string_view name) const;
    // The target of name, when it is present.
    bool find(std::string_view name, gString& target) const;
    gString target(int i) const;
    std::string_view name(int i) const;
    int size() const { return static_cast<int>(places_.size()); }
    // Room for count more names of name_bytes in all, so that a table filled at once is no
    // larger than it needs.
    void reserve(std::size_t count, std::size_t name_bytes);
    // Empties the table and gives its memory back.
    void clear();

private:
    struct place {
        std::uint32_t name_end;
        std::uint32_t page_at;
        std::uint32_t page_size;
        bool anchor;  // the target is the page, '#' and the name
    };
    auto name_of() const {
        return [this](int i) { return name(i); };
    }

    std::string names_;
    std::string pages_;
    std::vector<place> places_;
    cNameIndex index_;
};

class gHtmLinks : public gGlobalObj {
public:
    // The key and target of entry i are those of number i in the targets.
    struct entry {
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
    // Room for count more entries whose keys take key_bytes in all.
    void reserve(std::size_t count, std::size_t key_bytes);
    // Computes next, prev and up of every entry; after the last add.
    void link();

    // Targets of the entry that key's entry links to; empty for an absent key.
    gString next(const gString& key) const;
    gString prev(const gString& key) const;
    gString up(const gString& key) const;
    // Targets of the first and last entries; empty for an empty table.
    gString first() const;
    gString last() const;

    int size() const { return targets_.size(); }
    const std::vector<entry>& entries() const { return entries_; }

    void init() override {}
    void reset() override;

private:
    const entry* find_entry(const gString& key) const;

    gLinkTargets targets_;
    std::vector<entry> entries_;
};

namespace Htm {
// The pages (contents, one per section page, index) and the documentation units.
gHtmLinks& page_table();
gHtmLinks& unit_table();
}  // namespace Htm
