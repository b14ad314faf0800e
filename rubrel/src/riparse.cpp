/*
 * Builds RTF entries for a parser and appends them to target_. Entries travel as raw pointers that
 * hold one reference, which a helper either takes over or passes on. A null entry stands for a
 * word that yields nothing, and the lists skip it.
 */
#include "rubrel/riparse.h"

#include <memory>

#include "rubrel/rtfsdentry.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"

namespace {
// Takes over the one reference a raw pointer holds.
cRef<gRtfSDEntry> adopt(gRtfSDEntry* e) {
    return cRef<gRtfSDEntry>(e);
}
}  // namespace

void ri_parse_base::release_entry(gRtfSDEntry* e) {
    // The temporary dies with the statement and gives up the reference.
    adopt(e);
}

void ri_parse_base::release_list(gRtfSDParm* l) {
    cRef<gRtfSDParm> drop(l);
}

void ri_parse_base::clear_target() {
    if (target_)
        target_->clear();
}

void ri_parse_base::append(gRtfSDEntry* e) {
    // Adopted before the test, so the entry is released even when there is no target.
    cRef<gRtfSDEntry> entry = adopt(e);
    if (entry && target_)
        target_->push_back(entry);
}

gRtfSDEntry* ri_parse_base::make_word(int number) {
    return new gRtfEntry(number);
}

gRtfSDEntry* ri_parse_base::make_symbol(int number) {
    return new gRtfCSEntry(number);
}

gRtfSDEntry* ri_parse_base::control_word(int number) {
    // The scanner's number for an unknown keyword.
    if (number == 0)
        return nullptr;
    // The missing parameter is only reported; the word is still made.
    if (RTF::word_kind_of(number) == RTF::kind_value)
        error(Msg::error, RTF::msg_needs_param, gString(RTF::keyword(number)));
    return new gRtfEntry(number);
}

gRtfSDEntry* ri_parse_base::word_with_param(int number, gRtfSDEntry* param) {
    // Adopted first, so that the parameter is released when an unknown word is dropped.
    cRef<gRtfSDEntry> p = adopt(param);
    if (number == 0)
        return nullptr;
    gRtfSDParm params;
    if (p)
        params.push_back(p);
    return new gRtfEntry(number, params);
}

gRtfSDEntry* ri_parse_base::param_number(gString* text) {
    std::unique_ptr<gString> t(text);
    t->wsp_rmright();
    return new gTextEntry(*t, true);
}

gRtfSDEntry* ri_parse_base::param_meta(gRtfSDEntry* meta) {
    // A wrong kind of symbol is reported but stays in place as the parameter.
    if (meta && !RTF::meta_is_value(meta->symbol()))
        error(Msg::error, RTF::msg_meta_not_number, gString(RTF::meta_name(meta->symbol())));
    return meta;
}

gRtfSDEntry* ri_parse_base::make_meta(int number, gRtfSDParm* params) {
    cRef<gRtfSDParm> p(params);
    // Null params and an empty list are kept apart by the two constructors.
    return p ? new gMetaEntry(number, *p) : new gMetaEntry(number);
}

gRtfSDParm* ri_parse_base::new_list(gRtfSDEntry* e) {
    auto* l = new gRtfSDParm;
    if (cRef<gRtfSDEntry> entry = adopt(e))
        l->push_back(entry);
    return l;
}

gRtfSDParm* ri_parse_base::add_to_list(gRtfSDParm* l, gRtfSDEntry* e) {
    // A null entry leaves the list as it is.
    if (cRef<gRtfSDEntry> entry = adopt(e))
        l->push_back(entry);
    return l;
}

gRtfSDEntry* ri_parse_base::make_text(gString* text) {
    std::unique_ptr<gString> t(text);
    return new gTextEntry(*t, true);
}
