// The comment scanner as the comment parser reads it.
#pragma once

#include "baslen/gstring.h"
#include "baslen/scanskel.h"
#include "baslen/srcfile.h"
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
    // Reads text in place of a file from here on, its messages at file from line on; a file
    // given later is read again.
    void set_text(const gString& text, const gSrcFile& file, int line);

protected:
    // Without an open file the scanner asks here for its input: the text, when one is set.
    std::size_t read_chars(char* to, std::size_t room) override;

private:
    gTextInput text_;
};
