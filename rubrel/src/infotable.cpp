/*
 * Keeps the header tables of an RTF document: styles, fonts, colors and files. An extract() call
 * empties its table, finds the matching table in a template's tree and inserts one entry per
 * definition, with the text as written in rtf and the part to be applied in definition. Later
 * lookups by name or number give either a number or a list of entries to put where the style,
 * font, color or file is used. The header itself is written again from the stored rtf texts, or
 * for files from their paths.
 */
#include "rubrel/infotable.h"

#include <charconv>

#include <cstdio>
#include <ostream>
#include <vector>
#include <string>

#include "baslen/msg.h"
#include "rubrel/measure.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rtfsd.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"
#include "tramlet/atxfiles.h"

// Style and font names pass through here both when stored and when looked up. Leaving it out on
// one side would make names that differ only in case miss each other.
gString gInfoTable::normalize(const gString& name) {
    gString n(name);
    n.wsp_norm();
    n.tolower();
    return n;
}

gString gInfoTable::raw_text() const {
    // opening() has to leave one group open, which the brace after the loop closes.
    gString text(opening());
    for (const auto& [number, entry] : numbers())
        text += entry.rtf;
    text += "}";
    return text;
}

cRef<gRtfSDParm> gInfoTable::entries() const {
    return new gRtfSDParm(new gTextEntry(raw_text(), true));
}

gString gInfoTable::header_text() const {
    return entries()->write();
}

void gInfoTable::write(std::ostream& os) const {
    os << header_text();
}

void gInfoTable::report_missing(const gString& key) const {
    gString text(key);
    text += RTF::txt_in;
    text += table_name();
    Msg::log(Msg::error, RTF::msg_no_table_entry, text, RTF::current_location());
}

int gInfoTable::number(const gString& name) const {
    if (const rtf_headertable_entry* e = find_name(normalize(name)))
        return e->number;
    // A miss shows only in the log: 0 can also be a real number, such as that of the first
    // extracted color.
    report_missing(name);
    return 0;
}

// Gives n back when the table has it, otherwise logs the miss and gives 0, which is not itself
// looked up.
int gInfoTable::check(int n) const {
    if (find(n))
        return n;
    report_missing(gString(std::to_string(n).c_str()));
    return 0;
}

// Looks for the exact color first, then takes the nearest one by squared distance over red, green
// and blue, with a warning that names both.
int gColorTable::number(const gString& name) const {
    if (const rtf_headertable_entry* e = find_name(normalize(name)))
        return e->number;
    // hex_to_int counts lowercase digits only, so "FF8000" must be lowered before it is converted.
    gString lower(name);
    lower.tolower();
    const int want = hex_to_int(lower.c_str());
    auto byte = [](int v, int shift) { return (v >> shift) & 0xff; };
    long best = 3L * 255 * 255;
    const rtf_headertable_entry* found = nullptr;
    for (const auto& [n, entry] : numbers()) {
        long d = 0;
        // For ff8000 the shifts give 255, 128 and 0. Against ff0000 the distance is 0 + 128 * 128
        // + 0 = 16384.
        for (int shift : {16, 8, 0}) {
            long diff = byte(entry.value, shift) - byte(want, shift);
            d += diff * diff;
        }
        // The test is strict, so of equally near colors the first in the table's order wins.
        if (d < best) {
            best = d;
            found = &entry;
        }
    }
    // Nothing is found in an empty table, nor when no entry is nearer than the starting distance.
    if (!found) {
        report_missing(name);
        return 0;
    }
    gString text(name);
    text += RTF::txt_by;
    text += found->name;
    Msg::log(Msg::warning, RTF::msg_color_replaced, text, RTF::current_location());
    return found->number;
}

cRef<gRtfSDParm> gFileTable::entries() const {
    gString text(opening());
    for (const auto& [n, entry] : numbers()) {
        gPathstring path(entry.rtf);
        // Only this copy is escaped. The \frelative offset is counted on the path itself, where a
        // backslash is one character and not two: "out/sub/a.rtf" has 13 characters, less 5 for
        // "a.rtf" gives 8.
        gString escaped(entry.rtf);
        rtf_escape(escaped);
        text += "{\\file\\fid" + std::to_string(n) + "\\fvaliddos\\fvalidntfs\\frelative" +
                std::to_string(entry.rtf.size() - path.file_name().size()) + " ";
        text += escaped;
        text += "}";
    }
    text += "}";
    return new gRtfSDParm(new gTextEntry(text, false));
}

int gFileTable::number(const gString& name) const {
    // Paths are looked up as written, without normalize(), because fill() stores them that way.
    if (const rtf_headertable_entry* e = find_name(name))
        return e->number;
    report_missing(name);
    return 0;
}

