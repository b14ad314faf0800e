// The analysis message catalogue: numbered messages (from 100) that the user may suppress
// by number, unnumbered status and follow-up messages, and plain texts. A text ending in
// ": " is followed directly by the reporter's argument.
#pragma once

#include "baslen/gmessage.h"
#include "baslen/gstring.h"

namespace Ana {

// Numbered messages.
inline const gMessage msg_parse_qlk(100, "Error parsing the QLK file");
// Numbers ascend through this list with gaps between them, so a number is an identity and not an
// index: 101 is followed by 103.
inline const gMessage msg_analyze_text_units(101, "Error analyzing the text units");
inline const gMessage msg_preprocess_files(103, "Error preprocessing source files");
inline const gMessage msg_analyze_code(104, "Error analyzing program code");
inline const gMessage msg_no_citation_open(110, "No source citation open");
// The text ends in a colon and a space because the citation follows it directly; the next one
// takes no argument and so ends without them. The ending of a text must change together with the
// calls that report it.
inline const gMessage msg_cannot_read_citation(111, "Couldn't read source citation: ");
inline const gMessage msg_cannot_read_comment(112, "Couldn't read comment");
inline const gMessage msg_empty_identifier(130, "Empty identifier");
inline const gMessage msg_too_many_params(131, "Too many parameters");
inline const gMessage msg_too_few_params(132, "Too few parameters");
inline const gMessage msg_wrong_param_type(133, "Wrong parameter type: ");
inline const gMessage msg_invalid_param(134, "Invalid parameter: ");
inline const gMessage msg_invalid_option(135, "Invalid option: ");
inline const gMessage msg_invalid_option_value(136, "Invalid option value: ");
inline const gMessage msg_undefined_attr(140, "Undefined attribute: ");
inline const gMessage msg_undefined_attr_value(141, "Undefined attribute value: ");
inline const gMessage msg_invalid_ref_target(160, "Invalid reference target: ");
inline const gMessage msg_invalid_bookmark(161, "Invalid bookmark name: ");
inline const gMessage msg_nested_cref(162, "@cref commands must not be nested.");
inline const gMessage msg_undefined_table_tpl(170, "Undefined table template: ");
inline const gMessage msg_missing_column_def(171, "Missing column definition");
inline const gMessage msg_invalid_column_def(172, "Invalid column definition: ");
inline const gMessage msg_invalid_markup(173, "Invalid markup specification: ");
inline const gMessage msg_too_many_cells(174, "Too many cells in table row");
inline const gMessage msg_table_syntax(175, "Syntax error in table");
// This and the next one have matching follow-up lines that name the default to fall back on,
// STPL_Default for sections and UTPL_Default for units; for a table template the follow-up line
// says that the reference is ignored instead.
inline const gMessage msg_undefined_section_tpl(184, "Undefined section template: ");
inline const gMessage msg_undefined_unit_tpl(185, "Undefined unit template: ");
inline const gMessage msg_invalid_font_size(190, "Invalid font size: ");
inline const gMessage msg_invalid_tab_width(191, "Invalid tab width: ");
// Two messages deal with headline levels: 192 carries the faulty value as its argument, 193 states
// the permitted range of 1 to 6 and takes none. A change of the range has to reach the wording of
// 193.
inline const gMessage msg_invalid_headline_level(192, "Invalid headline level: ");
inline const gMessage msg_illegal_headline_level(193, "Illegal headline level (1 <= n <= 6)");
inline const gMessage msg_invalid_hierarchy_level(194, "Invalid class hierarchy level: ");
// The eight messages from 200 to 207 name the place where something is not allowed, each with a
// number of its own, so that one place can be silenced without the others. None takes an argument.
inline const gMessage msg_illegal_in_subentry(200, "Illegal element in subentry");
inline const gMessage msg_illegal_in_text_unit(201, "Illegal element in text unit");
inline const gMessage msg_illegal_in_unit_tpl(202, "Illegal element in unit template");
inline const gMessage msg_illegal_in_section_tpl(203, "Illegal element in section template");
inline const gMessage msg_illegal_script_cmd(204, "Illegal command in output script");
inline const gMessage msg_illegal_in_enum_item(205, "Illegal element in enumeration item");
inline const gMessage msg_illegal_in_code_text(206, "Illegal component in code text");
inline const gMessage msg_illegal_in_text_param(207, "Illegal element in text parameter or subject line");
inline const gMessage msg_unit_not_found(301, "Text unit not found: ");
inline const gMessage msg_undefined_citation(310, "Undefined source citation: ");
inline const gMessage msg_repeated_citation(311, "Repeatedly defined source citation: ");
inline const gMessage msg_ref_target_not_found(320, "Reference target not found: ");
inline const gMessage msg_repeated_bookmark(321, "Repeatedly defined bookmark: ");
inline const gMessage msg_subentry_empty(330, "Subentry is empty: ");
inline const gMessage msg_subentry_not_permitted(331, "Subentry not permitted for this unit type: ");
// Three comparisons of a text unit with its code element, one number per attribute. Two follow-up
// texts word the possible outcomes: msg_adopting_value takes the value of the code element and
// ends in a colon for it, msg_retaining_value keeps that of the text unit and has no argument.
inline const gMessage msg_unittype_differs(340, "UNITTYPE of text unit differs from that of associated code element: ");
inline const gMessage msg_virtuality_differs(341, "VIRTUALITY of text unit differs from that of associated code element: ");
inline const gMessage msg_visibility_differs(342, "VISIBILITY of text unit differs from that of associated code element: ");
inline const gMessage msg_citation_eof(401, "Unexpected end of file in source citation: ");
// The two escapes are the UTF-8 bytes of the acute accent that closes code text, written as bytes
// so that the text does not depend on the encoding of this file. A hex escape runs on over any hex
// digits after it; here the quote character ends it.
inline const gMessage msg_code_text_line_break(402, "Line break in code text (forgotten closing '\xc2\xb4'?)");
inline const gMessage msg_index_line_break(403, "Line break in index entry (forgotten closing '>'?)");
inline const gMessage msg_not_unit_keyword(410, "@-identifier is not a text unit keyword: ");
inline const gMessage msg_not_command(411, "@-identifier is not a command: ");
inline const gMessage msg_unknown_at_ident(412, "Unknown @-identifier: ");
inline const gMessage msg_not_variable(413, "$-identifier is not a variable name: ");
inline const gMessage msg_missing_unit_ident(420, "Missing identifier of text unit.");
inline const gMessage msg_unit_ident_unparsed(421, "Identifier of text unit could not be parsed.");
inline const gMessage msg_no_code_element(430, "There is no code element associated with this text unit: ");
// Two messages share 435, so suppressing the number silences both. This one says that the comments
// are not used as text at all, the next one that they are used but the "<" remains as part of the
// text.
inline const gMessage msg_trailing_not_read(
    435, "Comments after their element (\"/**<\", \"///<\") are not read as its text.");
inline const gMessage msg_trailing_with_frame(
    435, "Comments after their element (\"/**<\", \"///<\") keep their \"<\" in the text.");
// Seven messages share 436, from here to msg_file_head_comment: each gives another reason why a
// comment documents nothing, and suppressing the number silences them all. Being whole sentences,
// they take no argument.
inline const gMessage msg_enumerator_comment(
    436, "An enumerator is no code element: its comment after it documents nothing.");
inline const gMessage msg_forward_comment(
    436, "A forward declaration is no code element: its comment after it documents nothing.");
// For a comment after the macro; msg_macro_comment is for the one before the "#define".
inline const gMessage msg_macro_trailing_comment(
    436, "A macro is no code element: its comment after it documents nothing.");
inline const gMessage msg_unnamed_member_comment(
    436, "A struct or union without a name is no code element: its comment after it documents nothing.");
// Here the form of the comment is right but no element stands before it on its line, unlike the
// messages above, where something stands there that is no code element.
inline const gMessage msg_trailing_of_nothing(
    436, "This comment in the form of one after its element follows no element on its line: it documents nothing.");
inline const gMessage msg_macro_comment(
    436, "A macro is no code element: the comment before its \"#define\" documents nothing.");
inline const gMessage msg_file_head_comment(
    436, "The comment that opens the file, before its first directive or declaration, documents no code element.");
// 437 and 438 are a pair, for a comment after and a comment before an element that gets its text
// from another comment. Separate numbers let the user suppress one side alone; both end in a
// colon, for the element.
inline const gMessage msg_trailing_not_taken(
    437, "The comment after this element is not its text, which another comment gives: ");
inline const gMessage msg_before_not_taken(
    438, "The comment before this element is not its text, which another comment gives: ");
// Concerns a short name such as get that several classes share: when the unit stands before none
// of these elements, the position cannot decide between them and the first is taken.
inline const gMessage msg_unit_name_ambiguous(
    439, "The text unit stands before no element of its name, which several elements have; it documents the first: ");
inline const gMessage msg_filter_empty(440, "Current filter is empty.");
inline const gMessage msg_illegal_var_type(450, "Illegal type of variable in head-/footprint: ");
inline const gMessage msg_curclass_empty(451, "$curclass is empty.");
inline const gMessage msg_unit_var_empty(452, "Unit variable has empty value: ");
inline const gMessage msg_no_hierarchy_unittype(460, "No class hierarchy for this unit type: ");
inline const gMessage msg_no_hierarchy_filetype(461, "No class hierarchy for this file type: ");

// Unnumbered messages: status lines and follow-up lines.
inline const gMessage msg_analyzing_input("Analyzing input files...");
inline const gMessage msg_analyzing_script("Analyzing script file...");
inline const gMessage msg_preprocessing("Preprocessing input files...");
inline const gMessage msg_analyzing_text_units("Analyzing text units...");
inline const gMessage msg_analyzing_code("Analyzing program code...");
inline const gMessage msg_associating("Associating code elements and text units...");
inline const gMessage msg_updating_text_units("Updating text units...");
inline const gMessage msg_checking_doc("Checking documentation...");
inline const gMessage msg_deleting_temp("Deleting temporary files...");
inline const gMessage msg_compiling_doc("Compiling documentation...");
inline const gMessage msg_generating_atx("Generating intermediate code...");
inline const gMessage msg_aborting("Aborting analysis.");
inline const gMessage msg_continuing("Continuing analysis with next file.");
inline const gMessage msg_ignoring_definition("Ignoring definition.");
inline const gMessage msg_ignoring_command("Ignoring command.");
inline const gMessage msg_ignoring_table_ref("Ignoring reference to table template.");
inline const gMessage msg_ignoring_cells("Ignoring surplus cells.");
inline const gMessage msg_using_default_utpl("Using unit template UTPL_Default.");
inline const gMessage msg_using_default_stpl("Using section template STPL_Default.");
inline const gMessage msg_adopting_value("Adopting the value of the code element: ");
inline const gMessage msg_retaining_value("Retaining the value of the text unit.");
inline const gMessage msg_treating_unnamed("Treating text unit as unnamed.");
inline const gMessage msg_expected_type("Expected type: ");
inline const gMessage msg_overwriting_columns("Overwriting column definition of table template.");
inline const gMessage msg_overwriting_headline("Overwriting the unit's headline.");
inline const gMessage msg_redefining_option("Redefining option: ");
inline const gMessage msg_unit("Unit: ");
// Two settings are named because each does a different part: the placement makes the comments
// count as text, the frame character keeps the "<" out of it. The literals are joined without a
// break, so the space at the end of the first two pieces is needed.
inline const gMessage msg_read_trailing(
    "To read them, rank the placement \"Comment immediately AFTER code element\" (Analysis > "
    "Association) and add \"<\" to the C/C++ comment frame characters (Analysis > "
    "Preprocessor).");
// The shorter advice, for comments that are read already: only the frame character is lacking.
inline const gMessage msg_trailing_frame(
    "Add \"<\" to the C/C++ comment frame characters (Analysis > Preprocessor).");
inline const gMessage msg_selecting_class_members("Selecting the members of every class of that name: ");
// The word "either" leans on a line before it that reported the name as not found, so this text
// does not stand alone.
inline const gMessage msg_no_class_of_name("No class has that name either: selecting no members.");
inline const gMessage msg_input_file_missing("Input file not found: ");
inline const gMessage msg_group_matches_nothing("No input file matches the group: ");
// Reported by the source front ends.
inline const gMessage msg_decl_not_read("Declaration not read, left out: ");
inline const gMessage msg_elem_replaced("Only one declaration of a line is documented; left out: ");
inline const gMessage msg_comment_not_closed("Comment not closed at the end of the file");
inline const gMessage msg_open_at_comment_end("Comment ends before this is closed, closing it: ");
inline const gMessage msg_conditional_not_closed(
    "Conditional section not closed at the end of the file: the code after its removed branch "
    "is left out");
// One first character plus 0 to 34 more gives names of 1 to 35 characters: _a1 fits the pattern,
// 1a does not, because a digit cannot come first.
inline const gMessage msg_bookmark_syntax("Syntax of bookmark names: [A-Za-z_][A-Za-z_0-9]{0,34}");

// Plain texts: details of internal-error reports, keyword hints, parameter type names.
inline const gString txt_unexpected_eof("Unexpected end of file");
// This text and the six after it start with a space and end in a colon and a space, so they fit
// between a text in front and the value behind without separators added by the caller.
inline const gString txt_unknown_access_type(" Unknown access type: ");
inline const gString txt_unknown_base_option(" Unknown base class option: ");
inline const gString txt_unknown_citation_status(" Unknown citation status: ");
inline const gString txt_unknown_keyword_type(" Unknown keyword type: ");
inline const gString txt_unknown_macro_code_type(" Unknown macro code type: ");
inline const gString txt_unknown_param_type(" Unknown parameter type: ");
inline const gString txt_unexpected_return_state(" Unexpected return state: ");
inline const gString txt_not_valid_identifier(" is not a valid identifier.");
inline const gString txt_illegal_char_at_keyword("Illegal character in @-keyword: ");
// An @-keyword needs a letter or '_' after its '@'. The next text is for keywords in general,
// where the '@' is itself one of the permitted first characters.
inline const gString txt_at_keyword_start("@-keyword must start with a letter or '_'.");
inline const gString txt_keyword_start("Keyword must start with a letter, '@', or '_'.");
inline const gString txt_illegal_char_keyword("Illegal character in keyword: ");
inline const gString txt_keyword_needs_separator("Keywords containing spaces must have a separator.");
// The hyphen is barred here but not in the text for subject line separators below, so the two
// rules must not be merged. The line break inside is part of the text.
inline const gString txt_keyword_separator_chars("Alphanumeric characters, '_', and '-'\ncannot be used as keyword separators.");
inline const gString txt_subject_separator_chars("Alphanumeric characters and '_' cannot\nbe used as subject line separators.");
// The four type names are bare words, so they can complete a text that ends in a colon, as in
// "Expected type: list".
inline const gString txt_ptype_simple("simple");
inline const gString txt_ptype_list("list");
inline const gString txt_ptype_predicate("predicate");
inline const gString txt_ptype_text("text");

// Every numbered message, in ascending order.
inline const gMessage* const numbered_messages[] = {
    &msg_parse_qlk,
    &msg_analyze_text_units,
    &msg_preprocess_files,
    &msg_analyze_code,
    &msg_no_citation_open,
    &msg_cannot_read_citation,
    &msg_cannot_read_comment,
    &msg_empty_identifier,
    &msg_too_many_params,
    &msg_too_few_params,
    &msg_wrong_param_type,
    &msg_invalid_param,
    &msg_invalid_option,
    &msg_invalid_option_value,
    &msg_undefined_attr,
    &msg_undefined_attr_value,
    &msg_invalid_ref_target,
    &msg_invalid_bookmark,
    &msg_nested_cref,
    &msg_undefined_table_tpl,
    &msg_missing_column_def,
    &msg_invalid_column_def,
    &msg_invalid_markup,
    &msg_too_many_cells,
    &msg_table_syntax,
    &msg_undefined_section_tpl,
    &msg_undefined_unit_tpl,
    &msg_invalid_font_size,
    &msg_invalid_tab_width,
    &msg_invalid_headline_level,
    &msg_illegal_headline_level,
    &msg_invalid_hierarchy_level,
    &msg_illegal_in_subentry,
    &msg_illegal_in_text_unit,
    &msg_illegal_in_unit_tpl,
    &msg_illegal_in_section_tpl,
    &msg_illegal_script_cmd,
    &msg_illegal_in_enum_item,
    &msg_illegal_in_code_text,
    &msg_illegal_in_text_param,
    &msg_unit_not_found,
    &msg_undefined_citation,
    &msg_repeated_citation,
    &msg_ref_target_not_found,
    &msg_repeated_bookmark,
    &msg_subentry_empty,
    &msg_subentry_not_permitted,
    &msg_unittype_differs,
    &msg_virtuality_differs,
    &msg_visibility_differs,
    &msg_citation_eof,
    &msg_code_text_line_break,
    &msg_index_line_break,
    &msg_not_unit_keyword,
    &msg_not_command,
    &msg_unknown_at_ident,
    &msg_not_variable,
    &msg_missing_unit_ident,
    &msg_unit_ident_unparsed,
    &msg_no_code_element,
    &msg_filter_empty,
    &msg_illegal_var_type,
    &msg_curclass_empty,
    &msg_unit_var_empty,
    &msg_no_hierarchy_unittype,
    &msg_no_hierarchy_filetype,
};

}  // namespace Ana
