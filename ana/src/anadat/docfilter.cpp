/*
 * Selects the documentation units that pass a set of filters and puts them in the order asked for.
 * select_units draws its candidates from the units of one class, from gUnitIndex, or from a pass
 * over the global unit tables, and matches has the last word on each of them. That pass can also
 * fill the index and the grouping by class, so that later selections need not read the tables
 * again. The index is tied to generation_: start_listing, finish_listing and candidates first call
 * renew, which drops what was built for an older state.
 */
#include "ana/docfilter.h"

#include <algorithm>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/setting.h"
#include "baslen/filesys.h"
#include "baslen/qapp.h"

namespace {

std::string lower(const gString& s) {
    gString l(s);
    l.tolower();
    return l;
}

// Same reported file, then line; otherwise the order of the source files.
bool location_less(const gLoc& a, const gLoc& b) {
    if (a.file().opath().native() == b.file().opath().native())
        return a.line() < b.line();
    return a.file() < b.file();
}

// The table maps a file to its units by line. Null entries and units that document nothing are
// passed over, so visit gets a usable unit.
template <class Table, class F>
void each_in_files(const Table& table, F&& visit) {
    for (auto file = table.begin(); file != table.end(); ++file)
        for (const auto& [line, unit] : *file->value)
            if (unit && !unit->documents_nothing())
                visit(unit);
}

// Text units, then unnamed text units, then units of code elements: the order of a selection
// before it is sorted.
template <class F>
void each_unit(F&& visit) {
    each_in_files(g_text_units, visit);
    each_in_files(g_unnamed_text_units, visit);
    // Here a null entry is the one thing skipped; documents_nothing is not asked, unlike for the
    // text units above.
    for (auto name = g_units_by_name.begin(); name != g_units_by_name.end(); ++name)
        for (const cRef<gDocUnit>& unit : name->value)
            if (unit)
                visit(unit);
}

}  // namespace

// Builds the table of one attribute on first request: value to positions in units_. The unit list
// has to exist first, since the positions index into it.
const gUnitIndex::Table& gUnitIndex::table(const gString& name) {
    if (!listed_) {
        each_unit([&](const cRef<gDocUnit>& unit) { units_.push_back(unit.get()); });
        listed_ = true;
    }
    // A table that is already there comes back as it stands; only a new entry is filled. Positions
    // go in ascending, which keeps each value's units in the order of each_unit.
    auto [at, added] = tables_.try_emplace(name);
    if (added)
        for (std::uint32_t i = 0; i < units_.size(); ++i)
            at->second[units_[i]->getattr(name)].push_back(i);
    return at->second;
}

// The unit list and the tables go together: a position kept from an old list would name another
// unit in the new one. The request counts start again as well.
void gUnitIndex::renew() {
    if (built_for_ == generation_)
        return;
    units_.clear();
    tables_.clear();
    asked_.clear();
    listed_ = false;
    built_for_ = generation_;
}

void gUnitIndex::Listing::add(const cRef<gDocUnit>& unit) {
    // Taken before the unit is appended, so it is the unit's own index in units.
    const auto at = static_cast<std::uint32_t>(units.size());
    units.push_back(unit.get());
    for (auto& [name, by_value] : tables)
        by_value[unit->getattr(name)].push_back(at);
}

// Gives null when the units are already listed, which tells the caller to collect nothing. Tables
// are prepared for including filters only, since candidates passes over the excluding ones.
std::unique_ptr<gUnitIndex::Listing> gUnitIndex::start_listing(const std::map<gString, gAttrFilter>& filters) {
    renew();
    if (listed_)
        return nullptr;
    auto listing = std::make_unique<Listing>();
    for (const auto& [name, f] : filters)
        if (f.include)
            listing->tables.try_emplace(name);
    return listing;
}

void gUnitIndex::finish_listing(std::unique_ptr<Listing> listing) {
    renew();
    // If units_ has been filled in the meantime, the listing is dropped: its positions count in
    // its own list.
    if (!listing || listed_)
        return;
    units_ = std::move(listing->units);
    for (auto& [name, by_value] : listing->tables)
        tables_.insert_or_assign(name, std::move(by_value));
    listed_ = true;
}

