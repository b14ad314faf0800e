// The comment scanner as the comment parser reads it.
#pragma once

#include "doc_scan.h"

// Moves each token's value from the scanner's slot into the parser's word: a text as a
// gPString whose one reference the parser owns, a keyword as a pointer the keyword table
// keeps.
class doc_parse_scan : public doc_scan {
public:
    using doc_scan::doc_scan;
    int lex() override;
    // Only the token values differ: the input is the generated scanner's own.
    bool block_input() const override { return true; }
};
