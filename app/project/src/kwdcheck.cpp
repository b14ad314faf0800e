/*
 * Checks texts for characters that keywords, separators and attribute values may not contain. Each
 * check stops at the first fault, puts a code and a message into the caller's cErr and returns
 * false; on success it sets code 0 and returns true. The texts themselves are not changed.
 */
#include "project/kwdcheck.h"

#include "core/cerr.h"

namespace {

// Bytes above 127 belong to no class.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

const char* const msg_bad_kwd_sep =
    "Alphanumeric characters, '_', and '-'\ncannot be used as keyword separators.";
const char* const msg_bad_kwd_start = "Keyword must start with a letter, '@', or '_'.";
const char* const msg_bad_at_start = "@-keyword must start with a letter or '_'.";
const char* const msg_bad_at_char = "Illegal character in @-keyword: ";
const char* const msg_bad_kwd_char = "Illegal character in keyword: ";
const char* const msg_blank_needs_sep = "Keywords containing spaces must have a separator.";
const char* const msg_bad_slsep =
    "Alphanumeric characters and '_' cannot\nbe used as subject line separators.";

// Returns false so that a check can record its fault and leave in one statement.
bool fail(cErr& err, unsigned code, const std::string& text) {
    err.set_code(code);
    err.set_string(text);
    return false;
}

std::string quoted(char c) { return std::string("'") + c + "'"; }

}  // namespace

// Code 1 means a fault in the keyword, 2 a bad separator, 3 a blank in a keyword without
// separators. Separators are tested first, so a bad one hides faults in the keyword.
bool check_kwd_syntax(const std::string& keyword, const std::string& separators, cErr& err) {
    // A '-' may stand inside a keyword, so it cannot also end one. A space is accepted as a
    // separator.
    for (char c : separators)
        if (is_word_char(c) || c == '-')
            return fail(err, 2, msg_bad_kwd_sep);
    if (keyword.empty())
        return fail(err, 1, msg_bad_kwd_start);
    // This form is stricter than a plain keyword: "@see_1" passes, while "@a-b" and "@a b" fail
    // here, though '-' and blanks pass the loop further down.
    if (keyword[0] == '@') {
        if (keyword.size() == 1 || !(is_letter(keyword[1]) || keyword[1] == '_'))
            return fail(err, 1, msg_bad_at_start);
        for (std::size_t i = 2; i < keyword.size(); ++i)
            if (!is_word_char(keyword[i]))
                return fail(err, 1, msg_bad_at_char + quoted(keyword[i]));
    } else if (!(is_letter(keyword[0]) || keyword[0] == '_')) {
        return fail(err, 1, msg_bad_kwd_start);
    }
    bool blank = false;
    // Starts at 1 because the first character has been judged, and a leading '@' would fail here.
    for (std::size_t i = 1; i < keyword.size(); ++i) {
        char c = keyword[i];
        if (c == ' ')
            blank = true;
        else if (!is_word_char(c) && c != '-')
            return fail(err, 1, msg_bad_kwd_char + quoted(c));
    }
    // Comes after the loop, so "a b#" without separators reports the '#' with code 1, not the
    // missing separator.
    if (blank && separators.empty())
        return fail(err, 3, msg_blank_needs_sep);
    err.set_code(0);
    return true;
}

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. Unlike a keyword
// separator, '-' is allowed and a space is not.
bool check_slsep_chars(const std::string& separator, cErr& err) {
    for (char c : separator)
        if (is_word_char(c) || c == ' ' || (c >= 9 && c <= 13))
            return fail(err, 1, msg_bad_slsep);
    err.set_code(0);
    return true;
}

bool check_attr_value_chars(const std::string& value, cErr& err) {
    static const std::string forbidden = "$!=,>";
    if (value.find_first_of(forbidden) != std::string::npos) {
        err.set_code(1);
        err.text = "$ ! = , >";
        return false;
    }
    err.set_code(0);
    return true;
}
