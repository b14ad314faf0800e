#include "baslen/gstring.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>

namespace {

// Marks (high bit of the byte) the white space and the blanks among the eight characters at p.
void white_and_blanks(const char* p, std::uint64_t& white, std::uint64_t& blanks) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t low7 = 0x7f * ones;
    constexpr std::uint64_t high = 0x80 * ones;
    // Byte by byte on the low seven bits, which carry nothing into the next byte: a high
    // bit marks a blank or a character from tab to carriage return.
    const std::uint64_t h = x & low7;
    const std::uint64_t blank = ~((h ^ (0x20 * ones)) + low7);
    const std::uint64_t control = (h + 0x77 * ones) & ~(h + 0x72 * ones);
    white = (blank | control) & ~x & high;
    blanks = blank & ~x & high;
}

// How many marked characters (see above) come before the first white one (8: none is).
int before_first_white(std::uint64_t white) {
    if (white == 0)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(white) / 8;
    else
        return std::countl_zero(white) / 8;
}

// How many of the eight characters at p come before the first white space (8: none is).
int word_bytes(const char* p) {
    std::uint64_t white, blanks;
    white_and_blanks(p, white, blanks);
    return before_first_white(white);
}

// The mark of the last of eight characters in a word read from memory.
constexpr std::uint64_t last_byte_mark =
    std::endian::native == std::endian::little ? std::uint64_t{0x80} << 56 : std::uint64_t{0x80};

bool is_upper_ascii(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower_ascii(char c) { return c >= 'a' && c <= 'z'; }
char lower_ascii(char c) { return is_upper_ascii(c) ? char(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return is_lower_ascii(c) ? char(c - 'a' + 'A') : c; }

bool separate_at(const gString& s, std::string::size_type pos, cRef<gString>& head,
                 cRef<gString>& tail) {
    if (pos == std::string::npos)
        return false;
    head = new gString(s.substr(0, pos));
    tail = new gString(s.substr(pos + 1));
    return true;
}

}  // namespace

gString& gString::wsp_rmleft() {
    size_type i = 0;
    while (i < size() && is_wsp((*this)[i]))
        ++i;
    erase(0, i);
    return *this;
}

gString& gString::wsp_rmright() {
    size_type n = size();
    while (n > 0 && is_wsp((*this)[n - 1]))
        --n;
    erase(n);
    return *this;
}

gString& gString::wsp_trim() {
    // One pass with a write index: replacing run by run in place was quadratic.
    std::string& s = *this;
    const size_type n = s.size();
    size_type w = 0;
    for (size_type r = 0; r < n;) {
        if (!is_wsp(s[r])) {
            s[w++] = s[r++];
            continue;
        }
        while (r < n && is_wsp(s[r]))
            ++r;
        s[w++] = ' ';
    }
    s.resize(w);
    return *this;
}

gString& gString::wsp_norm() {
    // Most texts are normal already: look for the first character that must change and
    // leave the text untouched when there is none. Eight characters at a time go past while
    // their white space is single blanks; p[r - 1] is never white space.
    char* const p = data();
    const size_type n = size();
    size_type r = 0;
    if (n > 0 && !is_wsp(p[0])) {
        for (r = 1; r < n;) {
            if (r + 8 <= n) {
                std::uint64_t white, blanks;
                white_and_blanks(p + r, white, blanks);
                if (white == blanks && (white & (white << 8)) == 0) {
                    // A blank at the end is looked at again with the character after it.
                    r += (white & last_byte_mark) ? 7 : 8;
                    continue;
                }
                r += static_cast<size_type>(before_first_white(white));
            }
            const char c = p[r];
            if (!is_wsp(c))
                ++r;
            else if (c == ' ' && r + 1 < n && !is_wsp(p[r + 1]))
                r += 2;
            else
                break;
        }
    }
    if (r == n)
        return *this;
    // Everything before r is normal and ends with a word (or is empty); one pass with a
    // write index does the rest, words moving down eight characters at a time. Writing
    // never overtakes reading.
    size_type w = r;
    while (r < n) {
        if (r + 8 <= n) {
            const int k = word_bytes(p + r);
            if (k == 8) {
                std::uint64_t eight;
                std::memcpy(&eight, p + r, sizeof eight);
                std::memcpy(p + w, &eight, sizeof eight);
                r += 8;
                w += 8;
                continue;
            }
            for (int j = 0; j < k; ++j)
                p[w++] = p[r++];
        }
        const char c = p[r++];
        if (!is_wsp(c)) {
            p[w++] = c;
            continue;
        }
        while (r < n && is_wsp(p[r]))
            ++r;
        if (r < n && w > 0)
            p[w++] = ' ';
    }
    resize(w);
    return *this;
}

bool gString::wsp_only() const {
    for (char c : *this)
        if (!is_wsp(c))
            return false;
    return true;
}

bool gString::separate_at_first_char(char c, cRef<gString>& head, cRef<gString>& tail) const {
    return separate_at(*this, find(c), head, tail);
}

bool gString::separate_at_last_char(char c, cRef<gString>& head, cRef<gString>& tail) const {
    return separate_at(*this, rfind(c), head, tail);
}

gString& gString::tolower() {
    for (char& c : *this)
        c = lower_ascii(c);
    return *this;
}

gString& gString::toupper() {
    for (char& c : *this)
        c = upper_ascii(c);
    return *this;
}

bool gString::islower() const {
    for (char c : *this)
        if (is_upper_ascii(c))
            return false;
    return true;
}

bool gString::isupper() const {
    for (char c : *this)
        if (is_lower_ascii(c))
            return false;
    return true;
}

int gString::compare_i(const gString& other) const {
    gString a(*this), b(other);
    return a.tolower().compare(b.tolower());
}

gString& gString::escape(const gString& set, char esc) {
    bool special[256] = {};
    for (char c : static_cast<const std::string&>(set))
        special[static_cast<unsigned char>(c)] = true;
    special[static_cast<unsigned char>(esc)] = true;
    size_type extra = 0;
    for (char c : *this)
        extra += special[static_cast<unsigned char>(c)];
    if (extra == 0)
        return *this;
    // Built in one pass: an insert per character made long lines quadratic.
    std::string out;
    out.reserve(size() + extra);
    for (char c : *this) {
        if (special[static_cast<unsigned char>(c)])
            out += esc;
        out += c;
    }
    std::string::operator=(std::move(out));
    return *this;
}

gString& gString::unescape(char esc) {
    size_type i = 0;
    while (i < size()) {
        if ((*this)[i] == esc)
            erase(i, 1);
        ++i;
    }
    return *this;
}

gString& gString::replace_all(const gString& from, const gString& to) {
    if (from.empty())
        return *this;
    size_type pos = find(from);
    while (pos != npos) {
        std::string::replace(pos, from.size(), to);
        pos = find(from, pos + to.size());
    }
    return *this;
}

std::ostream& operator<<(std::ostream& os, const cRef<gString>& text) {
    if (text)
        os << static_cast<const std::string&>(*text);
    return os;
}

mString::mString(long value, int width, std::ios::fmtflags flags, std::ios::fmtflags mask,
                 char fill) {
    // The common plain decimal without a stream: progress lines and counters make many.
    if (width == 0 && flags == std::ios::dec && mask == std::ios::basefield) {
        std::string::operator=(std::to_string(value));
        return;
    }
    std::ostringstream os;
    os.flags((os.flags() & ~mask) | (flags & std::ios::fmtflags(0x7fff)));
    os.width(width);
    os.fill(fill);
    os << value;
    std::string::operator=(os.str());
}
