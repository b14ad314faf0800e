// The plug-in's messages: the RTF side from 2001, the WinHelp side from 2501, the status
// texts of an output run, and the plain texts glued into reports.
#pragma once

#include "baslen/gmessage.h"
#include "baslen/gstring.h"

namespace RTF {

// RTF side
inline const gMessage msg_extract_styles(2001, "Error extracting style table ");
// As inline constants, these messages are one object each for the whole program, so any number of
// sources may include the header. A text that ends in a blank can take a value or a location
// straight after it; dropping the blank would run the two together.
inline const gMessage msg_extract_fonts(2003, "Error extracting fonts ");
inline const gMessage msg_extract_colors(2004, "Error extracting colors ");
// In RTF a parameter is a decimal number written directly after its word, as 720 in \li720, so
// other text there cannot serve as one.
inline const gMessage msg_needs_param(2011, "RTF keyword needs parameter - number expected ");
// RTF::symbols().lookup_control_word() answers 0 for such a word; trailing white space is not the
// cause, since the lookup ignores it.
inline const gMessage msg_unsupported_keyword(2012, "Unsupported RTF keyword: ");
inline const gMessage msg_unrecognized_input(2029, "Unrecognized input: ");
inline const gMessage msg_template_error(2030, "Error reading RTF document template: ");
inline const gMessage msg_unbalanced_braces(2031, "Unbalanced braces '{' / '}' ");
inline const gMessage msg_table_not_closed(
    2032, "Table opened but not closed within this structural element ");
inline const gMessage msg_no_table_entry(2033, "Cannot find entry in doc info table: ");
inline const gMessage msg_color_replaced(2034, "Requested color replaced by another: ");
// The minimum for a meta symbol comes from RTF::meta_min_params(); the text ends so that the
// number can follow it.
inline const gMessage msg_symbol_min_params(2035,
                                            "Symbol needs at least that many parameters: ");
inline const gMessage msg_symbol_no_param(2036, "Symbol must not have a parameter: ");
// The lookup signals this case with RTF::no_meta_symbol (33), not with 0 as it does for control
// words.
inline const gMessage msg_unknown_meta(2037, "Unknown meta symbol: ");
inline const gMessage msg_no_size_unit(2038, "Cannot determine unit in size specification: ");
inline const gMessage msg_percent_only(
    2039, "Control word permits a procentual specification only: ");
inline const gMessage msg_no_percent(
    2040, "Control word does not permit a procentual specification: ");
inline const gMessage msg_border_width(
    2041, "Determining border width: specification does not yield a number: ");
inline const gMessage msg_border_color(
    2042, "Determining border color: specification does not yield a number: ");
inline const gMessage msg_border_space(
    2043, "Determining border space: specification does not yield a number: ");
inline const gMessage msg_no_line_style(
    2044, "Border properties specified but no line style selected ");
// Shares 2044 with the message before it, so that the problem and its remedy appear under one
// number; renumber both together. The doubled backslash is a single one in the text.
inline const gMessage msg_inserting_brdrs(2044, "Inserting \\brdrs");
inline const gMessage msg_shading_color(
    2045, "Determining shading color: specification does not yield a number: ");
inline const gMessage msg_table_x(
    2046, "Determining X-coordinate of table: specification does not yield a number: ");
// Entry lists can also hold plain text, such as the line end kept by gRtfTemplate, but table words
// are recognised by their control word numbers.
inline const gMessage msg_only_rtf_entries(
    2048, "INTERNAL ERROR: Only RTF entries allowed in table definition ");
inline const gMessage msg_missing_width(2049, "Missing width for at least one table column ");
inline const gMessage msg_table_height(
    2050, "Determining table height: specification does not yield a number: ");
inline const gMessage msg_table_padding(
    2051, "Determining table padding: specification does not yield a number: ");
// With a list of three widths, a row of four cells is such a case. gRtfRowSpec::check() receives
// the number of widths, and 0 there means that no list was given.
inline const gMessage msg_too_many_columns(2052, "Table contains more columns than specified ");
inline const gMessage msg_empty_row(2053, "Empty table row ");
// A cell is stored by its right edge, not its width: edges at 3000 and then 2000 would leave the
// second cell a width of -1000.
inline const gMessage msg_column_before(2054, "Column ends before preceding column: ");
inline const gMessage msg_columns_too_wide(
    2055, "Combined column widths exceed overall text width: ");
// Follow-up to the message above under the same number, 2055.
inline const gMessage msg_adjusting_columns(2055, "Adjusting width of columns");
inline const gMessage msg_table_incomplete(2056, "Processing of table definition incomplete ");
inline const gMessage msg_not_considered(2056, "Not considered: ");
inline const gMessage msg_no_rows(2057, "Table definition contains less than one row ");
// Column widths end up in twips, 1440 to the inch, so the assumed unit matters: 20 taken as mm is
// about 1134 twips, while 20 twips are only 1/72 inch.
inline const gMessage msg_assuming_mm(
    2058, "Cannot determine unit of entry in column spec, assuming mm: ");
inline const gMessage msg_bad_column_char(2059, "Illegal character in column spec: ");
inline const gMessage msg_close_table_early(
    2060, "Attempt to close table before all rows are put out ");
inline const gMessage msg_close_bad_row(2061, "Attempt to close invalid table row ");
inline const gMessage msg_too_many_rows_closed(2062, "More rows closed than the table contains ");
inline const gMessage msg_too_many_cells_closed(
    2064, "More cells closed than the table row contains ");
// Reopening a suspended row does not count as another row. In a table of two rows, open,
// CloseRow(false), open, CloseRow(true), open makes three OpenRow calls but still reaches only the
// second row.
inline const gMessage msg_too_many_rows_opened(2065, "More rows opened than the table contains ");
// A destination applies to its whole group up to the closing brace, so its word has to come before
// anything else in that group.
inline const gMessage msg_destination_first(
    2066, "Destination control words must directly follow '{': ");
inline const gMessage msg_no_correction(2066, "Correction not possible");
// Third text under 2066: the two follow-ups tell whether a correction is attempted, and all three
// need the same number.
inline const gMessage msg_trying_correction(2066, "Trying to correct - success uncertain");
inline const gMessage msg_no_table_def(2069, "Opening table without table definition ");
inline const gMessage msg_table_def_error(2070, "Error expanding table definition ");
inline const gMessage msg_close_table_outside(2071, "Closing table outside of table ");
inline const gMessage msg_close_row_outside(2072, "Closing table row outside of table ");
inline const gMessage msg_close_cell_outside(2073, "Closing table cell outside of table ");
inline const gMessage msg_decimal_comma(2074,
                                        "Use point instead of comma as decimal separator: ");
inline const gMessage msg_unit_conversion(2075, "Error converting units ");
// A meta symbol can stand where a control word expects its number, so what it expands to must then
// be numeric.
inline const gMessage msg_meta_not_number(
    2077, "Meta command is parameter of an RTF keyword but is not a number: ");
inline const gMessage msg_auto_title(2079, "Unit without headline, inserting auto title");
inline const gMessage msg_style_def_error(2080, "Error parsing style def ");
inline const gMessage msg_table_crosses_incl(2081, "Table definition crosses '@incl_atx'");
inline const gMessage msg_no_group_opening(2082, "Cannot find group opening");
// Open tables are counted separately for the body and each note. With one table open in the body
// and a footnote begun at depth 3, annotations holds (0,1) and (3,0), so in_table() is false
// inside the footnote although the body's table is still open.
inline const gMessage msg_table_crosses_note(2083, "Table crosses annotation");

// WinHelp side
inline const gMessage msg_default_hpj(2501, "Writing default help project file ");
inline const gMessage msg_hpj_template_error(2502, "Error reading help project template ");
inline const gMessage msg_hpj_unrecognized(2509, "Unrecognized input: ");
inline const gMessage msg_undefined_wintype(2510, "Undefined wintype: ");
inline const gMessage msg_cannot_open(2511, "Cannot open file: ");
inline const gMessage msg_cannot_start_hcw(2512, "Cannot start Help Workshop ");
inline const gMessage msg_hcw_missing(
    2513, "Help Workshop not installed or not associated with *.hpj files");
// Second line of report 2513; the trailing blank leaves room for the project file's name.
inline const gMessage msg_install_hcw(
    2513, "Please install Help Workshop and start it with project file ");
// WinHelp splits keywords at a semicolon, so "a;b" would become two entries; written as "a b" it
// stays one.
inline const gMessage msg_help_keyword_parted(
    2514, "An index entry holds a character that parts help index keywords, written as a blank: ");
// A Greek letter is such a character, while the euro sign is not, as Windows-1252 has it. The two
// literals join into one text, so the blank that ends the first must stay.
inline const gMessage msg_help_keyword_letter(
    2515, "An index entry holds a character that the help files' code page (Windows-1252) "
          "lacks, which WinHelp shows as \"?\": ");
inline const gMessage msg_help_keyword_way(
    "The help index parts keywords at \";\" in every entry; the index separators stay as "
    "written, as they give an entry its levels.");

// Status texts of a run, and the empty message of follow-up lines
inline const gMessage msg_gen_rtf("Generating RTF output... ");
// Status texts use the constructor without a number, so they have none to keep apart from the
// reports.
inline const gMessage msg_gen_hlp("Generating WinHelp output... ");
inline const gMessage msg_transforming("Transforming the documentation... ");
inline const gMessage msg_gen_rtf_files("Generating RTF files... ");
inline const gMessage msg_gen_hlp_files("Generating WinHelp files... ");
inline const gMessage msg_reading_template("Reading RTF document template... ");
inline const gMessage msg_reading_hpj_template("Reading help project template... ");
inline const gMessage msg_writing_hpj("Writing help project file... ");
inline const gMessage msg_empty("");

// Plain texts
inline const gString txt_in(" in ");
// Blanks on both sides are part of the text: glued between 3 and 4 it gives "3 by 4".
inline const gString txt_by(" by ");
inline const gString txt_before(" before ");
inline const gString txt_bad_meta_in_table("Invalid meta symbol in table specification: ");
inline const gString txt_no_containing_unit("No containing unit found ");
inline const gString txt_no_manual_type("Cannot determine  manual type (g_Manual)");

}  // namespace RTF
