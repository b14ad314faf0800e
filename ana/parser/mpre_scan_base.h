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
    // line after the directive. A name with a NUL byte is a syntax error.
    void include_file(const char* directive, int length, int next_line);
};
