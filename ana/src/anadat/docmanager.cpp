/*
 * Builds the tree of sections, headline nodes and units for the output, and an index that finds
 * units by full or shortened name. add_section must come first: it opens level 0 and a headline
 * node at level 1. set_hdlevel, push_class and pop_class then move current, the node that add_unit
 * hangs units under. Each unit is stamped with the heading numbers of its place, and find_bookmark
 * compares these to pick the nearest of several units with one name.
 */
#include "ana/docmanager.h"

#include <algorithm>
#include <functional>

#include "ana/anaglobals.h"
#include "ana/names.h"
#include "ana/secthead.h"
#include "baslen/gexception.h"

namespace {

// A method named like its class: its bare name is the class's. A class or a function
// named like its namespace is no constructor.
bool is_constructor(const gDocUnit& unit) {
    if (unit.name_parts.size() < 2 || unit.name() != unit.cname())
        return false;
    // The code element decides when there is one; the type name stands in only for a unit without
    // it.
    if (unit.code_element)
        return unit.code_element->kind() == gCodeElem::k_method;
    return unit.type_name() == "method";
}

}  // namespace

// The names lie end to end in keys_, and an entry holds just its end. With "a::b" and "b" the ends
// are 4 and 5, so key(1) is the one character at 4.
std::string_view gDocTable::key(std::size_t i) const {
    const std::uint32_t from = i == 0 ? 0 : names_[i - 1].key_end;
    return std::string_view(keys_).substr(from, names_[i].key_end - from);
}

int gDocTable::find_key(std::string_view k) const { return index_.find(k, key_of()); }

// An unknown name leaves units as it was.
bool gDocTable::find(std::string_view k, std::list<cRef<gDocUnit>>& units) const {
    if (find_key(k) < 0)
        return false;
    units.clear();
    for_each(k, [&units](const cRef<gDocUnit>& u) { units.push_back(u); });
    return true;
}

void gDocTable::clear() {
    // Swapping with an empty temporary gives the memory back, which clear() on a string or vector
    // need not do.
    std::string().swap(keys_);
    std::vector<name_entry>().swap(names_);
    std::vector<unit_entry>().swap(units_);
    index_.clear();
}

// Enters the unit under its qualified name and each shorter tail: "a::B::f" is found as "a::B::f",
// "B::f" and "f". Units of one name form a chain through next, in the order they were added.
void gDocTable::add_unit(const cRef<gDocUnit>& unit) {
    gString key = unit->qualified_name();
    const std::string& sep = unit->separator;
    const bool constructor = is_constructor(*unit);
    while (!key.empty()) {
        int k = find_key(key);
        if (k < 0) {
            index_.make_room(names_.size(), key_of());
            keys_.append(key);
            // The text is appended first, so the size taken here is the end of the new name.
            names_.push_back(name_entry{static_cast<std::uint32_t>(keys_.size()), 0, 0, 0});
            k = static_cast<int>(names_.size()) - 1;
            index_.enter(key, k, key_of());
        }
        name_entry& e = names_[static_cast<std::size_t>(k)];
        units_.push_back(unit_entry{unit, 0});
        // Positions in the chain count from 1, which leaves 0 to mean "none" in first, last and
        // next.
        const auto added = static_cast<std::uint32_t>(units_.size());
        if (e.last != 0)
            units_[e.last - 1].next = added;
        else
            e.first = added;
        e.last = added;
        ++e.count;
        std::size_t at = sep.empty() ? std::string::npos : key.find(sep);
        if (at == std::string::npos)
            break;
        gString shorter(key.substr(at + sep.size()));
        // The constructor "a::B::B" is entered as itself and as "B::B", but not as "B": that name
        // is left to the class.
        if (constructor && shorter == unit->name())
            break;
        key = shorter;
    }
}

gDocManager::gDocManager() = default;

cRef<gDocNode>& gDocManager::level_slot(unsigned level) {
    if (level >= levels.size())
        throw gExcRange(level, 0, 7);
    return levels[level];
}

gDocNode& gDocManager::receiver() {
    if (!current)
        throw gExcFatalErr("No section open for documentation output");
    return *current;
}

// Returns a reference because callers assign through it. An empty stack gets level 0.
unsigned& gDocManager::current_level() {
    if (level_stack.empty())
        level_stack.push_back(0);
    return level_stack.back();
}

