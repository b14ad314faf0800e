/*
 * Turns the text that the scanner's rules match into tokens, each carrying a gAtxSe element as its
 * value. A keyword passes from keyword_start through param, once per parameter, to finish_keyword,
 * which adds derived parameters and delivers the token; plain text and braces go to deliver
 * without that path. Levels, list counters and the counts of brace blocks carry over between
 * tokens, so reset must run before each file. The parser steers the mode stack through set_mode.
 */
#include "tramlet/atxscan.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "aa_tokens.h"
#include "tramlet/atxmsg.h"

namespace {

// Token codes that the keyword table and the text rules hand out.
constexpr int tok_text = 307;
constexpr int tok_lbrace = 309;
constexpr int tok_rbrace = 310;
constexpr int tok_break = 273;
constexpr int tok_b_verbatim = 274;
constexpr int tok_e_verbatim = 275;

// A grammar that renumbers one of these six stops the build here instead of receiving wrong
// tokens.
static_assert(tok_text == aa_tokens::TEXT && tok_lbrace == aa_tokens::LBRACE &&
                  tok_rbrace == aa_tokens::RBRACE && tok_break == aa_tokens::BREAK &&
                  tok_b_verbatim == aa_tokens::B_VERBATIM &&
                  tok_e_verbatim == aa_tokens::E_VERBATIM,
              "token codes of the scanner and the grammar agree");

// Numbers of the keywords whose parameters the scanner completes.
enum : int {
    // These must equal the first column of the keyword table, since compute_parms switches on that
    // number.
    kw_unit = 1,
    kw_hdline = 4,
    kw_hdltoc = 5,
    kw_sub = 6,
    kw_subtoc = 7,
    kw_subentry = 9,
    kw_subtitle = 10,
    kw_sline = 11,
    kw_b_numbering = 34,
    kw_b_enum = 35,
    kw_enum = 36,
    kw_numbering = 37,
    kw_e_enum = 38,
    kw_e_numbering = 39,
    kw_bkmk = 40,
    kw_hidalias = 41,
    kw_xe = 42,
    kw_cref = 43,
    kw_plain = 73,
};

// The buckets of the keyword hash.
constexpr unsigned keyword_buckets = 83;

// Text without a leading number gives 0, so a missing level counts as 0.
int number_of(const gString& s) {
    return std::atoi(s.c_str());
}

}  // namespace

