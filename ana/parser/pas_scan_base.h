// State and helpers of the Pascal/Delphi scanner pas_scan, whose rules are generated from
// pas_l.l. Tokens that carry a value leave a new gPString with their text in
// pas_token_value.str, which the reader takes (and owns) after every lex.
#pragma once

#include <string>

#include "ana/anaglobals.h"
#include "ana/names.h"
#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "collectscan.h"

#include "pas_tokens.h"
#include "gprescanbase.h"

// Token numbers shared with the declaration grammar.
namespace pas_tok {
enum : int {
    ABSOLUTE = 257, ABSTRACT, ARRAY, ASM, ASSEMBLER, BEGIN, CDECL, CLASS, CONST, CONSTRUCTOR,
    DEFAULT, DESTRUCTOR, DYNAMIC, END, EXPORT, EXPORTS, EXTERNAL, FAR, FILE_, FORWARD,
    FUNCTION, IMPLEMENTATION, INDEX, INITIALIZATION, INLINE, INTERFACE, LABEL, MESSAGE, NAME,
    NEAR, NODEFAULT, OBJECT, OF, OVERRIDE, PACKED, PRIVATE, PROCEDURE, PROGRAM, PROPERTY,
    PROTECTED, PUBLIC, PUBLISHED, READ, RECORD, RESIDENT, SET, STORED, TYPE, USES, UNIT, VAR,
    VIRTUAL, WRITE,
    DOTDOT = 310, IDENT, INTNUM, REALNUM, STRING,
    AND = 315, AS, AT, CASE, DIV, DO, DOWNTO, ELSE, EXCEPT, FINALLY, FOR, GOTO, IF, IN,
    INHERITED, INTERRUPT, IS, LIBRARY, MOD, NIL, NOT, ON, OR, RAISE, REPEAT, SHL, SHR, THEN, TO,
    TRY, UNTIL, WHILE, WITH, XOR,
    SPACE = 349, OPERATOR, OVERLOAD
};
}  // namespace pas_tok

class pas_scan_base : public gCollectingScan<pas_scan_base> {
public:
    pas_scan_base();
    ~pas_scan_base() override;

    void reset() override;

    // While on, only keywords and the end of input come back from lex, for a collection
    // that looks for block keywords and drops the text.
    void keywords_only(bool on) { keywords_only_ = on; }
    // Set while the reader skips statements: the comments met are the body's.
    bool in_body = false;
    // A body closes on the current line.
    void body_closes() const { comments.body_closes(infile(), line()); }
    // The line of the last ';' read, where a declaration over lines ends.
    int semicolon_line = 0;

protected:
    friend class gCollectingScan<pas_scan_base>;
    // Stores a new gPString of text as the token value, dropping one nobody took.
    static void set_word(const char* text);
    // Keyword or identifier; text has len characters.
    int word(const char* text, int len);
    // The token with text as its value, or (text_token) with a value only in the
    // text-collecting mode. Out of line, to keep the actions' dispatch light.
    int value_token(const char* text, int token);
    int text_token(const char* text, int token);
    void comment_end();

    int cmt_first_line;
    bool keywords_only_ = false;
    gCommentRecorder comments;

private:
    gString lower_;  // the last word in lower case
};
