// RTF escapes of text: braces, backslashes and bytes above 127.
#pragma once

#include "baslen/gstring.h"

// Puts a backslash before "\", "{" and "}" and writes bytes from 128 as "\'hh"; in place.
gString& rtf_escape(gString& text);
// Turns "\'hh" (unless its backslash is itself escaped), "\{", "\}" and "\\" back into
// characters; in place.
gString& rtf_unescape(gString& text);
