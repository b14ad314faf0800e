// The style-definition scanner over a text in memory.
#pragma once

#include <sstream>

#include "baslen/gstring.h"
#include "htm_scan.h"

class gHtmScan : public htm_scan {
public:
    gHtmScan(const gString& text, int size) : htm_scan(size), in_(text) {}
    ~gHtmScan() override = default;

protected:
    // The next byte of the text; a CR right before an LF is dropped.
    int read_char() override;

private:
    std::istringstream in_;
};
