#include "doc_scan_base.h"

#include "gprescanbase.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "ana/anamsg.h"

using namespace Ana;
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"

using namespace doc_scan_tokens;

doc_lex_value doc_lval;

doc_id_spec make_id_spec(const gKwd& kwd) {
    doc_id_spec spec;
    if (kwd.pattern) {
        spec.kind = kwd.pattern->idspec;
        spec.subject_lines = kwd.pattern->slspec;
        spec.separators = kwd.pattern->slsep;
    }
    return spec;
}

doc_scan_base::doc_scan_base() { read_options(); }

void doc_scan_base::reset() {
    gScanBase::reset();
    block_line = 0;
    block_ordinal = 0;
    context_stack.clear();
    in_table = false;
    missing_ident_reported = false;
    head_cut = false;
    comment_as_text = false;
    head_named = false;
    head_after_name = false;
    targs_of_name = false;
    targs_at = 0;
    base_at = 0;
    shown_text.clear();
    head_words.clear();
    head_raw.clear();
    ended_head_raw.clear();
    at_subentry_start = false;
    unit_type.clear();
    literal_mode = false;
    subject_open = false;
    subject_line_count = 0;
    template_depth = 0;
    warn_line_break = true;
    id_spec = doc_id_spec();
    after_empty_line = false;
    plain_streak = 0;
    read_options();
}

void doc_scan_base::read_options() {
    cRef<cObj> ana = Qapp::options / "ana";
    auto_num = auto_enum = start_on_par = false;
    setting_value(setting_member(ana, "auto_num"), auto_num);
    setting_value(setting_member(ana, "auto_enum"), auto_enum);
    setting_value(setting_member(ana, "start_on_par"), start_on_par);
}

namespace {

// A character that goes on with a word: an ASCII letter, digit or "_", or the first byte of
// a UTF-8 letter (not of "´" or of the symbols before U+00C0).
bool continues_word(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_' || (u >= 0xC3 && u <= 0xF4 && u != 0xEF);
}

}  // namespace

int doc_scan_base::recognize_keyword(const char* text, int length, char next, int kinds,
                                     int& next_cond, int rule_line) {
    // A plain comment read as its element's text opens the sections of its "@" keywords, as a
    // unit does ("@return"); a unit keyword there, and a keyword of plain words, is its text.
    if (comment_as_text) {
        kinds &= 1 << gKwd::kw_subentry;
        if (!kinds || length == 0 || text[0] != '@')
            return 0;
    }
    // A match that a word goes on after is a part of that word ("@verbatim" holds no "@v").
    if (length > 0 && continues_word(text[length - 1]) && continues_word(next))
        return 0;
    // Most lines of unit text are tried as a keyword. The keyword would be the text's
    // characters other than white space (but for a separator at its end) with single blanks
    // between them, unless a frame escape takes characters out: a text that starts with a
    // character no keyword starts with, or has more of them than the longest keyword, is none.
    if (std::memchr(text, '@', static_cast<std::size_t>(length)) == nullptr) {
        std::size_t printing = 0;
        for (int i = 0; i < length; ++i)
            if (!gString::is_wsp(text[i]) && (printing++ == 0 && !gUEKeywords.may_start(text[i])))
                return 0;
        if (printing > gUEKeywords.longest() + 1)
            return 0;
    }
    gString word;
    char sep = 0;
    int through_sep = 0;
    strip_comment_line(text, word, sep, through_sep);
    if (has_frame_escape(word.c_str()))
        word = frame_unescaped(word);
    cRef<gKwd> kwd;
    if (word.empty() || !gUEKeywords.find(word, kwd) || !kwd)
        return 0;
    // The separator belongs to the keyword. A punctuation mark that the keyword does not list
    // is taken by a keyword that lists none ("@f: text"), and ends its head there, unless it
    // starts a longer mark ("@method ::f").
    const bool foreign_sep = sep && kwd->separators.empty() && std::strchr(":;,.!?=", sep) &&
                             !std::ispunct(static_cast<unsigned char>(next));
    const bool accepted = sep ? foreign_sep || kwd->separators.find(sep) != std::string::npos
                              : kwd->separators.empty();
    if (!accepted)
        return 0;
    if (kwd->kind < gKwd::kw_unit || kwd->kind > gKwd::kw_subentry) {
        internal_error(rule_line, " Unknown keyword type: ", kwd->kind);
        return 0;
    }
    if (!(kinds & (1 << kwd->kind)))
        return 0;
    doc_lval.clear();
    head_cut = foreign_sep;
    doc_lval.kwd = kwd;
    switch (kwd->kind) {
    case gKwd::kw_unit:
        next_cond = c_after_unit_kwd;
        id_spec = make_id_spec(*kwd);
        missing_ident_reported = false;
        return UNIT_KWD;
    case gKwd::kw_text:
        next_cond = c_after_text_unit_kwd;
        return TEXT_UNIT_KWD;
    default:
        next_cond = c_unit_text;
        at_subentry_start = true;
        subject_open = false;
        literal_mode = is_verbatim_subentry(unit_type, kwd->subentry);
        // Every name of the subject-line subentry opens it, not only its first.
        return kwd->subentry == "@sline" ? SLINE_KWD : SUBENTRY_KWD;
    }
}

