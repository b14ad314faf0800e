/*
 * Builds the default keyword tables for documentation units and their subentries as nested maps,
 * and classifies subentry names by fixed lists. A kwd vector holds pairs, each a vector of a
 * keyword and its separators. The unit builder fills whole records through init_srcpat_fields,
 * while the subentry builder sets just the kwd vector. Both write into the map they are given.
 */
#include "project/srcpat.h"

#include <initializer_list>

#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

cRef<cObj> new_vector() { return cRef<cObj>(new cVectorObj()); }

// The comparison is exact, so "@Return" does not match "@return".
bool one_of(const std::string& name, std::initializer_list<const char*> names) {
    if (name.empty() || name[0] != '@')
        return false;
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

struct Pattern {
    const char* name;
    const char* unittype;
    std::initializer_list<const char*> keywords;
};

struct Subentry {
    const char* name;
    std::initializer_list<const char*> at_keywords;
    const char* word;  // with the separator ":"; null for none
};

}  // namespace

// Appends without looking for an equal pair, so a repeated call with the same keyword adds a
// second one.
void add_kwd_entry(cObj& kwd_list, const std::string& keyword, const std::string& separators) {
    cRef<cObj> entry = new_vector();
    entry->append(cat::make_valobj(keyword));
    entry->append(cat::make_valobj(separators));
    kwd_list.append(entry);
}

void init_srcpat_fields(cMapObj& record, int idspec) {
    record.clear();
    record["kwd"] = new_vector();
    record["attr"] = cRef<cObj>(new cMapObj());
    record["idspec"] = cat::make_valobj(idspec);
    record["slspec"] = cat::make_valobj(0);
    record["slsep"] = cat::make_valobj("");
}

void init_kwd_list(cMapObj& record) {
    record.clear();
    record["kwd"] = new_vector();
}

bool is_std_subentry(const std::string& name) {
    return one_of(name, {"@description", "@declaration", "@parameter", "@return", "@heritage",
                         "@sline", "@comment"});
}

// A subset of the names that is_std_subentry accepts.
bool is_auto_subentry(const std::string& name) {
    return one_of(name, {"@declaration", "@heritage", "@description"});
}

void build_default_srcpat_unit(cMapObj& patterns) {
    static const Pattern table[] = {
        {"spt_class", "class", {"@class", "@c"}},
        {"spt_function", "function", {"@function", "@f"}},
        {"spt_member", "member", {"@member"}},
        {"spt_method", "method", {"@method", "@m"}},
        {"spt_event", "event", {"@event", "@e"}},
        {"spt_property", "property", {"@property", "@p"}},
        {"spt_type", "type", {"@type", "@t"}},
        {"spt_var", "var", {"@var", "@v"}},
        {"spt_unit", "unit", {"@unit", "@u"}},
        {"spt_text", "text", {"@text", "@x"}},
    };
    for (const Pattern& p : table) {
        patterns[p.name] = cRef<cObj>(new cMapObj());
        cMapObj& record = patterns.submap(p.name);
        init_srcpat_fields(record, 0);
        record.submap("attr")["UNITTYPE"] = cat::make_valobj(p.unittype);
        // The temporary reference ends with this line, but the record still holds the vector and
        // so keeps kwd valid. For spt_class the loop then appends ("@class", "") and ("@c", "").
        cObj& kwd = *(record / "kwd");
        for (const char* k : p.keywords)
            add_kwd_entry(kwd, k, "");
    }
}

void build_default_srcpat_subentry(cMapObj& subentries) {
    static const Subentry table[] = {
        {"@description", {"@description", "@des"}, "Description"},
        {"@declaration", {"@declaration", "@dec"}, "Deklaration"},
        {"@sline", {"@sline", "@sli"}, nullptr},
        {"@parameter", {"@parameter", "@par"}, "Parameter"},
        {"@return", {"@return", "@ret"}, "Return"},
        {"@heritage", {"@heritage", "@her"}, "Basis"},
        {"@comment", {"@comment", "@com"}, "See also"},
    };
    // The first pass puts an empty kwd vector under each name, so the second appends to fresh
    // lists and a repeated call does not double the pairs.
    for (const Subentry& s : table)
        subentries.submap(s.name)["kwd"] = new_vector();
    for (const Subentry& s : table) {
        cObj& kwd = *(subentries.submap(s.name) / "kwd");
        for (const char* k : s.at_keywords)
            add_kwd_entry(kwd, k, "");
        // @description ends up with three pairs, the last being ("Description", ":"); @sline has
        // no word and gets two.
        if (s.word)
            add_kwd_entry(kwd, s.word, ":");
    }
}