// Columns: number, spelling, least and most parameters, whether a block in braces may follow,
// slots, token and symbol. Row i must hold number i + 1, because find_keyword indexes with number
// - 1: "@xe" is 42 and sits at index 41. Slots may exceed the parameters where compute_parms adds
// some: @hdline takes none but has a slot for its level. Keywords may share a token and differ by
// symbol, as @em and @kbd do with 270.
const aa_scan_base::keyword aa_scan_base::keywords[] = {
    {1, "@unit", 7, 7, false, 8, 257, Unit},
    {2, "@headprint", 1, 1, true, 1, 258, Headprint},
    {3, "@footprint", 1, 1, true, 1, 259, Footprint},
    {4, "@hdline", 0, 0, true, 1, 260, Hdline},
    {5, "@hdltoc", 0, 0, true, 1, 261, HdlToc},
    {6, "@sub", 1, 1, true, 1, 260, Hdline},
    {7, "@subtoc", 1, 1, true, 1, 261, HdlToc},
    {8, "@text", 0, 0, false, 0, 308, Text},
    {9, "@subentry", 1, 1, false, 1, 262, Subentry},
    {10, "@subtitle", 0, 0, true, 0, 263, SubentryTitle},
    {11, "@sline", 0, 0, true, 1, 264, Sline},
    {12, "@end", 0, 0, false, 0, 265, END},
    {13, "@b_table", 4, 4, false, 5, 266, Table},
    {14, "@e_table", 0, 0, false, 0, 267, ETABLE},
    {15, "@row", 0, 0, false, 2, 268, Row},
    {16, "@cell", 0, 0, false, 3, 269, Cell},
    {17, "@em", 0, 0, true, 0, 270, Em},
    {18, "@kbd", 0, 0, true, 0, 270, Kbd},
    {19, "@dfn", 0, 0, true, 0, 270, Dfn},
    {20, "@tt", 0, 0, true, 0, 270, Tt},
    {21, "@code", 0, 0, true, 0, 270, Code},
    {22, "@b", 0, 0, true, 0, 270, B},
    {23, "@i", 0, 0, true, 0, 270, I},
    {24, "@ul", 1, 1, true, 1, 270, Ul},
    {25, "@fontsize", 1, 1, true, 1, 270, Fontsize},
    {26, "@fmt", 1, 1, true, 1, 270, Fmt},
    {27, "@rtab", 1, 1, false, 1, 272, Rtab},
    {28, "@ltab", 1, 1, false, 1, 272, Ltab},
    {29, "@ctab", 1, 1, false, 1, 272, Ctab},
    {30, "@endl", 0, 0, false, 0, 273, Endl},
    {31, "@endp", 0, 0, false, 0, 273, Endp},
    {32, "@b_verbatim", 0, 0, false, 0, 313, Verbatim},
    {33, "@e_verbatim", 0, 0, false, 0, 313, EVerbatim},
    {34, "@b_numbering", 1, 1, false, 1, 276, NumberingBlock},
    {35, "@b_enum", 1, 1, false, 1, 276, EnumBlock},
    {36, "@enum", 0, 0, false, 2, 277, Enum},
    {37, "@numbering", 0, 0, false, 2, 277, Numbering},
    {38, "@e_enum", 0, 0, false, 0, 278, EENUM},
    {39, "@e_numbering", 0, 0, false, 0, 278, ENUMBERING},
    {40, "@bkmk", 1, 2, false, 2, 279, Bookmark},
    {41, "@hidalias", 1, 1, false, 1, 280, HidAlias},
    {42, "@xe", 6, 6, false, 6, 281, Xe},
    {43, "@cref", 2, 4, true, 4, 282, Cref},
    {44, "@macro", 1, 10, true, 10, 283, Macro},
    {45, "@b_ll", 0, 0, false, 0, 284, Linkline},
    {46, "@e_ll", 0, 0, false, 0, 285, Linkline},
    {47, "@marnote", 0, 0, true, 0, 271, Marnote},
    {48, "@endnote", 0, 0, true, 0, 271, Endnote},
    {49, "@footnote", 0, 0, true, 0, 271, Footnote},
    {50, "@b_hierarchy", 0, 0, false, 0, 286, Classhierarchy},
    {51, "@e_hierarchy", 0, 0, false, 0, 287, EHiera},
    {52, "@b_base", 0, 0, false, 0, 288, HieraBase},
    {53, "@e_base", 0, 0, false, 0, 289, EBASE},
    {54, "@b_child", 0, 0, false, 0, 290, HieraChild},
    {55, "@e_child", 0, 0, false, 0, 291, EChild},
    {56, "@thisclass", 0, 0, false, 0, 292, HieraThisClass},
    {57, "@hieraprop", 3, 3, true, 3, 293, HieraProp},
    {58, "@incl_atx", 1, 1, false, 1, 294, Incl_atx},
    {59, "@verinfo", 1, 1, false, 1, 295, VERINFO},
    {60, "@b_wintype", 0, 0, false, 0, 296, BWinType},
    {61, "@e_wintype", 0, 0, false, 0, 297, EWINTYPE},
    {62, "@wintype", 2, 2, false, 2, 298, WinType},
    {63, "@b_atxfiles", 0, 0, false, 0, 299, BATXFiles},
    {64, "@e_atxfiles", 0, 0, false, 0, 301, EATXFILES},
    {65, "@atxfile", 1, 1, false, 1, 300, ATXFile},
    {66, "@unitcount", 1, 1, false, 1, 302, UNITCOUNT},
    {67, "@b_section", 1, 1, false, 1, 303, Section},
    {68, "@b_secthead", 0, 0, false, 0, 304, BSectHead},
    {69, "@e_secthead", 0, 0, false, 0, 305, ESECTHEAD},
    {70, "@outfile", 1, 1, false, 1, 306, Outfile},
    {71, "@e_atx", 0, 0, false, 0, 311, EndOfAtx},
    {72, "@e_atc", 0, 0, false, 0, 312, EndOfAtc},
    // Text kept as it stands: a format of its own name, which the templates may give a look.
    {73, "@plain", 0, 0, true, 1, 270, Fmt},
};

const int aa_scan_base::keyword_count = sizeof keywords / sizeof keywords[0];

// Holds the element of the latest token and is shared by all scanners; the parser gets a reference
// of its own from deliver.
cRef<gAtxSe>& aa_scan_base::current() {
    static cRef<gAtxSe> element;
    return element;
}

