// The output filter of the script's output commands: which units a filtered output selects
// and in which order.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ana/docunit.h"
#include "baslen/pathstring.h"

class gAttrFilter {
public:
    std::set<gString> values;
    // true: the unit's value must be one of values; false: it must not be.
    bool include = true;
};

// The units of the database grouped by the full name of their class (class_qname), each group
// in the order of a full selection.
using gClassUnits = std::map<gString, std::vector<cRef<gDocUnit>>>;

// The units of the database by the value of an attribute. A selection that visits every unit
// makes the tables of the attributes it asks for in that visit; a table that none made is made
// in one pass when a second selection asks for its values.
// Holds for one state of the database only: database_changed drops what it made before.
class gUnitIndex {
public:
    // Sets out to the units that the filters' attribute of the fewest units allows, in the
    // order of a full selection; false when no table serves the filters yet.
    bool candidates(const std::map<gString, gAttrFilter>& filters,
                    std::vector<cRef<gDocUnit>>& out);
    // Called by whatever changes the tables or their units' attributes while indexes live.
    static void database_changed() { ++generation_; }

private:
    using Positions = std::vector<std::uint32_t>;
    using Table = std::map<gString, Positions>;

public:
    // A full selection visits every unit anyway: the index takes its list from that visit,
    // with the tables of the attributes the selection's filters ask for, while each unit is
    // at hand. Taken over by finish_listing only when the visit went to its end.
    struct Listing {
        std::vector<gDocUnit*> units;
        std::map<gString, Table> tables;
        void add(const cRef<gDocUnit>& unit);
    };
    // Null when the index has its list for this state of the database already.
    std::unique_ptr<Listing> start_listing(const std::map<gString, gAttrFilter>& filters);
    void finish_listing(std::unique_ptr<Listing> listing);

private:
    const Table& table(const gString& name);
    // Drops what was made for an earlier state of the database.
    void renew();

    static inline unsigned long generation_ = 0;
    unsigned long built_for_ = 0;
    bool listed_ = false;
    // Every unit once per visit of a full selection, in its order; the tables hold positions.
    // Not counted: the database holds its units as long as the state the index serves lasts,
    // and the index goes without visiting every unit once more.
    std::vector<gDocUnit*> units_;
    std::map<gString, Table> tables_;
    std::map<gString, int> asked_;
};

class gDocFilter {
public:
    enum { sort_qname = 0, sort_qname_nocase = 1, sort_location = 2, sort_code_location = 3 };

    // Only an existing folder is taken.
    bool set_base(const gPathstring& folder);
    // Selects everything again, sorted by location; base and miss_output stay.
    void reset();
    void merge(const std::map<gString, gAttrFilter>& filters);
    bool matches(const cRef<gDocUnit>& unit) const;
    // Text units, then unnamed text units, then units of code elements; then sorted. Given
    // groups, a selection that visits the whole database sets it to what group_by_class
    // gives, made in the same pass; one that reads class_units leaves it alone.
    std::vector<cRef<gDocUnit>> select_units(std::shared_ptr<const gClassUnits>* groups = nullptr);
    // One pass over the database for class_units.
    static std::shared_ptr<const gClassUnits> group_by_class();

    gPathstring base;
    std::list<gPathstring> paths;
    std::list<gPathstring> files;
    std::map<gString, gAttrFilter> attr_filter;
    // The class whose members are wanted: its full name when class_exact is set or the text
    // holds a scope separator ("::" or "."), else its own (last) name, which classes of one
    // short name in different scopes share. The class filter loop and "$curclass" set
    // class_exact: each class there lists its own members.
    gString class_text;
    bool class_exact = false;
    // With a full class_text: the name by which the class's own unit names it, when shorter
    // ("@class Gear" of a::Gear), under which its members may be documented too.
    gString class_own_name;
    // The class body whose members are wanted, as its code element tells it: a class
    // template's specialisations share its name, and each lists the members of its own body.
    gString class_body;
    // class_text is compared with the full name of a unit's class.
    bool class_text_is_full() const;
    // When set, a selection with class_text looks at that class's group only instead of the
    // whole database. Valid only while the database does not change: a class block sets it
    // for its own run.
    std::shared_ptr<const gClassUnits> class_units;
    // When set, a selection whose attribute filter asks for some values of an attribute takes
    // the units of those values from it instead of visiting the whole database. The script's
    // output run sets it for its own run.
    std::shared_ptr<gUnitIndex> unit_index;
    bool miss_output = false;
    int sort_mode = sort_location;
};
