// State and helpers of the C/C++ scanner cpp_scan, whose rules are generated from cpp_l.l.
// Tokens that carry a value leave a new gPString with their text in token_value_global,
// which the reader takes (and owns) after every lex. While a collection is open, values of
// the text-collecting mode are appended to its text instead (or dropped), so that skipped
// text costs no allocation.
#pragma once

#include <string>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "ana/names.h"
#include "baslen/parse.h"
#include "collectscan.h"
#include "core/cobj.h"
#include "core/cref.h"

#include "cpp_tokens.h"
#include "gprescanbase.h"

// Token numbers shared with the declaration grammar.
namespace cpp_tok {
enum : int {
    ASM = 257, AUTO, CATCH, CLASS, CONST, DELETE, ENUM, EXPLICIT, EXPORT, EXTERN, FRIEND,
    INLINE, MUTABLE, NAMESPACE, NEW, OPERATOR, PRIVATE, PROTECTED, PUBLIC, REGISTER, STATIC,
    STRUCT, TEMPLATE, THROW, TRY, TYPEDEF, TYPENAME, UNION, USING, VIRTUAL, VOLATILE,
    SCOPE = 288, PTR_LPAREN, DECL_MACRO, IDENT, INTNUM, QUALNAME, STRING,
    ANDAND = 295, ANDEQ, ARROW, ARROWSTAR, DEC, DIVEQ, EQEQ, GE, INC, LE, SHL, SHLEQ, MINUSEQ,
    MODEQ, MULEQ, NE, OREQ, OROR, PLUSEQ, SHR, SHREQ, XOREQ,
    CASE = 317, CONST_CAST, DEFAULT, DO, DYNAMIC_CAST, ELSE, FALSE, FOR, IF, REINTERPRET_CAST,
    SIZEOF, STATIC_CAST, SWITCH, THIS, TRUE, TYPEID, WHILE,
    CHARLIT = 334, DOTSTAR, ELLIPSIS, FLOATNUM, WHITE_SPACE, FINAL, SPACESHIP, STATIC_ASSERT,
    OLD_STYLE_BODY
};
}  // namespace cpp_tok

class cpp_scan_base : public gCollectingScan<cpp_scan_base> {
public:
    cpp_scan_base();
    ~cpp_scan_base() override;

    void reset() override;
    // The macro of that name in the project's macro table; null when there is none.
    const gCppMacro* find_macro(const gString& name) const;
    // The line of the last name scanned.
    int word_line() const { return word_line_; }
    // The line of the last comma scanned.
    int comma_line() const { return comma_line_; }
    // The line of the last "{" scanned.
    int brace_line() const { return brace_line_; }
    // The line of the last "}" scanned.
    int close_brace_line() const { return close_brace_line_; }
    // Set while the reader skips statements or an initialiser's braces: the comments met are
    // the body's.
    bool in_body = false;
    // Set right after a parameter declaration of a definition in the old style of C: a "{"
    // next opens its body (OLD_STYLE_BODY); any word next clears it.
    bool old_style_body_next = false;

protected:
    friend class gCollectingScan<cpp_scan_base>;
    // Stores a new gPString of text as the token value, dropping one nobody took.
    // A character or string literal: its "@_ql" as the source wrote it (the preprocessor
    // escaped it).
    void set_literal(const char* text) {
        if (has_frame_escape(text))
            set_value(std::string(frame_unescaped(text)));
        else
            set_value(text);
    }
    static void set_word(const char* text);
    static void set_word(std::string&& text);
    // Rule actions; 0 means: no token, go on scanning (or reject for macro_call).
    bool macro_call(const char* name);
    int macro_args(const char* args);
    // text holds length characters.
    int word(const char* text, int length, bool qualifier);
    // The length of the name in text (length characters, a name and white space) when white
    // space follows it and it is a keyword, else 0.
    static int keyword_before_space(const char* text, int length);
    void comment_end();
    // A closing brace on line: the comments before it are inside its body.
    void body_closes(int line);
    // A character token: follows the braces of an enum's body.
    int character(const char* text);

    cRef<cObj> macros;
    gCommentRecorder comments;
    int macro_code;
    gPString macro_name;
    int cmt_first_line;
    int attribute_depth = 0;  // brackets open in an attribute being skipped
    bool paren_before_attribute = false;  // "(" right before it, not yet returned

private:
    void read_macros();
    int macro_token(const gCppMacro& m);

    int word_line_ = 0;
    int comma_line_ = 0;
    int brace_line_ = 0;
    int close_brace_line_ = 0;
    bool enum_head_ = false;  // "enum" and perhaps its name read, no body yet
    int enum_depth_ = 0;      // braces open inside an enum's body; 0 outside one
};
