// The documentation manager: the tree that the script's output commands build in document
// order, the heading numbers of the current position, the written units by name and the
// reference lookup over them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ana/docnode.h"
#include "ana/docunit.h"
#include "baslen/ghash.h"
#include "baslen/globalobj.h"
#include "core/cnameindex.h"

class gSectHeader;

// Name -> units registered under it. A qualified name is registered under every suffix
// that starts after a separator: 'A::B::f' under 'A::B::f', 'B::f' and 'f'.
// Every placed unit has a name or two here, and a large project places many thousands: the
// names lie in one block of text and the units of a name are chained in one list.
class gDocTable {
public:
    void add_unit(const cRef<gDocUnit>& unit);
    // The units registered under key, in the order they came; false when there are none.
    bool find(std::string_view key, std::list<cRef<gDocUnit>>& units) const;
    // fn(unit) for each unit registered under key, in the order they came.
    template <class Fn>
    void for_each(std::string_view key, Fn fn) const {
        const int k = find_key(key);
        for (std::uint32_t i = k < 0 ? 0 : names_[static_cast<std::size_t>(k)].first; i != 0;
             i = units_[i - 1].next)
            fn(units_[i - 1].unit);
    }
    // The names in the order they came, with the count of units under each.
    std::size_t size() const { return names_.size(); }
    std::string_view key(std::size_t i) const;
    std::size_t count(std::size_t i) const { return names_[i].count; }
    // Empties the table and gives its memory back.
    void clear();

private:
    struct name_entry {
        std::uint32_t key_end;
        std::uint32_t first;  // units_ index + 1 of the first and last unit; 0 for none
        std::uint32_t last;
        std::uint32_t count;
    };
    struct unit_entry {
        cRef<gDocUnit> unit;
        std::uint32_t next;  // units_ index + 1 of the next unit of the name; 0 at the end
    };
    int find_key(std::string_view key) const;
    auto key_of() const {
        return [this](int i) { return key(static_cast<std::size_t>(i)); };
    }

    std::string keys_;
    std::vector<name_entry> names_;
    std::vector<unit_entry> units_;
    cNameIndex index_;  // names_ index by key
};

class gDocManager : public gGlobalObj {
public:
    gDocManager();
    gDocManager(const gDocManager&) = delete;
    gDocManager& operator=(const gDocManager&) = delete;

    void add_section(const cRef<gSectHeader>& section);
    // Opens heading level (1 to 6 from the script) at the current position; skipped levels
    // get nodes of their own. A level of 8 or more throws gExcRange.
    void set_hdlevel(unsigned level);
    void add_unit(const cRef<gDocUnit>& unit);
    // Adds a class unit and makes it the receiver of the following units.
    void push_class(const cRef<gDocUnit>& unit);
    void pop_class();
    void write_atx(std::ostream& os);
    // A section that could not be written takes its units out of the count.
    void units_lost(const gDocNode& section);
    // A user bookmark (compared in upper case) gives name itself; otherwise the bookmark of
    // the flagged unit of that name nearest to position.
    bool find_bookmark(const gHdlNumbers& position, const gString& name,
                       gString& bookmark) const;

    void init() override;
    void reset() override;

    gDocNode root;
    // Open nodes of heading levels 0 to 7; level 0 is the current section.
    std::array<cRef<gDocNode>, 8> levels;
    cRef<gDocNode> current;
    std::deque<unsigned> level_stack;
    gDocTable table;
    gHdlNumbers numbers;
    // The units the master announces: every unit and class unit once.
    unsigned unit_count = 0;

private:
    // The level slot, checked like the counters.
    cRef<gDocNode>& level_slot(unsigned level);
    // Adding before the first section of a run has no place in the tree.
    gDocNode& receiver();
    unsigned& current_level();
};

extern gDocManager g_doc_manager;
