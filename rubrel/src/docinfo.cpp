/*
 * Reads page and section settings out of a parsed RTF tree, writes them back as control words, and
 * copies a list table's group out as text. find_words walks the tree once and notes the first
 * place and parameter of each word in its table; the read methods turn these notes into fields,
 * starting from defaults. A section's values are laid over the document's. entries joins the
 * fields into one string held by a single text entry, which write sends to the stream.
 * gListTable::extract works on its own, starting from the first node of a given kind.
 */
#include "rubrel/docinfo.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "baslen/msg.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rubrelmsg.h"

namespace RTF {

node_iterator find_control_word(node_iterator first, const node_iterator& last, int kind,
                                const gString& word) {
    // Trailing blanks are cut from the wanted word, and a node's text counts only up to its first
    // space, so "\\margl " finds both "\\margl" and "\\margl " nodes. Leading blanks are kept and
    // would prevent a match.
    std::string want(word);
    while (!want.empty() && (want.back() == ' ' || want.back() == '\t' ||
                             want.back() == '\n' || want.back() == '\r'))
        want.pop_back();
    for (; first != last; ++first) {
        const rtf_node& n = **first;
        if (n.kind != kind)
            continue;
        const std::string& text = n.text;
        if (text.substr(0, text.find(' ')) == want)
            return first;
    }
    return first;
}

bool contains_control_word(const node_iterator& first, const node_iterator& last, int kind,
                           const gString& word) {
    return find_control_word(first, last, kind, word) != last;
}

node_iterator find_kind(node_iterator first, const node_iterator& last, int kind) {
    for (; first != last; ++first)
        if ((*first)->kind == kind)
            break;
    return first;
}

}  // namespace RTF

namespace {

using RTF::node_iterator;

std::string num(const char* word, int value) {
    return word + std::to_string(value);
}

cRef<gRtfSDParm> text_entries(const std::string& text) {
    return new gRtfSDParm(new gTextEntry(gString(text.c_str()), true));
}

}  // namespace

