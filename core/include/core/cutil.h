// Text helpers of the attribute files, the wildcard matcher, stack helpers and the version.
#pragma once

#include <string>

namespace cat {

// True for a non-empty letter/underscore start followed by letters, digits and underscores.
bool is_ident(const std::string& s);
// True (and s unchanged) for an identifier; otherwise backslashes go before every double
// quote, backslash and single quote and the result is false.
bool escape(std::string& s);
// Removes every backslash, keeping the character after it; answers how many were removed.
int unescape(std::string& s);
void wsp_rmleft(std::string& s);
void wsp_rmright(std::string& s);
bool wsp_only(const std::string& s);
// Trims both ends and turns every inner run of white space into one blank; true when the
// length changed.
bool wsp_normalize(std::string& s);
void rmchar(std::string& s, char c);
// The whole content of a file, bytes unchanged; "" with a line on the standard error stream
// when it cannot be read.
std::string file2string(const char* name);

// White space of the C locale; bytes above 127 never are.
inline bool is_wsp(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace cat

// The number of characters at the start of text that pattern matches; 0 for no match (or a
// match of no characters). Patterns: ? * [set] [!set] {alt,alt} \c. Without first, the
// longest match wins; with first, the first star length or alternative that matches.
int cMatch(const char* text, const char* pattern, bool first = false);

// Stack helpers: an address in the caller's stack, the stack base recorded when the library
// was loaded, and whether p lies between the two (meaningful on the loading thread only).
const void* cGetStackAddress();
const void* cGetStackBase();
bool cIsOnStack(const void* p);

// The version text of the library.
const char* cversionstring();