aa_scan_base::aa_scan_base()
    : keyword_hash_(keyword_buckets),
      kw_(nullptr),
      parm_count_(0),
      blocks_announced_(0),
      blocks_open_(0),
      unit_level_(0),
      subentry_level_(0),
      in_verbatim_(false) {
    for (const keyword& k : keywords)
        keyword_hash_.insert(k.text, k.number);
}

aa_scan_base::~aa_scan_base() {
    wrap();
}

const aa_scan_base::keyword* aa_scan_base::find_keyword(const gString& text) const {
    int number = 0;
    if (!keyword_hash_.find(text, number) || number < 1 || number > keyword_count)
        return nullptr;
    return &keywords[number - 1];
}

// 0 pops, 1 clears and any other value is pushed, so a pushed mode can be neither 0 nor 1. A pop
// on an empty stack does nothing. After pushing a and then b, one pop returns to a and a second to
// mode 0.
void aa_scan_base::set_mode(int m) {
    if (m == 0) {
        if (!modes_.empty())
            modes_.pop_back();
    } else if (m == 1) {
        modes_.clear();
    } else {
        modes_.push_back(m);
    }
    mode(modes_.empty() ? 0 : modes_.back());
}

void aa_scan_base::reset() {
    gScanBase::reset();
    kw_ = nullptr;
    kw_text_.clear();
    parm_count_ = 0;
    blocks_announced_ = 0;
    blocks_open_ = 0;
    unit_level_ = 0;
    subentry_level_ = 0;
    list_style_.clear();
    list_counters_.clear();
    in_verbatim_ = false;
    modes_.clear();
    last_was_text_ = false;
}

// The cRef takes over the reference that deliver counted for the parser and drops it. A parser
// that keeps the element must therefore null the token value or hold another reference. To a lex
// scanner, the result 1 means that no further input follows.
int aa_scan_base::wrap() {
    if (aa_token_value.se) {
        cRef<gAtxSe> unclaimed(aa_token_value.se);
        aa_token_value.se = nullptr;
    }
    return 1;
}

void aa_scan_base::fresh_element(gAtxSym sym, std::string_view text) {
    cRef<gAtxSe>& element = current();
    // Most text tokens end up in the run before them and braces are dropped: an element that
    // only this slot still holds is used again.
    if (element && element->refs() == 1) {
        element->Reset(sym, text, line());
        return;
    }
    element = new gAtxSe(sym, text, line());
}

int aa_scan_base::deliver(int t) {
    // A value that no parser took (the scanner runs on its own) is dropped here.
    wrap();
    last_was_text_ = t == tok_text;
    cRef<gAtxSe>& element = current();
    // A reference for the parser besides the slot's own: it keeps refs() above 1, so fresh_element
    // does not overwrite an element still in use.
    element->incref();
    aa_token_value.se = element.get();
    return t;
}

// A nested begin is reported and gives 0 without an element; the outer block stays open.
int aa_scan_base::verbatim_begin() {
    if (in_verbatim_) {
        error(Msg::error, Tramlet::msg_nested_verbatim, gString());
        return 0;
    }
    in_verbatim_ = true;
    fresh_element(Verbatim, {});
    return deliver(tok_b_verbatim);
}

int aa_scan_base::verbatim_end() {
    if (!in_verbatim_) {
        error(Msg::error, Tramlet::msg_nested_verbatim, gString());
        return 0;
    }
    in_verbatim_ = false;
    fresh_element(EVerbatim, {});
    return deliver(tok_e_verbatim);
}

int aa_scan_base::keyword_start(const char* text, int length, follow f) {
    // The match may end in white space, which would spoil the look-up.
    gString word(text, static_cast<unsigned>(length));
    word.wsp_rmright();
    kw_ = find_keyword(word);
    if (!kw_) {
        error(Msg::error, Tramlet::msg_unknown_keyword, word);
        // An unknown keyword goes out as text in full, with its white space, and kw_ stays null.
        fresh_element(PlainText, std::string_view(text, static_cast<std::size_t>(length)));
        return deliver(tok_text);
    }
    kw_text_ = word;
    parm_count_ = 0;
    fresh_element(kw_->symbol, {});
    // Going back to no slots makes parm_slot clear them all, so no value of the previous keyword
    // shows through.
    parm_slots_ = 0;
    if (kw_->slots > 0)
        parm_slot(kw_->slots - 1);
    if (f == follow_param && parm_count_ < kw_->max)
        return in_params;
    return finish_keyword(f == follow_block);
}

