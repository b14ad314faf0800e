// The marked-up text of one subentry as a list of pieces; line ends, paragraph ends and
// verbatim block borders are pieces of their own.
#pragma once

#include "baslen/gstrlist.h"

class gSubText : public gStrList {
public:
    static constexpr const char* verbatim_begin = "@b_verbatim\n";
    static constexpr const char* verbatim_end = "\n@e_verbatim\n";
    static constexpr const char* line_end = "@endl\n";
    static constexpr const char* par_end = "@endp\n";

    gSubText() = default;
    // Shares the pieces of the source: a piece changed in place changes in both lists.
    gSubText(const gStrList& other) : gStrList(other) {}
    ~gSubText() override = default;

    // Blank pieces outside verbatim blocks: one blank after text, nothing after a break;
    // one break or blank dropped at each end.
    gSubText& wsp_norm() override;
    // Smallest indentation of the lines after the first, verbatim blocks not measured.
    unsigned min_indent() const;
    // Removes up to n leading columns of every line; every tab becomes blanks.
    void strip_indent(unsigned n);
    // Puts n blanks in front of every line.
    void prefix_lines(unsigned n);
    // Joins each run of plain words, with the single blanks between them, into one piece,
    // so a subentry holds far fewer pieces. Nothing that reads the text sees a difference:
    // the joined text is what the run makes after white-space normalisation and as it
    // stands; markers, the two pieces after one (their arguments) and any other white
    // space stay pieces of their own.
    void join_plain_runs();
};

// The tab width of the project settings; 4 when missing or not a positive number.
unsigned subtext_tab_width();
