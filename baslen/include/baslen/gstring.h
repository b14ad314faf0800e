// The text type of the whole system and the decimal text of an integer.
#pragma once

#include <ios>
#include <iosfwd>
#include <string>

#include "core/cref.h"

// A standard string that can also be shared through cRef<gString>. Copies start with a
// fresh reference count; assignment keeps the target's count.
class gString : public std::string, public cShared {
public:
    gString(const char* text = "") : std::string(text ? text : "") {}
    gString(const char* text, unsigned n) : std::string(text, n) {}
    gString(char c) : std::string(1, c) {}
    gString(const std::string& text) : std::string(text) {}
    gString(std::string&& text) noexcept : std::string(std::move(text)) {}
    // Throws std::out_of_range when pos lies beyond the end.
    gString(const std::string& text, unsigned pos, unsigned n) : std::string(text, pos, n) {}
    gString(const gString& other) : std::string(other), cShared() {}
    gString(gString&& other) noexcept : std::string(std::move(other)), cShared() {}
    virtual ~gString() = default;

    gString& operator=(const gString& other) {
        std::string::operator=(other);
        return *this;
    }
    gString& operator=(gString&& other) noexcept {
        std::string::operator=(std::move(other));
        return *this;
    }
    gString& operator=(const std::string& text) {
        std::string::operator=(text);
        return *this;
    }
    gString& operator=(const char* text) {
        std::string::operator=(text ? text : "");
        return *this;
    }
    gString& operator=(char c) {
        std::string::operator=(c);
        return *this;
    }

    // '\0' for an empty string.
    char front() const { return empty() ? '\0' : std::string::front(); }
    char back() const { return empty() ? '\0' : std::string::back(); }

    gString& clear() {
        std::string::clear();
        return *this;
    }
    gString& operator+=(const std::string& text) {
        append(text);
        return *this;
    }
    gString& operator+=(const char* text) {
        if (text) append(text);
        return *this;
    }
    gString& operator+=(char c) {
        push_back(c);
        return *this;
    }
    gString& prepend(const std::string& text) {
        insert(0, text);
        return *this;
    }
    gString& prepend(const char* text) {
        if (text) insert(0, text);
        return *this;
    }
    gString& prepend(char c) {
        insert(begin(), c);
        return *this;
    }

    // White space is exactly the characters 9 to 13 and the blank.
    static bool is_wsp(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    gString& wsp_rmleft();
    gString& wsp_rmright();
    // Every run of white space becomes one blank, at the ends too.
    gString& wsp_trim();
    // No white space at either end, single blanks between words.
    gString& wsp_norm();
    bool wsp_only() const;

    // Splits at the first (last) c into two new shared strings; without c, answers false
    // and leaves both references alone.
    bool separate_at_first_char(char c, cRef<gString>& head, cRef<gString>& tail) const;
    bool separate_at_last_char(char c, cRef<gString>& head, cRef<gString>& tail) const;

    // Case operations touch the ASCII letters alone.
    gString& tolower();
    gString& toupper();
    bool islower() const;
    bool isupper() const;
    int compare_i(const gString& other) const;

    // Puts esc before every character in set and before esc itself.
    gString& escape(const gString& set, char esc);
    // Drops every esc and keeps the character after it.
    gString& unescape(char esc);
    // Text produced by a replacement is never searched again; an empty from changes nothing.
    gString& replace_all(const gString& from, const gString& to);
};

// Writes the referenced text; a null reference writes nothing.
std::ostream& operator<<(std::ostream& os, const cRef<gString>& text);

// The text of an integer as a string stream formats it; the defaults give plain decimal.
class mString : public gString {
public:
    explicit mString(long value, int width = 0, std::ios::fmtflags flags = std::ios::dec,
                     std::ios::fmtflags mask = std::ios::basefield, char fill = ' ');
};
