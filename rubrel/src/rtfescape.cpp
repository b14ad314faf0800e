#include "rubrel/rtfescape.h"

#include <array>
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

// The code point of the well-formed UTF-8 sequence of two to four bytes at `at`, with its
// length in `n`; -1 when the bytes there are no such sequence.
long utf8_code_point(const gString& text, std::size_t at, std::size_t& n) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    unsigned char lo = 0x80, hi = 0xbf;  // range of the second byte
    long cp;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return -1;
    }
    if (at + n > text.size() || byte(at + 1) < lo || byte(at + 1) > hi)
        return -1;
    for (std::size_t i = 1; i < n; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return -1;
        cp = (cp << 6) | (byte(at + i) & 0x3f);
    }
    return cp;
}

void append_hex_byte(std::string& out, unsigned c) {
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[(c >> 4) & 15];
    out += digits[c & 15];
}

// "\uN?" with N as RTF's signed 16-bit number; "?" is what readers without Unicode show.
void append_unicode(std::string& out, long unit) {
    out += "\\u" + std::to_string(unit > 32767 ? unit - 65536 : unit) + "?";
}

}  // namespace

namespace {

// The characters that rtf_escape writes otherwise.
const std::array<bool, 256> escape_special = [] {
    std::array<bool, 256> t{};
    t['\\'] = t['{'] = t['}'] = true;
    for (int c = 128; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = true;
    return t;
}();

std::size_t first_special(const gString& text) {
    std::size_t first = 0;
    while (first < text.size() && !escape_special[static_cast<unsigned char>(text[first])])
        ++first;
    return first;
}

}  // namespace

bool rtf_escape_changes(const gString& text) {
    return first_special(text) != text.size();
}

// A UTF-8 character up to U+00FF becomes its code page byte, one beyond it "\u"; any other
// byte of 128 or more is taken as a code page byte as it stands.
gString& rtf_escape(gString& text) {
    // Most text needs nothing: it is left as it is, and otherwise only from its first
    // character that does.
    const std::size_t first = first_special(text);
    if (first == text.size())
        return text;
    std::string out;
    out.reserve(text.size() + 16);
    out.append(text, 0, first);
    for (std::size_t at = first; at < text.size(); ++at) {
        const char ch = text[at];
        auto c = static_cast<unsigned char>(ch);
        std::size_t n = 0;
        const long cp = c >= 128 ? utf8_code_point(text, at, n) : -1;
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (cp >= 0) {
            if (cp <= 0xff) {
                append_hex_byte(out, static_cast<unsigned>(cp));
            } else if (cp <= 0xffff) {
                append_unicode(out, cp);
            } else {
                append_unicode(out, 0xd800 + ((cp - 0x10000) >> 10));
                append_unicode(out, 0xdc00 + ((cp - 0x10000) & 0x3ff));
            }
            at += n - 1;
        } else if (c >= 128) {
            append_hex_byte(out, c);
        } else {
            out += ch;
        }
    }
    text.assign(out);
    return text;
}

namespace {

// Windows-1252 at 0x80 to 0x9f; 0 where it has no character.
const unsigned short high[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The byte of cp in Windows-1252 at 0x80 to 0x9f; 0 when it has none there.
unsigned char high_byte(long cp) {
    for (unsigned i = 0; i < 32; ++i)
        if (high[i] && high[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The text with each UTF-8 character put as the one byte that byte_of gives its code point,
// or as it is where byte_of gives -1; any other byte stays as it is.
template <class ByteOf>
gString each_letter(const gString& text, ByteOf byte_of) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t n = 0;
        const long cp = c >= 128 ? utf8_code_point(text, at, n) : -1;
        if (cp < 0) {
            out += text[at];
            continue;
        }
        if (const int byte = byte_of(cp); byte >= 0)
            out += static_cast<char>(byte);
        else
            out.append(text, at, n);
        at += n - 1;
    }
    return gString(out);
}

}  // namespace

gString code_page_letters(const gString& text, bool& lacking) {
    lacking = false;
    return each_letter(text, [&lacking](long cp) {
        if (const unsigned char byte = high_byte(cp))
            return static_cast<int>(byte);
        lacking = lacking || cp < 0xa0 || cp > 0xff;
        return -1;
    });
}

gString ansi_text(const gString& text) {
    return each_letter(text, [](long cp) {
        if (cp >= 0xa0 && cp <= 0xff)
            return static_cast<int>(cp);
        if (const unsigned char byte = high_byte(cp))
            return static_cast<int>(byte);
        return static_cast<int>('?');
    });
}

gString& rtf_unescape(gString& text) {
    // Every escape starts with a backslash.
    if (text.find('\\') == std::string::npos)
        return text;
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

gString rtf_marks_escaped(const gString& text) {
    gString out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}
