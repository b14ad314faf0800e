// The C escapes that the generators' input files share.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace qltools {

enum class EscapeFault { none, no_hex_digits, octal_too_large, unknown };

struct Escape {
    int value = 0;
    EscapeFault fault = EscapeFault::none;
};

// Decodes the escape whose first character (the one after the backslash) is at pos, which
// must lie inside text, and moves pos past it. \x takes up to two hexadecimal digits, an octal
// escape up to three digits; an unknown escape stands for its own character.
inline Escape decode_escape(std::string_view text, std::size_t& pos) {
    const char c = text[pos++];
    switch (c) {
    case 'n': return {'\n'};
    case 't': return {'\t'};
    case 'r': return {'\r'};
    case 'f': return {'\f'};
    case 'v': return {'\v'};
    case 'a': return {'\a'};
    case 'b': return {'\b'};
    case '\\':
    case '\'':
    case '"':
    case '?':
        return {c};
    case 'x': {
        int v = 0, digits = 0;
        while (digits < 2 && pos < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[pos]))) {
            const char h = text[pos++];
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(h))
                              ? h - '0'
                              : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
            ++digits;
        }
        return {v, digits == 0 ? EscapeFault::no_hex_digits : EscapeFault::none};
    }
    default:
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            for (int digits = 1;
                 digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7'; ++digits)
                v = v * 8 + (text[pos++] - '0');
            return {v, v > 255 ? EscapeFault::octal_too_large : EscapeFault::none};
        }
        return {static_cast<unsigned char>(c), EscapeFault::unknown};
    }
}

}  // namespace qltools