// Adds to what the table already holds. An entry is found by its source path, while the header
// lists the output file, so both are kept.
void gFileTable::fill(const gAtxFiles& files) {
    for (const tAtxFileEntry& f : files) {
        rtf_headertable_entry e;
        e.name = f.path;
        e.rtf = f.outfile;
        e.number = f.number;
        insert(e.number, e.name, e);
    }
}

namespace {

int word(const char* keyword) {
    return RTF::symbols().lookup_control_word(keyword);
}

// The definition's entries are shared: expanding them leaves them as they are.
const gRtfSDParm& reference_words(const rtf_headertable_entry& e) {
    // Built at the first reference and kept on the entry, so that later references share one list.
    if (!e.reference_words) {
        static const int s = word("\\s"), cs = word("\\cs"), ds = word("\\ds");
        cRef<gRtfSDParm> list(new gRtfSDParm(e.definition_entries));
        // The style's own word goes before the definition for paragraph and character styles and
        // after it for section styles. Paragraph style 3 gives \s3 and then its definition;
        // another type gets the definition alone.
        if (e.type == RTF::kind_style_paragraph)
            list->push_front(new gRtfEntry(s, e.number));
        else if (e.type == RTF::kind_style_character)
            list->push_front(new gRtfEntry(cs, e.number));
        else if (e.type == RTF::kind_style_section)
            list->push_back(new gRtfEntry(ds, e.number));
        e.reference_words = list;
    }
    return *e.reference_words;
}

// A new list each time, for the caller to change.
cRef<gRtfSDParm> style_reference(const rtf_headertable_entry& e) {
    return new gRtfSDParm(reference_words(e));
}

cRef<gRtfSDParm> single(int keyword, int value) {
    return new gRtfSDParm(new gRtfEntry(keyword, value));
}

}  // namespace

// Gives the list kept on the entry, which the caller must not change, and null without a log
// message for an unknown name. The cache is keyed by the name as written, so each spelling is
// normalized once and not at every use.
const gRtfSDParm* gStyleTable::shared_reference(const gString& name) const {
    // The cache points at entries of the table, so it has to be emptied when the table's version
    // has moved on.
    if (cached_version_ != version()) {
        by_written_name_.clear();
        cached_version_ = version();
    }
    auto known = by_written_name_.find(name);
    // Unknown names are not remembered and are searched for again at the next call.
    if (known == by_written_name_.end()) {
        const rtf_headertable_entry* e = find_name(normalize(name));
        if (!e)
            return nullptr;
        known = by_written_name_.emplace(name, e).first;
    }
    return &reference_words(*known->second);
}

// Unlike shared_reference(), this gives the caller a list of its own and logs an unknown name, for
// which the list is empty.
cRef<gRtfSDParm> gStyleTable::reference(const gString& name) const {
    if (const rtf_headertable_entry* e = find_name(normalize(name)))
        return style_reference(*e);
    report_missing(name);
    return new gRtfSDParm;
}

cRef<gRtfSDParm> gStyleTable::reference(int n) const {
    if (const rtf_headertable_entry* e = find(n))
        return style_reference(*e);
    report_missing(gString(std::to_string(n).c_str()));
    return new gRtfSDParm;
}

cRef<gRtfSDParm> gFontTable::reference(const gString& name) const {
    if (const rtf_headertable_entry* e = find_name(normalize(name)))
        return single(word("\\f"), e->number);
    report_missing(name);
    return new gRtfSDParm;
}

cRef<gRtfSDParm> gFontTable::reference(int n) const {
    if (find(n))
        return single(word("\\f"), n);
    report_missing(gString(std::to_string(n).c_str()));
    return new gRtfSDParm;
}

// Blanks are dropped, so "ff 80 00" is looked up as "ff8000". As number() falls back to the
// nearest color or to 0, there is a \cf word in the result even for an unknown color.
cRef<gRtfSDParm> gColorTable::reference(const gString& name) const {
    gString compact;
    for (char c : name)
        if (c != ' ')
            compact += c;
    return single(word("\\cf"), number(compact));
}

// The number goes out as given, with no lookup.
cRef<gRtfSDParm> gColorTable::reference(int n) const {
    return single(word("\\cf"), n);
}

cRef<gRtfSDParm> gFileTable::reference(const gString& name) const {
    const rtf_headertable_entry* e = find_name(name);
    // An unknown path gives an empty list and no message, whereas number() would log it.
    return e ? reference(e->number) : cRef<gRtfSDParm>(new gRtfSDParm);
}