// Narrows the selection by one including filter, the one with the fewest units. The result
// satisfies that filter alone, so the caller still runs matches. On false, out is untouched and a
// full pass is needed.
bool gUnitIndex::candidates(const std::map<gString, gAttrFilter>& filters,
                            std::vector<cRef<gDocUnit>>& out) {
    renew();
    const Table* best = nullptr;
    const std::set<gString>* best_values = nullptr;
    std::size_t fewest = 0;
    for (const auto& [name, f] : filters) {
        // An attribute without a table is passed over the first time it is asked for and gets its
        // table the second time, so a single request does not pay for building one.
        if (!f.include || (++asked_[name] < 2 && tables_.count(name) == 0))
            continue;
        const Table& by_value = table(name);
        std::size_t n = 0;
        for (const gString& value : f.values)
            if (auto found = by_value.find(value); found != by_value.end())
                n += found->second.size();
        // With filters that hit 40 and 7 units, the one with 7 wins; on a tie the earlier stays. A
        // filter that hits none gives an empty list and true, as no unit could pass it.
        if (!best || n < fewest) {
            best = &by_value;
            best_values = &f.values;
            fewest = n;
        }
    }
    if (!best)
        return false;
    Positions at;
    at.reserve(fewest);
    for (const gString& value : *best_values)
        if (auto found = best->find(value); found != best->end())
            at.insert(at.end(), found->second.begin(), found->second.end());
    // Several values: back into the order of a full selection.
    if (best_values->size() > 1)
        std::sort(at.begin(), at.end());
    out.clear();
    out.reserve(at.size());
    for (std::uint32_t i : at)
        out.push_back(cRef<gDocUnit>(*units_[i]));
    return true;
}

// A folder that does not exist leaves the old base in place. Relative folder masks in matches are
// resolved against base.
bool gDocFilter::set_base(const gPathstring& folder) {
    if (!gFileSystem::dir_exists(folder))
        return false;
    base = folder;
    return true;
}

// Clears the criteria but keeps base, class_units and unit_index; miss_output is read from the
// settings again by select_units.
void gDocFilter::reset() {
    paths.clear();
    files.clear();
    attr_filter.clear();
    class_text.clear();
    class_exact = false;
    class_own_name.clear();
    class_body.clear();
    sort_mode = sort_location;
}

// A filter of the same name is replaced whole; the two value sets are not united.
void gDocFilter::merge(const std::map<gString, gAttrFilter>& filters) {
    for (const auto& [name, f] : filters)
        attr_filter[name] = f;
}

// A full text such as "a::B" is compared with the whole class name, while a plain "B" is compared
// with the last part of it and so finds B in any scope.
bool gDocFilter::class_text_is_full() const {
    return class_exact || class_text.find("::") != std::string::npos ||
           class_text.find('.') != std::string::npos;
}

