#include "ana/subtext.h"

#include "baslen/qapp.h"
#include "ana/setting.h"

unsigned subtext_tab_width() {
    int width = 4;
    if (!setting_value(setting_member(Qapp::options / "ana", "tab_width"), width) || width <= 0 ||
        width > 64)
        width = 4;
    return static_cast<unsigned>(width);
}

gSubText& gSubText::wsp_norm() {
    int depth = 0;
    bool after_break = true;
    for (cRef<gString>& piece : *this) {
        if (!piece)
            piece = cRef<gString>(new gString);
        if (depth == 0 && piece->wsp_only()) {
            piece = cRef<gString>(new gString(after_break ? "" : " "));
            after_break = true;
        } else if (depth == 0 && (*piece == par_end || *piece == line_end)) {
            after_break = true;
        } else {
            if (*piece == verbatim_begin)
                ++depth;
            else if (*piece == verbatim_end)
                --depth;
            else
                after_break = false;
        }
    }
    auto is_edge = [](const cRef<gString>& p) {
        return *p == par_end || *p == line_end || *p == " ";
    };
    if (!empty() && is_edge(front()))
        pop_front();
    if (!empty() && is_edge(back()))
        pop_back();
    return *this;
}

unsigned gSubText::min_indent() const {
    const unsigned tab = subtext_tab_width();
    bool at_line_start = false;
    bool measured = false;
    unsigned column = 0, minimum = 0;
    for (auto it = begin(); it != end(); ++it) {
        const gString& piece = **it;
        if (piece == verbatim_begin) {
            while (it != end() && **it != verbatim_end)
                ++it;
            if (it == end())
                break;
            continue;
        }
        for (char c : piece) {
            if (c == '\n') {
                column = 0;
                at_line_start = true;
            } else if (c == ' ' || c == '\t') {
                if (at_line_start)
                    column += c == ' ' ? 1 : tab;
            } else if (at_line_start) {
                if (!measured || column < minimum)
                    minimum = column;
                measured = true;
                at_line_start = false;
            }
        }
    }
    return measured ? minimum : 0;
}

void gSubText::strip_indent(unsigned n) {
    const unsigned tab = subtext_tab_width();
    bool at_line_start = true;
    unsigned remaining = n;
    for (cRef<gString>& ref : *this) {
        gString& piece = *ref;
        std::size_t p = 0;
        while (p < piece.size()) {
            char c = piece[p];
            if (c == '\t') {
                piece.replace(p, 1, tab, ' ');
            } else if (c == '\n') {
                ++p;
                at_line_start = true;
                remaining = n;
            } else if (c == ' ') {
                if (at_line_start && remaining > 0) {
                    piece.erase(p, 1);
                    --remaining;
                } else {
                    ++p;
                }
            } else {
                ++p;
                at_line_start = false;
            }
        }
    }
}

void gSubText::prefix_lines(unsigned n) {
    const std::string blanks(n, ' ');
    if (!empty() && front()->front() != '\n')
        front()->insert(0, blanks);
    for (cRef<gString>& ref : *this) {
        gString& piece = *ref;
        for (std::size_t p = 0; p < piece.size(); ++p) {
            if (piece[p] == '\n') {
                piece.insert(p + 1, blanks);
                p += n;
            }
        }
    }
}
