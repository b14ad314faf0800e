#include "dialogs/srcpat_special.h"

#include <initializer_list>
#include <utility>

#include "ana/qlattr.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "dialogs/srcpat_definition.h"
#include "dialogs/srcpat_subentries.h"
#include "project/shell.h"
#include "project/srcpat.h"

namespace {

using Keyword = std::pair<const char*, const char*>;  // keyword, target subentry

// Initializer lists do not own their elements, so a set must exist as long as its lists are read;
// subentry_set() keeps its sets as statics for that reason.
struct SubentrySet {
    std::initializer_list<const char*> subentries;
    std::initializer_list<Keyword> keywords;
};

const SubentrySet& subentry_set(gSpPageSpecial::Set set) {
    static const SubentrySet javadoc = {
        {"@author", "@exception", "@see", "@version", "@deprecated", "@since"},
        {{"@param", "@parameter"}, {"@return", "@return"}},
    };
    static const SubentrySet docpp = {
        {"@author", "@exception", "@see", "@version", "@name", "@type"},
        {{"@param", "@parameter"},
         {"@args", "@parameter"},
         {"@return", "@return"},
         {"@doc", "@description"},
         {"@memo", "@sline"}},
    };
    switch (set) {
    case gSpPageSpecial::Set::javadoc: return javadoc;
    case gSpPageSpecial::Set::docpp: return docpp;
    }
    return javadoc;
}

// The keyword list of a subentry, made (with the subentry) when missing.
cObj& kwd_of(cMapObj& subentries, const std::string& name) {
    cMapObj& record = subentries.submap(name);
    cRef<cObj> kwd = record / "kwd";
    // A value that is not a vector is replaced too, so callers can rely on a list. The record
    // keeps it alive after the local reference goes.
    if (!kwd || !kwd->is_vector()) {
        kwd = cRef<cObj>(new cVectorObj());
        record["kwd"] = kwd;
    }
    return *kwd;
}

void set_unit_template_order(const gStrList& order) {
    gQLAttributes.submap("unittpl").submap("UTPL_Default")["contents"] =
        make_strlist_value(order);
}

}  // namespace

void set_keyword_entry(cObj& kwd_list, const std::string& keyword,
                       const std::string& separators) {
    // Entry 0 is the keyword, entry 1 its separators. The first entry with the keyword is changed
    // and the search ends, so a repeated call adds no duplicate.
    for (cIterObj it = kwd_list.begin(); it.valid(); ++it) {
        if (cat::as_string(it.value() / 0) != keyword)
            continue;
        cRef<cObj> stored = it.value() / 1;
        if (std::string* s = cat::value_of<std::string>(stored)) {
            if (*s != separators) {
                *s = separators;
                stored->changed();
            }
        } else if (cat::is_void(stored) || !stored->convert(*cat::make_valobj(separators))) {
            it.value()[1] = cat::make_valobj(separators);
        }
        return;
    }
    add_kwd_entry(kwd_list, keyword, separators);
}

void remove_keyword_entry(cObj& kwd_list, const std::string& keyword) {
    auto* list = dynamic_cast<cVectorObj*>(&kwd_list);
    if (!list)
        return;
    int pos = 0;
    for (cIterObj it = list->begin(); it.valid(); ++it, ++pos)
        if (cat::as_string(it.value() / 0) == keyword) {
            // Returning at once keeps the iterator from being used after the list has shrunk; a
            // second entry with the same keyword would stay.
            list->erase(pos, 1);
            return;
        }
}

// Built once, on the first call. The separator @_qlsub goes before every name but the first, so 16
// names give 31 entries, beginning @_qlhdl, @_qlsub, @name.
const gStrList& extended_subentry_order() {
    static const gStrList order = [] {
        gStrList l;
        bool first = true;
        for (const char* name :
             {"@_qlhdl", "@name", "@sline", "@deprecated", "@description", "@declaration",
              "@type", "@heritage", "@parameter", "@return", "@exception", "@comment", "@see",
              "@author", "@version", "@since"}) {
            if (!first)
                l.push_back(cRef<gString>(new gString("@_qlsub")));
            first = false;
            l.push_back(cRef<gString>(new gString(name)));
        }
        return l;
    }();
    return order;
}