cRef<gRtfSDParm> gFileTable::reference(int n) const {
    cRef<gRtfSDParm> list(new gRtfSDParm);
    if (!find(n))
        return list;
    list->push_back(new gRtfEntry(RTF::cw_par));
    list->push_back(new gRtfEntry(RTF::cw_group_open));
    // The number must be the one that entries() writes after \fid, since a reader finds the file
    // by it.
    list->push_back(new gRtfEntry(word("\\subdocument"), n));
    list->push_back(new gRtfEntry(RTF::cw_group_close));
    list->push_back(new gRtfEntry(RTF::cw_par));
    return list;
}

namespace {

using node_it = rtf_tree::preorder_iterator;

// The siblings after the first node of kind in document order; false when there is none.
bool siblings_after(const rtf_tree& tree, int kind, std::vector<node_it>& out) {
    // Only the first node of the kind counts; a second table further on is not read.
    for (node_it it = tree.begin(); it != tree.end(); ++it) {
        if ((*it)->kind != kind)
            continue;
        while (!it.is_last_sibling()) {
            // This moves past the whole subtree to the next sibling, so a style or font group is
            // collected once and its inner nodes are not. It must not be called on the last
            // sibling.
            it.skip_children();
            out.push_back(it);
        }
        return true;
    }
    return false;
}

// The node as the definition writes it: its text and its parameter.
void append_definition_form(std::string& out, const rtf_node& n) {
    out += n.text;
    if (n.has_param) {
        // Room enough for a 32-bit number, which takes at most 11 characters with its sign.
        // to_chars adds no terminating null, so the end pointer sets the length.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n.param).ptr;
        out.append(digits, end);
    }
}

// The node as the template writes it: a blank ends a parameter.
void append_written_form(std::string& out, const rtf_node& n) {
    // A node with the text \fs and the parameter 24 becomes "\fs24" in a definition and "\fs24 "
    // here.
    append_definition_form(out, n);
    if (n.has_param)
        out += ' ';
}

gString without(const gString& text, char gone) {
    gString out;
    for (char c : text)
        if (c != gone)
            out += c;
    return out;
}

gRtfSDParm parse_definition(const gString& definition) {
    gRtfSD sd(definition, "stdin", 0);
    // The definition's own entries, taken over rather than cloned: no one else holds them.
    return gRtfSDParm(std::move(static_cast<gRtfSDParm&>(sd)));
}

// One entry in the making. Depth counts the groups open inside the entry's own group, so at 0
// plain text is part of the name.
struct entry_builder {
    rtf_headertable_entry e;
    int depth = 0;
};

// Visits the nodes of one entry's group; on_node sees every node entered.
template <class F>
void walk_entry(const node_it& group, entry_builder& b, F on_node) {
    if (!group.has_children())
        return;
    node_it it = group;
    // In preorder the node after the group is its first child, which the test above has made sure
    // of.
    ++it;
    for (bool more = true; more;) {
        // The next sibling is looked at before this node's own children are walked.
        node_it next_it = it;
        more = !it.is_last_sibling();
        if (more)
            next_it.skip_children();
        const rtf_node& n = **it;
        append_written_form(b.e.rtf, n);
        // The callback runs before the node's children are walked and gets the next sibling, or
        // null at the last one, to decide what a \* belongs to.
        on_node(n, more ? next_it->get() : nullptr);
        // Braces and depth are handled here for both texts, so they stay balanced whatever the
        // callback leaves out.
        if (n.kind == RTF::kind_group) {
            b.e.definition += "{";
            b.e.rtf += "{";
            ++b.depth;
            walk_entry(it, b, on_node);
            b.e.definition += "}";
            b.e.rtf += "}";
            --b.depth;
        }
        it = next_it;
    }
}

}  // namespace

void gStyleTable::extract(const rtf_tree& tree) {
    // Cleared before the search, so a template without a stylesheet leaves the table empty and not
    // with old styles.
    clear();
    std::vector<node_it> styles;
    if (!siblings_after(tree, RTF::kind_stylesheet, styles)) {
        Msg::log(Msg::error, RTF::msg_extract_styles);
        return;
    }
    for (const node_it& style : styles) {
        entry_builder b;
        // The walk starts inside the group, so the outer braces are added here and after it.
        b.e.rtf = "{";
        // Holds for a style with no \s, \cs or \ds word, as is usual for RTF's default paragraph
        // style.
        b.e.type = RTF::kind_style_paragraph;
        gString name;
        walk_entry(style, b, [&](const rtf_node& n, const rtf_node* next) {
            switch (n.kind) {
            case RTF::kind_style_paragraph:
            case RTF::kind_style_character:
            case RTF::kind_style_section:
                // Number and type are taken out of the definition because reference_words() puts
                // the style word back from them.
                b.e.number = n.param;
                b.e.type = n.kind;
                break;
            // Text in a nested group is not part of the name and stays in the definition.
            case RTF::kind_plain:
                (b.depth == 0 ? name : b.e.definition) += n.text;
                break;
            // Attributes reach rtf through the walk but not the definition, so using the style
            // does not repeat them. The braces of a group come from walk_entry().
            case RTF::kind_style_attribute:
            case RTF::kind_group:
                break;
            case RTF::kind_destination:
                // The \* is kept only where the word it marks is kept. In {\*\cs10 \b Strong;} the
                // \cs10 is taken out, and a \* left behind would attach itself to \b; the
                // definition is just "\b".
                if (next && next->kind == RTF::kind_unknown_word)
                    b.e.definition += "\\*";
                break;
            default:
                append_definition_form(b.e.definition, n);
            }
        });
        // The semicolon ends the name in the stylesheet and is no part of it.
        b.e.name = normalize(without(name, ';'));
        b.e.rtf += "}";
        b.e.definition_entries = parse_definition(b.e.definition);
        insert(b.e.number, b.e.name, b.e);
    }
}

