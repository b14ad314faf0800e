#include "ppre_scan_base.h"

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

int ppre_scan_base::wrap() {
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
