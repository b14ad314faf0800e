/*
 * Parses style definitions into lists of text, tag and keyword elements and expands these at a
 * tree position into output text. gHtmSD::parse makes plain text into one element and sends
 * anything else through a scanner and parser that are kept for reuse. Expansion runs two ways,
 * expand building a new list and append_expanded writing to a string, and both must give the same
 * text. Escaping happens as text enters: a definition keeps its entities and quotation marks,
 * while values filled in for keywords are escaped in full.
 */
#include "webbel/htmsd.h"

#include <optional>

#include <cstdio>

#include "baslen/lease.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "htm_parse.h"
#include "webbel/htmlinks.h"
#include "webbel/htmmsg.h"
#include "webbel/htmstrscan.h"

namespace {

constexpr int scan_buffer = 1024;
constexpr int parse_stack = 150;

// A script holds hundreds of definitions, and a tag's attributes are one more: their parser
// and scanner are made once per thread.
struct DefReader {
    // Runs once both members exist, so the parser gets the address of a constructed scanner
    // although scan is declared after it.
    DefReader() { parser.use_scanner(&scan); }
    htm_parse parser{parse_stack};
    gHtmScan scan{scan_buffer};
    std::optional<gString> source;  // the file named by scan's record
};

// Length of the well-formed UTF-8 sequence of two to four bytes at `at`, else 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        // After 0xe0 a second byte below 0xa0 would be an overlong form, and after 0xed one above
        // 0x9f would be a surrogate, U+D800 to U+DFFF.
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        // The same limits for four bytes: 0xf0 0x90 starts at U+10000, and 0xf4 0x8f ends at
        // U+10FFFF, the last code point.
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is not read past
    // it.
    if (at + n > text.size() || byte(at + 1) < lo || byte(at + 1) > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    return n;
}

// Text that the scanner would take as one text element: no "$" or "<", nothing but
// printable ASCII, tabs and line ends, and far below the scanner's buffer.
bool plain_text(const gString& text) {
    // With a buffer of 1024, a text of 512 bytes or more goes to the scanner.
    if (text.size() >= scan_buffer / 2)
        return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A ">" may pass, since the gHtmSDEText constructor writes it as its reference.
        if (c == '$' || c == '<' || ((c < 0x20 || c > 0x7e) && c != '\t' && c != '\n'))
            return false;
    }
    return true;
}

// Pages declare UTF-8, so a well-formed UTF-8 character passes unchanged; any other byte
// above 127 is taken as Latin-1 and written as its character reference. With all_marks the
// text is the user's: "&" and both quotation marks become references too, in running text and
// in attribute values alike; a style definition's own text keeps its entities.
// The characters that append_escaped writes otherwise: one table for the user's text (every
// mark) and one for a style definition's.
struct EscapeTable {
    bool stops[2][256] = {};
    constexpr EscapeTable() {
        for (int marks = 0; marks < 2; ++marks) {
            // Bytes above 127 stop a run in both tables, because append_escaped must test them for
            // UTF-8.
            for (int c = 128; c < 256; ++c)
                stops[marks][c] = true;
            stops[marks][static_cast<unsigned char>('<')] = true;
            stops[marks][static_cast<unsigned char>('>')] = true;
        }
        for (char c : {'&', '"', '\''})
            stops[1][static_cast<unsigned char>(c)] = true;
    }
};
constexpr EscapeTable escape_table;

void append_escaped(gString& out, std::string_view text, bool all_marks) {
    // Only for an empty string: otherwise the size of text says nothing about the room that the
    // earlier contents take.
    if (out.empty())
        out.reserve(text.size());
    const bool* const stops = escape_table.stops[all_marks ? 1 : 0];
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size; ++at) {
        // Plain ASCII passes in runs.
        std::size_t run = at;
        while (run < size && !stops[static_cast<unsigned char>(text[run])])
            ++run;
        out.append(text, at, run - at);
        at = run;
        if (at == size)
            break;
        auto c = static_cast<unsigned char>(text[at]);
        // In "a\xe9b" the byte 0xe9 asks for three bytes and only two are left, so utf8_length
        // gives 0 and "&#233;" is written; the pair 0xc3 0xa9 gives 2 and is copied.
        if (const std::size_t n = c > 127 ? utf8_length(text, at) : 0) {
            out.append(text, at, n);
            at += n - 1;
        } else if (c > 127) {
            // The longest code, "&#255;", takes seven bytes with its terminator.
            char code[8];
            std::snprintf(code, sizeof code, "&#%u;", static_cast<unsigned>(c));
            out += code;
        } else {
            switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += "&#39;"; break;
            }
        }
    }
}

}  // namespace

