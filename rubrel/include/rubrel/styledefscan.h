// The style definition scanner reading its characters from the text of one definition.
#pragma once

#include <sstream>

#include "baslen/gstring.h"
#include "baslen/srcfile.h"
#include "ri_scan.h"

class gStyleDefScan : public ri_scan {
public:
    explicit gStyleDefScan(int size) : ri_scan(size) {}

    // Replaces the text and starts the scanner afresh.
    void set_text(const gString& text) {
        stream_.clear();
        stream_.str(text);
        reset();
    }
    // The file the text comes from, named in the locations of reports; it is not opened.
    void set_source(const gSrcFile& file) { infile_ = file; }

protected:
    int read_char() override {
        int c = stream_.get();
        if (c == '\r' && stream_.peek() == '\n')
            c = stream_.get();
        return c == std::char_traits<char>::eof() ? EOF : static_cast<unsigned char>(c);
    }

private:
    std::istringstream stream_;
};
