// The least of the documentation units that the database tables need: a counted,
// polymorphic record. The unit classes derive from it.
#pragma once

#include <list>

#include "baslen/gstring.h"
#include "core/cref.h"

class gDocUnit : public cShared {
public:
    gDocUnit() = default;
    gDocUnit(const gDocUnit&) : cShared() {}
    gDocUnit& operator=(const gDocUnit&) = delete;
    virtual ~gDocUnit() = default;
};

// The units of one name.
class gUnitList : public cShared, public std::list<cRef<gDocUnit>> {
public:
    gUnitList() = default;
    virtual ~gUnitList() = default;
};
