// Words for code-element facts (unit-type names, base relations) and the class hierarchies
// that the declaration parsers record, with the writer of a class's hierarchy block.
#pragma once

#include <list>

#include "ana/dbtables.h"
#include "ana/docnode.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/cref.h"

// "" for anything but a single unit-type bit or 0.
gString unittype_name(int type);
// Case counts; 0 for "undefined" and every unknown text.
int unittype_from_name(const gString& name);

class gBaseSpec : public cShared {
public:
    enum { f_public = 1, f_protected = 2, f_private = 4, f_virtual = 8 };

    gBaseSpec() = default;
    gBaseSpec(const gString& base_name, int base_flags) : name(base_name), flags(base_flags) {}
    gBaseSpec(const gBaseSpec& o) : cShared(), name(o.name), flags(o.flags) {}
    gBaseSpec& operator=(const gBaseSpec& o) {
        name = o.name;
        flags = o.flags;
        return *this;
    }
    virtual ~gBaseSpec() = default;

    gString decl_text() const;
    // The relation as the project's VISIBILITY and VIRTUALITY values word it.
    gString attr_text() const;

    gString name;
    int flags = 0;
};

class gBaseClause : public cShared {
public:
    gBaseClause() = default;
    virtual ~gBaseClause() = default;

    gString decl_text() const;

    std::list<gBaseSpec> specs;
};

gString hieraprop_text(const gBaseSpec& spec, int level);

class gClassHierarchy {
public:
    gClassHierarchy() = default;
    gClassHierarchy(const gClassHierarchy&) = delete;
    gClassHierarchy& operator=(const gClassHierarchy&) = delete;

    void add_base_classes(const gString& class_name, const cRef<gBaseClause>& clause);
    // up and down: -2 not set, -1 all levels, 0 none, n levels.
    gStrList class_hierarchy(const gString& class_name, const gHdlNumbers& place, int up,
                             int down) const;

    gGlobalHash<cRef<gBaseClause>> bases;
    gGlobalHash<cRef<gBaseClause>> derived;

private:
    int depth(const gString& name, int up, std::list<gString>& path) const;
    void base_lines(const gString& name, const gHdlNumbers& place, int level,
                    std::list<gString>& path, gStrList& out) const;
    void child_lines(const gString& name, const gHdlNumbers& place, int down, int level,
                     std::list<gString>& path, gStrList& out) const;
};

extern gClassHierarchy g_base_clauses;
extern gClassHierarchy g_pas_base_clauses;
