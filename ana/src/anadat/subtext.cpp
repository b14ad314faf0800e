#include "ana/textsvc.h"

#include "ana/setting.h"
#include "baslen/qapp.h"

namespace {

bool opens_verbatim(const gString& s) { return s.rfind("@b_verbatim", 0) == 0; }
bool closes_verbatim(const gString& s) { return s.find("@e_verbatim") != std::string::npos; }

bool white(const gString& s) {
    for (char c : s)
        if (!gString::is_wsp(c))
            return false;
    return true;
}

int tab_width() {
    int w = 4;
    setting_value(setting_member(Qapp::options / "ana", "tab_width"), w);
    return w > 0 ? w : 4;
}

// Columns of leading white space; -1 for a blank line.
int indent_of(const gString& s, int tab) {
    int col = 0;
    for (char c : s) {
        if (c == ' ')
            ++col;
        else if (c == '\t')
            col += tab - col % tab;
        else if (c == '\n' || c == '\r')
            return -1;
        else
            return col;
    }
    return -1;
}

// Walks the lines outside verbatim blocks.
template <class F>
void outside_verbatim(gStrList& lines, F f) {
    bool verbatim = false;
    for (auto& entry : lines) {
        if (!entry)
            continue;
        if (verbatim) {
            if (closes_verbatim(*entry))
                verbatim = false;
            continue;
        }
        if (opens_verbatim(*entry)) {
            verbatim = !closes_verbatim(*entry);
            continue;
        }
        f(entry);
    }
}

}  // namespace

gSubText& gSubText::wsp_norm() {
    // Runs of blank lines collapse to one blank outside verbatim blocks; blank lines at the
    // ends go.
    bool verbatim = false;
    bool at_start = true;
    for (auto it = begin(); it != end();) {
        const gString text = *it ? **it : gString();
        if (verbatim) {
            if (closes_verbatim(text))
                verbatim = false;
            at_start = false;
            ++it;
        } else if (opens_verbatim(text)) {
            verbatim = !closes_verbatim(text);
            at_start = false;
            ++it;
        } else if (!white(text)) {
            at_start = false;
            ++it;
        } else if (at_start) {
            it = erase(it);
        } else {
            *it = cRef<gString>(new gString(" "));
            at_start = true;
            ++it;
        }
    }
    if (!empty() && back() && *back() == " ")
        pop_back();
    return *this;
}

int gSubText::min_indent() const {
    int tab = tab_width();
    int least = -1;
    outside_verbatim(const_cast<gSubText&>(*this), [&](cRef<gString>& line) {
        int n = indent_of(*line, tab);
        if (n >= 0 && (least < 0 || n < least))
            least = n;
    });
    return least < 0 ? 0 : least;
}

void gSubText::strip_indent(int n) {
    if (n <= 0)
        return;
    int tab = tab_width();
    outside_verbatim(*this, [&](cRef<gString>& line) {
        gString& s = *line;
        int col = 0;
        std::string::size_type i = 0;
        while (i < s.size() && col < n && (s[i] == ' ' || s[i] == '\t')) {
            col = s[i] == ' ' ? col + 1 : col + tab - col % tab;
            ++i;
        }
        gString rest(s.substr(i));
        // A tab that overshoots keeps the columns beyond n.
        if (col > n)
            rest = gString(std::string(col - n, ' ') + rest);
        line = cRef<gString>(new gString(rest));
    });
}

void gSubText::prefix_lines(int n) {
    if (n <= 0)
        return;
    std::string pad(n, ' ');
    bool first = true;
    for (auto& entry : *this) {
        if (!entry)
            continue;
        std::string out;
        const gString& s = *entry;
        if (first && !(s.size() && s[0] == '\n'))
            out += pad;
        for (char c : s) {
            out += c;
            if (c == '\n')
                out += pad;
        }
        first = false;
        entry = cRef<gString>(new gString(out));
    }
}