void gFontTable::extract(const rtf_tree& tree) {
    clear();
    std::vector<node_it> fonts;
    if (!siblings_after(tree, RTF::kind_fonttbl, fonts)) {
        Msg::log(Msg::error, RTF::msg_extract_fonts);
        return;
    }
    for (const node_it& font : fonts) {
        // A font must be a group of its own. The first sibling that is not ends the extraction,
        // and fonts inserted before it stay.
        if ((*font)->kind != RTF::kind_group) {
            Msg::log(Msg::error, RTF::msg_extract_fonts);
            return;
        }
        entry_builder b;
        b.e.rtf = "{";
        gString name;
        walk_entry(font, b, [&](const rtf_node& n, const rtf_node* next) {
            switch (n.kind) {
            case RTF::kind_plain:
                (b.depth == 0 ? name : b.e.definition) += n.text;
                break;
            case RTF::kind_font_word:
                append_definition_form(b.e.definition, n);
                break;
            case RTF::kind_font_number:
                // Kept out of the definition, as reference() writes the \f word from the number.
                b.e.number = n.param;
                break;
            case RTF::kind_destination:
                if (next && next->kind == RTF::kind_font_word)
                    b.e.definition += "\\*";
                break;
            // Other words are missing from the definition but not from rtf, so the header still
            // has them.
            default:
                break;
            }
        });
        // The walk closes every group it opens, so the depth always ends at 0.
        auto comma = name.find(',');
        // Only the part before the first comma names the font: "Arial, Helvetica;" is stored as
        // "arial".
        if (comma != gString::npos)
            name = gString(name.substr(0, comma).c_str());
        b.e.name = normalize(without(name, ';'));
        b.e.rtf += "}";
        b.e.definition_entries = parse_definition(b.e.definition);
        insert(b.e.number, b.e.name, b.e);
    }
}

// Colors are not groups but a flat run of nodes, so the parts of one color are gathered in color,
// seen and rtf until a semicolon completes it.
void gColorTable::extract(const rtf_tree& tree) {
    clear();
    std::vector<node_it> nodes;
    if (!siblings_after(tree, RTF::kind_colortbl, nodes)) {
        Msg::log(Msg::error, RTF::msg_extract_colors);
        return;
    }
    std::string color = "000000";
    bool seen = false;
    gString rtf;
    int index = 0;
    for (const node_it& it : nodes) {
        const rtf_node& n = **it;
        if (n.kind == RTF::kind_group)
            break;
        append_written_form(rtf, n);
        if (n.kind == RTF::kind_red || n.kind == RTF::kind_green || n.kind == RTF::kind_blue) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02x", n.param & 0xff);
            // Red, green and blue must be consecutive kinds in this order, as the kind gives the
            // position: green 128 puts "80" at offset 2, making "008000".
            color.replace(static_cast<std::size_t>(2 * (n.kind - RTF::kind_red)), 2, digits, 2);
            seen = true;
        } else if (n.kind == RTF::kind_plain && n.text.find(';') != gString::npos) {
            rtf_headertable_entry e;
            // A semicolon with no component before it stands for the automatic color. So
            // ";\red255\green0\blue0;" gives entry 0 "auto" and entry 1 "ff0000".
            if (seen) {
                e.value = hex_to_int(color.c_str());
            } else {
                color = "auto";
            }
            // Counted in the order of writing, which is how \cf refers to colors.
            e.number = index++;
            e.name = color.c_str();
            e.definition = e.name;
            e.rtf = rtf;
            e.definition_entries = parse_definition(e.definition);
            insert(e.number, e.name, e);
            // Back to zero, so that a component the next color omits is 0 and not left over from
            // this one.
            color = "000000";
            seen = false;
            rtf = gString();
        }
    }
}
