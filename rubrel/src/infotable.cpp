#include "rubrel/infotable.h"

#include <ostream>
#include <string>

#include "baslen/msg.h"
#include "rubrel/measure.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"
#include "tramlet/atxfiles.h"

gString gInfoTable::normalize(const gString& name) {
    gString n(name);
    n.wsp_norm();
    n.tolower();
    return n;
}

gString gInfoTable::raw_text() const {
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
    report_missing(name);
    return 0;
}

int gInfoTable::check(int n) const {
    if (find(n))
        return n;
    report_missing(gString(std::to_string(n).c_str()));
    return 0;
}

int gColorTable::number(const gString& name) const {
    if (const rtf_headertable_entry* e = find_name(normalize(name)))
        return e->number;
    gString lower(name);
    lower.tolower();
    const int want = hex_to_int(lower.c_str());
    auto byte = [](int v, int shift) { return (v >> shift) & 0xff; };
    long best = 3L * 255 * 255;
    const rtf_headertable_entry* found = nullptr;
    for (const auto& [n, entry] : numbers()) {
        long d = 0;
        for (int shift : {16, 8, 0}) {
            long diff = byte(entry.value, shift) - byte(want, shift);
            d += diff * diff;
        }
        if (d < best) {
            best = d;
            found = &entry;
        }
    }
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
    if (const rtf_headertable_entry* e = find_name(name))
        return e->number;
    report_missing(name);
    return 0;
}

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

cRef<gRtfSDParm> style_reference(const rtf_headertable_entry& e) {
    cRef<gRtfSDParm> list(new gRtfSDParm);
    *list = e.definition_entries;
    if (e.type == RTF::kind_style_paragraph)
        list->push_front(new gRtfEntry(word("\\s"), e.number));
    else if (e.type == RTF::kind_style_character)
        list->push_front(new gRtfEntry(word("\\cs"), e.number));
    else if (e.type == RTF::kind_style_section)
        list->push_back(new gRtfEntry(word("\\ds"), e.number));
    return list;
}

cRef<gRtfSDParm> single(int keyword, int value) {
    return new gRtfSDParm(new gRtfEntry(keyword, value));
}

}  // namespace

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

cRef<gRtfSDParm> gColorTable::reference(const gString& name) const {
    gString compact;
    for (char c : name)
        if (c != ' ')
            compact += c;
    return single(word("\\cf"), number(compact));
}

cRef<gRtfSDParm> gColorTable::reference(int n) const {
    return single(word("\\cf"), n);
}

cRef<gRtfSDParm> gFileTable::reference(const gString& name) const {
    const rtf_headertable_entry* e = find_name(name);
    return e ? reference(e->number) : cRef<gRtfSDParm>(new gRtfSDParm);
}

cRef<gRtfSDParm> gFileTable::reference(int n) const {
    cRef<gRtfSDParm> list(new gRtfSDParm);
    if (!find(n))
        return list;
    list->push_back(new gRtfEntry(RTF::cw_par));
    list->push_back(new gRtfEntry(RTF::cw_group_open));
    list->push_back(new gRtfEntry(word("\\subdocument"), n));
    list->push_back(new gRtfEntry(RTF::cw_group_close));
    list->push_back(new gRtfEntry(RTF::cw_par));
    return list;
}

// Filled from the template by the extraction of the header tables.
void gStyleTable::extract(const rtf_tree&) {}
void gFontTable::extract(const rtf_tree&) {}
void gColorTable::extract(const rtf_tree&) {}
