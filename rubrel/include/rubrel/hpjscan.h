// Token helpers of the help project scanner hp_scan (rules in hpjscan.l).
#pragma once

#include "baslen/parse.h"

class hp_scan_base : public gScanBase {
public:
    hp_scan_base() = default;

protected:
    // Each token carries a new text that the parser owns from then on.
    int section_token(const char* text);
    int key_token(const char* text);
    int text_token(const char* text);
    // Reports a character that no other rule takes; the scan goes on after it.
    void unrecognized(const char* text);
};
