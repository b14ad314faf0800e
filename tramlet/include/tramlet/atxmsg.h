// The numbered messages of the ATX reader. Each translation unit holds its own copies, so
// they can be used during static initialisation.
#pragma once

#include "baslen/gmessage.h"
#include "baslen/gstring.h"

namespace Tramlet {

// A text that ends in a colon and a blank is only a lead-in and reads whole once the offending
// word follows, as in "Unknown keyword: @foo"; keep that blank when changing one.
inline const gMessage msg_unknown_keyword(1001, "Unknown keyword: ");
inline const gMessage msg_too_few_parms(1002, "Too few parameters");
inline const gMessage msg_bad_parm(1003, "Error in parameter: ");
inline const gMessage msg_unrecognized(1005, "Unrecognized input: ");
inline const gMessage msg_wrong_version(1006, "Input file has a wrong version: ");
inline const gMessage msg_invalid_file(1010, "Invalid file name: ");
// Nested constructs are tracked by one open flag each, so a second opening cannot be told from a
// deeper level; aa_parse_base::enter reports it and ends the parse.
inline const gMessage msg_nested_cref(1011, "Nesting of @cref commands is not supported.");
inline const gMessage msg_nested_note(1012, "Nesting of annotation commands is not supported.");
inline const gMessage msg_nested_table(1013, "Nesting of tables is not supported.");
inline const gMessage msg_hdltoc_alone(1014, "@hdltoc must be followed by @hdline.");
inline const gMessage msg_nested_macro(1015, "Nesting of macros is not supported.");
inline const gMessage msg_nested_verbatim(1016, "Nesting of verbatim blocks is not supported.");
inline const gMessage msg_no_wintypes(1018, "No wintypes defined");
// hilite_set leaves a 1 out of its result and sets had_one, because the first position is written
// "first" and stored as 0.
inline const gMessage msg_hilite_one(1019, "Value of ExtraCol and ExtraRow must not be 1.");
inline const gMessage msg_no_outfile(1501, "No output file name specified.");
inline const gMessage msg_atx_error(1502, "Error analyzing intermediate files: ");
inline const gMessage msg_empty_index(1505, "Discarding empty index entry.");

inline const gMessage msg_analyzing("Analyzing intermediate files... ");
// Joined with txt_only around two counts, blanks included: "@x needs 3 parameters, but there were
// only 2".
inline const gString txt_needs(" needs ");
inline const gString txt_only(" parameters, but there were only ");
// The version that "@verinfo" must name.
inline const gString txt_version("QL_10");

}  // namespace Tramlet
