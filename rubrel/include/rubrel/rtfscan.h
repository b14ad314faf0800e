// State of the RTF document template scanner rr_scan (rules in rtfscan.l).
#pragma once

#include "baslen/parse.h"

class rr_scan_base : public gScanBase {
public:
    rr_scan_base() = default;
    // Back to the first line of a new input.
    void reset() override;
};
