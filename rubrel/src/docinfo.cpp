#include "rubrel/docinfo.h"

#include <ostream>
#include <string>

#include "baslen/msg.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rubrelmsg.h"

namespace RTF {

node_iterator find_control_word(node_iterator first, const node_iterator& last, int kind,
                                const gString& word) {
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

void take(int& field, const node_iterator& first, const node_iterator& last, int kind,
          const char* word) {
    node_iterator it = RTF::find_control_word(first, last, kind, word);
    if (it != last)
        field = (*it)->param;
}

std::string num(const char* word, int value) {
    return word + std::to_string(value);
}

cRef<gRtfSDParm> text_entries(const std::string& text) {
    return new gRtfSDParm(new gTextEntry(gString(text.c_str()), true));
}

}  // namespace

void gRtfInfoBase::read(const rtf_tree& tree) {
    const node_iterator first = tree.begin(), last = tree.end();
    margl = 1800;
    margr = 1800;
    margt = 1440;
    margb = 1440;
    paperw = 12240;
    paperh = 15840;
    gutter = 0;
    take(margl, first, last, RTF::kind_margin, "\\margl");
    take(margr, first, last, RTF::kind_margin, "\\margr");
    take(margt, first, last, RTF::kind_margin, "\\margt");
    take(margb, first, last, RTF::kind_margin, "\\margb");
    take(paperw, first, last, RTF::kind_paperw, "\\paperw");
    take(paperh, first, last, RTF::kind_paperh, "\\paperh");
    take(gutter, first, last, RTF::kind_gutter, "\\gutter");
    margmirror = RTF::contains_control_word(first, last, RTF::kind_margmirror, "\\margmirror");
    landscape = RTF::contains_control_word(first, last, RTF::kind_landscape, "\\landscape");
}

void gRtfDocInfo::read(const rtf_tree& tree) {
    gRtfInfoBase::read(tree);
    facingp = RTF::contains_control_word(tree.begin(), tree.end(), RTF::kind_facingp,
                                         "\\facingp");
    widowctrl = RTF::contains_control_word(tree.begin(), tree.end(), RTF::kind_unknown_word,
                                           "\\widowctrl");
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
    t += num("\\paperw", paperw) + num("\\paperh", paperh) + num("\\margl", margl) +
         num("\\margr", margr) + num("\\margt", margt) + num("\\margb", margb) +
         num("\\gutter", gutter) + " ";
    return text_entries(t);
}

void gRtfDocInfo::write(std::ostream& os) const {
    os << entries()->write();
}

void gRtfSectInfo::read(const rtf_tree& tree) {
    gRtfInfoBase::read(tree);
    const node_iterator first = tree.begin();
    const node_iterator last =
        RTF::find_control_word(tree.begin(), tree.end(), RTF::kind_unknown_word, "\\sect");
    take(margl, first, last, RTF::kind_margin, "\\marglsxn");
    take(margr, first, last, RTF::kind_margin, "\\margrsxn");
    take(margt, first, last, RTF::kind_margin, "\\margtsxn");
    take(margb, first, last, RTF::kind_margin, "\\margbsxn");
    take(paperw, first, last, RTF::kind_paperw, "\\pgwsxn");
    take(paperh, first, last, RTF::kind_paperh, "\\pghsxn");
    take(gutter, first, last, RTF::kind_gutter, "\\guttersxn");
    if (RTF::contains_control_word(first, last, RTF::kind_margmirror, "\\margmirsxn"))
        margmirror = true;
    if (RTF::contains_control_word(first, last, RTF::kind_landscape, "\\lndscpsxn"))
        landscape = true;
    headery = 720;
    footery = 720;
    cols = 1;
    colsx = 720;
    take(footery, first, last, RTF::kind_footery, "\\footery");
    take(headery, first, last, RTF::kind_headery, "\\headery");
    take(cols, first, last, RTF::kind_columns, "\\cols");
    take(colsx, first, last, RTF::kind_columns, "\\colsx");
    linebetcol = RTF::contains_control_word(first, last, RTF::kind_columns, "\\linebetcol");
}

cRef<gRtfSDParm> gRtfSectInfo::entries() const {
    static const char* const breaks[] = {"\\sbknone", "\\sbkcol", "\\sbkpage", "\\sbkeven",
                                         "\\sbkodd"};
    std::string t;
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
                    if (it.is_last_sibling())
                        break;
                    it.skip_children();
                }
            }
            out += "}";
        }
    };
    rebuild::group(group, text);
    rtf_escape(text);
    *this += text;
}
