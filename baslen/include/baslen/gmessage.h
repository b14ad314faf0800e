// A message text with its number; 0 marks an unnumbered message.
#pragma once

#include <iosfwd>

#include "baslen/gstring.h"

struct gMessage {
    gMessage(const gString& message) : text(message), code(0) {}
    gMessage(const char* message) : text(message), code(0) {}
    gMessage(int number, const gString& message) : text(message), code(number) {}

    bool numbered() const { return code != 0; }

    gString text;
    int code;
};

// The number (when there is one), a blank, the text.
std::ostream& operator<<(std::ostream& os, const gMessage& msg);