// Not to be applied twice: "<" becomes "&lt;" and then "&amp;lt;".
gString& html_escape(gString& text) {
    gString out;
    append_html_escaped(out, text);
    text.swap(out);
    return text;
}

void append_html_escaped(gString& out, std::string_view text) {
    append_escaped(out, text, true);
}

// ---- gHtmSD

gHtmSD::gHtmSD(const gString& text, const gString& source, int line) : cShared() {
    parse(text, source, line);
}

// Returns false when the parser reports failure; the list then holds whatever elements were
// collected. An empty text gives an empty list and true.
bool gHtmSD::parse(const gString& text, const gString& source, int line) {
    clear();
    if (text.empty())
        return true;
    if (plain_text(text)) {
        push_back(cRef<gHtmSDE>(new gHtmSDEText(text)));
        return true;
    }
    const gLease<DefReader> reader;
    gHtmScan& scan = reader->scan;
    htm_parse& parser = reader->parser;
    scan.set_text(text);
    // A script's definitions share the file: its record is made once.
    if (reader->source != source) {
        scan.set_source(gSrcFile(gPathstring(source), gPathstring(), 0), line);
        // Noted only after the record was made, so if making it throws, the next call tries again.
        reader->source = source;
    } else {
        scan.set_line(line);
    }
    parser.reset();
    int r = parser.parse();
    swap(parser.result());
    parser.result().clear();
    return r == 0;
}

gHtmSD gHtmSD::clone() const {
    gHtmSD copy;
    for (const cRef<gHtmSDE>& e : *this)
        copy.push_back(cRef<gHtmSDE>(e->clone()));
    return copy;
}

void gHtmSD::expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) {
    for (auto it = begin(); it != end();) {
        cRef<gHtmSDE> e(*it);
        gHtmSD values = e->expand(a1, pos, tree);
        // The values go in front of it, and erase steps past the old element, so what an expansion
        // yields is not expanded again; an empty expansion simply removes the element.
        splice(it, values);
        it = erase(it);
    }
}

gString gHtmSD::text() const {
    gString out;
    for (const cRef<gHtmSDE>& e : *this)
        out += e->text();
    return out;
}

void gHtmSD::append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                             const cRef<gAtxTree>& tree) const {
    for (const cRef<gHtmSDE>& e : *this)
        e->append_expanded(out, a1, pos, tree);
}

// Fallback for element kinds without their own version; an override must append exactly what
// expand would give as text.
void gHtmSDE::append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                              const cRef<gAtxTree>& tree) {
    out += expand(a1, pos, tree).text();
}

std::ostream& operator<<(std::ostream& os, const gHtmSD& sd) {
    return os << sd.text();
}

// ---- tags

gHtmTag::gHtmTag(cRef<gHtmTagType> tag_type, bool is_opening, const gString& attributes)
    : type(std::move(tag_type)), opening(is_opening) {
    // Attributes are a style definition too. The text HREF=" is plain and becomes one element with
    // its quotation mark kept, ready for add_attribute to supply the value.
    attr.parse(attributes, "stdin", 0);
}

void gHtmTag::add_attribute(const gHtmSDE& e) {
    attr.push_back(cRef<gHtmSDE>(e.clone()));
}

// A blank follows the name even without attributes: an opening p gives "<P >" and a line end, a
// closing a gives "</A >".
gString gHtmTag::text() const {
    gString out("<");
    if (!opening)
        out += "/";
    int id = type ? type->id : gHtmTagTypes::id_unknown;
    // An id outside the table prints no name instead of indexing past tag_names.
    if (id >= 0 && id < gHtmTagTypes::id_count)
        out += Htm::tag_types().tag_names[id];
    out += " ";
    out += attr.text();
    out += ">";
    if (id == gHtmTagTypes::id_p)
        out += "\n";
    return out;
}