namespace {

// A control word of some kind looked for; at is the place of its first node in the walk,
// none when there is none.
struct Wanted {
    int kind;
    std::string_view word;
    std::size_t at = none;
    int param = 0;
    // The greatest size_t: a word not found never compares as lying before another place, and used
    // as a limit it lets every found word through.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    bool found() const { return at != none; }
};

// Every word the document and section settings read, found in one walk of the tree rather
// than a walk for each: a node matches as find_control_word matches it.
enum : std::size_t {
    // These values index the array built in find_words, so a new word has to go into both lists at
    // the same position, ahead of w_count.
    w_margl, w_margr, w_margt, w_margb, w_paperw, w_paperh, w_gutter, w_margmirror,
    w_landscape, w_facingp, w_widowctrl, w_sect, w_marglsxn, w_margrsxn, w_margtsxn,
    w_margbsxn, w_pgwsxn, w_pghsxn, w_guttersxn, w_margmirsxn, w_lndscpsxn, w_footery,
    w_headery, w_cols, w_colsx, w_linebetcol, w_count
};

std::array<Wanted, w_count> find_words(const rtf_tree& tree) {
    std::array<Wanted, w_count> w = {{
        {RTF::kind_margin, "\\margl"},         {RTF::kind_margin, "\\margr"},
        {RTF::kind_margin, "\\margt"},         {RTF::kind_margin, "\\margb"},
        {RTF::kind_paperw, "\\paperw"},        {RTF::kind_paperh, "\\paperh"},
        {RTF::kind_gutter, "\\gutter"},        {RTF::kind_margmirror, "\\margmirror"},
        {RTF::kind_landscape, "\\landscape"},  {RTF::kind_facingp, "\\facingp"},
        {RTF::kind_unknown_word, "\\widowctrl"}, {RTF::kind_unknown_word, "\\sect"},
        {RTF::kind_margin, "\\marglsxn"},      {RTF::kind_margin, "\\margrsxn"},
        {RTF::kind_margin, "\\margtsxn"},      {RTF::kind_margin, "\\margbsxn"},
        {RTF::kind_paperw, "\\pgwsxn"},        {RTF::kind_paperh, "\\pghsxn"},
        {RTF::kind_gutter, "\\guttersxn"},     {RTF::kind_margmirror, "\\margmirsxn"},
        {RTF::kind_landscape, "\\lndscpsxn"},  {RTF::kind_footery, "\\footery"},
        {RTF::kind_headery, "\\headery"},      {RTF::kind_columns, "\\cols"},
        {RTF::kind_columns, "\\colsx"},        {RTF::kind_columns, "\\linebetcol"},
    }};
    // A node whose kind has no bit here is dropped before its text is compared. The table's kinds
    // must lie between 0 and 63, as a shift by 64 or more is undefined.
    std::uint64_t kinds = 0;  // the kinds looked for, as bits
    for (const Wanted& x : w)
        kinds |= std::uint64_t{1} << x.kind;
    std::size_t left = w.size();
    std::size_t at = 0;
    // at advances in the loop header, so skipped nodes count too and two places can be compared
    // for order. The walk ends early once every word has been found; if one is missing it runs to
    // the end of the tree.
    for (auto it = tree.begin(); it != tree.end() && left > 0; ++it, ++at) {
        const rtf_node& n = **it;
        if (n.kind < 0 || n.kind >= 64 || !((kinds >> n.kind) & 1))
            continue;
        const std::string_view text(n.text);
        const std::string_view word = text.substr(0, text.find(' '));
        for (Wanted& x : w) {
            // The first occurrence wins: once a word has its place, later nodes with the same word
            // change neither at nor param.
            if (!x.found() && x.kind == n.kind && x.word == word) {
                x.at = at;
                x.param = n.param;
                --left;
            }
        }
    }
    return w;
}

void take(int& field, const Wanted& w, std::size_t before = Wanted::none) {
    // A word at place 40 with a limit of 30 leaves the field as it was. Without a limit, any word
    // found is taken.
    if (w.found() && w.at < before)
        field = w.param;
}

void read_words(gRtfInfoBase& info, const std::array<Wanted, w_count>& w) {
    // Defaults in twips, 1440 to the inch: margins of 1.25 and 1 inch on paper of 8.5 by 11
    // inches. They are set before the take calls, so a missing word leaves the default and not a
    // value from an earlier read.
    info.margl = 1800;
    info.margr = 1800;
    info.margt = 1440;
    info.margb = 1440;
    info.paperw = 12240;
    info.paperh = 15840;
    info.gutter = 0;
    take(info.margl, w[w_margl]);
    take(info.margr, w[w_margr]);
    take(info.margt, w[w_margt]);
    take(info.margb, w[w_margb]);
    take(info.paperw, w[w_paperw]);
    take(info.paperh, w[w_paperh]);
    take(info.gutter, w[w_gutter]);
    // Flags go by the word being there at all; its parameter is not looked at.
    info.margmirror = w[w_margmirror].found();
    info.landscape = w[w_landscape].found();
}

}  // namespace

void gRtfInfoBase::read(const rtf_tree& tree) {
    read_words(*this, find_words(tree));
}

void gRtfDocInfo::read(const rtf_tree& tree) {
    const auto w = find_words(tree);
    read_words(*this, w);
    facingp = w[w_facingp].found();
    widowctrl = w[w_widowctrl].found();
}

cRef<gRtfSDParm> gRtfDocInfo::entries() const {
    std::string t;
    if (margmirror)
        t += "\\margmirror";
    if (landscape)
        t += "\\landscape";
    if (facingp)
        t += "\\facingp";
    if (widowctrl)
        t += "\\widowctrl";
    t += "\\fet2";
    // The closing space ends the last control word, as in "\\gutter0 ", so that text written next
    // cannot run into its number.
    t += num("\\paperw", paperw) + num("\\paperh", paperh) + num("\\margl", margl) +
         num("\\margr", margr) + num("\\margt", margt) + num("\\margb", margb) +
         num("\\gutter", gutter) + " ";
    return text_entries(t);
}

void gRtfDocInfo::write(std::ostream& os) const {
    os << entries()->write();
}