void gDocManager::add_section(const cRef<gSectHeader>& section) {
    cRef<gDocNode> node(section);
    root.add_child(node);
    current_level() = 0;
    numbers.raise(0);
    levels[0] = node;
    current = node;
    set_hdlevel(1);
}

// Opens a new node at level below the node one level up. Skipped levels get nodes of their own:
// from level 1 to 4, the loop makes 2 and 3, and the code after it makes 4.
void gDocManager::set_hdlevel(unsigned level) {
    if (level >= levels.size())
        throw gExcRange(level, 0, 7);
    if (level == 0)
        throw gExcRange(level, 1, 7);
    unsigned b = current_level();
    for (unsigned i = b; i + 2 <= level; ++i) {
        cRef<gDocNode>& parent = level_slot(i);
        if (!parent)
            throw gExcFatalErr("No section open for documentation output");
        cRef<gDocNode> node(new gDocNode(parent.get()));
        parent->add_child(node);
        level_slot(i + 1) = node;
        numbers.raise(i + 1);
    }
    cRef<gDocNode>& parent = level_slot(level - 1);
    if (!parent)
        throw gExcFatalErr("No section open for documentation output");
    cRef<gDocNode> node(new gDocNode(parent.get()));
    parent->add_child(node);
    level_slot(level) = node;
    current = node;
    current_level() = level;
    numbers.raise(level);
}

// The numbers are copied now, as numbers moves on with later headlines. receiver throws before
// anything is changed if no section is open.
void gDocManager::add_unit(const cRef<gDocUnit>& unit) {
    gDocNode& to = receiver();
    unit->numbers = numbers;
    to.add_child(cRef<gDocNode>(unit));
    table.add_unit(unit);
    ++unit_count;
}

void gDocManager::write_atx(std::ostream& os) {
    const gSettingsScope settings;
    gSectHeader::begin_output();
    root.write_atx(os);
}

void gDocManager::push_class(const cRef<gDocUnit>& unit) {
    add_unit(unit);
    // The class unit was added with the numbers of its surroundings; raising the deeper level
    // afterwards gives its members numbers of their own.
    unsigned level = current_level() + 1;
    level_stack.push_back(level);
    numbers.raise(level);
    level_slot(level) = cRef<gDocNode>(unit);
    current = level_slot(level);
}

namespace {

unsigned units_in(const gDocNode& node) {
    unsigned n = 0;
    for (const cRef<gDocNode>& child : node.children)
        n += (dynamic_cast<const gDocUnit*>(child.get()) ? 1u : 0u) + units_in(*child);
    return n;
}

}  // namespace

// Corrects the count alone, not the tree or the table, and stops at 0.
void gDocManager::units_lost(const gDocNode& section) {
    const unsigned n = units_in(section);
    unit_count = n < unit_count ? unit_count - n : 0;
}

// Returns to the node that was current before push_class. A headline level set inside the class
// goes with the popped entry. The number at the restored level stays; the deeper ones return to 0.
void gDocManager::pop_class() {
    if (!level_stack.empty())
        level_stack.pop_back();
    if (level_stack.empty())
        level_stack.push_back(1);
    unsigned level = level_stack.back();
    if (level >= levels.size())
        throw gExcRange(level, 0, 7);
    numbers.clear_below(level);
    current = levels[level];
}

bool gDocManager::find_bookmark(const gHdlNumbers& position, const gString& name,
                                gString& bookmark) const {
    gString upper(name);
    upper.toupper();
    // A known bookmark id goes before any unit name. Ids are looked up in upper case, but the name
    // is handed back as written.
    if (g_bookmark_ids.contains(upper)) {
        bookmark = name;
        return true;
    }
    const gDocUnit* best = nullptr;
    gHdlNumbers best_distance;
    table.for_each(name, [&](const cRef<gDocUnit>& u) {
        if (!(u->flags & gDocUnit::f_reftarget))
            return;
        gHdlNumbers d = position.distance(u->numbers);
        // On equal distance the unit visited first stays.
        if (!best || d < best_distance) {
            best = u.get();
            best_distance = d;
        }
    });
    if (!best)
        return false;
    bookmark = best->bookmark();
    return true;
}

void gDocManager::init() {
    unit_count = 0;
    level_stack.push_back(0);
}

void gDocManager::reset() {
    root.children.clear();
    table.clear();
    numbers.clear();
    unit_count = 0;
    // Units added before the next run's first section must not land in this run's tree.
    levels.fill(cRef<gDocNode>());
    current = cRef<gDocNode>();
    level_stack.assign(1, 0);
}