gSpPageSpecial::gSpPageSpecial(gSpPage1& definition, gSpPage3& subentries)
    : definition_(definition), subentries_(subentries) {
    apply(false);
}

// Records the flag only; the pattern 'spt_2star' is made or deleted when apply(true) runs.
void gSpPageSpecial::set_2star(bool on) {
    flag_2star_ = on ? 1 : 0;
    set_modified();
}

void gSpPageSpecial::set_3slash(bool on) {
    flag_3slash_ = on ? 1 : 0;
    set_modified();
}

void gSpPageSpecial::set_pattern(const char* name, bool on) {
    cMapObj& patterns = definition_.patterns();
    if (on) {
        cRef<cMapObj> record(new cMapObj());
        init_srcpat_fields(*record, 0);
        patterns[name] = cRef<cObj>(record);
    } else {
        patterns.datamap().delitem(cat::make_valobj(name));
        // The Definition page must not stay on a pattern that is gone, so the first remaining one,
        // or none, is selected.
        if (definition_.selected_pattern() == name) {
            const std::vector<std::string> names = definition_.pattern_names();
            definition_.select_pattern(names.empty() ? "" : names.front());
            return;
        }
    }
    definition_.show_pattern_keywords();
}

void gSpPageSpecial::add_set(Set set) {
    const SubentrySet& s = subentry_set(set);
    cMapObj& subentries = definition_.subentries();
    for (const char* name : s.subentries) {
        // A subentry that already exists loses its keywords here and starts again with its own
        // name as the only one.
        subentries.submap(name)["kwd"] = cRef<cObj>(new cVectorObj());
        set_keyword_entry(kwd_of(subentries, name), name, "");
    }
    for (const Keyword& k : s.keywords)
        set_keyword_entry(kwd_of(subentries, k.second), k.first, "");
    definition_.show_subentry_keywords();
    for (const char* name : s.subentries)
        subentries_.add_to_all_unittypes(name);
    subentries_.refresh_subentries();
    set_unit_template_order(extended_subentry_order());
    set_modified();
}

void gSpPageSpecial::remove_set(Set set) {
    const SubentrySet& s = subentry_set(set);
    cMapObj& subentries = definition_.subentries();
    for (const char* name : s.subentries)
        subentries.datamap().delitem(cat::make_valobj(name));
    // @param, for instance, leaves the list of @parameter while that subentry stays. The void test
    // is needed because kwd_of() would create a missing subentry.
    for (const Keyword& k : s.keywords)
        if (!cat::is_void(subentries / k.second))
            remove_keyword_entry(kwd_of(subentries, k.second), k.first);
    if (cat::is_void(subentries / definition_.selected_subentry())) {
        const std::vector<std::string> names = definition_.subentry_names();
        definition_.select_subentry(names.empty() ? "" : names.front());
    } else {
        definition_.show_subentry_keywords();
    }
    for (const char* name : s.subentries)
        subentries_.remove_from_all_unittypes(name);
    subentries_.refresh_subentries();
    set_unit_template_order(default_subentry_order());
    set_modified();
}

bool gSpPageSpecial::apply(bool save) {
    cMapObj& ana = Qapp::options.submap("ana");
    if (!save) {
        flag_2star_ = cfg::get_int(ana / "spt_2star", flag_2star_);
        flag_3slash_ = cfg::get_int(ana / "spt_3slash", flag_3slash_);
        return true;
    }
    set_pattern("spt_3slash", flag_3slash_ != 0);
    set_pattern("spt_2star", flag_2star_ != 0);
    // Both calls run before the test, since a || over the calls themselves would skip the second
    // when the first reports a change.
    const bool a = cfg::put_int(ana, "spt_2star", flag_2star_);
    const bool b = cfg::put_int(ana, "spt_3slash", flag_3slash_);
    if (a || b)
        set_project_modified();
    // The page comes after page "Definition" in the sheet's apply order.
    definition_.store_patterns();
    return true;
}
