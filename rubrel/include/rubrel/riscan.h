// State of the style definition scanner ri_scan (rules in riscan.l).
#pragma once

#include "baslen/gstring.h"
#include "baslen/parse.h"

class ri_scan_base : public gScanBase {
public:
    ri_scan_base() = default;
    // Clears the parameter depth and the pending meta call.
    void reset() override;
    // The line the text starts on, for the locations of reports.
    void set_line(int line) { line_ = line; }

protected:
    // Token values of the rules; 0 (no token) where a report drops the text.
    int control_symbol(const char* text);
    int hex_char(const char* text);
    int control_word(const char* text);
    int control_word_param(const char* text);
    int number(const char* text);
    int text_token(const char* text);
    int meta(const char* text);
    int meta_call(const char* text);
    // "(" after a meta call opens its list; otherwise it is text.
    int open_paren();
    int close_paren();
    int unrecognized(const char* text);

    int param_depth_ = 0;
    bool after_meta_call_ = false;
};

namespace RTF {
// Forgets the unsupported keywords already reported; each run reports them once.
void reset_unsupported_keywords();
}  // namespace RTF
