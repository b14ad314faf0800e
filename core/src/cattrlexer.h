// The flex scanner behind cAttrScanner. Private to the library: only the generated scanner
// and the scanner handle include it.
#pragma once

#include <deque>
#include <istream>
#include <list>
#include <string>

#ifndef yyFlexLexerOnce
#define yyFlexLexer attrFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "core/cattrlex.h"

class cAttrLexer : public attrFlexLexer {
public:
    // A null stream means the standard input.
    explicit cAttrLexer(std::istream* is);
    ~cAttrLexer() override;
    cAttrLexer(const cAttrLexer&) = delete;
    cAttrLexer& operator=(const cAttrLexer&) = delete;

    int yylex() override;

    // The lexer that reads is, or null.
    static cAttrLexer* find(const std::istream* is);

    // Moves the read point to the given place (see cAttrScanner::reset).
    void rewind(unsigned position, unsigned line, unsigned column);

    cAttrLiteral literal;
    std::list<cAttrLiteral> queue;
    bool return_ws = false;
    bool return_com = false;
    int refs = 1;
    unsigned line = 1;
    unsigned column = 0;
    unsigned position = 0;
    unsigned errcount = 0;
    cSignal1<cErr&> sig_error;
    std::string filename;
    bool dump = false;
    bool oneline = false;  // the readers' messages carry no position

    std::istream& stream() const { return *is_; }
    bool read_failed() const { return read_failed_; }

protected:
    int LexerInput(char* buf, int max_size) override;
    void LexerError(const char* msg) override;

private:
    // Rule actions.
    int take(int code);            // a whole token: start, text, counters
    void comment_begin();          // "/*" with the white space before it
    void add_match();              // the match joins the literal (inside a block comment)
    int comment_end();             // "*/"
    int end_of_input();
    void start_literal();          // the literal starts empty at the read point
    int finish(int code);          // trace and return, or skip (-1)
    void advance(const char* text, int len);
    int take_block(char* buf, int max_size);
    void drop_buffer();            // defined beside the rules: needs the scanner's macros

    std::istream* is_;
    bool read_failed_ = false;
    // Line ends: a CR right before an LF is not handed to the matcher. The characters handed
    // out and consumed are counted from the last rewind; every LF whose CR was dropped is
    // noted so that the position still counts the stream's bytes.
    unsigned long handed_ = 0;
    unsigned long consumed_ = 0;
    std::deque<unsigned long> dropped_cr_;
    // Stream position of the next byte to read, or -1 when the stream cannot tell.
    unsigned read_pos_ = 0;
    bool at_start_ = false;
    bool seekable_ = false;
};
