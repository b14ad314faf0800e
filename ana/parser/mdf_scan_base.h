// State and helpers of the script scanner: the stack of return codes of nested constructs,
// the token value slot and the recognition of words, keywords and variables.
#pragma once

#include <vector>

#include "ana/names.h"
#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cref.h"

// Token numbers shared with the script parser; characters are their own codes.
enum mdf_token {
    MDF_ENDL = 284,
    MDF_ENDP = 286,
    MDF_XE = 333,
    MDF_CODE_OPEN = 334,
    MDF_REFQUOTE = 335,
    MDF_CODE_CLOSE = 336,
    MDF_EQ = 339,
    MDF_NE = 340,
    MDF_SUBENTRY = 341,
    MDF_WORD = 342,
    MDF_PWORD = 343,  // a word of a parameter list: raw text, never a word of the text
};

class mdf_scan_base : public gScanBase {
public:
    mdf_scan_base() = default;

    // The line of the last parameter's end: a check made once the parser has read on
    // reports there.
    int params_end_line = 0;

    // Empties the return stack and re-arms the line-break warning.
    void reset() override;

    // The value of the last SUBENTRY or WORD token; the parser takes it over.
    cRef<gPString> take_value() { return std::move(value_); }
    // The return codes, innermost last.
    const std::vector<int>& states() const { return states_; }

protected:
    // Return codes: where a construct goes back to when it ends.
    static constexpr int ret_initial = 0;
    static constexpr int ret_text = 1;

    void push(int code) { states_.push_back(code); }
    // The popped code (0 or 1), or -1 after an internal-error report when the code is
    // unexpected (need_text: only 1 is expected) and the state must stay.
    int pop_code(int rule_line, bool need_text);

    int word_token(const gString& text);
    // A parameter's word keeps a token of its own: it is not escaped, so a parser that
    // recovers from an error must never take it for text.
    int param_token(const gString& text);
    // A variable; one that is not a document variable is warned about.
    int variable(const char* text);
    // True when the project configures a source-pattern sub-entry of that name.
    static bool is_subentry(const gString& name);
    // The command token of word, 0 when it is no script command.
    static int keyword(const gString& word);
    // A word beginning with "@" that is no command, with its "@" escaped.
    int escaped_word(const gString& word, const gMessage* warning);
    // Code text or an index entry: white space collapsed and escaped for ATX.
    int atx_word(const char* text);
    // One blank for line breaks, warning once per run.
    int line_break_word(const gMessage& warning);
    // A line marker: the file and line of the text that follows. One whose name holds a NUL
    // byte is a syntax error and changes nothing.
    void line_marker(const char* text, int length);

private:
    std::vector<int> states_;
    bool warn_linebreak_ = true;
    cRef<gPString> value_;
};
