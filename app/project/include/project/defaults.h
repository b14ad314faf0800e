// The vocabulary and defaults of the project settings tree Qapp::options.
#pragma once

#include "baslen/pathstring.h"

// Empties Qapp::options (the same object) and fills it with the default of every setting.
// Path defaults are computed from the program's folders as they stand at the call.
void set_project_defaults();

// Default files of the output targets.
gPathstring default_htm_qlt_path();
gPathstring default_htm_helpers_dir();  // in the program folder, not "ini"
gPathstring default_rtf_qlt_path();
gPathstring default_rtf_style_path();
gPathstring default_hlp_qlt_path();
gPathstring default_hlp_style_path();
gPathstring default_hlp_hpj_path();

// Placement kinds of the association order ana/alloc/order, numbered from 1.
enum loc_type {
    loc_comment_before = 1,
    loc_comment_after = 2,
    loc_unnamed_before = 3,
    loc_unnamed_after = 4,
    loc_named_before = 5,
    loc_named_after = 6,
    loc_qualified_other_file = 7,
    loc_qualified_other_folder = 8,
};

// Bits of ana/alloc/gen_unit, one per unit type.
enum gen_unit_bit {
    gen_class = 1 << 0,
    gen_function = 1 << 1,
    gen_member = 1 << 2,
    gen_method = 1 << 3,
    gen_event = 1 << 4,
    gen_property = 1 << 5,
    gen_type = 1 << 6,
    gen_var = 1 << 7,
    gen_unit = 1 << 8,
};
