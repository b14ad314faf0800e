// The parameter model of command calls: what a command accepts (gFParList) and what one call
// gives (gActParList), with the two checks that hold a call against its command.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

using gParKind = std::int32_t;

namespace ParKind {
constexpr gParKind simple = 0;
constexpr gParKind list = 1;
constexpr gParKind predicate = 2;
constexpr gParKind text = 3;
}  // namespace ParKind

// The printable name of a kind; an unknown kind is reported as an internal error and
// yields an empty string.
gString par_kind_name(gParKind kind);

struct gFPar {
    gParKind kind = ParKind::simple;
    bool optional = false;
};

struct gFOption {
    gString name;
    // An empty set accepts any value.
    std::set<gString> values;
};

// One condition of a predicate: its values and whether it is "==" (true) or "!=" (false).
struct gFilterEntry {
    std::set<gString> values;
    bool include = true;
};
using gFilterMap = std::map<gString, gFilterEntry>;

// Sets the condition of name to the values of the list; answers the map.
gFilterMap& filter_map_add(gFilterMap& map, const gString& name, const gStrList& values,
                           bool equal);

struct gOption {
    gString name;
    gString value;
    gLoc place = gLoc();  // where the call gave it; set by set_option
};

class gActPar {
public:
    gActPar() = default;
    gActPar(const gString& word) : text(word) {}
    gActPar(const gStrList& items, gParKind par_kind) : kind(par_kind), values(items) {}
    gActPar(const gFilterMap& conditions) : kind(ParKind::predicate), predicates(conditions) {}

    gParKind kind = ParKind::simple;
    gString text;
    gStrList values;
    gFilterMap predicates;
};

class gActParList {
public:
    std::size_t count() const { return positional.size(); }
    // Counted from 1.
    gActPar& at(std::size_t number) { return positional.at(number - 1); }
    const gActPar& at(std::size_t number) const { return positional.at(number - 1); }
    const gString& text_at(std::size_t number) const { return at(number).text; }
    void append(const gActPar& par) { positional.push_back(par); }
    // An option given twice is reported (INFO) and the later value counts.
    void set_option(const gOption& opt, const gSrcFile& file, int line);
    // Empty when the call did not give the option.
    gString option(const gString& name) const;
    // Where the call gave the option; line 0 when it did not.
    gLoc option_place(const gString& name) const;

    std::vector<gActPar> positional;
    std::map<gString, gOption> options;
};

class gFParList : public cShared {
public:
    gFParList() = default;
    gFParList(std::size_t copies, const gFPar& par) : positional(copies, par) {}
    explicit gFParList(const gFPar& par) : positional(1, par) {}
    gFParList(const gFParList&) = delete;
    gFParList& operator=(const gFParList&) = delete;

    void append(const gFPar& par) { positional.push_back(par); }
    // Replaces an option of the same name.
    gFParList& add_option(const gFOption& opt);

    // May turn a simple actual parameter into a one-item list where a list is expected.
    bool check_positional(gActParList& args, const gLoc& where) const;
    bool check_options(const gActParList& args, const gLoc& where) const;

    std::vector<gFPar> positional;
    std::map<gString, gFOption> options;
};