// The value lies between the first '<' and the last '>': in " <12> " these are at 1 and 4, which
// leaves the two characters from 2 on, "12".
int aa_scan_base::param(const char* text, int length, follow f) {
    const std::string_view match(text, static_cast<std::size_t>(length));
    const std::string_view::size_type close = match.rfind('>');
    const std::string_view::size_type open = match.find('<');
    const bool bad = open == std::string_view::npos || close == std::string_view::npos ||
                     open > close;
    if (bad)
        error(Msg::error, Tramlet::msg_bad_parm, gString(std::string(match)));
    if (kw_) {
        gString& value = parm_slot(parm_count_);
        if (bad) {
            // A bad parameter still takes its place, empty, so that later ones keep their numbers.
            value.clear();
        } else {
            value.assign(match.substr(open + 1, close - open - 1));
            if (value.find('\\') != std::string::npos)
                value.unescape('\\');
        }
        ++parm_count_;
    }
    if (f == follow_param && kw_ && parm_count_ < kw_->max)
        return in_params;
    return finish_keyword(f == follow_block);
}

// Ends a keyword whose next parameter did not come. This is an error only below the minimum: @bkmk
// takes 1 or 2, so after one parameter it passes silently.
int aa_scan_base::param_missing(char c) {
    if (kw_ && parm_count_ < kw_->min)
        error(Msg::error, Tramlet::msg_bad_parm, gString(c));
    return finish_keyword(false);
}

int aa_scan_base::finish_keyword(bool block_check) {
    if (!kw_)
        return deliver(tok_text);
    // Announces the block to brace, which treats braces as markup only while one is announced.
    if (block_check && kw_->braces)
        ++blocks_announced_;
    // Too few parameters are reported, but the token still goes out, with the slots not given left
    // empty unless compute_parms fills them.
    if (parm_count_ < kw_->min) {
        gString text(kw_text_);
        text += Tramlet::txt_needs;
        text += std::to_string(kw_->min);
        text += Tramlet::txt_only;
        text += std::to_string(parm_count_);
        error(Msg::error, Tramlet::msg_too_few_parms, text);
    }
    // Derived parameters must be ready before SetParms passes the slots to the element.
    compute_parms();
    current()->SetParms(parms_.data(), parm_slots_);
    int t = kw_->token;
    kw_ = nullptr;
    return deliver(t);
}

// Slots from parm_slots_ on may still hold text of an earlier keyword, so they read as empty here.
const gString& aa_scan_base::parm(int n) const {
    if (n < 0 || static_cast<unsigned>(n) >= parm_slots_)
        return gAtxSe::empty_string;
    return parms_[static_cast<std::size_t>(n)];
}

// Opens the slots up to n. parms_ never shrinks, so newly opened slots are cleared of old text. A
// resize may move the strings, and then references from earlier calls no longer hold.
gString& aa_scan_base::parm_slot(int n) {
    const unsigned want = static_cast<unsigned>(n) + 1;
    if (want > parm_slots_) {
        if (parms_.size() < want)
            parms_.resize(want);
        for (unsigned i = parm_slots_; i < want; ++i)
            parms_[i].clear();
        parm_slots_ = want;
    }
    return parms_[static_cast<std::size_t>(n)];
}

