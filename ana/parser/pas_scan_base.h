// State and helpers of the Pascal/Delphi scanner pas_scan, whose rules are generated from
// pas_l.l. Tokens that carry a value leave a new gPString with their text in
// pas_token_value.str, which the reader takes (and owns) after every lex.
#pragma once

#include <string>

#include "ana/names.h"
#include "baslen/parse.h"

#include "pas_tokens.h"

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
    SPACE = 349
};
}  // namespace pas_tok

class pas_scan_base : public gScanBase {
public:
    pas_scan_base();
    ~pas_scan_base() override;

    void reset() override;
    // Opens a collection of the text-collecting mode's values into sink: they are appended
    // there instead of becoming token values, so that collected text costs no allocation.
    void open_collection(std::string* sink) {
        sink_ = sink;
        collecting_ = true;
    }
    void close_collection() {
        sink_ = nullptr;
        collecting_ = false;
    }

protected:
    // Stores a new gPString of text in pas_token_value.str, dropping one nobody took.
    void set_value(const char* text) {
        if (collecting_ && mode() == 1) {
            if (sink_)
                sink_->append(text);
            return;
        }
        set_word(text);
    }
    static void set_word(const char* text);
    // A value only in the text-collecting mode.
    void text_value(const char* text) {
        if (mode() == 1)
            set_value(text);
    }
    // Keyword or identifier.
    int word(const char* text);
    void comment_end();

    int cmt_first_line;

private:
    std::string* sink_ = nullptr;
    bool collecting_ = false;
};
