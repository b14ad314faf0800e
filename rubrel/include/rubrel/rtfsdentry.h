// Entries of RTF style definitions (text, control words, control symbols, meta symbols)
// and the entry lists that hold them.
#pragma once

#include <string>
#include <utility>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "core/cinlinevec.h"

class gRtfSDEntry;
class gRtfTemplate;
class gRtfFmtStack;
class gAtxSe;

// The sequence an entry list is: the writers make and drop millions of them, most of one or
// two entries, which it holds in place.
using gRtfSDList = cInlineVec<cRef<gRtfSDEntry>, 2>;

// An ordered list of shared entries. Copying shares the entries; assignment clones them;
// moving takes the other's entries over.
class gRtfSDParm : public gRtfSDList, public cShared {
public:
    gRtfSDParm() = default;
    explicit gRtfSDParm(const cRef<gRtfSDEntry>& entry) { push_back(entry); }
    gRtfSDParm(const gRtfSDParm& other) : gRtfSDList(other), cShared() {}
    gRtfSDParm(gRtfSDParm&& other) noexcept : gRtfSDList(std::move(other)), cShared() {}
    gRtfSDParm& operator=(const gRtfSDParm& other);
    gRtfSDParm& operator=(gRtfSDParm&& other) noexcept {
        gRtfSDList::operator=(std::move(other));
        return *this;
    }
    virtual ~gRtfSDParm() = default;

    // The RTF text: a blank between a control word and following text, and at the end
    // after a final control word.
    gString write() const;
    // The same text appended to out.
    void write_to(std::string& out) const;
    // Expands every entry the list holds now and puts its result in its place.
    void expand(cRef<gRtfTemplate>& rtf_template, cRef<gRtfFmtStack> fmt_stack,
                const cRef<gAtxSe>& element, bool structure, bool escape, bool track);
    // The results of expanding every entry, appended to out; the list stays as it is.
    void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template, gRtfFmtStack* fmt_stack,
                   const cRef<gAtxSe>& element, bool structure, bool escape, bool track) const;
    void append(const gRtfSDParm& other) {
        reserve(size() + other.size());
        for (const cRef<gRtfSDEntry>& e : other)
            push_back(e);
    }
};


namespace RTF {
enum entry_kind { entry_word = 0, entry_meta = 1, entry_text = 2, entry_symbol = 3 };
}

// The neutral entry.
class gRtfSDEntry : public cShared {
public:
    gRtfSDEntry() = default;
    gRtfSDEntry(const gRtfSDEntry&) = delete;
    gRtfSDEntry& operator=(const gRtfSDEntry&) = delete;
    virtual ~gRtfSDEntry() = default;

    // Kind and number are the entry's own, not asked of its class: the writers ask them of
    // every entry they write.
    bool is_kind(int k) const { return kind_ == k; }
    bool has_symbol(int n) const { return numbered() && number_ == n; }
    int symbol() const { return numbered() ? number_ : 0; }
    virtual bool has_params() const { return false; }
    virtual gString write() const { return gString(); }
    // write() appended to out.
    virtual void write_to(std::string& out) const { out += write(); }
    virtual void add_param(const cRef<gRtfSDEntry>&) {}
    virtual gString write_params() const { return gString(); }
    virtual bool opens_table() const { return false; }
    virtual bool is_row_definition() const { return false; }
    virtual bool is_border_side() const { return false; }
    virtual bool is_border_attribute() const { return false; }
    virtual bool is_table_structure() const { return false; }
    virtual bool is_border_style() const { return false; }
    virtual bool is_shading() const { return false; }
    virtual bool closes_table() const { return false; }
    virtual bool has_leading_text() const { return false; }
    virtual bool is_paragraph_word() const { return false; }
    virtual bool is_character_word() const { return false; }
    virtual bool is_section_word() const { return false; }
    virtual bool is_document_word() const { return false; }
    virtual cRef<gRtfSDEntry> clone() const { return new gRtfSDEntry; }
    // The entries that replace this one when it is written for an element: structure
    // replaces the structure words by the table machinery's lists, escape escapes texts for
    // RTF, track sends control words through the format stack and the document state.
    // A table-definition view: structure set, escape and track clear, no format stack.
    cRef<gRtfSDParm> expand(const cRef<gRtfTemplate>& rtf_template, gAtxSe& element);
    bool opens() const { return opens_table(); }
    bool closes() const { return closes_table(); }
    gRtfSDParm expand(cRef<gRtfTemplate>& rtf_template, cRef<gRtfFmtStack> fmt_stack,
                      const cRef<gAtxSe>& element, bool structure, bool escape, bool track);
    // The same, appended to out: the whole expansion of a list goes into one list.
    virtual void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                           gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element,
                           bool structure, bool escape, bool track);

protected:
    gRtfSDEntry(int kind, int number) : kind_(kind), number_(number) {}
    bool numbered() const { return kind_ != no_kind && kind_ != RTF::entry_text; }

    static constexpr int no_kind = -1;
    int kind_ = no_kind;
    int number_ = 0;
};

class gTextEntry : public gRtfSDEntry {
public:
    // With unescape set the text goes through rtf_unescape first.
    gTextEntry(gString t, bool unescape);

