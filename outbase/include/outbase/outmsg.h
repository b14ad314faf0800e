// The output framework's messages, shared by the framework and both output plug-ins.
#pragma once

#include "baslen/gmessage.h"
#include "baslen/gstring.h"
#include "baslen/messages.h"

namespace Outbase {

// Being inline, each object here is one and the same in all the sources that include the header. A
// number need not be unique: this message and the next share 1500, so code must not tell messages
// apart by number alone.
inline const gMessage msg_unknown_se(1500, "Unknown structural element: ");
inline const gMessage msg_using_empty_se(1500, "Using default \"empty se class\"");
inline const gMessage msg_no_style_def(1600, "No style definition found for ");
inline const gMessage msg_empty_context(1601, "Context paths must not be empty.");
inline const gMessage msg_bad_context(1602, "Invalid context path ");
inline const gMessage msg_bad_style_def(1603, "Invalid style definition ");
inline const gMessage msg_unknown_atx_file(1901, "Unknown ATX file: ");
// gExcNoInfoAvail takes over only the text of the message it is built from, so the number does not
// travel with the exception.
inline const gMessage msg_no_infile(1903, "No information on the input file available ");
inline const gMessage msg_no_infile_line(1904,
                                         "No information on the input file and line available ");
inline const gMessage msg_no_outfile(1905, "No information on the output file available ");
inline const gMessage msg_no_ssfile(1907, "No information on the style sheet file available ");
inline const gMessage msg_no_ssfile_line(
    1908, "No information on the style sheet file and line available ");
inline const gMessage msg_no_cntfile(1910, "No information on the contents file available ");
inline const gMessage msg_no_idxfile(1911, "No information on the index file available ");
inline const gMessage msg_atx_fatal(1914, "Fatal error parsing the intermediate files: ");
// Logged as a warning with the place of the hierarchy; the detail line below follows it under the
// same number, and make_topics then wraps the reference in a new Linkline.
inline const gMessage msg_hiera_no_linkline(1916,
                                            "Unit contains class hierarchy but no link line ");
inline const gMessage msg_inserting_linkline(1916, "Inserting link line ");
inline const gMessage msg_script_error(1917, "Error parsing the transformation script: ");
inline const gMessage msg_name_is_folder(1920, "The specified name is a folder: ");
inline const gMessage msg_overwriting(1921, "Overwriting file: ");
inline const gMessage msg_overwrite_ask(1922, "File already exists. Overwrite? : ");
inline const gMessage msg_exists_no_write(1923, "File already exists and cannot be written: ");
// A reference, not a second message: number and text are kept in Baslen alone.
inline const gMessage& msg_cannot_mkdir = Baslen::msg_cannot_mkdir;
inline const gMessage msg_no_file_name(1926, "Opening file: No file name specified");
inline const gMessage msg_unknown_target(1927, "Unknown target format: ");
// apply_hid_alias logs this when a bookmark of the unit equals the alias, and returns before it
// enters any name, so the unit keeps its output letters.
inline const gMessage msg_hidalias_same(1928, "@hidalias referring to same unit: ");
inline const gMessage msg_hidalias_circular(1929, "Circular reference with @hidalias: ");
inline const gMessage msg_undefined_hid(1933, "Undefined help ID: ");
inline const gMessage msg_bad_hid_def(1934, "Incorrect definition of help ID ");
inline const gMessage& msg_hm_read_error = Baslen::msg_hm_read_error;

// Plain texts without a number; those that make_topics reports go through internal_error, which
// adds file and line.
inline const gString txt_no_style_def("No style definition available");
inline const gString txt_no_style_sheet("No style sheet available");
// The count is of notes and hierarchies turned into units within one unit: 500000 pass, 500001 are
// reported, and the walk goes on with the count back at 0.
inline const gString txt_unit_count_overflow("Unit count overflow ");
// After this report the note is erased from the tree, text included.
inline const gString txt_no_unit_for_note(
    "Cannot find unit or section for annotation/footnote/endnote.");
inline const gString txt_no_unit_for_hiera("Cannot find unit or section for class hierarchy.");
// The unit concerned stays where it is, and the walk goes on.
inline const gString txt_no_section("Cannot find section ");

}  // namespace Outbase
