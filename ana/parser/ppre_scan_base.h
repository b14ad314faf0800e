// State and helpers of the Pascal/Delphi source preprocessor ppre_scan, generated from
// ppre_l.l. Brace and parenthesis-star comments nest, each kind counted on its own.
#pragma once

#include <cstring>

#include "gprescanbase.h"

class ppre_scan_base : public gPreScanBase {
public:
    ppre_scan_base();
    ~ppre_scan_base() override;

    // A line comment that the input ends ends as well; then what is pending is written.
    int wrap() override;
    void reset() override;
    // Also reads the Pascal frame and separator characters.
    void read_options() override;

protected:
    void write(const char* text) { ECHO(text); }
    // The comment block ends when nothing is nested and no line comment holds it open.
    bool block_ends() const { return brace_depth == 0 && paren_depth == 0 && !in_line_cmt; }
    void save_depths() {
        saved_brace_depth = brace_depth;
        saved_paren_depth = paren_depth;
    }
    void restore_saved() {
        brace_depth = saved_brace_depth;
        paren_depth = saved_paren_depth;
        in_line_cmt = saved_in_line_cmt;
    }
    void set_line_cmt(bool on) { in_line_cmt = saved_in_line_cmt = on; }
    // A compiler directive starts here. The first one, where no code came before it, ends
    // the file's head: the comments before it are the file's (g_no_element_lines).
    void note_directive();
    // The token is code (when it is not blank): a directive after it ends no file head.
    void note_code(const char* token) {
        if (!directive_seen_ && !code_seen_)
            code_seen_ = token[std::strspn(token, " \t\r\n\f\v")] != 0;
    }
    // Writes the held-back text and empties it.
    void flush_pending() {
        ECHO(pending_text.c_str());
        pending_text.clear();
    }
    // Ends the comment block when nothing holds it open: the end marker is then pending
    // and the held-back text dropped. Answers whether it ended.
    bool end_block();

    int brace_depth;
    int paren_depth;
    bool in_line_cmt;          // a "//" comment is open on the current line
    int saved_brace_depth;     // at the start of the comment or of its current line
    int saved_paren_depth;
    bool saved_in_line_cmt;    // at the start of the comment
    bool in_comment;           // inside a comment block (not after its end)
    bool block_after_code = false;  // the block was opened by a comment after code on its line
    int directive_line = 0;    // where the directive being read began; 0: none
    int directive_end_line = 0;  // where the last directive ended
    int remark_depth = 0;      // nesting of the directive's remark being dropped; 0: none
    int remark_line = 0;       // where that remark began

private:
    bool directive_seen_ = false;  // the file has had a directive
    bool code_seen_ = false;       // ... or code, before its first directive
};
