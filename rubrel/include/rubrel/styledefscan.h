// The style definition scanner reading its characters from the text of one definition.
#pragma once

#include "baslen/gstring.h"
#include "baslen/scanskel.h"
#include "baslen/srcfile.h"
#include "ri_scan.h"

class gStyleDefScan : public ri_scan {
public:
    explicit gStyleDefScan(int size) : ri_scan(size) {}

    // Replaces the text and starts the scanner afresh.
    void set_text(const gString& text) {
        text_.set(text);
        reset();
    }
    // The file the text comes from, named in the locations of reports; it is not opened.
    void set_source(const gSrcFile& file) { infile_ = file; }

protected:
    int read_char() override {
        char c;
        return text_.read(&c, 1) == 1 ? static_cast<unsigned char>(c) : EOF;
    }
    std::size_t read_chars(char* to, std::size_t room) override { return text_.read(to, room); }

private:
    gTextInput text_;
};
