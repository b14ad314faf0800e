// What the database uses of the comment language's texts.
#pragma once

#include "ana/subtext.h"

// The indentation common to all lines of a text, its first line included (the sub-text's own
// measure leaves the first line out, as a comment's first line follows its keyword).
inline unsigned common_indent(const gSubText& text) {
    gSubText probe(text);
    probe.push_front(gString("\n"));
    return probe.min_indent();
}
