// State and helpers of the script preprocessor, which copies a script into a temporary file
// with its comment lines removed and its includes expanded between line markers.
#pragma once

#include "baslen/gstring.h"
#include "baslen/parse.h"

class mpre_scan_base : public gScanBase {
public:
    mpre_scan_base() = default;

protected:
    // Copies the file named by the directive text (blanks, then the name between quotes or
    // angle brackets) into the output between line markers; a file that cannot be read is
    // reported and leaves a single line break; one whose read fails, or that makes the copy
    // larger than the parser reads, throws gExcFatalErr naming it and why. next_line is the
    // line after the directive. A name with a NUL byte is a syntax error. Unless line_ends,
    // the script goes on after the directive on its line (a lone CR ended it), and a file that
    // cannot be read leaves nothing.
    void include_file(const char* directive, int length, int next_line, bool line_ends);
    // The length of the directive text up to the end of its file name.
    static int name_length(const char* directive);
    bool include_after_cr = false;  // the directive began after a lone CR, not at a line start
};
