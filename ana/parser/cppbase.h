// The base clauses of the C/C++ classes as the declaration parser reads them, kept by class
// name for the class hierarchy.
#pragma once

#include <list>

#include "ana/dbtables.h"
#include "baslen/gstring.h"
#include "core/cref.h"

// One base class with its access bits: 1 public, 2 protected, 4 private, 8 virtual.
class gBaseSpec : public cShared {
public:
    gBaseSpec(const gString& base_name, int access_flags) : name(base_name), flags(access_flags) {}
    virtual ~gBaseSpec() = default;
    // "public virtual B"
    gString decl_text() const;

    gString name;
    int flags;
};

class gBaseClause : public cShared {
public:
    virtual ~gBaseClause() = default;
    // The bases joined with ", "; empty without bases.
    gString decl_text() const;

    std::list<cRef<gBaseSpec>> specs;
};

class gBaseClauseTable : public gGlobalHash<cRef<gBaseClause>> {
public:
    // The clause of a class, replacing one entered before under that name.
    void add_base_classes(const gString& class_name, const cRef<gBaseClause>& clause);
};

extern gBaseClauseTable g_base_clauses;
