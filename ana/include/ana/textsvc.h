// The lines of a subentry as the comment language leaves them. The comment parser owns this
// type; the database needs only these operations of it.
#pragma once

#include "baslen/gstrlist.h"

class gSubText : public gStrList {
public:
    gSubText() = default;
    gSubText(const gStrList& lines) : gStrList(lines) {}

    // Normalises white space of the lines outside verbatim blocks.
    gSubText& wsp_norm() override;
    // Smallest indentation in columns of the non-blank lines outside verbatim blocks (tabs
    // by the setting "ana" tab_width); 0 when there is no such line.
    int min_indent() const;
    // Removes n leading columns from every such line.
    void strip_indent(int n);
    // n blanks before every line: after every line feed, and at the start unless the text
    // begins with a line feed.
    void prefix_lines(int n);
};
