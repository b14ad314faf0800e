// The commands that take parameters, in scripts and in comments alike: command name (without
// its "@") to its formal parameter list.
#pragma once

#include "ana/cmdpar.h"
#include "ana/dbtables.h"

class gCmdDefTable : public gGlobalHash<cRef<gFParList>> {
public:
    // Fills the constant table once; a run's reset leaves it as it is.
    void init() override;
    void reset() override {}
};

extern gCmdDefTable& gCmdDefs;
