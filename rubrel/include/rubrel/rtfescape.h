// RTF escapes of text: braces, backslashes and bytes above 127.
#pragma once

#include "baslen/gstring.h"

// Puts a backslash before "\", "{" and "}"; writes a UTF-8 character up to U+00FF and any
// other byte from 128 as "\'hh", a UTF-8 character beyond U+00FF as "\uN?"; in place.
gString& rtf_escape(gString& text);
// Turns "\'hh" (unless its backslash is itself escaped), "\{", "\}" and "\\" back into
// characters; in place.
gString& rtf_unescape(gString& text);
// Only RTF's own marks escaped ("\\", "{", "}"): a text that a text entry unescapes and
// escapes again as it is written.
gString rtf_marks_escaped(const gString& text);
// The text in the code page of the help files (Windows-1252): a UTF-8 character becomes its
// byte there, "?" when the code page lacks it; any other byte stands as it is.
gString ansi_text(const gString& text);
