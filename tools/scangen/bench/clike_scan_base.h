// Base of the benchmark scanner: reads any C stream it is given.
#pragma once

#include <cstdio>

#include "baslen/parse.h"

class clike_scan_base : public gScanBase {
public:
    // The caller keeps ownership of the stream.
    void use_stream(FILE* f) {
        close_infile();
        in_ = f;
    }
    void drop_stream() { in_ = nullptr; }
};