gHtmSD gHtmSDETag::expand(gHtmExpandArg a1, const gHtmPos& pos, const cRef<gAtxTree>& tree) {
    // Expands a copy, leaving the definition's keywords in place for the next position.
    gHtmTag copy(*this);
    copy.attr.expand(a1, pos, tree);
    gHtmSD out;
    out.push_back(cRef<gHtmSDE>(new gHtmSDETag(copy)));
    return out;
}

// Writes the same characters as gHtmTag::text; change both together.
void gHtmSDETag::append_expanded(gString& out, gHtmExpandArg a1, const gHtmPos& pos,
                                 const cRef<gAtxTree>& tree) {
    // Single characters go in without a length count: every element's tags pass here.
    out.push_back('<');
    if (!opening)
        out.push_back('/');
    int id = type ? type->id : gHtmTagTypes::id_unknown;
    if (id >= 0 && id < gHtmTagTypes::id_count)
        out.append(Htm::tag_types().tag_names[id]);
    out.push_back(' ');
    attr.append_expanded(out, a1, pos, tree);
    out.push_back('>');
    if (id == gHtmTagTypes::id_p)
        out.push_back('\n');
}

bool gHtmSDETag::undefined() const {
    return !type || type->id == gHtmTagTypes::id_unknown;
}

// ---- text

gHtmSDEText::gHtmSDEText(const gString& t) {
    // Escapes angle brackets but leaves "&" alone, so "&nbsp;" in a definition survives.
    append_escaped(text_, t, false);
}

// For values: "a&b" becomes "a&amp;b", which escaping as a definition would leave unchanged.
gHtmSDEText gHtmSDEText::of_value(std::string_view value) {
    gString escaped;
    append_html_escaped(escaped, value);
    return gHtmSDEText(escaped, as_written{});
}

gHtmSD gHtmSDEText::expand(gHtmExpandArg, const gHtmPos&, const cRef<gAtxTree>&) {
    gHtmSD out;
    out.push_back(cRef<gHtmSDE>(clone()));
    return out;
}

// ---- meta keywords

const gHash<htm_meta_tag>& gHtmSDEMeta::keywords() {
    static gHash<htm_meta_tag> h(97);
    if (h.empty()) {
        h.insert("$next_page", htm_meta_next_page);
        h.insert("$prev_page", htm_meta_prev_page);
        h.insert("$up_page", htm_meta_up_page);
        h.insert("$next_unit", htm_meta_next_unit);
        h.insert("$prev_unit", htm_meta_prev_unit);
        h.insert("$up_unit", htm_meta_up_unit);
        h.insert("$first_page", htm_meta_first_page);
        h.insert("$last_page", htm_meta_last_page);
        h.insert("$first_unit", htm_meta_first_unit);
        h.insert("$last_unit", htm_meta_last_unit);
        h.insert("$idx", htm_meta_idx);
        h.insert("$cnt", htm_meta_cnt);
        for (int i = 1; i <= 9; ++i) {
            const char name[] = {'$', static_cast<char>('0' + i), '\0'};
            // "$3" maps to htm_meta_parm1 + 2, so the nine parameter kinds must be consecutive.
            h.insert(name, static_cast<htm_meta_tag>(htm_meta_parm1 + i - 1));
        }
        h.insert("$$", htm_meta_dollar);
        h.insert("$n", htm_meta_newline);
    }
    return h;
}

gHtmSDEMeta::gHtmSDEMeta(const gString& keyword) : kind(htm_meta_undefined) {
    gString key(keyword);
    key.wsp_norm();
    htm_meta_tag found = htm_meta_undefined;
    if (keywords().find(key, found))
        const_cast<htm_meta_tag&>(kind) = found;
}

gString gHtmSDEMeta::text() const {
    const gHash<htm_meta_tag>& table = keywords();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->value == kind)
            return it->key;
    Msg::log(Msg::error, Htm::msg_undefined_meta_index, gString(std::to_string(kind)));
    return "$$???????$$";
}

