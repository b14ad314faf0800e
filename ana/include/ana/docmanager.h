// The documentation manager: the tree that the script's output commands build in document
// order, the heading numbers of the current position, the written units by name and the
// reference lookup over them.
#pragma once

#include <array>
#include <deque>
#include <list>
#include <ostream>

#include "ana/docnode.h"
#include "ana/docunit.h"
#include "baslen/ghash.h"
#include "baslen/globalobj.h"

class gSectHeader;

// Name -> units registered under it. A qualified name is registered under every suffix
// that starts after a separator: 'A::B::f' under 'A::B::f', 'B::f' and 'f'.
class gDocTable : public gHash<std::list<cRef<gDocUnit>>> {
public:
    gDocTable() : gHash<std::list<cRef<gDocUnit>>>(97) {}
    void add_unit(const cRef<gDocUnit>& unit);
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