void doc_scan_base::not_unit_keyword(const char* word) const {
    // A section's keyword opens its section where the comment is read as an element's text.
    cRef<gKwd> cmd;
    if (comment_as_text || (gDocCommands.find(word, cmd) && cmd) ||
        (gUEKeywords.find(word, cmd) && cmd && cmd->kind == gKwd::kw_subentry))
        return;
    error(Msg::warning, msg_not_unit_keyword, frame_unescaped(word));
}

void doc_scan_base::start_comment_text() {
    // The unit's keyword reads no identifier and sets no attribute: the element names the unit.
    static const cRef<gKwd> keyword(new gKwd(gString("@_qlctxt"), gKwd::kw_unit, gString(),
                                             gString(), cRef<gSrcPattern>(new gSrcPattern)));
    comment_as_text = true;
    id_spec = make_id_spec(*keyword);
    head_cut = false;
    missing_ident_reported = false;
    doc_lval.clear();
    doc_lval.kwd = keyword;
}

int doc_scan_base::pop_context(int rule_line) {
    int c = 0;
    if (!context_stack.empty()) {
        c = context_stack.back();
        context_stack.pop_back();
    }
    switch (c) {
    case ctx_comment:
        return c_comment_body;
    case ctx_unit:
        return c_unit_text;
    case ctx_brace:
        return c_brace_text;
    default:
        internal_error(rule_line, " Unexpected return state: ", c);
        return c_unit_text;
    }
}

int doc_scan_base::token_text(const gString& s, int token) {
    doc_lval.clear();
    // The preprocessor escaped the source's "@_ql"; the text is the source's again.
    doc_lval.text = cRef<gPString>(new gPString(has_frame_escape(s.c_str()) ? frame_unescaped(s) : s));
    return token;
}

int doc_scan_base::operator_param_length(const char* text, int length) {
    static const char* const operators[] = {
        "->*", ">>=", "<<=", "<=>", "->", ">=", "<=", "==", "!=", "&&", "||", "++", "--", "+=", "-=",
        "*=",  "/=",  "%=",  "^=",  "&=", "|=", "<<", ">>", "+",  "-",  "*",  "/",  "%",  "^",  "&",
        "|",   "~",   "!",   "=",   "<",  ">",  ","};
    const char* at = std::strstr(text, "operator");
    for (const char* next; at && (next = std::strstr(at + 8, "operator"));)
        at = next;
    int start = static_cast<int>(at - text) + 8;
    while (start < length && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    const std::string chars(text + start, static_cast<std::size_t>(length - start));
    auto longest = [](const std::string& c) {
        std::size_t best = 0;
        for (const char* op : operators)
            if (c.compare(0, std::strlen(op), op) == 0 && std::strlen(op) > best)
                best = std::strlen(op);
        return best;
    };
    std::size_t n = longest(chars);
    if (n == chars.size() && chars.back() == '>')
        n = longest(chars.substr(0, chars.size() - 1));
    return start + static_cast<int>(n);
}

gString doc_scan_base::operator_param_text(const char* text) {
    gString t(text);
    t.wsp_norm();
    // A name that is an operator's ("Num::operator char *") is written as its head gives it.
    const std::size_t at = t.rfind("operator");
    if (at == std::string::npos || (at > 0 && t[at - 1] != ':' && t[at - 1] != '.') ||
        (at + 8 < t.size() && (std::isalnum(static_cast<unsigned char>(t[at + 8])) || t[at + 8] == '_')))
        return t;
    gString out(t.substr(0, at));
    out += operator_name(t.c_str() + at);
    return out;
}

int doc_scan_base::comment_end_at(const char* text, int length) {
    const char* found = static_cast<const char*>(memmem(text, static_cast<std::size_t>(length), "@_qlecom", 8));
    return found ? static_cast<int>(found - text) : -1;
}

int doc_scan_base::marker_after_backslash(const char* text, int length) {
    for (int i = 0; i + 1 < length; i += text[i] == '\\' ? 2 : 1)
        if (text[i] == '\\' && std::strncmp(text + i + 1, "@_ql", 4) == 0 && i + 5 < length &&
            text[i + 5] != 'q')
            return i;
    return -1;
}

gString doc_scan_base::as_written(const gString& s) const {
    if (!comment_as_text || s.find('\\') == std::string::npos)
        return s;
    gString out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        out += "\\\\";
        if (i + 1 < s.size()) {
            const char c = s[++i];
            if (std::strchr(",>{}@\\", c))
                out += '\\';
            out += c;
        }
    }
    return out;
}

