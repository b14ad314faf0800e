// The template tree of the database: section templates ("secttpl"), unit templates
// ("unittpl") and table templates ("table"), with the defaults every run starts from.
#pragma once

#include "baslen/globalobj.h"
#include "baslen/gstrlist.h"
#include "core/cmap.h"

class gQLAttributeTree : public gGlobalObj, public cMapObj {
public:
    gQLAttributeTree() = default;
    gQLAttributeTree(const gQLAttributeTree&) = delete;
    gQLAttributeTree& operator=(const gQLAttributeTree&) = delete;

    // Builds "STPL_Default", "UTPL_Default" and the empty "table" map.
    void init() override;
    // Drops every template, the script's and the defaults, then builds the defaults again.
    void reset() override;
};

extern gQLAttributeTree& gQLAttributes;

// The 15 elements of the default unit layout, built on first use and kept.
const gStrList& default_subentry_order();

// A new value object of the "gstrlist" type holding list.
cRef<cObj> make_strlist_value(const gStrList& list);
