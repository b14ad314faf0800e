// State and helpers of the C/C++ source preprocessor cpre_scan, generated from cpre_l.l.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ana/cppkw.h"
#include "core/cobj.h"
#include "core/cref.h"
#include "gprescanbase.h"

class cpre_scan_base : public gPreScanBase {
public:
    cpre_scan_base();
    ~cpre_scan_base() override;

    // A line comment that the input ends ends as well; then what is pending is written.
    int wrap() override;
    void reset() override;
    // Also reads the macro table ("cppmacros") and the C/C++ frame and separator characters.
    void read_options() override;

    // The project's definition of a macro name; none without a table, an entry or with a
    // nil entry.
    std::optional<gCppMacro> find_macro(const char* name) const;

protected:
    // Writes text, NUL-terminated, to the output.
    void write(const char* text) { ECHO(text); }
    // Writes the blanks and frame characters that start pending_text as the frame rules
    // write them (a frame character becomes a blank); answers where they end.
    std::size_t write_frame_start();
    // Keeps the first "/**<" or "///<" comment of the run (g_trailing_doc_comments); with
    // only_line, just its line (g_trailing_doc_lines), as for every such comment.
    void note_trailing_doc_comment(bool only_line = false);

    // The rest of the opener of a comment after its element ("*<" of "/**<"), scanned again:
    // its first character is the opener's, its "<" a frame where the project's frame
    // characters hold "<". Answers whether c, the next character, goes as a frame.
    bool opener_frame(char c) {
        if (opener_left == 0)
            return false;
        --opener_left;
        return c != '<' || lt_frame_;
    }

    int opener_left = 0;  // characters of such an opener still to come
    bool in_line_cmt;    // the block continues a line comment: it ends with its line
    bool in_comment;     // inside a comment (not after its end)
    bool block_by_opener = false;  // the comment block was opened by "/**" or "///" as a unit
    bool block_trailing = false;   // ... by a comment after its element ("/**<")
    bool block_after_code = false; // ... by a plain comment after code on its line
    int block_column = -1;         // where a block after code began on its line; -1: none
    bool line_framed = false;      // the comment's current line has a frame at its start
    // The comment matched (blanks, one line break, blanks, its opener) starts on the next
    // line at the column where the block after code began.
    bool continues_column(const char* matched, int length) const {
        return block_column >= 0 && std::count(matched, matched + length, '\n') == 1 &&
               column_after(matched, length - 2) == block_column;
    }
    // A comment in a form that documents the element after it ("/*!", "//!", "/**" and "///"
    // where they open no unit) begins at the current line (g_leading_doc_lines).
    void note_leading_doc_comment();
    // A directive line (text: the whole match) starts here: a "#define", which declares a
    // macro that is no element, and the file's first directive are noted in
    // g_no_element_lines.
    void note_directive(const char* text);
    // The token is code (when it is not blank): a directive after it ends no file head.
    void note_code(const char* token) {
        if (!directive_seen_ && !code_seen_)
            code_seen_ = token[std::strspn(token, " \t\r\n\f\v")] != 0;
    }
    // An empty line follows a comment block: where the block opens the file, before any code
    // or directive, the line ends the file's head (g_no_element_lines).
    void note_empty_line_after_comment();
    // The comment that continues the block is on a later line than a block after code, which
    // is that code's plain comment: a text unit's comment lines stay its text.
    bool next_line_after_code(const char* matched, int length) {
        return block_after_code && std::memchr(matched, '\n', static_cast<std::size_t>(length)) != nullptr &&
               !comment_opens_unit();
    }
    int macro_action;    // action of the parameterized macro whose arguments are read
    int skip_depth = 0;  // conditionals opened inside the branch being removed
    int skip_line = 0;   // where the conditional whose branch is being removed began; 0: none
    int dir_comment_line = 0;  // where a comment of a directive line began while it is open
    std::vector<int> if_lines;  // where each open conditional of the kept code began
    cRef<cObj> macros;   // name -> gCppMacro; null when the project defines none

private:
    // The frame characters as the project gives them; "<" among them frames only the opener
    // of a comment after its element, and is text anywhere else.
    gPreCharSet given_frame_;
    bool lt_frame_ = false;
    bool directive_seen_ = false;  // the file has had a directive line
    bool code_seen_ = false;       // ... or code, before its first directive
    bool head_ended_ = false;      // an empty line ended the file's head
};