// The criteria are joined by "and", while the entries within paths and within files are
// alternatives. An empty criterion lets the unit pass.
bool gDocFilter::matches(const cRef<gDocUnit>& unit) const {
    if (!unit)
        return false;
    if (!class_text.empty() &&
        !(class_text_is_full()
              ? unit->class_qname_is(class_text) ||
                    (!class_own_name.empty() && unit->class_qname_is(class_own_name))
              : unit->class_name_is(class_text)))
        return false;
    // A member of another body of the class's name: the primary template's, or another
    // specialisation's, declared there or defined outside under its name.
    if (!class_text.empty() && unit->code_element && unit->code_element->loc().file().type() == gSrcFile::cpp) {
        const gCodeElem& e = *unit->code_element;
        if (e.kind() != gCodeElem::k_class && e.class_body() != class_body &&
            !names_class_body(class_body, e.class_body()))
            return false;
    }
    // An including filter rejects a value it does not list, an excluding one a value it lists. A
    // missing attribute reads as "undefined", so a filter can name that value too.
    for (const auto& [name, f] : attr_filter)
        if ((f.values.count(unit->getattr(name)) != 0) != f.include)
            return false;
    if (!miss_output && !unit->code_element && unittype_from_name(unit->getattr("UNITTYPE")) != 0)
        return false;
    const gPathstring& path = unit->location.file().opath();
    if (!paths.empty()) {
        gString folder = path.dir_name();
        bool any = false;
        for (const gPathstring& p : paths) {
            gPathstring mask(p);
            mask.make_absolute(base);
            if (gFileSystem::matches(gString(mask.native()), folder)) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    if (files.empty())
        return true;
    // An absolute entry must equal the whole path; a relative one is a mask for the bare file
    // name, whatever the folder.
    std::string unit_path = path.native();
    for (const gPathstring& f : files) {
        if (f.is_absolute()) {
            std::string pattern = f.native();
            if (pattern == unit_path)
                return true;
            // A pattern without a drive still names a path that was written with one.
            if (unit_path.size() > 2 && unit_path[1] == ':' && unit_path.substr(2) == pattern)
                return true;
        } else if (gFileSystem::matches(gString(f.native()), path.file_name())) {
            return true;
        }
    }
    return false;
}

// Collects by the cheapest source that fits, then sorts. The full pass is the only branch that
// sets *groups; a selection by full class name leaves it as it was.
std::vector<cRef<gDocUnit>> gDocFilter::select_units(std::shared_ptr<const gClassUnits>* groups) {
    setting_value(setting_member(setting_member(Qapp::options / "ana", "alloc"), "miss_output"),
                  miss_output);
    // The sort keys are taken while each unit is at hand: a comparison then reads no unit,
    // and a large selection is not read again in the sort's order.
    struct Selected {
        std::string name;
        gLoc loc;
        cRef<gDocUnit> unit;
    };
    std::vector<Selected> selected;
    auto take = [&](const cRef<gDocUnit>& unit) {
        Selected s;
        switch (sort_mode) {
        case sort_qname:
            s.name = unit->qname();
            break;
        case sort_qname_nocase:
            s.name = lower(unit->qname());
            break;
        case sort_location:
            s.loc = unit->location;
            break;
        case sort_code_location:
            s.loc = unit->source_location();
            break;
        // Without a sort key the units keep the order in which they were collected.
        default:
            break;
        }
        s.unit = unit;
        selected.push_back(std::move(s));
    };
    // The groups are keyed by the full class name, so a partial name cannot be looked up here.
    if (!class_text.empty() && class_units && class_text_is_full()) {
        auto take_class = [&](const gString& cls) {
            auto group = class_units->find(cls);
            if (group != class_units->end())
                for (const cRef<gDocUnit>& unit : group->second)
                    if (matches(unit))
                        take(unit);
        };
        take_class(class_text);
        // Equal names would take the same group twice.
        if (!class_own_name.empty() && class_own_name != class_text)
            take_class(class_own_name);
    } else if (std::vector<cRef<gDocUnit>> some;
               !groups && unit_index && unit_index->candidates(attr_filter, some)) {
        for (const cRef<gDocUnit>& unit : some)
            if (matches(unit))
                take(unit);
    } else {
        // The grouping asked for goes in the same pass.
        std::shared_ptr<gClassUnits> by_class;
        if (groups)
            by_class = std::make_shared<gClassUnits>();
        std::unique_ptr<gUnitIndex::Listing> listing;
        if (unit_index)
            listing = unit_index->start_listing(attr_filter);
        each_unit([&](const cRef<gDocUnit>& unit) {
            // Grouping and listing come before the test by matches, because both must cover the
            // units that this filter rejects.
            if (by_class) {
                gString cls = unit->class_qname();
                if (!cls.empty())
                    (*by_class)[cls].push_back(unit);
            }
            if (listing)
                listing->add(unit);
            if (matches(unit))
                take(unit);
        });
        if (listing)
            unit_index->finish_listing(std::move(listing));
        if (groups)
            *groups = std::move(by_class);
    }
    // A merge sort stays in bounds whatever the comparison does with odd locations.
    auto by = [&](auto less) { std::stable_sort(selected.begin(), selected.end(), less); };
    switch (sort_mode) {
    case sort_qname:
    case sort_qname_nocase:
        by([](const Selected& a, const Selected& b) { return a.name < b.name; });
        break;
    case sort_location:
    case sort_code_location:
        by([](const Selected& a, const Selected& b) { return location_less(a.loc, b.loc); });
        break;
    default:
        break;
    }
    std::vector<cRef<gDocUnit>> out;
    out.reserve(selected.size());
    for (Selected& s : selected)
        out.push_back(std::move(s.unit));
    return out;
}

// Makes the same groups as the full pass of select_units, for a caller that wants no selection.
// Units without a class are left out.
std::shared_ptr<const gClassUnits> gDocFilter::group_by_class() {
    auto groups = std::make_shared<gClassUnits>();
    each_unit([&](const cRef<gDocUnit>& unit) {
        gString cls = unit->class_qname();
        if (!cls.empty())
            (*groups)[cls].push_back(unit);
    });
    return groups;
}