    gString write() const override { return text_; }
    void write_to(std::string& out) const override { out += text_; }
    void add_param(const cRef<gRtfSDEntry>& e) override;
    gString write_params() const override { return text_; }
    bool has_leading_text() const override { return !text_.empty() && text_[0] != '\n'; }
    cRef<gRtfSDEntry> clone() const override { return new gTextEntry(text_, false); }
    void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template, gRtfFmtStack* fmt_stack,
                   const cRef<gAtxSe>& element, bool structure, bool escape,
                   bool track) override;
    const gString& content() const { return text_; }

    const gString& text() const { return text_; }
    void set_text(const gString& t) { text_ = t; }

private:
    gString text_;
};

// A control word; its parameter list holds at most the numeric parameter.
class gRtfEntry : public gRtfSDEntry {
public:
    explicit gRtfEntry(int number) : gRtfSDEntry(RTF::entry_word, number) {}
    gRtfEntry(int number, int value);
    // An empty text gives no parameter; another is unescaped.
    gRtfEntry(int number, const gString& param);
    gRtfEntry(int number, const gRtfSDParm& params)
        : gRtfSDEntry(RTF::entry_word, number), params_(params) {}

    bool has_params() const override { return !params_.empty(); }
    gString write() const override;
    void write_to(std::string& out) const override;
    void add_param(const cRef<gRtfSDEntry>& e) override { params_.push_back(e); }
    gString write_params() const override { return params_.write(); }
    bool opens_table() const override;
    bool is_row_definition() const override;
    bool is_border_side() const override;
    bool is_border_attribute() const override;
    bool is_table_structure() const override;
    bool is_border_style() const override;
    bool is_shading() const override;
    bool is_paragraph_word() const override;
    bool is_character_word() const override;
    bool is_section_word() const override;
    bool is_document_word() const override;
    cRef<gRtfSDEntry> clone() const override;
    void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template, gRtfFmtStack* fmt_stack,
                   const cRef<gAtxSe>& element, bool structure, bool escape,
                   bool track) override;

    const gRtfSDParm& params() const { return params_; }
    gRtfSDParm& params() { return params_; }
    gRtfSDParm& content() { return params_; }

protected:
    gRtfSDParm params_;

private:
    // Every case of expand_to, the rare ones included.
    void expand_in_full(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                        gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element, bool structure,
                        bool escape, bool track);
};

// A control symbol; only "\'" has a parameter, its two hexadecimal digits.
class gRtfCSEntry : public gRtfEntry {
public:
    explicit gRtfCSEntry(int number) : gRtfEntry(number) { kind_ = RTF::entry_symbol; }
    gRtfCSEntry(int number, const gString& param) : gRtfEntry(number, param) {
        kind_ = RTF::entry_symbol;
    }

    gString write() const override;
    void write_to(std::string& out) const override;
    cRef<gRtfSDEntry> clone() const override;
    void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template, gRtfFmtStack* fmt_stack,
                   const cRef<gAtxSe>& element, bool structure, bool escape,
                   bool track) override;
};

class gMetaEntry : public gRtfSDEntry {
public:
    explicit gMetaEntry(int number) : gRtfSDEntry(RTF::entry_meta, number) {}
    gMetaEntry(int number, const gRtfSDParm& params)
        : gRtfSDEntry(RTF::entry_meta, number), params_(params) {}

    bool has_params() const override { return !params_.empty(); }
    gString write() const override;
    void add_param(const cRef<gRtfSDEntry>& e) override { params_.push_back(e); }
    gString write_params() const override { return params_.write(); }
    bool opens_table() const override;
    bool is_table_structure() const override;
    bool closes_table() const override;
    cRef<gRtfSDEntry> clone() const override;
    // The meta symbol's value for the element.
    void expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template, gRtfFmtStack* fmt_stack,
                   const cRef<gAtxSe>& element, bool structure, bool escape,
                   bool track) override;

    const gRtfSDParm& params() const { return params_; }
    gRtfSDParm& params() { return params_; }
    gRtfSDParm& content() { return params_; }

private:
    gRtfSDParm params_;
};

namespace RTF {
// a × b + 15 for the text "a,b"; "0" (reported) for anything else.
gString calc_indent(const gString& text);
// The entries of an index entry of level 1 or 2 from the element's parameters 1 to 5.
gRtfSDParm make_index_entry(gString p1, gString p2, gString p3, gString p4, gString p5,
                            gString separator, gString substitute, int level, bool for_help);
// What parts the keywords of a help topic's "K" footnote; the index separators of the help
// project stay as written, as they give a keyword its levels.
inline constexpr char help_keyword_separator = ';';
// Whether a WinHelp output runs, whose keywords keep clear of help_keyword_separator.
extern bool help_output_running;
// Whether this output run has said that a keyword was changed, and that one holds a
// character the help files' code page lacks.
extern bool help_keyword_told;
extern bool help_letter_told;
// A keyword text as the help index can hold it: each character that would part it is
// written as a blank, a letter of the help files' code page as its byte there (see
// code_page_letters); a changed keyword, and one with a character the code page lacks, are
// each said once per output run.
gString help_keyword_text(const gString& text);
// The length in twips, or for "\fs" a percentage of the font size in force, as text.
gString val2twips(cRef<gRtfTemplate>& rtf_template, int control_word, const gString& text);
}  // namespace RTF

// One unsigned number, blanks around it allowed.
bool is_number_text(const gString& text);
