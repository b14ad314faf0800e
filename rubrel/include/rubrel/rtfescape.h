// RTF escapes of text: braces, backslashes and bytes above 127.
#pragma once

#include "baslen/gstring.h"

// Puts a backslash before "\", "{" and "}"; writes a UTF-8 character up to U+00FF and any
// other byte from 128 as "\'hh", a UTF-8 character beyond U+00FF as "\uN?"; in place.
gString& rtf_escape(gString& text);
// Whether rtf_escape would change the text.
bool rtf_escape_changes(const gString& text);
// Turns "\'hh" (unless its backslash is itself escaped), "\{", "\}" and "\\" back into
// characters; in place.
gString& rtf_unescape(gString& text);
// Only RTF's own marks escaped ("\\", "{", "}"): a text that a text entry unescapes and
// escapes again as it is written.
gString rtf_marks_escaped(const gString& text);
// The text in the code page of the help files (Windows-1252): a UTF-8 character becomes its
// byte there, "?" when the code page lacks it; any other byte stands as it is.
gString ansi_text(const gString& text);
// The UTF-8 letters that Windows-1252 holds at 0x80 to 0x9f ("\xc5\x92" of U+0152 as 0x8c)
// as their bytes there, which rtf_escape writes as "\'hh"; lacking tells whether a UTF-8
// character that the code page lacks was left as it is.
gString code_page_letters(const gString& text, bool& lacking);
