// The style-definition scanner over a text in memory.
#pragma once

#include "baslen/gstring.h"
#include "baslen/scanskel.h"
#include "htm_scan.h"

class gHtmScan : public htm_scan {
public:
    explicit gHtmScan(int size) : htm_scan(size) {}
    gHtmScan(const gString& text, int size) : htm_scan(size) { text_.set(text); }
    ~gHtmScan() override = default;

    // Replaces the text and starts the scanner afresh.
    void set_text(const gString& text) {
        text_.set(text);
        reset();
    }

protected:
    // The next byte of the text; a CR right before an LF is dropped.
    int read_char() override;
    std::size_t read_chars(char* to, std::size_t room) override { return text_.read(to, room); }

private:
    gTextInput text_;
};
