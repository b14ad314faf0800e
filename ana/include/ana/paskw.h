// Pascal/Delphi keyword table of the scanner.
#pragma once

#include "ana/dbtables.h"

// Lower-case keyword -> token of the declaration grammar; filled by init, kept by reset.
class gPasKeywordTable : public gGlobalHash<int> {
public:
    void init() override;
    void reset() override {}
};

extern gPasKeywordTable gPasKeywords;
