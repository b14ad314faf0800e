/*
 * Keeps, for a qualified unit name, the list of units that bear it, and walks through these lists
 * for a name and its ever shorter tails. find_first starts a search and leaves its place in the
 * lookup_ members, from which find_next goes on. That state is in the table itself, so one search
 * at a time can run, and a new find_first ends the one before.
 */
#include <iterator>

#include "ana/anaglobals.h"

void gUnitNamesTable::add(const gString& name, const cRef<gDocUnit>& unit) {
    if (entry_type* e = entry(name)) {
        if (!e->value)
            e->value = cRef<gUnitList>(new gUnitList);
        e->value->push_back(unit);
        return;
    }
    cRef<gUnitList> list(new gUnitList);
    list->push_back(unit);
    insert(name, list);
}

bool gUnitNamesTable::find_first(const gString& name, cRef<gDocUnit>& out,
                                 const gString& separator) {
    gString n(name);
    for (;;) {
        if (entry_type* e = entry(n)) {
            // A name whose list is empty ends the search here; no shorter name is tried.
            if (!e->value || e->value->empty()) {
                lookup_name.clear();
                return false;
            }
            lookup_name = n;
            lookup_qualifier = separator;
            lookup_last = e->value->front();
            lookup_pos = 0;
            out = lookup_last;
            return true;
        }
        // The name loses its leading parts one at a time: with "::", "A::B::f" is tried, then
        // "B::f", then "f". An empty separator allows the full name only.
        std::size_t at = separator.empty() ? std::string::npos : n.find(separator);
        if (at == std::string::npos) {
            lookup_name.clear();
            return false;
        }
        n = gString(n.substr(at + separator.size()));
    }
}

bool gUnitNamesTable::find_next(cRef<gDocUnit>& out) {
    if (lookup_name.empty())
        return false;
    entry_type* e = entry(lookup_name);
    if (e && e->value) {
        gUnitList& list = *e->value;
        // Continue by position so that a unit listed twice cannot make the search cycle; fall
        // back to the unit's first place if the list changed under the search.
        auto it = list.end();
        if (lookup_pos < list.size() && *std::next(list.begin(), lookup_pos) == lookup_last) {
            it = std::next(list.begin(), lookup_pos);
        } else {
            std::size_t pos = 0;
            for (it = list.begin(); it != list.end() && !(*it == lookup_last); ++it)
                ++pos;
            lookup_pos = pos;
        }
        if (it != list.end() && std::next(it) != list.end()) {
            ++lookup_pos;
            lookup_last = *std::next(it);
            out = lookup_last;
            return true;
        }
    }
    std::size_t at =
        lookup_qualifier.empty() ? std::string::npos : lookup_name.find(lookup_qualifier);
    if (at != std::string::npos) {
        gString shorter(lookup_name.substr(at + lookup_qualifier.size()));
        // find_first assigns lookup_qualifier, so it gets a copy instead of a reference to that
        // member.
        gString sep(lookup_qualifier);
        return find_first(shorter, out, sep);
    }
    lookup_name.clear();
    return false;
}

void gUnitNamesTable::reset() {
    gGlobalHash<cRef<gUnitList>>::reset();
    lookup_name.clear();
    lookup_qualifier.clear();
    lookup_last = cRef<gDocUnit>();
    lookup_pos = 0;
}
