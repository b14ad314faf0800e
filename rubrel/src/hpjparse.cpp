/*
 * Collects the sections of a project from pieces handed over by raw pointer. The helpers own and
 * free what they are given, except that add_entry passes its section back for further use.
 */
#include "rubrel/hpjparse.h"

#include <memory>

void hp_parse_base::store_section(gHpjSection* section) {
    std::unique_ptr<gHpjSection> s(section);
    // Without a project the section is just freed.
    if (project_)
        (*project_)[s->name] = s->entries;
}

// A null value gives an empty string.
gHpjEntry* hp_parse_base::make_entry(gString* key, gString* value) {
    std::unique_ptr<gString> k(key);
    std::unique_ptr<gString> v(value);
    return new gHpjEntry{*k, v ? *v : gString()};
}

gHpjSection* hp_parse_base::add_entry(gHpjSection* section, gHpjEntry* entry) {
    std::unique_ptr<gHpjEntry> e(entry);
    // A key met again keeps the case it was first written with.
    section->entries[e->key] = e->value;
    return section;
}

gHpjSection* hp_parse_base::new_section(gString* name) {
    std::unique_ptr<gString> n(name);
    return new gHpjSection{*n, gHpjEntries()};
}