void gRtfSectInfo::read(const rtf_tree& tree) {
    const auto w = find_words(tree);
    read_words(*this, w);
    // The section's own words count up to the first "\\sect".
    const std::size_t sect = w[w_sect].at;
    // The fields already hold the document's values, so a missing section word inherits them: with
    // "\\margl1440" and no "\\marglsxn", margl stays 1440.
    take(margl, w[w_marglsxn], sect);
    take(margr, w[w_margrsxn], sect);
    take(margt, w[w_margtsxn], sect);
    take(margb, w[w_margbsxn], sect);
    take(paperw, w[w_pgwsxn], sect);
    take(paperh, w[w_pghsxn], sect);
    take(gutter, w[w_guttersxn], sect);
    // No test with found is needed, since a missing word is never below sect. The section can
    // switch this flag on, but its absence leaves the document's setting alone.
    if (w[w_margmirsxn].at < sect)
        margmirror = true;
    if (w[w_lndscpsxn].at < sect)
        landscape = true;
    headery = 720;
    footery = 720;
    cols = 1;
    colsx = 720;
    take(footery, w[w_footery], sect);
    take(headery, w[w_headery], sect);
    take(cols, w[w_cols], sect);
    take(colsx, w[w_colsx], sect);
    linebetcol = w[w_linebetcol].at < sect;
}

cRef<gRtfSDParm> gRtfSectInfo::entries() const {
    static const char* const breaks[] = {"\\sbknone", "\\sbkcol", "\\sbkpage", "\\sbkeven",
                                         "\\sbkodd"};
    std::string t;
    // sbk is not set by read. A value outside 0 to 4 writes no break word and keeps the table
    // lookup in range.
    if (sbk >= 0 && sbk <= 4)
        t += breaks[sbk];
    if (margmirror)
        t += "\\margmirsxn";
    if (landscape)
        t += "\\lndscpsxn";
    t += num("\\pgwsxn", paperw) + num("\\pghsxn", paperh) + num("\\marglsxn", margl) +
         num("\\margrsxn", margr) + num("\\margtsxn", margt) + num("\\margbsxn", margb) +
         num("\\guttersxn", gutter) + num("\\headery", headery) + num("\\footery", footery) +
         num("\\cols", cols) + num("\\colsx", colsx);
    if (cols > 1 && linebetcol)
        t += "\\linebetcol";
    t += " ";
    return text_entries(t);
}

void gRtfSectInfo::write(std::ostream& os) const {
    os << entries()->write();
}

void gListTable::extract(const rtf_tree& tree, int kind) {
    node_iterator found = RTF::find_kind(tree.begin(), tree.end(), kind);
    if (found == tree.end())
        return;
    // The node found only marks the table; what gets copied is the whole group around it. If its
    // parent is no group, an error is logged and the string stays as it was.
    node_iterator group = found.parent();
    if (group == tree.end() || (*group)->kind != RTF::kind_group) {
        Msg::log(Msg::error, RTF::msg_no_group_opening);
        return;
    }
    // Recursion over the children keeps both visits of every nested group.
    gString text;
    struct rebuild {
        static void group(const node_iterator& g, gString& out) {
            out += "{";
            if (g.has_children()) {
                // The walk visits a group before its children, so one step from a group with
                // children lands on the first of them.
                node_iterator it = g;
                ++it;
                for (;;) {
                    const rtf_node& n = **it;
                    if (n.kind == RTF::kind_group) {
                        group(it, out);
                    } else {
                        out += n.text;
                        if (n.has_param)
                            out += std::to_string(n.param).c_str();
                    }
                    // Tested before stepping on, because skip_children from the last child would
                    // leave this group. For a nested group, the skip also passes over what the
                    // recursive call has already written.
                    if (it.is_last_sibling())
                        break;
                    it.skip_children();
                }
            }
            out += "}";
        }
    };
    rebuild::group(group, text);
    // The finished text is escaped as a whole, then appended, so text from earlier calls is
    // neither lost nor escaped again.
    rtf_escape(text);
    *this += text;
}
