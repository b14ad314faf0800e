// State and helpers of the ATX scanner aa_scan, whose rules are generated from atxscan.l.
// Every token comes with a fresh current element (a gAtxSe) that carries the keyword's
// symbol and parameters, or the text of a text token, and the line where the token starts.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"

class aa_scan_base : public gScanBase {
public:
    // One record of the keyword table; number is the position from 1.
    struct keyword {
        int number;
        const char* text;
        int min;
        int max;
        bool braces;
        int slots;
        int token;
        gAtxSym symbol;
    };
    static const keyword keywords[];
    static const int keyword_count;

    // Modes the parser sets: structure, running text, verbatim text.
    enum { mode_structure = 2, mode_text = 3, mode_verbatim = 4 };

    aa_scan_base();
    ~aa_scan_base() override;

    // 0 pops the top mode, 1 empties the stack, any other value is pushed. mode() answers
    // the top, 0 when the stack is empty.
    void set_mode(int m);
    void reset() override;
    // Ends the input, dropping a token value that no parser took.
    int wrap() override;

    // The keyword record of text, null for an unknown keyword.
    const keyword* find_keyword(const gString& text) const;

    // The element of the token read last, shared by the process: one reader at a time.
    static cRef<gAtxSe>& current();

    // The parser that reads this scanner's tokens: while it is not recovering from an error,
    // text that follows a text token comes as one token (see joins_text). Null: none.
    void set_parser(const gParseBase* parser) { parser_ = parser; }

protected:
    // What ends a keyword or a parameter: another "<", a "{", or anything else.
    enum follow { follow_param, follow_block, follow_other };
    // Answer of keyword and param when scanning goes on inside the parameters.
    static constexpr int in_params = -1;

    // 0 when the text is skipped: a block inside a block, or an end outside one.
    int verbatim_begin();
    int verbatim_end();
    // An @-word; in_params when its parameters follow.
    int keyword_start(const char* text, int length, follow f);
    // A parameter of the keyword in progress; in_params while more may follow.
    int param(const char* text, int length, follow f);
    // A character that cannot start a parameter ends the keyword.
    int param_missing(char c);
    int text_token(const char* text, int length);
    int trimmed_text_token(const char* text, int length);
    // Consecutive text tokens always extend one text run of the parser. So once it has taken
    // a text token, the text characters that follow may come as one token whose text is what
    // the one-character tokens would have added up to; anywhere else they go one at a time.
    bool joins_text() const { return last_was_text_ && parser_ && !parser_->recovering(); }
    // The last token handed over was text.
    bool after_text() const { return last_was_text_; }
    // Text characters, each with the blanks and line ends after it.
    int joined_text_token(const char* text, int length);
    int endl_token();
    int brace(char c);
    void unrecognized(char c);

private:
    int finish_keyword(bool block_check);
    void compute_parms();
    // Parameter n of the keyword in progress; empty outside its list.
    const gString& parm(int n) const;
    // Grows the list to n + 1 entries when n lies beyond it.
    gString& parm_slot(int n);
    // Hands the current element to the parser with token t.
    int deliver(int t);
    void fresh_element(gAtxSym sym, std::string_view text);

    gHash<int> keyword_hash_;
    std::deque<int> modes_;

    // The keyword in progress.
    const keyword* kw_;
    gString kw_text_;
    int parm_count_;
    // Its parameters gather here and go into the element once it is complete; the strings
    // are kept from keyword to keyword, so reading them seldom allocates.
    std::vector<gString> parms_;
    unsigned parm_slots_ = 0;
    // Text tokens are put together here.
    gString text_;

    const gParseBase* parser_ = nullptr;
    bool last_was_text_ = false;  // the last token handed over was text

    int blocks_announced_;
    int blocks_open_;
    int unit_level_;
    int subentry_level_;
    gString list_style_;
    std::vector<int> list_counters_;
    bool in_verbatim_;
};
