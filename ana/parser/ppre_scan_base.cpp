/*
 * Keeps the state that decides where a Pascal comment block ends and whether a directive closes
 * the file's head. The nesting depths and the line comment flag together hold a block open; once
 * they let go, its end marker waits in pending_end. At the end of input, wrap() settles what is
 * still open before the base class takes over.
 */
#include "ppre_scan_base.h"

#include "ana/anaglobals.h"

ppre_scan_base::ppre_scan_base()
    : brace_depth(0),
      paren_depth(0),
      in_line_cmt(false),
      saved_brace_depth(0),
      saved_paren_depth(0),
      saved_in_line_cmt(false),
      in_comment(false) {}

ppre_scan_base::~ppre_scan_base() = default;

bool ppre_scan_base::end_block() {
    if (!block_ends())
        return false;
    in_comment = false;
    pending_end = end_marker;
    pending_text.clear();
    return true;
}

void ppre_scan_base::note_directive() {
    directive_line = line();
    // Tested before directive_seen_ is set, so a second directive, or one after code, adds no
    // entry.
    if (!directive_seen_ && !code_seen_)
        g_no_element_lines.add(gLoc(infile(), line()), no_element_file_head);
    directive_seen_ = true;
}

int ppre_scan_base::wrap() {
    // A directive that the input ends is reported as a comment left open is: the file's
    // code stops there.
    if (directive_line > 0) {
        report_open_comment(directive_line);
        // Zero means none, so a repeated call does not report the same directive twice.
        directive_line = 0;
    }
    // So is a directive's remark left open.
    if (remark_depth > 0) {
        report_open_comment(remark_line);
        remark_depth = 0;
    }
    // end_block() would refuse here because in_line_cmt is still set, so its steps are repeated.
    if (in_comment && in_line_cmt && brace_depth == 0 && paren_depth == 0) {
        in_comment = false;
        pending_text.clear();
        pending_end = end_marker;
    } else if (in_comment) {
        in_comment = false;
        close_open_comment();
    }
    return gPreScanBase::wrap();
}

void ppre_scan_base::reset() {
    gPreScanBase::reset();
    in_comment = false;
    block_after_code = false;
    directive_line = 0;
    directive_end_line = 0;
    remark_depth = 0;
    remark_line = 0;
    directive_seen_ = false;
    code_seen_ = false;
    brace_depth = 0;
    paren_depth = 0;
    saved_brace_depth = 0;
    saved_paren_depth = 0;
}

void ppre_scan_base::read_options() {
    gPreScanBase::read_options();
    read_string_option("pas_frame", frame_chars);
    read_string_option("pas_line", line_chars);
}
