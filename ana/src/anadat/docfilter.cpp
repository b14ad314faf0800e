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
    for (auto name = g_units_by_name.begin(); name != g_units_by_name.end(); ++name)
        for (const cRef<gDocUnit>& unit : name->value)
            if (unit)
                visit(unit);
}

}  // namespace

bool gDocFilter::set_base(const gPathstring& folder) {
    if (!gFileSystem::dir_exists(folder))
        return false;
    base = folder;
    return true;
}

void gDocFilter::reset() {
    paths.clear();
    files.clear();
    attr_filter.clear();
    class_text.clear();
    class_exact = false;
    class_own_name.clear();
    sort_mode = sort_location;
}

void gDocFilter::merge(const std::map<gString, gAttrFilter>& filters) {
    for (const auto& [name, f] : filters)
        attr_filter[name] = f;
}

bool gDocFilter::class_text_is_full() const {
    return class_exact || class_text.find("::") != std::string::npos ||
           class_text.find('.') != std::string::npos;
}

bool gDocFilter::matches(const cRef<gDocUnit>& unit) const {
    if (!unit)
        return false;
    if (!class_text.empty() &&
        !(class_text_is_full()
              ? unit->class_qname_is(class_text) ||
                    (!class_own_name.empty() && unit->class_qname_is(class_own_name))
              : unit->class_name_is(class_text)))
        return false;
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

std::vector<cRef<gDocUnit>> gDocFilter::select_units() {
    setting_value(setting_member(setting_member(Qapp::options / "ana", "alloc"), "miss_output"),
                  miss_output);
    std::vector<cRef<gDocUnit>> out;
    if (!class_text.empty() && class_units && class_text_is_full()) {
        auto take = [&](const gString& cls) {
            auto group = class_units->find(cls);
            if (group != class_units->end())
                for (const cRef<gDocUnit>& unit : group->second)
                    if (matches(unit))
                        out.push_back(unit);
        };
        take(class_text);
        if (!class_own_name.empty() && class_own_name != class_text)
            take(class_own_name);
    } else {
        each_unit([&](const cRef<gDocUnit>& unit) {
            if (matches(unit))
                out.push_back(unit);
        });
    }
    // A merge sort stays in bounds whatever the comparison does with odd locations.
    auto by = [&](auto less) { std::stable_sort(out.begin(), out.end(), less); };
    switch (sort_mode) {
    case sort_qname:
        by([](const cRef<gDocUnit>& a, const cRef<gDocUnit>& b) {
            return static_cast<const std::string&>(a->qname()) <
                   static_cast<const std::string&>(b->qname());
        });
        break;
    case sort_qname_nocase:
        by([](const cRef<gDocUnit>& a, const cRef<gDocUnit>& b) {
            return lower(a->qname()) < lower(b->qname());
        });
        break;
    case sort_location:
        by([](const cRef<gDocUnit>& a, const cRef<gDocUnit>& b) {
            return location_less(a->location, b->location);
        });
        break;
    case sort_code_location:
        by([](const cRef<gDocUnit>& a, const cRef<gDocUnit>& b) {
            return location_less(a->source_location(), b->source_location());
        });
        break;
    default:
        break;
    }
    return out;
}

std::shared_ptr<const gClassUnits> gDocFilter::group_by_class() {
    auto groups = std::make_shared<gClassUnits>();
    each_unit([&](const cRef<gDocUnit>& unit) {
        gString cls = unit->class_qname();
        if (!cls.empty())
            (*groups)[cls].push_back(unit);
    });
    return groups;
}
