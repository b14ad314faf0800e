#include "ppre_scan_base.h"

ppre_scan_base::ppre_scan_base()
    : brace_depth(0),
      paren_depth(0),
      in_line_cmt(false),
      saved_brace_depth(0),
      saved_paren_depth(0),
      saved_in_line_cmt(false) {}

ppre_scan_base::~ppre_scan_base() = default;

void ppre_scan_base::reset() {
    gPreScanBase::reset();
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
