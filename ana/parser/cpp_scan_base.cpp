/*
 * Turns the matches of the C/C++ scanner's rules into token numbers and values, and tracks where
 * names, commas and braces stand. A plain name goes through word(), which tries the project's
 * macros, then the text-collecting mode, then the keywords; a macro with parameters takes two
 * steps instead, macro_call() and then macro_args(). character() counts braces to know whether an
 * enum's body is open, and comment_end() uses that depth and in_body to file a comment. reset()
 * clears this state and reads the macro table again.
 */
#include "cpp_scan_base.h"

#include <ostream>
#include <utility>

#include "ana/anaglobals.h"
#include "ana/plantedfault.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cvop.h"

cpp_scan_base::cpp_scan_base() : macro_code(0), cmt_first_line(0) { read_macros(); }

cpp_scan_base::~cpp_scan_base() = default;

void cpp_scan_base::read_macros() {
    cRef<cObj> table = Qapp::options / "cppmacros";
    macros = (!table || cat::is_void(table)) ? cRef<cObj>() : table;
}

void cpp_scan_base::reset() {
    gScanBase::reset();
    read_macros();
    macro_code = 0;
    macro_name = gPString();
    cmt_first_line = 0;
    attribute_depth = 0;
    paren_before_attribute = false;
    comments.forget();
    // A collection left open would swallow the next input's words, because word() would collect
    // them instead of storing a token value.
    close_collection();
    word_line_ = 0;
    comma_line_ = 0;
    enum_head_ = false;
    enum_depth_ = 0;
    brace_line_ = 0;
    close_brace_line_ = 0;
    in_body = false;
    old_style_body_next = false;
}

const gCppMacro* cpp_scan_base::find_macro(const gString& name) const {
    if (!macros)
        return nullptr;
    cRef<cObj> entry = setting_member(macros, name);
    if (!entry)
        return nullptr;
    return cat::value_of<gCppMacro>(entry);
}

void cpp_scan_base::set_word(const char* text) { set_word(std::string(text)); }

void cpp_scan_base::set_word(std::string&& text) {
    // The pointer owns its string, so a reader that keeps the value must clear the pointer;
    // otherwise the string is freed here under the reader.
    delete token_value_global.str;
    token_value_global.str = new gPString(std::move(text));
}

int cpp_scan_base::macro_token(const gCppMacro& m) {
    if (m.code == gCppMacro::code_identifier)
        return cpp_tok::IDENT;
    if (m.code == gCppMacro::code_declaration)
        return cpp_tok::DECL_MACRO;
    Msg::log << "INTERNAL ERROR: Please send the following message to the authors:\n    "
             << __FILE__ << "(" << __LINE__ << ") Unknown macro code type: " << m.code
             << std::endl;
    return 0;
}

bool cpp_scan_base::macro_call(const char* name) {
    const gCppMacro* m = find_macro(gString(name));
    if (!m || !m->parameterized)
        return false;
    macro_code = m->code;
    macro_name = gPString(name);
    return true;
}

int cpp_scan_base::macro_args(const char* args) {
    gCppMacro m;
    m.code = macro_code;
    // The stored code is used up here. Name and arguments are joined without a separator, so
    // "DECL" and "(x)" give "DECL(x)".
    macro_code = 0;
    int t = macro_token(m);
    if (t)
        set_value((static_cast<const std::string&>(macro_name) + args).c_str());
    return t;
}

int cpp_scan_base::word(const char* text, int length, bool qualifier) {
    old_style_body_next = false;
    gString name(text, static_cast<unsigned>(length));
    // Macros come first, so a table entry can take over a name that is also a keyword. Entries
    // with parameters are left to macro_call() and pass here as ordinary words.
    if (const gCppMacro* m = find_macro(name); m && !m->parameterized) {
        int t = macro_token(*m);
        if (t)
            set_value(text);
        return t;
    }
    // Collected text ends at a character token, so a keyword needs no look-up there.
    if (collecting_text()) {
        collect(text, name.size());
        return qualifier ? cpp_tok::QUALNAME : cpp_tok::IDENT;
    }
    // C11's spelling too; neither is in the keyword table of the database.
    if (name == "static_assert" || name == "_Static_assert") {
        text_value(text);
        return cpp_tok::STATIC_ASSERT;
    }
    int keyword = 0;
    if (gCppKeywords.find(name, keyword) && keyword) {
        text_value(text);
        // An identifier leaves this flag alone, so it still holds at the brace of "enum Color {".
        enum_head_ = keyword == cpp_tok::ENUM;
        return keyword;
    }
    // The name built for the look-ups becomes the value.
    set_value(std::move(name));
    word_line_ = line();
    return qualifier ? cpp_tok::QUALNAME : cpp_tok::IDENT;
}

int cpp_scan_base::keyword_before_space(const char* text, int length) {
    int n = 0;
    while (n < length && text[n] != ' ' && text[n] != '\t' && text[n] != '\n')
        ++n;
    int keyword = 0;
    // When n reaches length, no white space followed the name. For "const  " with length 7, n
    // stops at 5, and 5 is returned if the table holds "const".
    if (n == length || !gCppKeywords.find(gString(text, static_cast<unsigned>(n)), keyword) ||
        !keyword)
        return 0;
    return n;
}

void cpp_scan_base::comment_end() {
#ifdef QL_PLANTED_FAULTS
    if (ql_planted_fault() == 4 && in_body) {
        comments.record(infile(), cmt_first_line, line(), false);
        return;
    }
    if (ql_planted_fault() == 6 && line() - cmt_first_line >= 5) {
        comments.record(infile(), cmt_first_line, line() - 1, in_body);
        return;
    }
#endif
    comments.record(infile(), cmt_first_line, line(), in_body);
    if (in_body)
        comments.passed_over(infile().opath(), cmt_first_line);
    if (enum_depth_ == 0 || in_body)
        return;
    // An enumerator's comment: no element's text, and said where it documents one.
    const gLoc at(infile(), cmt_first_line);
    const gString& path = at.file().opath();
    cRef<gLineObjMap<int>> lines = g_enum_body_comments.file_map(path);
    if (!lines) {
        lines = new gLineObjMap<int>;
        g_enum_body_comments.insert(path, lines);
    }
    lines->set(cmt_first_line, comments.last_ordinal() + 1);
    if (cRef<gLineObjMap<int>> trailing = g_trailing_doc_lines.file_map(path);
        trailing && trailing->count(cmt_first_line))
        g_enumerator_doc_comments.push_back(at);
}

void cpp_scan_base::body_closes(int at) {
#ifdef QL_PLANTED_FAULTS
    if (ql_planted_fault() == 4)
        return;
#endif
    comments.body_closes(infile(), at);
}

int cpp_scan_base::character(const char* text) {
    const char c = text[0];
    if (c == ',')
        comma_line_ = line();
    if (c == '{')
        brace_line_ = line();
    if (c == '}')
        body_closes(line());
    if (c == '}')
        close_brace_line_ = line();
    if (c == '{' && old_style_body_next) {
        old_style_body_next = false;
        return cpp_tok::OLD_STYLE_BODY;
    }
    // Inner braces count as well: in "enum E { A = int{1} }" the depth goes 1, 2, 1, 0.
    if (c == '{' && (enum_head_ || enum_depth_ > 0))
        ++enum_depth_;
    else if (c == '}' && enum_depth_ > 0)
        --enum_depth_;
    enum_head_ = false;
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 gives 233, below the
    // first named token, 257.
    return static_cast<unsigned char>(c);
}