int doc_scan_base::plain_text(const gString& s, doc_lex_value::plain_kind kind) {
    token_text(atx_written_escape(as_written(s)));
    if (kind != doc_lex_value::plain_word || s.find_first_of("@$") == std::string::npos)
        doc_lval.plain = kind;
    return TEXT;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int doc_scan_base::plain_run_length(const char* text, int length, bool at_line_start) const {
    if (literal_mode || in_table || at_subentry_start || at_line_start || plain_streak < 2)
        return 0;
    auto marks = [](char c) { return c == '@' || c == '$' || c == '\n'; };
    int words = 0, kept = 0;
    for (int i = 0; i < length;) {
        while (i < length && is_blank(text[i]))
            ++i;
        const int start = i;
        while (i < length && !is_blank(text[i])) {
            // An escaped blank belongs to the word; an escaped "@" or "$" still is one. The
            // run ends before a word that holds one.
            if (marks(text[i]))
                return words >= 2 ? kept : 0;
            if (text[i] == '\\' && i + 1 < length) {
                if (marks(text[i + 1]))
                    return words >= 2 ? kept : 0;
                ++i;
            }
            ++i;
        }
        if (i == start)
            break;
        ++words;
        kept = i;
    }
    return words >= 2 ? kept : 0;
}

int doc_scan_base::plain_run_text(const char* text, int length) {
    gString run;
    run.reserve(static_cast<std::size_t>(length));
    bool blank = false;
    for (const char *p = text, *end = text + length; p != end;) {
        if (is_blank(*p)) {
            blank = true;
            ++p;
            continue;
        }
        if (blank)
            run += ' ';
        blank = false;
        // A word at once, an escape taking the character after it along.
        const char* word = p;
        while (p != end && !is_blank(*p)) {
            if (*p == '\\' && p + 1 != end)
                ++p;
            ++p;
        }
        run.append(word, p);
    }
    doc_lval.clear();
    if (has_frame_escape(run.c_str()))
        run = frame_unescaped(run);
    doc_lval.text = cRef<gPString>(new gPString(atx_written_escape(as_written(run))));
    doc_lval.plain = doc_lex_value::plain_word;
    return TEXT;
}

int doc_scan_base::variable_text(const char* text, int token, bool quiet) {
    if (!quiet && !comment_as_text && !gDocVars.contains(text))
        error(Msg::warning, msg_not_variable, text);
    return token_text(text, token);
}

void doc_scan_base::line_break_warning(const gMessage& msg) {
    if (!warn_line_break)
        return;
    warn_line_break = false;
    error(Msg::warning, msg, gString());
}

void doc_scan_base::internal_error(int rule_line, const char* what, int value) {
    Msg::log() << "INTERNAL ERROR: Please send the following message to the authors:\n    "
               << "ana/parser/doc_l(" << rule_line << ")" << what << value << std::endl;
}

bool doc_scan_base::is_pascal() const { return infile().type() == gSrcFile::pascal; }

bool doc_scan_base::type_goes_on(const char* word) {
    static const std::set<std::string_view> words{"array", "set", "file", "of", "packed", "class"};
    std::string w(word);
    for (char& c : w)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return words.contains(w);
}

bool doc_scan_base::type_of_word(const char* word) {
    return (word[0] == 'o' || word[0] == 'O') && (word[1] == 'f' || word[1] == 'F') && word[2] == 0;
}

bool doc_scan_base::head_trailer_word(const char* word) const {
    static const std::set<std::string_view> cpp{"const", "volatile", "override", "final", "noexcept",
                                                "throw", "default", "delete"};
    static const std::set<std::string_view> pascal{
        "overload", "virtual", "abstract", "override", "reintroduce", "static", "dynamic", "cdecl",
        "stdcall", "register", "pascal", "safecall", "inline", "message", "deprecated", "platform",
        "experimental", "external", "forward", "assembler", "export", "far", "near", "final", "of",
        "object"};
    std::string w(word);
    if (is_pascal()) {
        for (char& c : w)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return pascal.contains(w);
    }
    if (cpp.contains(w))
        return true;
    // A macro: capitals, digits and underscores, with at least two capitals.
    int capitals = 0;
    for (char c : w) {
        if (std::islower(static_cast<unsigned char>(c)))
            return false;
        capitals += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return capitals >= 2;
}

bool doc_scan_base::declaration_keyword(const gString& word) const {
    static const std::set<std::string_view> cpp{
        "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "wchar_t", "const", "constexpr",
        "consteval", "constinit", "double", "float", "int", "long", "short", "signed", "unsigned",
        "void", "volatile", "static", "extern", "inline", "virtual", "explicit", "friend",
        "mutable", "register", "thread_local", "typedef", "typename", "enum"};
    static const std::set<std::string_view> pascal{"property", "var", "const", "type", "threadvar",
                                                   "resourcestring", "packed", "class", "operator"};
    std::string w(word);
    if (is_pascal()) {
        for (char& c : w)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return pascal.contains(w);
    }
    // A macro in capitals stands where a keyword does ("QL_EXPORT int f").
    return cpp.contains(w) || head_trailer_word(w.c_str());
}

bool doc_scan_base::holds_word(const char* text) {
    for (; *text; ++text)
        if (std::isalnum(static_cast<unsigned char>(*text)) || *text == '_')
            return true;
    return false;
}

void doc_scan_base::note_head_token(int token) {
    switch (token) {
    case UNIT_KWD:
        head_words.clear();
        head_raw.clear();
        head_marked = false;
        head_other_words = 0;
        return;
    case DECL_NAME:
    case KW_CLASS:
    case KW_EXPORT:
    case KW_STRUCT:
    case KW_TEMPLATE:
    case KW_UNION:
    case KW_PROCEDURE:
    case KW_FUNCTION:
    case KW_CONSTRUCTOR:
    case KW_DESTRUCTOR: {
        const gString word = doc_lval.text ? gString(*doc_lval.text) : gString(text());
        if (token != DECL_NAME || word.starts_with("operator") || word.starts_with("~"))
            head_marked = true;
        else if (!declaration_keyword(word))
            ++head_other_words;
        const char last = head_words.empty() ? ' ' : head_words.back();
        if (last != ' ' && last != ':' && last != '.')
            head_words += ' ';
        head_words += word;
        return;
    }
    case SCOPE:
        head_marked = true;
        head_words += "::";
        return;
    case PARENS:
        head_marked = true;
        head_words += "()";
        return;
    case '.':
        head_marked = true;
        head_words += '.';
        return;
    case TARGS_END:
    case BASE_END:
        head_marked = true;
        return;
    default:
        return;
    }
}

void doc_scan_base::missing_identifier() {
    error(Msg::warning, Ana::msg_missing_unit_ident, gString());
    error(Msg::info_detail, Ana::msg_treating_unnamed, gString());
    missing_ident_reported = true;
}

int doc_scan_base::subject_start() {
    subject_open = true;
    subject_line_count = 1;
    doc_lval.clear();
    return SUBJECT;
}

gString doc_scan_base::collapse(const char* text) {
    gString out;
    bool blank = false;
    for (const char* p = text; *p; ++p) {
        if (gString::is_wsp(*p)) {
            blank = true;
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += *p;
    }
    if (blank)
        out += ' ';
    return out;
}

gString doc_scan_base::operator_name(const char* text) {
    gString name = collapse(text);
    // "operator" and its characters are one name: "operator *" is "operator*"; a type or
    // "new" after it keeps its blank ("operator char*", "operator new[]").
    constexpr std::size_t word = 8;  // "operator"
    if (name.size() > word + 1 && name[word] == ' ') {
        const unsigned char next = static_cast<unsigned char>(name[word + 1]);
        if (!std::isalpha(next) && next != '_')
            name.erase(word, 1);
    }
    while (name.find(" *") != std::string::npos || name.find(" &") != std::string::npos ||
           name.find(" [") != std::string::npos) {
        name.replace_all(" *", "*");
        name.replace_all(" &", "&");
        name.replace_all(" [", "[");
    }
    // C++ allows a blank inside the brackets too ("operator( )", "operator new[ ]").
    name.replace_all("( )", "()");
    name.replace_all("[ ]", "[]");
    // A literal operator's suffix follows its quotes ("operator "" _km" is "operator""_km").
    name.replace_all("\"\" ", "\"\"");
    if (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

gString doc_scan_base::destructor_name(const char* text) {
    gString name = collapse(text);
    name.replace_all("~ ", "~");
    return name;
}
