/*
 * Translates between the text form of a context path, such as "Table.wide\Cell", and a
 * gContextPath, a list of pairs of element symbol and modifier. Names become symbols and symbols
 * names through one table. A path comes either from text, by parse_context_path, or from a
 * position in a tree: element_chain gathers the elements from the root down, and context_path
 * turns each into a pair. An unknown name is logged and enters the path as EmptySeClass, which
 * remove_empty_classes can take out afterwards.
 */
#include "outbase/ctxpath.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "baslen/msg.h"
#include "baslen/nameindex.h"
#include "outbase/outmsg.h"

namespace {

// The position of an entry in se_names is the number of its symbol. modifier_parm counts
// parameters from 1, and 0 means that the element has no modifier: Unit has 3, so path_element
// takes its modifier from GetParm(2).
struct SeName {
    const char* name;
    int modifier_parm;
};

constexpr SeName se_names[] = {
    {"PlainText", 0},      {"Unit", 3},           {"Headprint", 1},     {"Footprint", 1},
    {"Hdline", 1},         {"HdlToc", 1},         {"Text", 0},          {"Subentry", 1},
    {"SubentryTitle", 0},  {"Sline", 1},          {"END", 0},           {"Table", 1},
    {"ETABLE", 0},         {"Row", 2},            {"Cell", 2},          {"Em", 0},
    {"Kbd", 0},            {"Dfn", 0},            {"Tt", 0},            {"Code", 0},
    {"B", 0},              {"I", 0},              {"Ul", 1},            {"Fontsize", 0},
    {"Fmt", 1},            {"Rtab", 0},           {"Ltab", 0},          {"Ctab", 0},
    {"Endl", 0},           {"Endp", 0},           {"Verbatim", 0},      {"EVerbatim", 0},
    {"NumberingBlock", 1}, {"EnumBlock", 1},      {"Enum", 1},          {"Numbering", 1},
    {"EENUM", 0},          {"ENUMBERING", 0},     {"Bookmark", 0},      {"HidAlias", 0},
    {"Xe", 0},             {"Cref", 3},           {"Macro", 1},         {"Linkline", 1},
    {"Marnote", 0},        {"Footnote", 0},       {"Endnote", 0},       {"Classhierarchy", 1},
    {"EHiera", 0},         {"HieraBase", 1},      {"EBASE", 0},         {"HieraChild", 1},
    {"ECHILD", 0},         {"HieraThisClass", 1}, {"HieraProp", 1},     {"Incl_atx", 0},
    {"VERINFO", 0},        {"BWinType", 0},       {"EWINTYPE", 0},      {"WinType", 0},
    {"BATXFiles", 0},      {"EATXFILES", 0},      {"ATXFile", 0},       {"UNITCOUNT", 0},
    {"Section", 1},        {"BSectHead", 0},      {"ESECTHEAD", 0},     {"Outfile", 0},
    {"END of ATX", 0},     {"END of ATC", 0},     {"SubentryText", 0},  {"TextBlock", 0},
    {"InfoBlock", 0},      {"DocInfo", 0},        {"File", 1},          {"Intern", 1},
};
// Catches an entry added or dropped, but not two entries swapped, which would give both names the
// wrong symbol.
static_assert(sizeof(se_names) / sizeof(se_names[0]) == 76);

constexpr char lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names in lower case. A name is looked up without its blanks, so the two names with
// blanks are never found.
constexpr std::size_t longest_name = 15;
constexpr gNameIndex<EmptySeClass, 256, longest_name> name_index(
    [](std::size_t i) { return std::string_view(se_names[i].name); }, lower_char);

}  // namespace

// Throws on an empty path, where remove_last just returns false.
const gContextPath::element& gContextPath::last() const {
    if (elems_.empty())
        throw gPathUnderflow();
    return elems_.back();
}

bool gContextPath::remove_last() {
    if (elems_.empty())
        return false;
    elems_.pop_back();
    return true;
}

void gContextPath::remove_empty_classes() {
    std::erase_if(elems_, [](const element& e) { return e.first == EmptySeClass; });
}

namespace Outbase {

gAtxSym se_symbol(const gString& name) {
    return symbol_of(name);
}

// Case and blanks do not count: "Hdl Toc" becomes the key "hdltoc" and yields symbol 5.
gAtxSym symbol_of(std::string_view name) {
    std::array<char, longest_name + 1> key;
    std::size_t n = 0;
    for (char c : name) {
        if (c == ' ')
            continue;
        // The key holds one character more than the longest name, so a name cut off here is 16
        // long and matches none.
        if (n == key.size())
            break;  // longer than any name
        key[n++] = lower_char(c);
    }
    if (const int sym = name_index.find(std::string_view(key.data(), n)); sym >= 0)
        return static_cast<gAtxSym>(sym);
    Msg::log(Msg::error, msg_unknown_se, gString(std::string(name)));
    Msg::log(Msg::error_detail, msg_using_empty_se);
    return EmptySeClass;
}

const char* se_name(gAtxSym sym) {
    if (sym < 0 || sym >= EmptySeClass)
        return "";
    return se_names[sym].name;
}

int se_modifier_parm(gAtxSym sym) {
    if (sym < 0 || sym >= EmptySeClass)
        return 0;
    return se_names[sym].modifier_parm;
}

gString element_text(const gContextPath::element& e) {
    gString s(se_name(e.first));
    if (!e.second.empty()) {
        s += ".";
        s += e.second;
    }
    return s;
}

// Replaces the contents of path. Empty pieces, from a leading, doubled or trailing backslash, are
// skipped. Only the first dot of a piece divides it: "Table.a.b" gives the modifier "a.b", which
// keeps its case and blanks, unlike the name.
void parse_context_path(const gString& text, gContextPath& path) {
    path.clear();
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\\', pos);
        if (end == std::string::npos)
            end = text.size();
        if (end > pos) {
            // A script names hundreds of contexts: the pieces are read in place.
            const std::string_view piece(text.data() + pos, end - pos);
            const std::size_t dot = piece.find('.');
            const gAtxSym sym = symbol_of(piece.substr(0, dot));
            path.append(sym, dot == std::string_view::npos
                                 ? gString()
                                 : gString(std::string(piece.substr(dot + 1))));
        }
        pos = end + 1;
    }
}

gContextPath::element path_element(const gAtxSe& se) {
    int n = se_modifier_parm(se.GetIndex());
    return {se.GetIndex(), n == 0 ? gString() : se.GetParm(n - 1)};
}

gContextPath context_path(const std::vector<cRef<gAtxSe>>& chain) {
    gContextPath path;
    for (const cRef<gAtxSe>& se : chain)
        path.append(path_element(*se));
    return path;
}

// Climbs with a copy of the iterator, so pos stays where it is, and puts each parent in front: the
// root comes first and the element at pos last.
std::vector<cRef<gAtxSe>> element_chain(const gAtxTree::iterator& pos) {
    std::vector<cRef<gAtxSe>> chain;
    gAtxTree::iterator it = pos;
    chain.push_back(*it);
    while (it.depth() > 0) {
        it.to_parent();
        chain.insert(chain.begin(), *it);
    }
    return chain;
}

}  // namespace Outbase
