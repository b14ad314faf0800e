#include "rubrel/rtfescape.h"

#include <string>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

void replace_all(gString& text, const std::string& what, const std::string& by) {
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos;
         pos += by.size())
        text.replace(pos, what.size(), by);
}

}  // namespace

gString& rtf_escape(gString& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c >= 128) {
            out += "\\'";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    text.assign(out);
    return text;
}

gString& rtf_unescape(gString& text) {
    for (std::size_t pos = text.find("\\'"); pos != std::string::npos;
         pos = text.find("\\'", pos)) {
        if (pos + 3 < text.size() && (pos == 0 || text[pos - 1] != '\\')) {
            int v = hex_digit(text[pos + 2]) * 16 + hex_digit(text[pos + 3]);
            text.replace(pos, 4, 1, static_cast<char>(v));
        } else {
            ++pos;
        }
    }
    replace_all(text, "\\{", "{");
    replace_all(text, "\\}", "}");
    replace_all(text, "\\\\", "\\");
    return text;
}
