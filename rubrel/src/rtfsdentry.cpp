/*
 * Builds, copies and writes the entries a style definition consists of: text, control words and
 * meta words. A list writes its entries in turn and adds the spaces RTF needs between them, and a
 * word writes its parameters through a list of its own. What kind of word it is gets looked up by
 * number in the symbol tables. Assigning a list clones its entries.
 */
#include "rubrel/rtfsdentry.h"

#include <string>
#include <utility>

#include "rubrel/rtfescape.h"
#include "rubrel/symtables.h"

gRtfSDParm& gRtfSDParm::operator=(const gRtfSDParm& other) {
    if (this == &other)
        return *this;
    clear();
    for (const cRef<gRtfSDEntry>& e : other)
        push_back(e->clone());
    return *this;
}

gString gRtfSDParm::write() const {
    gString text;
    write_to(text);
    return text;
}

void gRtfSDParm::write_to(std::string& text) const {
    // RTF ends a control word at the first character that cannot belong to it, so text after a
    // word needs a space: the word \b followed by x must give \b x, not \bx. Another word brings
    // its own backslash and braces delimit themselves, so neither needs one.
    bool word_pending = false;
    for (const cRef<gRtfSDEntry>& e : *this) {
        if (word_pending && e->is_kind(RTF::entry_text))
            text += ' ';
        e->write_to(text);
        word_pending = e->is_kind(RTF::entry_word) && !e->has_symbol(RTF::cw_group_open) &&
                       !e->has_symbol(RTF::cw_group_close);
    }
    // What the caller appends next may be text, so a word in last place gets its space here.
    if (word_pending)
        text += ' ';
}

gTextEntry::gTextEntry(gString t, bool unescape)
    : gRtfSDEntry(RTF::entry_text, 0), text_(std::move(t)) {
    if (unescape)
        rtf_unescape(text_);
}

// A null parameter adds nothing; another one is flattened to its written form.
void gTextEntry::add_param(const cRef<gRtfSDEntry>& e) {
    if (e)
        text_ += e->write();
}

gRtfEntry::gRtfEntry(int number, int value) : gRtfSDEntry(RTF::entry_word, number) {
    params_.push_back(new gTextEntry(gString(std::to_string(value).c_str()), false));
}

// An empty parameter leaves the list empty, so the word is written with nothing after it.
gRtfEntry::gRtfEntry(int number, const gString& param) : gRtfSDEntry(RTF::entry_word, number) {
    if (!param.empty())
        params_.push_back(new gTextEntry(param, true));
}

gString gRtfEntry::write() const {
    gString text;
    write_to(text);
    return text;
}

void gRtfEntry::write_to(std::string& text) const {
    text += RTF::written_word(number_);
    // Mostly a number: one text, written as it is.
    if (params_.size() == 1 && params_.front()->is_kind(RTF::entry_text))
        text += static_cast<const gTextEntry&>(*params_.front()).text();
    else
        params_.write_to(text);
}

bool gRtfEntry::opens_table() const { return gRtfSymbolTables::opens_table(number_); }
bool gRtfEntry::is_row_definition() const { return RTF::symbols().is_row_definition(number_); }
bool gRtfEntry::is_border_side() const { return RTF::symbols().is_border_side(number_); }
bool gRtfEntry::is_border_attribute() const {
    return RTF::symbols().is_border_attribute(number_);
}
bool gRtfEntry::is_table_structure() const {
    return gRtfSymbolTables::is_table_structure(number_);
}
bool gRtfEntry::is_border_style() const { return RTF::symbols().is_border_style(number_); }
bool gRtfEntry::is_shading() const { return RTF::symbols().is_shading(number_); }
bool gRtfEntry::is_paragraph_word() const {
    return RTF::word_class_of(number_) == RTF::class_paragraph;
}
bool gRtfEntry::is_character_word() const {
    return RTF::word_class_of(number_) == RTF::class_character;
}
bool gRtfEntry::is_section_word() const {
    return RTF::word_class_of(number_) == RTF::class_section;
}
bool gRtfEntry::is_document_word() const {
    return RTF::word_class_of(number_) == RTF::class_document;
}

cRef<gRtfSDEntry> gRtfEntry::clone() const {
    auto* e = new gRtfEntry(number_);
    e->params_ = params_;
    return e;
}

gString gRtfCSEntry::write() const {
    gString text;
    write_to(text);
    return text;
}

void gRtfCSEntry::write_to(std::string& text) const {
    text += RTF::keyword(number_);
    // Parameters of any other number are left out of the text.
    if (number_ == RTF::cw_hex)
        params_.write_to(text);
}

cRef<gRtfSDEntry> gRtfCSEntry::clone() const {
    auto* e = new gRtfCSEntry(number_);
    e->params_ = params_;
    return e;
}

gString gMetaEntry::write() const {
    gString text(RTF::meta_name(number_));
    if (!params_.empty()) {
        text += "(";
        text += params_.write();
        text += ")";
    }
    return text;
}

bool gMetaEntry::opens_table() const { return gRtfSymbolTables::meta_opens_table(number_); }
bool gMetaEntry::is_table_structure() const {
    return gRtfSymbolTables::meta_is_table_structure(number_);
}
bool gMetaEntry::closes_table() const { return gRtfSymbolTables::meta_closes_table(number_); }

cRef<gRtfSDEntry> gMetaEntry::clone() const {
    auto* e = new gMetaEntry(number_);
    e->params_ = params_;
    return e;
}

// Accepts one run of digits: a sign, a decimal point, an empty text or spaces alone fail. A space
// still inside after normalising means two numbers, as in 12 34, which is refused too.
bool is_number_text(const gString& text) {
    if (text.empty() || text.find_first_not_of("0123456789 ") != gString::npos)
        return false;
    gString norm(text);
    norm.wsp_norm();
    return !norm.empty() && norm.find(' ') == gString::npos;
}