void aa_scan_base::compute_parms() {
    switch (kw_->number) {
    case kw_unit:
        unit_level_ = number_of(parm(0));
        // The slot first: growing the list would leave a reference taken before it behind.
        parm_slot(7);
        parm_slot(7) = parm(1);
        parm_slot(3).tolower();
        break;
    case kw_hdline:
    case kw_hdltoc:
    case kw_sline:
        parm_slot(0) = std::to_string(unit_level_);
        break;
    case kw_sub:
    case kw_subtoc: {
        // Wide enough for any two levels that a file can give.
        long long level = static_cast<long long>(number_of(parm(0))) + unit_level_;
        // The level is relative to the unit: at unit level 2, @sub<1> gets 3.
        parm_slot(0) = std::to_string(level);
        break;
    }
    case kw_subentry:
        subentry_level_ = number_of(parm(0));
        break;
    case kw_subtitle:
        parm_slot(0) = std::to_string(subentry_level_);
        break;
    case kw_b_numbering:
    case kw_b_enum:
        list_style_ = parm(0);
        // One counter per open list. If the outer list opens an inner one after its item 1, the
        // inner items count 1, 2 from their own 0; once that counter is popped, the outer list
        // goes on with 2.
        list_counters_.push_back(0);
        break;
    case kw_enum:
    case kw_numbering:
        parm_slot(0) = list_style_;
        // An item outside every list is numbered as a first one; the parser rejects it.
        parm_slot(1) = std::to_string(list_counters_.empty() ? 1 : ++list_counters_.back());
        break;
    case kw_e_enum:
    case kw_e_numbering:
        // An end without a begin finds no counter, and pop_back on an empty vector is undefined.
        if (!list_counters_.empty())
            list_counters_.pop_back();
        break;
    case kw_bkmk:
    case kw_hidalias:
    case kw_xe:
        parm_slot(0).toupper();
        break;
    case kw_cref:
        // Opened first for the same reason as at @unit. @cref<a><b> ends with the slots "a", "B",
        // "a" and "-1".
        parm_slot(3);
        parm_slot(2) = parm(0);
        if (parm(3).empty())
            parm_slot(3) = "-1";
        parm_slot(1).toupper();
        break;
    case kw_plain:
        // Token and symbol are those of @fmt, so the element comes out like that of @fmt<plain>.
        parm_slot(0) = "plain";
        break;
    default:
        break;
    }
}

int aa_scan_base::text_token(const char* text, int length) {
    fresh_element(PlainText, std::string_view(text, static_cast<std::size_t>(length)));
    return deliver(tok_text);
}

int aa_scan_base::trimmed_text_token(const char* text, int length) {
    text_.assign(text, static_cast<std::size_t>(length));
    text_.wsp_trim();
    fresh_element(PlainText, text_);
    return deliver(tok_text);
}

int aa_scan_base::joined_text_token(const char* text, int length) {
    // Each character alone would have been trimmed: white space becomes a blank that also
    // stands for the blanks and line ends after it; after any other character they are one.
    // The result is never longer than the match.
    // Character classes: 0 any other, 1 a blank or line end, 2 other white space.
    static const std::array<std::uint8_t, 256> kind = [] {
        std::array<std::uint8_t, 256> k{};
        for (int c = 0; c < 256; ++c)
            if (gString::is_wsp(static_cast<char>(c)))
                k[static_cast<std::size_t>(c)] = 2;
        // Set after the loop, since is_wsp may have marked these two as 2.
        k[' '] = k['\n'] = 1;
        return k;
    }();
    text_.resize(static_cast<std::size_t>(length));
    // out never passes p, so the unconditional write below stays inside the buffer.
    char* const first = text_.data();
    char* out = first;
    bool after_space = false;  // the last character written stands for blanks after it
    for (const char* p = text; p != text + length; ++p) {
        const char c = *p;
        const std::uint8_t k = kind[static_cast<unsigned char>(c)];
        // Written always, kept unless it is a blank that the character before stands for.
        *out = k ? ' ' : c;
        // A dropped blank is overwritten by the next write or cut off by the final resize. An a, a
        // blank, a line end and a b give "a b", but white space of class 2 after a blank stays as
        // a second blank.
        out += k != 1 || !after_space;
        after_space = k != 0;
    }
    text_.resize(static_cast<std::size_t>(out - first));
    fresh_element(PlainText, text_);
    return deliver(tok_text);
}

// Gives the same token and symbol as the keyword @endl.
int aa_scan_base::endl_token() {
    fresh_element(Endl, {});
    return deliver(tok_break);
}

// Tells markup braces from text by two counts. In @b{x@i{y}} announced and open go together to 1,
// then 2, and the two closing braces bring them back to 1 and 0. A '{' that no keyword has
// announced is text.
int aa_scan_base::brace(char c) {
    if (blocks_announced_ == 0)
        return text_token(&c, 1);
    if (c == '{') {
        if (blocks_open_ >= blocks_announced_)
            return text_token(&c, 1);
        ++blocks_open_;
        fresh_element(PlainText, std::string_view(&c, 1));
        return deliver(tok_lbrace);
    }
    --blocks_announced_;
    --blocks_open_;
    fresh_element(PlainText, std::string_view(&c, 1));
    return deliver(tok_rbrace);
}

// Reports only: no element is made, and the current one stays as it is.
void aa_scan_base::unrecognized(char c) {
    error(Msg::error, Tramlet::msg_unrecognized, gString(c));
}
