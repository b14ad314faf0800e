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
#include "platform/textfile.h"

class cAttrLexer : public attrFlexLexer {
public:
    // A null stream means the standard input.
    explicit cAttrLexer(std::istream* is);
    ~cAttrLexer() override;
    cAttrLexer(const cAttrLexer&) = delete;
    cAttrLexer& operator=(const cAttrLexer&) = delete;

    int yylex() override;
    // A plain token taken without the tables into t (and the literal but its text); -1 when
    // the token is left to the tables.
    int quick(cAttrLiteral& t);

    // The lexer that reads is, or null.
    static cAttrLexer* find(const std::istream* is);

    // Moves the read point to the given place (see cAttrScanner::reset).
    void rewind(unsigned position, unsigned line, unsigned column);

    cAttrLiteral literal;
    // Where the matcher puts the token: the literal, or for the time of one call the
    // caller's own, so that the text is not copied twice.
    cAttrLiteral* into = &literal;
    std::list<cAttrLiteral> queue;
    bool return_ws = false;
    bool return_com = false;
    int refs = 1;
    unsigned line = 1;
    unsigned column = 0;
    unsigned position = 0;
    unsigned errcount = 0;
    cSignal1<cErr&> sig_error;
    bool handler_connected = false;  // a reader connected the global error handler
    std::string filename;
    bool dump = false;
    bool oneline = false;  // the readers' messages carry no position
    // The input ended inside a container and that was reported: the containers around it
    // stand open at the same place and say nothing more.
    bool unclosed_reported = false;

    std::istream& stream() const { return *is_; }
    bool read_failed() const { return read_failed_; }

protected:
    int LexerInput(char* buf, int max_size) override;
    void LexerError(const char* msg) override;

private:
    // Rule actions. take and advance run for every match: defined here, so that the
    // matcher has them inline.
    int take(int code) {  // a whole token: start, text, counters
        // A token that is skipped is never seen: it only moves the read point.
        if ((code == ATTR_SPACE && !return_ws) || (code == ATTR_COMMENT && !return_com)) {
            advance(yytext, yyleng);
            return -1;
        }
        cAttrLiteral& l = *into;
        l.line = line;
        l.column = column;
        l.position = position;
        l.text.assign(yytext, static_cast<std::size_t>(yyleng));
        advance(yytext, yyleng);
        if (dump)
            return finish(code);
        l.token = code;
        return code;
    }
    int take_plain(int code) {  // as take, for a token without a line end
        cAttrLiteral& l = *into;
        l.line = line;
        l.column = column;
        l.position = position;
        const auto len = static_cast<unsigned>(yyleng);
        l.text.assign(yytext, len);
        column += len;
        position += len;
        consumed_ += len;
        if (dump)
            return finish(code);
        l.token = code;
        return code;
    }
    void comment_begin();          // "/*" with the white space before it
    void add_match();              // the match joins the literal (inside a block comment)
    int comment_end();             // "*/"
    int end_of_input();
    void start_literal();          // the literal starts empty at the read point
    int finish(int code);          // trace and return, or skip (-1)
    void advance(const char* text, int len) {
        // Most matches are short: one pass counts their line ends too.
        if (len > 16) {
            advance_long(text, len);
            return;
        }
        unsigned col = column;
        for (int i = 0; i < len; ++i) {
            if (text[i] == '\n') {
                line_end(static_cast<unsigned long>(i));
                col = 0;
            } else {
                ++col;
            }
        }
        column = col;
        position += static_cast<unsigned>(len);
        consumed_ += static_cast<unsigned long>(len);
    }
    void advance_long(const char* text, int len);
    // A line end at offset i of the match now being consumed.
    void line_end(unsigned long i) {
        ++line;
        if (!dropped_cr_.empty() && dropped_cr_.front() == consumed_ + i) {
            ++position;
            dropped_cr_.pop_front();
        }
    }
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
    // The first line end decides whether a lone CR ends lines (an old Macintosh file) or is
    // white space; c a character read (a CR LF already an LF): the character handed on.
    platform::LineEnds ends_;
    int line_end(int c) {
        if (c == '\n' && !ends_.decided())
            ends_.ends_line(false);
        else if (c == '\r' && ends_.ends_line(true))
            return '\n';
        return c;
    }
    bool seekable_ = false;
};
