// State and helpers of the transformation-script scanner ss_scan (rules in ss_l.l).
#pragma once

#include "baslen/gstring.h"
#include "baslen/parse.h"

class ss_scan_base : public gScanBase {
public:
    ss_scan_base() = default;
    ~ss_scan_base() override;

    // Ends the input, dropping a token value that no parser took.
    int wrap() override;

protected:
    // Hands a new string value to the parser with token t.
    int deliver(int t, gString&& value);
    int deliver_flag(int t, bool value);
    // Value of a bracketed context path: the text inside, without its blanks.
    static gString context_value(const char* text, int length);
    // Value of a quoted string: the text inside, each backslash-quote pair a quote.
    static gString string_value(const char* text, int length);
    // A single character; a zero byte ends the input.
    static int single(char c);

private:
    bool owns_word_ = false;  // the value word holds a string of this scanner
};