// Looks at the node at pos itself, then at its ancestors. Finding none is logged, while a
// container whose parameter is empty returns the same empty string without a message.
gString gHtmSDEMeta::container_key(gAtxSym sym, int parm, const gHtmPos& pos,
                                   const cRef<gAtxTree>& tree) const {
    if (tree && pos != tree->end()) {
        if (*pos && (*pos)->GetIndex() == sym)
            return (*pos)->GetParm(parm);
        gHtmPos found;
        if (tree->UpFind(sym, found, pos) && *found)
            return (*found)->GetParm(parm);
    }
    bool section = sym == Section;
    Msg::log(Msg::error, section ? Htm::msg_no_section : Htm::msg_no_unit);
    Msg::log(Msg::error_detail, gMessage(text() + (section ? Htm::msg_within_section.text
                                                           : Htm::msg_within_unit.text)));
    return gString();
}

// False means that there is nothing to insert; true may still come with an empty value, as for a
// parameter when pos has no node.
bool gHtmSDEMeta::value_at(const gHtmPos& pos, const cRef<gAtxTree>& tree,
                           gString& value) const {
    if (kind == htm_meta_undefined)
        return false;
    switch (kind) {
    case htm_meta_next_page:
    case htm_meta_prev_page:
    case htm_meta_up_page: {
        // gHtmProcessor1::split_pages stores the page's path in parameter 1 and enters the page
        // under that key; a unit is entered under its parameter 6.
        gString key = container_key(Section, 1, pos, tree);
        if (key.empty())
            return false;
        const gHtmLinks& pages = Htm::page_table();
        value = kind == htm_meta_next_page   ? pages.next(key)
                : kind == htm_meta_prev_page ? pages.prev(key)
                                             : pages.up(key);
        break;
    }
    case htm_meta_next_unit:
    case htm_meta_prev_unit:
    case htm_meta_up_unit: {
        gString key = container_key(Unit, 6, pos, tree);
        if (key.empty())
            return false;
        const gHtmLinks& units = Htm::unit_table();
        value = kind == htm_meta_next_unit   ? units.next(key)
                : kind == htm_meta_prev_unit ? units.prev(key)
                                             : units.up(key);
        break;
    }
    case htm_meta_first_page:
        // make_manual_out adds the contents page before all sections and the index page after
        // them, so the first and last real pages are their neighbours; units have no such frame.
        value = Htm::page_table().next(Htm::page_table().first());
        break;
    case htm_meta_last_page:
        value = Htm::page_table().prev(Htm::page_table().last());
        break;
    case htm_meta_first_unit:
        value = Htm::unit_table().first();
        break;
    case htm_meta_last_unit:
        value = Htm::unit_table().last();
        break;
    case htm_meta_idx:
        value = Htm::page_table().last();
        break;
    case htm_meta_cnt:
        value = Htm::page_table().first();
        break;
    // One character each, assigned as such: GCC 12 takes a one-character literal assigned
    // here for an overlapping copy (-Wrestrict).
    case htm_meta_dollar:
        value.assign(1, '$');
        break;
    case htm_meta_newline:
        value.assign(1, '\n');
        break;
    default:
        // "$1" reads parameter 0, "$3" parameter 2.
        if (kind >= htm_meta_parm1 && kind <= htm_meta_parm9 && tree && pos != tree->end() &&
            *pos)
            value = (*pos)->GetParm(kind - htm_meta_parm1);
        break;
    }
    return true;
}

gHtmSD gHtmSDEMeta::expand(gHtmExpandArg, const gHtmPos& pos, const cRef<gAtxTree>& tree) {
    gHtmSD out;
    gString value;
    if (value_at(pos, tree, value))
        out.push_back(cRef<gHtmSDE>(new gHtmSDEText(gHtmSDEText::of_value(value))));
    return out;
}

void gHtmSDEMeta::append_expanded(gString& out, gHtmExpandArg, const gHtmPos& pos,
                                  const cRef<gAtxTree>& tree) {
    // An element's parameter is escaped where it stands, not copied first.
    if (kind >= htm_meta_parm1 && kind <= htm_meta_parm9) {
        if (tree && pos != tree->end() && *pos)
            append_html_escaped(out, (*pos)->GetParm(kind - htm_meta_parm1));
        // Without a node nothing is written, the same as the empty value from value_at.
        return;
    }
    gString value;
    if (value_at(pos, tree, value))
        append_html_escaped(out, value);
}
