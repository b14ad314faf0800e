#include "ana/subtext.h"

#include <iterator>
#include <string>

#include "baslen/qapp.h"
#include "ana/names.h"
#include "ana/setting.h"

unsigned subtext_tab_width() {
    int width = 4;
    if (!setting_value(kept_member(kept_member(Qapp::options, "ana"), "tab_width"), width) ||
        width <= 0 || width > 64)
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

namespace {

// A marker or a verbatim border: pieces that their readers find by their text.
bool is_marker(const cRef<gString>& piece) {
    return piece && !piece->empty() &&
           ((*piece)[0] == '@' || (*piece)[0] == '$' || *piece == gSubText::verbatim_end);
}

bool is_plain(const cRef<gString>& piece) {
    if (!piece || piece->wsp_only())
        return false;
    // A loop of its own: find_first_of looks each character up in the set by a call.
    for (const char c : *piece)
        if (c == '@' || c == '$')
            return false;
    return true;
}

bool is_single_blank(const cRef<gString>& piece) {
    return piece && piece->size() == 1 && (*piece)[0] == ' ';
}

}  // namespace

void gSubText::join_plain_runs() {
    // Pieces seen since the last marker; the first two after one may be its arguments.
    unsigned since_marker = 2;
    for (auto it = begin(); it != end();) {
        if (is_marker(*it)) {
            since_marker = 0;
            ++it;
            continue;
        }
        if (since_marker < 2 || !is_plain(*it)) {
            ++since_marker;
            ++it;
            continue;
        }
        auto last = it;
        for (auto n = std::next(it); n != end(); ++n) {
            if (is_single_blank(*n)) {
                auto after = std::next(n);
                if (after == end() || !is_plain(*after))
                    break;
                n = after;
            } else if (!is_plain(*n)) {
                break;
            }
            last = n;
        }
        auto stop = std::next(last);
        if (last != it) {
            std::size_t length = 0;
            for (auto p = it; p != stop; ++p)
                length += (*p)->size();
            std::string joined;
            joined.reserve(length);
            for (auto p = it; p != stop; ++p)
                joined += **p;
            // A new piece: the old one may be shared with another list.
            *it = cRef<gString>(new gString(std::move(joined)));
            erase(std::next(it), stop);
        }
        since_marker = 2;
        it = stop;
    }
}
