// A help project file as the help compiler reads it: sections of "key=value" lines, and the
// working state of its parser hp_parse (grammar in hpjparse.y).
#pragma once

#include <map>

#include "baslen/gstring.h"
#include "baslen/parse.h"

struct gLessNoCase {
    bool operator()(const gString& a, const gString& b) const { return a.compare_i(b) < 0; }
};

// Key to value; the value keeps the "=" that separated it from its key. Keys compare
// without regard to case and keep the case they were first stored with.
using gHpjEntries = std::map<gString, gString, gLessNoCase>;
// Section name ("[OPTIONS]": brackets kept, blanks removed, upper case) to its entries.
using gHpjProject = std::map<gString, gHpjEntries>;

struct gHpjSection {
    gString name;
    gHpjEntries entries;
};

struct gHpjEntry {
    gString key;
    gString value;
};

class hp_parse_base : public gParseBase {
public:
    hp_parse_base() = default;

    // The project that receives the sections; not owned, set before parsing.
    void project(gHpjProject* p) { project_ = p; }

protected:
    // The actions own the values they are given.
    void store_section(gHpjSection* section);
    gHpjEntry* make_entry(gString* key, gString* value);
    gHpjSection* add_entry(gHpjSection* section, gHpjEntry* entry);
    gHpjSection* new_section(gString* name);

private:
    gHpjProject* project_ = nullptr;
};
