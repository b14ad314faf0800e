// State and helpers of the help-map scanner hm_scan (rules in hmscan.l).
#pragma once

#include <vector>

#include "baslen/gstring.h"
#include "baslen/parse.h"

class hm_scan_base : public gScanBase {
public:
    hm_scan_base() = default;
    ~hm_scan_base() override;

    // Empties the condition stack; the scanner itself returns to a line start.
    void reset() override;
    // Ends the input, dropping a token value that no parser took.
    int wrap() override;

    // The value of a number's text: its sign, base 16 after "0x", base 8 after a leading
    // 0, else base 10, up to the first character that is no digit of the base.
    static int number_value(const char* text);

protected:
    // Remembers the condition a comment or URL is entered from.
    void push_condition(int cond) { conditions_.push_back(cond); }
    // The remembered condition; the first one when none is left.
    int pop_condition();

    int name_token(const char* text, int length);
    int number_token(const char* text);
    int url_token(const char* text);

private:
    void drop_value();
    std::vector<int> conditions_;
    bool last_owned_ = false;  // the value word holds a string of this scanner
};
