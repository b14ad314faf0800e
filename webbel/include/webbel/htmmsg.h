// The HTML output's messages.
#pragma once

#include "baslen/gmessage.h"
#include "baslen/gstring.h"

namespace Htm {

inline const gMessage msg_invalid_element(3001, "Ignoring invalid element in HTML style definition");
inline const gMessage msg_no_unit(3002, "No containing unit found ");
inline const gMessage msg_no_section(3003, "No containing section found ");
// The text ends in a colon and a blank because gHtmLinks::add logs it with the refused key as its
// argument. It reports the later of two equal keys, and the entry already in the table stays.
inline const gMessage msg_repeated_bookmark(3004, "Repeatedly defined bookmark: ");
inline const gMessage msg_undefined_meta(3005, "Undefined meta keyword: ");
// The follow-up lines of 3003 and 3002 are written as plain text, without their numbers.
inline const gMessage msg_within_section(3006, " is available within a section only");
// The leading blank lets this text continue a line that already holds something.
inline const gMessage msg_within_unit(3007, " is available within a unit only");
inline const gMessage msg_undefined_tag(3008, "Undefined HTML tag: ");
inline const gMessage msg_aux_copy(3010, "Error copying HTML auxiliary files ");
inline const gMessage msg_no_aux_dir(3011, "HTML auxiliary file folder not specified");
inline const gMessage msg_hidalias_no_bkmk(3012, "@hidalias is not a @bkmk: ");
inline const gMessage msg_ref_not_found(3101, "Reference target not found: ");
// Concerns a kind number that has no keyword, where 3005 concerns a keyword text that has no kind.
inline const gMessage msg_undefined_meta_index(3106, "Undefined meta index: ");
// This and the two progress messages below share number 0, so the number cannot tell them apart.
inline const gMessage msg_generating(0, "Generating HTML output... ");
inline const gMessage msg_transforming(0, "Transforming the documentation... ");
inline const gMessage msg_generating_files(0, "Generating HTML files... ");

}  // namespace Htm
