// One-line text of element trees for the tests, and trees built from such text.
//
// A node is its symbol's name, "[p0,p1,...]" when it has parameters, its text in double
// quotes when it has one (a line end as \n), and its children in parentheses:
//   File[ATX](DocInfo(Outfile[a]) Section[](BSectHead Unit[...](...)))
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "logcapture.h"
#include "tramlet/atxtree.h"

namespace atxtest {

inline const char* const sym_names[] = {
    "PlainText", "Unit", "Headprint", "Footprint", "Hdline", "HdlToc", "Text", "Subentry",
    "SubentryTitle", "Sline", "END", "Table", "ETABLE", "Row", "Cell", "Em", "Kbd", "Dfn",
    "Tt", "Code", "B", "I", "Ul", "Fontsize", "Fmt", "Rtab", "Ltab", "Ctab", "Endl", "Endp",
    "Verbatim", "EVerbatim", "NumberingBlock", "EnumBlock", "Enum", "Numbering", "EENUM",
    "ENUMBERING", "Bookmark", "HidAlias", "Xe", "Cref", "Macro", "Linkline", "Marnote",
    "Footnote", "Endnote", "Classhierarchy", "EHiera", "HieraBase", "EBASE", "HieraChild",
    "ECHILD", "HieraThisClass", "HieraProp", "Incl_atx", "VERINFO", "BWinType", "EWINTYPE",
    "WinType", "BATXFiles", "EATXFILES", "ATXFile", "UNITCOUNT", "Section", "BSectHead",
    "ESECTHEAD", "Outfile", "EndOfAtx", "EndOfAtc", "SubentryText", "TextBlock", "InfoBlock",
    "DocInfo", "File", "Intern",
};
static_assert(sizeof sym_names / sizeof sym_names[0] == 76, "one name per symbol");

inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

inline std::string element(const gAtxSe& se) {
    std::string out = sym_names[se.GetIndex()];
    if (se.ParmCount() > 0) {
        out += "[";
        for (unsigned i = 0; i < se.ParmCount(); ++i)
            out += (i ? "," : "") + se.GetParm(static_cast<int>(i));
        out += "]";
    }
    if (!se.GetText().empty())
        out += atxtest::quoted(std::string(se.GetText()));
    return out;
}

// The nodes of a tree in preorder, with parentheses around each node's children.
inline std::string dump(const gAtxTree& t) {
    std::string out;
    std::size_t depth = 0;
    bool first = true;
    for (gAtxTree::iterator it = t.begin(); it != t.end(); ++it) {
        for (; depth > it.depth(); --depth)
            out += ")";
        if (!first && out.back() != '(')
            out += " ";
        first = false;
        out += element(**it);
        if (it.has_children()) {
            out += "(";
            ++depth;
        }
    }
    for (; depth > 0; --depth)
        out += ")";
    return out;
}

inline gAtxSym sym_of(const std::string& name) {
    for (int i = 0; i < 76; ++i)
        if (name == sym_names[i])
            return static_cast<gAtxSym>(i);
    throw std::invalid_argument("no symbol " + name);
}

// A tree from "Name:label(children) Name ...": the label becomes the text of the node.
inline void build_into(gAtxTree& t, gAtxTree::iterator parent, const std::string& src,
                       std::size_t& i) {
    while (i < src.size()) {
        while (i < src.size() && src[i] == ' ')
            ++i;
        if (i >= src.size() || src[i] == ')')
            return;
        std::size_t b = i;
        while (i < src.size() && src[i] != ' ' && src[i] != '(' && src[i] != ')')
            ++i;
        std::string word = src.substr(b, i - b);
        std::string label;
        std::size_t colon = word.find(':');
        if (colon != std::string::npos) {
            label = word.substr(colon + 1);
            word.erase(colon);
        }
        gAtxTree::iterator n =
            t.append_child(parent, cRef<gAtxSe>(new gAtxSe(sym_of(word), label, 0)));
        if (i < src.size() && src[i] == '(') {
            ++i;
            build_into(t, n, src, i);
            ++i;  // ')'
        }
    }
}

inline cRef<gAtxTree> build(const std::string& src) {
    cRef<gAtxTree> t(new gAtxTree);
    std::size_t i = 0;
    build_into(*t, t->end(), src, i);
    return t;
}

using LogCapture = testsupport::LogCapture;

}  // namespace atxtest
