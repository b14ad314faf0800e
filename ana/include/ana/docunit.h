// The documentation unit as the tree, the name table and the reference lookup need it: a
// node with a qualified name, flags, a bookmark and the heading numbers it was placed at.
// The unit kinds derive from it.
#pragma once

#include <list>
#include <map>

#include "ana/docnode.h"
#include "ana/names.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

class gDocUnit : public gDocNode {
public:
    enum flag_bits { f_reftarget = 1, f_index = 2, f_print = 4, f_online = 8, f_s = 16,
                     f_all = 31 };

    gDocUnit() = default;
    gDocUnit(const gStrList& parts, const gString& sep) : name_parts(parts), separator(sep) {}

    // The name parts joined with the separator.
    gString qualified_name() const;
    virtual gString bookmark() const { return bookmark_; }
    // Sets bookmark_name and bookmark together.
    void set_bookmark(const gBkmk& b) {
        bookmark_name = b.name;
        bookmark_ = b.bookmark;
    }
    // "undefined" for an attribute never set.
    gString getattr(const gString& name) const;
    void setattr(const gString& name, const gString& value) { attributes[name] = value; }

    int flags = f_all;
    gStrList name_parts;
    gString separator;
    std::map<gString, gString> attributes;
    gLoc location;
    gString bookmark_name;
    gHdlNumbers numbers;

protected:
    gString bookmark_;
};

// The units of one name.
class gUnitList : public cShared, public std::list<cRef<gDocUnit>> {
public:
    gUnitList() = default;
    virtual ~gUnitList() = default;
};
