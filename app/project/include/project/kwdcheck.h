// Character checks of what the user types as text-unit keywords, keyword and subject line
// separators, and attribute values. They show nothing: they set err's code (0 when the text
// is acceptable) and, on failure, its text; the handled flag stays.
#pragma once

#include <string>

class cErr;

// Codes: 1 the keyword is wrong, 2 the separators are wrong, 3 a keyword with a blank has no
// separator. The separators are examined first.
bool check_kwd_syntax(const std::string& keyword, const std::string& separators, cErr& err);
// The separator between identifier and subject line. Code 1.
bool check_slsep_chars(const std::string& separator, cErr& err);
// An attribute value. Code 1; the text then lists the forbidden characters.
bool check_attr_value_chars(const std::string& value, cErr& err);
