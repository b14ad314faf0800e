/*
 * Expands template entries into the entries to be written for one document element. An entry
 * appends its result to the list it is given: texts are escaped when asked, control words pass
 * through the format stack, and meta symbols give way to element parameters, options or the
 * template's tables. With tracking on, the format stack and the notes kept in the template move
 * along, so entries have to be expanded in writing order. A control word notes its number in the
 * template before its parameters expand, because a size among them is converted to suit that word.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "rubrel/fmtstack.h"
#include "rubrel/measure.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rtfsd.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/rubrelstream.h"
#include "rubrel/symtables.h"
#include "tramlet/atxtree.h"

void gRtfSDParm::expand(cRef<gRtfTemplate>& rtf_template, cRef<gRtfFmtStack> fmt_stack,
                        const cRef<gAtxSe>& element, bool structure, bool escape, bool track) {
    // The result grows in a list of its own and replaces the entries at the end, since they are
    // still being read during the expansion.
    gRtfSDParm out;
    out.reserve(size());
    expand_to(out, rtf_template, fmt_stack.get(), element, structure, escape, track);
    gRtfSDList::operator=(std::move(out));
}

// Appends to out and leaves this list unchanged. The order matters: each entry may change the
// stack and the template for those after it.
void gRtfSDParm::expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                           gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element,
                           bool structure, bool escape, bool track) const {
    for (const cRef<gRtfSDEntry>& e : *this)
        e->expand_to(out, rtf_template, fmt_stack, element, structure, escape, track);
}

cRef<gRtfSDParm> gRtfSDEntry::expand(const cRef<gRtfTemplate>& rtf_template, gAtxSe& element) {
    // The expansion takes its handle by non-const reference, so it gets a copy. This variant
    // replaces structure words but neither escapes nor tracks, and has no format stack.
    cRef<gRtfTemplate> tables(rtf_template);
    return new gRtfSDParm(expand(tables, cRef<gRtfFmtStack>(), cRef<gAtxSe>(element),
                                 true, false, false));
}

gRtfSDParm gRtfSDEntry::expand(cRef<gRtfTemplate>& rtf_template, cRef<gRtfFmtStack> fmt_stack,
                               const cRef<gAtxSe>& element, bool structure, bool escape,
                               bool track) {
    gRtfSDParm out;
    expand_to(out, rtf_template, fmt_stack.get(), element, structure, escape, track);
    return out;
}

// An entry class that does not override this adds nothing to the output.
void gRtfSDEntry::expand_to(gRtfSDParm&, cRef<gRtfTemplate>&, gRtfFmtStack*,
                            const cRef<gAtxSe>&, bool, bool, bool) {}

namespace {

// An empty text counts as white space too.
bool white_space_only(const gString& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            return false;
    return true;
}

}  // namespace

// Appends the entry itself unless escaping would change its text. With escape off, as for
// parameters, the text touches neither the format stack nor the paragraph flag, even when tracked.
void gTextEntry::expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                           gRtfFmtStack* fmt_stack, const cRef<gAtxSe>&, bool, bool escape,
                           bool track) {
    cRef<gRtfSDEntry> result(static_cast<gRtfSDEntry&>(*this));
    if (escape && !text_.empty()) {
        if (rtf_escape_changes(text_)) {
            // rtf_escape changes its argument, so it works on a copy: text_ stays unescaped for
            // the next expansion.
            gString escaped(text_);
            result = new gTextEntry(rtf_escape(escaped), false);
        }
        if (track) {
            // What the stack holds back has to be written before the text it applies to, hence
            // before the push_back below.
            if (fmt_stack)
                fmt_stack->pending_entries(out);
            // Blank text leaves the paragraph flag as it is; only visible text clears it.
            if (!white_space_only(text_) && rtf_template)
                rtf_template->clear_paragraph_flag();
        }
    }
    out.push_back(std::move(result));
}

// Stands for itself in any mode. Unlike a text, it clears the paragraph flag whenever it is
// tracked, even with escape off; only the flush of the stack depends on escape.
void gRtfCSEntry::expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                            gRtfFmtStack* fmt_stack, const cRef<gAtxSe>&, bool, bool escape,
                            bool track) {
    if (track) {
        if (escape && fmt_stack)
            fmt_stack->pending_entries(out);
        if (rtf_template)
            rtf_template->clear_paragraph_flag();
    }
    out.push_back(cRef<gRtfSDEntry>(static_cast<gRtfSDEntry&>(*this)));
}

namespace {

// An empty list gives true, so an entry without parameters skips the expansion as well.
bool texts_only(const gRtfSDParm& list) {
    for (const cRef<gRtfSDEntry>& e : list)
        if (!e->is_kind(RTF::entry_text))
            return false;
    return true;
}

// Whether two lists hold the same entries in the same order.
bool same_entries(const gRtfSDParm& a, const gRtfSDParm& b) {
    // Entries are compared by address, not by content, which is enough to see whether each one
    // expanded to itself. Both ends must be reached together, or a mere beginning of the longer
    // list would pass as equal.
    auto i = a.begin(), j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j)
        if (i->get() != j->get())
            return false;
    return i == a.end() && j == b.end();
}

}  // namespace

void gRtfEntry::expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                          gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element, bool structure,
                          bool escape, bool track) {
    // Most words: no parameter or a text, no structure word, tracked. They are written as
    // they are, without the lists the others need.
    const bool with_params = has_params();
    // The short way needs a format stack, tracking, and parameters that expand to themselves. The
    // five structure words may be replaced by entries of the template, which expand_in_full does.
    if ((with_params && !texts_only(params_)) || !track || !fmt_stack ||
        (structure && rtf_template &&
         (number_ == RTF::cw_par || number_ == RTF::cw_pard || number_ == RTF::cw_trowd ||
          number_ == RTF::cw_row || number_ == RTF::cw_cell))) {
        expand_in_full(out, rtf_template, fmt_stack, element, structure, escape, track);
        return;
    }
    if (with_params && rtf_template)
        rtf_template->last_tracked_word = number_;
    static const gString no_param;
    const gString* param = &no_param;
    gString written;
    if (params_.size() == 1) {
        param = &static_cast<const gTextEntry&>(*params_.front()).text();
    } else if (with_params) {
        written = params_.write();
        param = &written;
    }
    // Only words whose value the template wants are converted. A missing or non-numeric parameter
    // counts as 0.
    const int value =
        !param->empty() && gRtfTemplate::notes_value(number_) ? std::atoi(param->c_str()) : 0;
    if (rtf_template)
        rtf_template->note_control_word(number_, value);
    // The entry may be written as it stands only if its parameter text is its written form. A
    // backslash, or parameters that come out empty, rule that out; the stack then gets an empty
    // reference and just the number and text.
    const bool same = with_params ? !param->empty() && param->find('\\') == gString::npos
                                  : param->empty();
    if (same)
        fmt_stack->push_control_word(out, number_, *param,
                                     cRef<gRtfSDEntry>(static_cast<gRtfSDEntry&>(*this)));
    else
        fmt_stack->push_control_word(out, number_, *param, cRef<gRtfSDEntry>());
}

// Works in a fixed order: note the word, expand the parameters, replace a structure word, then
// write what is left. Handles the cases expand_to passes on, so the stack and the template may
// both be missing here.
void gRtfEntry::expand_in_full(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                               gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element,
                               bool structure, bool escape, bool track) {
    // The parameters are expanded into a list of their own: the entry stays as it is, and
    // stands for its result while they expand to themselves.
    // Texts, the most common parameters, expand to themselves unescaped.
    const bool with_params = has_params();
    const bool expands = with_params && !texts_only(params_);
    gRtfSDParm expanded;
    const gRtfSDParm* params = &params_;
    cRef<gRtfSDEntry> self(static_cast<gRtfSDEntry&>(*this));
    if (with_params) {
        // Has to come before the parameters expand, since meta symbol 23 among them reads this
        // number to choose its conversion. In \li (117) a size of 50% thus becomes half the text
        // width, while in \fs (321) it becomes half the current font size.
        if (rtf_template)
            (track ? rtf_template->last_tracked_word : rtf_template->last_untracked_word) =
                number_;
    }
    if (expands) {
        params_.expand_to(expanded, rtf_template, fmt_stack, element, structure, false, track);
        // If the parameters expanded to themselves, the entry is reused and no new one is made.
        if (!same_entries(expanded, params_)) {
            params = &expanded;
            self = new gRtfEntry(number_, expanded);
        }
    }
    // \par and \pard are replaced in either mode, but \trowd, \row and \cell only when tracked, as
    // they advance the template's table. The word's own entry is dropped once a replacement is
    // found.
    if (structure && rtf_template) {
        gRtfSDParm replaced;
        bool replace = true;
        if (number_ == RTF::cw_par)
            replaced = rtf_template->par_entries();
        else if (number_ == RTF::cw_pard)
            replaced = rtf_template->pard_entries();
        else if (track && number_ == RTF::cw_trowd)
            replaced = rtf_template->open_table(nullptr, element);  // the stack is not read
        else if (track && number_ == RTF::cw_row)
            replaced = rtf_template->row_entries();
        else if (track && number_ == RTF::cw_cell)
            replaced = rtf_template->cell_entries();
        else
            replace = false;
        if (replace) {
            // Structure is switched off for the replacement, so a \par inside the entries for \par
            // is written as a plain word and not replaced over and over.
            replaced.expand_to(out, rtf_template, fmt_stack, element, false, escape, track);
            return;
        }
    }
    if (track) {
        // A single text is its own written form.
        gString written;
        const gString* param = &written;
        if (params->size() == 1 && params->front()->is_kind(RTF::entry_text))
            param = &static_cast<const gTextEntry&>(*params->front()).text();
        else if (!params->empty())
            written = params->write();
        const int value = !param->empty() && gRtfTemplate::notes_value(number_)
                              ? std::atoi(param->c_str())
                              : 0;
        if (rtf_template)
            rtf_template->note_control_word(number_, value);
        // With a stack, the stack decides what goes to out and when; the entry must not be
        // appended here as well.
        if (fmt_stack) {
            // The stack writes the word as its number and parameter text give it: the entry
            // itself when it reads the same (a parameter without escapes).
            const bool same = params->empty()
                                  ? param->empty()
                                  : !param->empty() && param->find('\\') == gString::npos;
            fmt_stack->push_control_word(out, number_, *param,
                                         same ? self : cRef<gRtfSDEntry>());
            return;
        }
        // Tracked without a stack: the template has noted the word, and the entry goes straight to
        // the output.
        out.push_back(std::move(self));
        return;
    }
    // Noted here for words without parameters too, whereas the tracked counterpart above is set
    // only for words that have them.
    if (rtf_template)
        rtf_template->last_untracked_word = number_;
    out.push_back(std::move(self));
}

namespace {

// A setting as text; def when it is missing or nil.
std::string option_text(const cRef<cObj>& value, const char* def) {
    if (cat::is_void(value))
        return def;
    if (const std::string* s = cat::value_of<std::string>(value))
        return *s;
    std::string converted;
    // The conversion writes through this target into the local string; a value that cannot be
    // converted gives def.
    cRef<cObj> target(new cObjDR<std::string>(converted));
    if (!target->convert(*value))
        return def;
    return converted;
}

std::string option_text(const cObj& map, const char* key, const char* def) {
    return option_text(map / key, def);
}

cRef<gRtfSDEntry> text_entry(const gString& text, bool unescape) {
    return new gTextEntry(text, unescape);
}

// Reads the text as template source, so a setting can hold control words and symbols besides plain
// text.
gRtfSDParm parsed(const gString& text, const char* source) {
    gRtfSD sd(text, source, 0);
    return gRtfSDParm(sd);
}

gString number_text(int n) {
    return gString(std::to_string(n).c_str());
}

void trim_right(gString& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r'))
        s.pop_back();
}

void trim_left(gString& s) {
    std::size_t n = 0;
    while (n < s.size() && (s[n] == ' ' || s[n] == '\t' || s[n] == '\n' || s[n] == '\r'))
        ++n;
    s.erase(0, n);
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: it would be found at every place and the loop would not end.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

namespace RTF {

// Takes "a,b" and gives a * b + 15, so "2,360" becomes "735". Wrong input is logged and gives "0",
// so the caller always gets a number to write.
gString calc_indent(const gString& text) {
    const std::string t(text);
    const auto comma = t.find(',');
    if (comma == std::string::npos) {
        Msg::log(Msg::error, RTF::msg_symbol_min_params, "$calc_indent : 2 Parameter", gRtfLoc());
        Msg::log(Msg::error_detail, RTF::msg_empty, text, "B");
        return "0";
    }
    const std::string a = t.substr(0, comma), b = t.substr(comma + 1);
    // A second comma points to a decimal comma, as in "1,5,360", where the two factors can no
    // longer be told apart.
    if (b.find(',') != std::string::npos) {
        Msg::log(Msg::error, RTF::msg_decimal_comma, text, gRtfLoc());
        Msg::log(Msg::error_detail, RTF::msg_empty, text);
        return "0";
    }
    if (a.empty() || b.empty()) {
        Msg::log(Msg::error, RTF::msg_symbol_min_params, "$calc_indent : 2 Parameter", gRtfLoc());
        Msg::log(Msg::error_detail, RTF::msg_empty, text, "A");
        return "0";
    }
    // Saturating, so that huge numbers cannot overflow.
    long long product = 0;
    // Only the leading integer is read: "1.5" counts as 1, and a part without digits as 0, which
    // leaves 15 as the result.
    const long long x = std::strtoll(a.c_str(), nullptr, 10);
    const long long y = std::strtoll(b.c_str(), nullptr, 10);
    // On overflow the signs of the factors tell which end of the range to take. The sum after it
    // can only overflow upwards, because 15 is positive.
    if (__builtin_mul_overflow(x, y, &product))
        product = (x < 0) != (y < 0) ? LLONG_MIN : LLONG_MAX;
    if (__builtin_add_overflow(product, 15LL, &product))
        product = LLONG_MAX;
    return gString(std::to_string(product).c_str());
}

// While this is false, help_keyword_text returns its text untouched. The two flags below are set
// with the first message of their sort, so a long document does not repeat it for each entry.
bool help_output_running = false;
bool help_keyword_told = false;
bool help_letter_told = false;

gString help_keyword_text(const gString& text) {
    if (!help_output_running)
        return text;
    bool lacking = false;
    // Sets lacking if the text has letters the code page cannot give; the separator search below
    // uses the converted text, not the original.
    gString kept = code_page_letters(text, lacking);
    if (lacking && !help_letter_told) {
        help_letter_told = true;
        Msg::log(Msg::info, msg_help_keyword_letter, text, gString());
    }
    if (kept.find(help_keyword_separator) == std::string::npos)
        return kept;
    // A separator left in the text would split it into several keywords, so each becomes a space.
    for (char& c : kept)
        if (c == help_keyword_separator)
            c = ' ';
    if (!help_keyword_told) {
        help_keyword_told = true;
        // The entry is the user's text, not a fault of the intermediate files: no place there.
        Msg::log(Msg::info, msg_help_keyword_parted, text, gString());
        Msg::log(Msg::info_detail, msg_help_keyword_way, gString(), gString());
    }
    return kept;
}


// Builds an index entry from five text parts: the key is p2 at level 1 and p4 at level 2, and the
// other parts follow behind the separator. With p1 "to ", p2 "print", p3 " files", separator ":"
// and substitute "~", level 1 gives "print", ":", "to ~ files". An empty key or another level
// gives an empty list.
gRtfSDParm make_index_entry(gString p1, gString p2, gString p3, gString p4, gString p5,
                            gString separator, gString substitute, int level, bool for_help) {
    gRtfSDParm r;
    gString key, rest;
    if (level == 1) {
        key = p2;
        if (p2.empty())
            return r;
        // A key without any other text stands alone, with no separator and no help prefix.
        if (p1.empty() && p3.empty() && p4.empty() && p5.empty())
            return gRtfSDParm(text_entry(p2, false));
        // For help output the bare key comes first as a keyword of its own, ahead of the combined
        // one.
        if (for_help)
            r.push_back(text_entry(p2 + "; ", false));
        // The substitute marks where the key stood, which is needed only if text came before it.
        // With p1 empty, "print" and " files" give just "files" as the rest.
        rest = p1.empty() ? p3 + p4 + p5 : p1 + substitute + p3 + p4 + p5;
    } else if (level == 2) {
        key = p4;
        if (p4.empty())
            return r;
        if (p1.empty() && p2.empty() && p3.empty() && p5.empty())
            return gRtfSDParm(text_entry(p4, false));
        if (for_help)
            r.push_back(text_entry(p4 + "; ", false));
        // The same rule for the deeper key: the substitute appears once any of the three parts
        // before it holds text.
        rest = p1.empty() && p2.empty() && p3.empty() ? p5 : p1 + p2 + p3 + substitute + p5;
    } else {
        return r;
    }
    trim_right(key);
    trim_left(rest);
    if (rest.empty())
        return r;
    r.push_back(text_entry(key, false));
    gRtfSDParm sep = parsed(separator, "stdin");
    r.insert(r.end(), sep.begin(), sep.end());
    r.push_back(text_entry(rest, false));
    return r;
}

// Converts a measure to the number that the given control word expects, since a percentage means
// something different for each. A text without a unit is logged and gives an empty string, not 0.
gString val2twips(cRef<gRtfTemplate>& rtf_template, int control_word, const gString& text) {
    double value = 0;
    int unit = RTF::unit_none;
    parse_measure(text, value, unit);
    if (unit == RTF::unit_none) {
        Msg::log(Msg::error, RTF::msg_no_size_unit, text, gRtfLoc());
        return gString();
    }
    const bool percent = unit == RTF::unit_percent;
    int result = 0;
    switch (control_word) {
    case 116:  // \fi
    case 117:  // \li
    case 118:  // \ri
    case 126:  // \tx
    case 130:  // \tb
        // Indents and tabs take a percentage of the text width: 50% of 9000 twips gives 4500.
        // Without a template the width counts as 0.
        if (percent)
            result = clamp_to_int((rtf_template ? rtf_template->text_width() : 0) * value * 0.01);
        else
            result = to_twips(value, unit);
        break;
    case 321: {  // \fs
        // \fs counts half points, so the fallback of 24 means 12 points. 150% of it gives 36; an
        // absolute size is refused and the current one kept.
        const int current = rtf_template ? rtf_template->font_sizes.current() : 24;
        if (percent) {
            result = clamp_to_int(current * value * 0.01);
        } else {
            Msg::log(Msg::error, RTF::msg_percent_only, "@fontsize", gRtfLoc());
            result = current;
        }
        break;
    }
    // Other words have no base for a percentage, so it is logged and becomes 0; absolute sizes are
    // converted as usual.
    default:
        if (percent) {
            Msg::log(Msg::error, RTF::msg_no_percent, RTF::keyword(control_word), gRtfLoc());
            result = 0;
        } else {
            result = to_twips(value, unit);
        }
    }
    return number_text(result);
}

}  // namespace RTF

// Checks and expands the parameters first, then goes by number: 0 to 8 read the element, 9 to 12
// do without a template, and the rest give nothing if there is none. A symbol that lacks a
// required parameter is logged and adds nothing.
void gMetaEntry::expand_to(gRtfSDParm& out, cRef<gRtfTemplate>& rtf_template,
                           gRtfFmtStack* fmt_stack, const cRef<gAtxSe>& element, bool structure,
                           bool escape, bool track) {
    // What the meta symbol gives goes after what out holds.
    const auto give = [&out](gRtfSDParm&& list) { out.splice(out.end(), list); };
    const auto give_one = [&out](cRef<gRtfSDEntry>&& e) { out.push_back(std::move(e)); };
    const char* name = RTF::meta_name(number_);
    if (RTF::meta_takes_params(number_) && params_.empty()) {
        gString text(name);
        text += number_text(RTF::meta_min_params(number_));
        Msg::log(Msg::error, RTF::msg_symbol_min_params, text, gRtfLoc());
        return;
    }
    // The parameters are expanded into a list of their own: the entry stays as it is.
    // Texts, the most common parameters, expand to themselves.
    const bool dropped = !RTF::meta_takes_params(number_) && !params_.empty();
    // Surplus parameters are only reported: params then refers to the empty expanded list, and the
    // symbol still gives its value.
    if (dropped)
        Msg::log(Msg::error, RTF::msg_symbol_no_param, name, gRtfLoc());
    const bool expands = !dropped && !texts_only(params_);
    gRtfSDParm expanded;
    // Escaping is off, because these texts are arguments to look up or compute with, not running
    // text.
    if (expands)
        params_.expand_to(expanded, rtf_template, fmt_stack, element, structure, false, track);
    const gRtfSDParm& params = expands || dropped ? expanded : params_;
    // A single text is its own written form.
    const bool one_text = params.size() == 1 && params.front()->is_kind(RTF::entry_text);
    const gString written = one_text ? gString() : params.write();
    const gString& param =
        one_text ? static_cast<const gTextEntry&>(*params.front()).text() : written;
    auto unescaped = [](gString t) { return rtf_unescape(t); };
    gRtfTemplate* tpl = rtf_template.get();

    // An element's parameters are the user's text: written out, they are escaped as running
    // text is; as the parameters of another symbol they stay as they are.
    auto user_text = [escape](gString t) { return escape ? rtf_escape(t) : t; };
    if (number_ >= 0 && number_ <= 8)
        return give_one(
            text_entry(user_text(element ? element->GetParm(number_) : gString()), false));
    switch (number_) {
    case 9:
        return give_one(text_entry(RTF::calc_indent(param), true));
    case 10: {
        const std::string target = option_text(Qapp::options, "target", "rtf");
        // The separator belongs to the options of the current target, while the substitute is a
        // general option; either falls back to its default.
        cRef<cObj> sub = Qapp::options / target;
        const std::string sep =
            cat::is_void(sub) ? std::string(":") : option_text(*sub, "indexsep", ":");
        const std::string subst = option_text(Qapp::options, "indexsubst", "~");
        // A level that is not a number becomes 0, and for 0 make_index_entry gives no entries.
        const int level = std::atoi(param.c_str());
        // Written into a help topic's "K" footnote, a text keeps to one keyword.
        auto p = [&](int n) {
            return user_text(RTF::help_keyword_text(element ? element->GetParm(n) : gString()));
        };
        return give(RTF::make_index_entry(p(1), p(2), p(3), p(4), p(5), gString(sep.c_str()),
                                          user_text(gString(subst.c_str())),
                                          level < 0 ? 0 : level, target == "hlp"));
    }
    case 11:
        return give_one(new gRtfEntry(RTF::cw_par));
    case 12:
        return give_one(new gRtfEntry(RTF::cw_line));
    }
    // An unknown symbol is logged and written as its name and parameters, so it stays visible in
    // the output.
    if (number_ < 0 || number_ > 32) {
        Msg::log(Msg::error, RTF::msg_unknown_meta, gString(), gRtfLoc());
        gString t(name);
        t += param;
        return give_one(text_entry(t, true));
    }
    if (!tpl)
        return;  // nothing to look up without a template
    // A selection stands for words written in its place: tracked, they pass the format
    // stack like those words, so a held-back brace comes first and the group records them.
    auto in_place = [&](const cRef<gRtfSDParm>& words) {
        if (track)
            words->expand_to(out, rtf_template, fmt_stack, element, structure, false, true);
        else
            give(std::move(*words));  // a list of its own, made for this reference
    };
    switch (number_) {
    case 13:
        // Tracked, the style's own words are expanded; a missing style is reported.
        if (track) {
            // The shared list is expanded straight into out without a copy, and must not be
            // changed or moved from.
            if (const gRtfSDParm* words = tpl->style_table.shared_reference(param)) {
                words->expand_to(out, rtf_template, fmt_stack, element, structure, false, true);
                return;
            }
        }
        return in_place(tpl->style_table.reference(param));
    case 15:
        return in_place(tpl->font_table.reference(param));
    case 17:
        return in_place(tpl->color_table.reference(param));
    case 19:
        return give(std::move(*tpl->file_table.reference(param)));
    // The even numbers from 14 to 20 give the bare table number, where the odd ones before them
    // give the reference as entries.
    case 14:
        return give_one(text_entry(number_text(tpl->style_table.number(param)), false));
    case 16:
        return give_one(text_entry(number_text(tpl->font_table.number(param)), false));
    case 18:
        return give_one(text_entry(number_text(tpl->color_table.number(param)), false));
    case 20:
        return give_one(
            text_entry(number_text(tpl->file_table.number(unescaped(param))), false));
    case 21:
        if (track)
            return give(tpl->open_table(nullptr, element));  // the stack is not read
        // Opening a table changes the template's state, so an untracked pass keeps the symbol, its
        // parameters already expanded, for a later tracked one. Symbol 22 does the same for
        // closing.
        return give_one(new gMetaEntry(21, gRtfSDParm(text_entry(param, true))));
    case 22:
        if (track)
            return give(tpl->close_table());
        return give_one(new gMetaEntry(22, params));
    case 23: {
        // Reads the slot of the same mode that the enclosing control word has just filled.
        const int word = track ? tpl->last_tracked_word : tpl->last_untracked_word;
        return give_one(text_entry(RTF::val2twips(rtf_template, word, param), true));
    }
    case 24:
        return give(std::move(*tpl->font_table.entries()));
    case 25:
        return give(std::move(*tpl->file_table.entries()));
    case 26:
        return give(std::move(*tpl->color_table.entries()));
    case 27:
        return give(std::move(*tpl->style_table.entries()));
    case 28:
        return give(std::move(*tpl->doc_info.entries()));
    case 29:
        return give(std::move(*tpl->sect_info.entries()));
    case 30:
        // Both list tables are kept as text, not as entries, and so need wrapping.
        return give_one(text_entry(tpl->list_table, true));
    case 31:
        return give_one(text_entry(tpl->list_override_table, true));
    // Builds the command and its arguments as one text and parses it. $file and $line are replaced
    // after the escaping, so that the inserted $2 and $3 are not subject to it. With the default
    // settings the parsed text is "xdg-open, $2".
    case 32: {
        std::string cmd = option_text(Qapp::options_ini, "srclink_editor_cmd", "xdg-open");
        gString args(option_text(Qapp::options_ini, "srclink_editor_args", "$file").c_str());
        rtf_escape(args);
        std::string a(args);
        replace_all(a, "$file", "$2");
        replace_all(a, "$line", "$3");
        gString c(cmd.c_str());
        rtf_escape(c);
        return give(parsed(c + ", " + gString(a.c_str()), "dialog"));
    }
    default:
        return;
    }
}
