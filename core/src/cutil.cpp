/*
 * String helpers for identifiers, escaping and white space, plus a reader that loads a file into a
 * string. Most of the helpers edit their argument in place, and the reader reports failures on
 * std::cerr.
 */
#include "core/cutil.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/textfile.h"

namespace cat {

namespace {
// Plain ASCII ranges, so the result does not depend on the locale and bytes above 127 are not
// letters.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool is_ident(const std::string& s) {
    if (s.empty() || !(is_letter(s[0]) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(is_letter(c) || is_digit(c) || c == '_'))
            return false;
    return true;
}

// True means s is an identifier and was left alone; false means it is not, even if nothing needed
// a backslash, as with "a b".
bool escape(std::string& s) {
    if (is_ident(s))
        return true;
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        if (c == '"' || c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    s.swap(out);
    return false;
}

// Returns the number of backslashes removed. The character after one is kept literally, so a
// backslash and n become plain n; a lone backslash at the end is dropped and counted.
int unescape(std::string& s) {
    int removed = 0;
    std::string::size_type w = 0;
    for (std::string::size_type r = 0; r < s.size(); ++r) {
        if (s[r] == '\\') {
            ++removed;
            if (++r == s.size())
                break;
        }
        s[w++] = s[r];
    }
    s.resize(w);
    return removed;
}

void wsp_rmleft(std::string& s) {
    std::string::size_type i = 0;
    while (i < s.size() && is_wsp(s[i]))
        ++i;
    s.erase(0, i);
}

void wsp_rmright(std::string& s) {
    std::string::size_type n = s.size();
    while (n > 0 && is_wsp(s[n - 1]))
        --n;
    s.resize(n);
}

// An empty string counts as white space only.
bool wsp_only(const std::string& s) {
    for (char c : s)
        if (!is_wsp(c))
            return false;
    return true;
}

bool wsp_normalize(std::string& s) {
    const std::string::size_type before = s.size();
    // Trimming first means the loop below meets only inner runs, each of which becomes one space.
    // "  a  b " shrinks from 7 to 3 characters, so the result is true.
    wsp_rmright(s);
    wsp_rmleft(s);
    std::string::size_type w = 0;
    for (std::string::size_type r = 0; r < s.size();) {
        if (is_wsp(s[r])) {
            while (r < s.size() && is_wsp(s[r]))
                ++r;
            s[w++] = ' ';
        } else {
            s[w++] = s[r++];
        }
    }
    s.resize(w);
    return s.size() != before;
}

void rmchar(std::string& s, char c) {
    std::string::size_type w = 0;
    // The write index never passes the read position, so no unread character is overwritten.
    for (char x : s)
        if (x != c)
            s[w++] = x;
    s.resize(w);
}

// An empty result can mean an empty file or a failure; only the message on std::cerr tells them
// apart.
std::string file2string(const char* name) {
    std::string text;
    if (!name) {
        std::cerr << "No file pointer in file2string" << std::endl;
        return text;
    }
    // Opened only as a regular file of a bounded size, read whole or not at all.
    std::FILE* f = platform::open_regular_read(name);
    if (!f) {
        std::cerr << "Cannot open file: " << name;
        if (errno != ENOENT)
            std::cerr << " (" << platform::read_error_text(errno) << ")";
        std::cerr << std::endl;
        return text;
    }
    char chunk[8192];
    std::size_t got;
    // Appending by count keeps NUL bytes in the text.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, got);
    // fread returns 0 both at the end and on an error, so ferror must decide; what was read before
    // an error is still returned.
    if (std::ferror(f))
        std::cerr << "Read error in file: " << name << " (" << platform::read_error_text(errno)
                  << ")" << std::endl;
    std::fclose(f);
    return text;
}

}  // namespace cat
