// The comment language: text units, their identifiers and subentries, source citations, the
// inline markup that becomes ATX text pieces, and the parameters of the @-commands. Each
// action calls one operation of doc_parse_base.
%name doc
%base doc_parse_base
%scanner doc_parse_scan
%token_value doc_token_value
%code requires {
#include "ana/cmdpar.h"
#include "ana/keywords.h"
#include "ana/names.h"
}
%code header {
#include "doc_parse_base.h"
#include "doc_parse_scan.h"
}
%{
#include <memory>

#include "ana/anamsg.h"

namespace {

// Every action takes ownership of its values first, so that nothing leaks when one throws.
template <class T>
std::unique_ptr<T> own(T* p) { return std::unique_ptr<T>(p); }
// A token text holds one reference, which the action takes over.
doc_text own_str(gPString* p) { return doc_text(p); }

}  // namespace
%}
%union {
    gPString* str;
    gStrList* list;
    gKwd* kwd;
    gActParList* args;
    gActPar* par;
    gOption* opt;
    gFilterMap* pred;
    int num;
}
%token CODE_BEGIN 334 CODE_END 335 VARCODE_MARK 336 COMMENT_BEGIN 337 KW_CLASS 338
%token SCOPE 339 KW_CONSTRUCTOR 340 KW_DESTRUCTOR 341 COMMENT_END 342 PARAM_EQ 343
%token KW_EXPORT 344 KW_FUNCTION 345 PARAM_NE 346 KW_PROCEDURE 347 SUBJECT 348
%token SUBJECT_END 349 KW_STRUCT 350 KW_TEMPLATE 351 KW_UNION 352 BASE_END 353 PARENS 354
%token TARGS_END 355
%token <str> DECL_NAME 356 PARAM_TEXT 357 TEXT 358 UNIT_IDENT 359
%token <kwd> SLINE_KWD 360 SUBENTRY_KWD 361 UNIT_KWD 362 TEXT_UNIT_KWD 363
%token <str> HEAD_OPEN 364
%token CMD_B_CITE 257 "@b_cite"
%token CMD_B_OUTCLASS 258 "@b_outclass"
%token CMD_B_OUTCLASSFILTER 259 "@b_outclassfilter"
%token CMD_B_TABLE 260 "@b_table"
%token CMD_B_VERBATIM 261 "@b_verbatim"
%token CMD_BDEF_SECTTPL 262 "@bdef_secttpl"
%token CMD_BDEF_TABLE 263 "@bdef_table"
%token CMD_BDEF_UNITTPL 264 "@bdef_unittpl"
%token CMD_B 265 "@b"
%token CMD_BOOKMARK 266 "@bookmark"
%token CMD_CELL 267 "@cell"
%token CMD_CITE 268 "@cite"
%token CMD_CLASSHIERARCHY 269 "@classhierarchy"
%token CMD_COLUMNS 270 "@columns"
%token CMD_CREF 271 "@cref"
%token CMD_CREFLL 272 "@crefll"
%token CMD_CTAB 273 "@ctab"
%token CMD_DFN 274 "@dfn"
%token CMD_DOCUMENT 275 "@document"
%token CMD_E_CITE 276 "@e_cite"
%token CMD_E_OUTCLASS 277 "@e_outclass"
%token CMD_E_OUTCLASSFILTER 278 "@e_outclassfilter"
%token CMD_E_TABLE 279 "@e_table"
%token CMD_E_VERBATIM 280 "@e_verbatim"
%token CMD_EDEF 281 "@edef"
%token CMD_EM 282 "@em"
%token CMD_END 283 "@end"
%token CMD_ENDL 284 "@endl"
%token CMD_ENDNOTE 285 "@endnote"
%token CMD_ENDP 286 "@endp"
%token CMD_ENUM 287 "@enum"
%token CMD_ENUMSTYLE 288 "@enumstyle"
%token CMD_FILEFILTER 289 "@filefilter"
%token CMD_FILTER 290 "@filter"
%token CMD_FILTERSORT 291 "@filtersort"
%token CMD_FMT 292 "@fmt"
%token CMD_FONTSIZE 293 "@fontsize"
%token CMD_FOOTNOTE 294 "@footnote"
%token CMD_FOOTPRINT 295 "@footprint"
%token CMD_HDLEVEL 296 "@hdlevel"
%token CMD_HDLINE 297 "@hdline"
%token CMD_HEADPRINT 298 "@headprint"
%token CMD_HID 299 "@hid"
%token CMD_HIDALIAS 300 "@hidalias"
%token CMD_I 301 "@i"
%token CMD_KBD 302 "@kbd"
%token CMD_LINKLINE 303 "@linkline"
%token CMD_LTAB 304 "@ltab"
%token CMD_MARKCOLUMNS 305 "@markcolumns"
%token CMD_MARKROWS 306 "@markrows"
%token CMD_MARNOTE 307 "@marnote"
%token CMD_NOBOOKMARK 308 "@nobookmark"
%token CMD_NOFILTER 309 "@nofilter"
%token CMD_NORMALTEXT 310 "@normaltext"
%token CMD_NOXE 311 "@noxe"
%token CMD_NUM 312 "@num"
%token CMD_NUMSTYLE 313 "@numstyle"
%token CMD_OUTATTR 314 "@outattr"
%token CMD_OUTFILTER 315 "@outfilter"
%token CMD_OUTUNIT 316 "@outunit"
%token CMD_PATHFILTER 317 "@pathfilter"
%token CMD_PLAIN 318 "@plain"
%token CMD_ROW 319 "@row"
%token CMD_RTAB 320 "@rtab"
%token CMD_SECTION 321 "@section"
%token CMD_SET 322 "@set"
%token CMD_SRCLINK 323 "@srclink"
%token CMD_STYLE 324 "@style"
%token CMD_SUB 325 "@sub"
%token CMD_SUB2 326 "@sub2"
%token CMD_SUB3 327 "@sub3"
%token CMD_SUBTITLE 328 "@subtitle"
%token CMD_SUBTITLE2 329 "@subtitle2"
%token CMD_TT 330 "@tt"
%token CMD_UL 331 "@ul"
%token CMD_UNITTPL 332 "@unittpl"
%token CMD_XE 333 "@xe"
%type <list> qualified_name name_sequence class_declaration function_declaration declaration
%type <list> routine_declaration opt_trailer
%type <str> opt_unit_name
%type <list> text body body_element body_markup line_text line_element text_unit_body
%type <list> text_elements text_element text_markup unit_setting reference_markup
%type <list> attribute_markup format code_pieces code_piece tab_or_break paragraph_break
%type <list> list_markup item_body item_element verbatim verbatim_lines headline sub_heading
%type <list> subtitle note bookmark nobookmark noxe index_entry index_text cross_reference
%type <list> reference_targets citation link_line class_hierarchy style set_attribute
%type <list> output_attribute table table_rows table_cells value_list
%type <args> arguments
%type <par> parameter simple_parameter list_parameter predicate_parameter text_parameter
%type <opt> option
%type <pred> predicate
%type <num> predicate_operator
%destructor { own_str($$); } <str>
%destructor { delete $$; } <list>
%destructor { delete $$; } <args>
%destructor { delete $$; } <par>
%destructor { delete $$; } <opt>
%destructor { delete $$; } <pred>
// Conflicts, all settled by shifting: a list item, and a run of free text elements, take
// every element that can continue them (34 tokens for each of the two item kinds, 43 for
// the text elements); the words after a declaration's name continue its name sequence;
// an unparsable identifier recovers through the error token.
%start comment_file
%expect 113
%%

// Structure of a file and of a comment.
comment_file : comment_list ;
comment_list : /* empty */ | comment_list comment ;
// A comment's units are its own: the unit of the comment before is done.
comment : COMMENT_BEGIN { cur_unit = cRef<gDocUnit>(); } comment_items COMMENT_END ;
comment_items : /* empty */ | comment_items comment_item ;
comment_item : named_unit | text_unit | citation_begin | citation_end ;

// Named text unit.
named_unit : unit_head subentries unit_end { end_named_unit(); } ;
unit_head : UNIT_KWD { start_named_unit($1); } unit_identifier unit_main_text ;
// A head whose "<" is still open at its end cannot be read, whatever it held before.
unit_identifier
    : /* empty */ { no_unit_ident(); }
    | UNIT_IDENT { set_unit_ident(own_str($1)); }
    | declaration { set_decl_name(own($1)); }
    | declaration HEAD_OPEN { own($1); head_left_open(own_str($2)); }
    | HEAD_OPEN { head_left_open(own_str($1)); }
    | error { unparsable_ident(); }
    ;
declaration : class_declaration | function_declaration | routine_declaration ;
class_declaration : template_prefix class_key qualified_name class_tail { $$ = $3; } ;
function_declaration
    : template_prefix name_sequence opt_parens opt_trailer { own($4); $$ = $2; }
    ;
routine_declaration : routine_key qualified_name PARENS { $$ = $2; } ;
template_prefix : /* empty */ | KW_TEMPLATE TARGS_END | KW_EXPORT KW_TEMPLATE TARGS_END ;
class_key : KW_CLASS | KW_STRUCT | KW_UNION ;
class_tail : /* empty */ | BASE_END | PARENS ;
opt_parens : /* empty */ | PARENS ;
opt_trailer : /* empty */ { $$ = nullptr; } | name_sequence ;
routine_key : KW_PROCEDURE | KW_FUNCTION | KW_CONSTRUCTOR | KW_DESTRUCTOR ;
name_sequence
    : qualified_name
    | name_sequence qualified_name { own($1); $$ = $2; }
    ;
qualified_name
    : DECL_NAME { $$ = name_start(own_str($1)); }
    | qualified_name SCOPE DECL_NAME { $$ = name_append(own($1), "::", own_str($3)); }
    | qualified_name '.' DECL_NAME { $$ = name_append(own($1), ".", own_str($3)); }
    ;
unit_main_text
    : body { add_unit_text("@description", own($1)); }
    | SUBJECT line_text { add_unit_text("@sline", own($2)); }
    | SUBJECT line_text SUBJECT_END body
      { add_unit_text("@sline", own($2)); add_unit_text("@description", own($4)); }
    ;
subentries : /* empty */ | subentries subentry ;
subentry
    : SLINE_KWD line_text { add_unit_text("@sline", own($2)); }
    | SUBENTRY_KWD body { add_keyword_text($1, own($2)); }
    ;
unit_end : /* empty */ | CMD_END ;

// Free text unit.
text_unit
    : TEXT_UNIT_KWD opt_unit_name { start_text_unit($2); } text_unit_body unit_end
      { own_str($2); end_text_unit(own($4)); }
    ;
opt_unit_name : /* empty */ { $$ = nullptr; } | DECL_NAME ;

// Source citations.
citation_begin : CMD_B_CITE { open_citation(); } arguments { begin_citation(own($3)); } ;
citation_end : CMD_E_CITE { end_citation(); } ;

// Text and its lists of elements.
text : TEXT { $$ = text_piece(own_str($1)); } ;
body
    : /* empty */ { $$ = empty(); }
    | body body_element { $$ = join(own($1), own($2)); }
    ;
body_element
    : error { $$ = element_error(Ana::msg_illegal_in_subentry); }
    | text
    | body_markup
    ;
body_markup
    : format | tab_or_break | paragraph_break | list_markup | reference_markup | citation
    | note | attribute_markup | style | table
    | headline { $$ = unit_headline(own($1)); }
    | class_hierarchy | link_line
    ;
line_text
    : /* empty */ { $$ = empty(); }
    | line_text line_element { $$ = join(own($1), own($2)); }
    ;
line_element
    : error { $$ = element_error(Ana::msg_illegal_in_text_param); }
    | text | format | tab_or_break | paragraph_break | reference_markup | output_attribute
    | note
    ;
text_unit_body
    : /* empty */ { $$ = empty(); }
    | text_unit_body text_elements { $$ = join(own($1), own($2)); }
    | text_unit_body sub_heading { $$ = join(own($1), own($2)); }
    | text_unit_body headline { $$ = join(own($1), own(pending_text(own($2)))); }
    ;
text_elements
    : text_element
    | text_elements text_element { $$ = join(own($1), own($2)); }
    ;
text_element
    : error { $$ = element_error(Ana::msg_illegal_in_text_unit); }
    | text_markup { $$ = markup_element(own($1)); }
    | text { $$ = text_element(own($1)); }
    | unit_setting
    ;
text_markup
    : format | tab_or_break | paragraph_break | list_markup | cross_reference | citation
    | subtitle | note | table | output_attribute
    ;
unit_setting
    : link_line | bookmark | nobookmark | index_entry | noxe | set_attribute | style ;
reference_markup : bookmark | nobookmark | index_entry | noxe | cross_reference ;
attribute_markup : set_attribute | output_attribute ;

// Character formats and code text.
format
    : CMD_EM arguments { $$ = format("em", own($2)); }
    | CMD_KBD arguments { $$ = format("kbd", own($2)); }
    | CMD_DFN arguments { $$ = format("dfn", own($2)); }
    | CMD_B arguments { $$ = format("b", own($2)); }
    | CMD_I arguments { $$ = format("i", own($2)); }
    | CMD_TT arguments { $$ = format("tt", own($2)); }
    | CMD_UL arguments { $$ = format("ul", own($2)); }
    | CMD_PLAIN arguments { $$ = format("plain", own($2)); }
    | CMD_FONTSIZE arguments { $$ = format("fontsize", own($2)); }
    | CMD_FMT arguments { $$ = format("fmt", own($2)); }
    | CODE_BEGIN code_pieces CODE_END { $$ = code_text(own($2)); }
    ;
code_pieces
    : code_piece
    | code_pieces code_piece { $$ = join(own($1), own($2)); }
    ;
code_piece
    : error { $$ = element_error(Ana::msg_illegal_in_code_text); }
    | text
    ;

// Tab stops, breaks, lists and verbatim blocks.
tab_or_break
    : CMD_LTAB arguments { $$ = tab_stop("ltab", own($2)); }
    | CMD_CTAB arguments { $$ = tab_stop("ctab", own($2)); }
    | CMD_RTAB arguments { $$ = tab_stop("rtab", own($2)); }
    | CMD_ENDL { $$ = literal("@endl\n"); }
    ;
paragraph_break : CMD_ENDP { $$ = literal("@endp\n"); } ;
list_markup
    : CMD_ENUMSTYLE arguments { $$ = list_style(false, own($2)); }
    | CMD_NUMSTYLE arguments { $$ = list_style(true, own($2)); }
    | CMD_ENUM item_body { $$ = list_item(false, own($2)); }
    | CMD_NUM item_body { $$ = list_item(true, own($2)); }
    | verbatim
    ;
item_body
    : /* empty */ { $$ = empty(); }
    | item_body item_element { $$ = join(own($1), own($2)); }
    ;
item_element
    : error { $$ = element_error(Ana::msg_illegal_in_enum_item); }
    | link_line | text | format | tab_or_break | verbatim | reference_markup | citation
    | note | attribute_markup | style
    ;
verbatim : CMD_B_VERBATIM verbatim_lines CMD_E_VERBATIM { $$ = verbatim(own($2)); } ;
verbatim_lines
    : /* empty */ { $$ = empty(); }
    | verbatim_lines text { $$ = join(own($1), own($2)); }
    ;

// Headlines, sub-headings, subtitles and notes.
headline : CMD_HDLINE arguments { $$ = headline(own($2)); } ;
sub_heading
    : CMD_SUB arguments { $$ = sub_heading(1, own($2)); }
    | CMD_SUB2 arguments { $$ = sub_heading(2, own($2)); }
    | CMD_SUB3 arguments { $$ = sub_heading(3, own($2)); }
    ;
subtitle
    : CMD_SUBTITLE arguments { $$ = subtitle(1, own($2)); }
    | CMD_SUBTITLE2 arguments { $$ = subtitle(2, own($2)); }
    | CMD_NORMALTEXT { $$ = literal("@text\n"); }
    ;
note
    : CMD_MARNOTE arguments { $$ = note("marnote", own($2)); }
    | CMD_FOOTNOTE arguments { $$ = note("footnote", own($2)); }
    | CMD_ENDNOTE arguments { $$ = note("endnote", own($2)); }
    ;

// Bookmarks, index entries, references and citations.
bookmark
    : CMD_BOOKMARK arguments { $$ = bookmark("bookmark", own($2)); }
    | CMD_HID arguments { $$ = bookmark("hid", own($2)); }
    | CMD_HIDALIAS arguments { $$ = bookmark("hidalias", own($2)); }
    ;
nobookmark : CMD_NOBOOKMARK { $$ = unit_switch(gDocUnit::f_reftarget); } ;
noxe : CMD_NOXE { $$ = unit_switch(gDocUnit::f_index); } ;
index_entry
    : CMD_XE '<' index_text '{' index_text '}' index_text '>'
      { $$ = index_entry(own($3), own($5), own($7), nullptr, nullptr); }
    | CMD_XE '<' index_text '{' index_text '}' index_text '{' index_text '}' index_text '>'
      { $$ = index_entry(own($3), own($5), own($7), own($9), own($11)); }
    ;
index_text
    : /* empty */ { $$ = empty(); }
    | index_text text { $$ = join(own($1), own($2)); }
    ;
cross_reference
    : CMD_CREF arguments { $$ = cross_reference(own($2)); }
    | VARCODE_MARK reference_targets VARCODE_MARK { $$ = code_list(own($2)); }
    ;
reference_targets
    : PARAM_TEXT { $$ = one_value(own_str($1)); }
    | error { $$ = element_error(Ana::msg_invalid_ref_target); }
    | reference_targets ',' PARAM_TEXT { $$ = add_value(own($1), own_str($3)); }
    | reference_targets ',' error { $$ = join(own($1), own(element_error(Ana::msg_invalid_ref_target))); }
    ;
citation : CMD_CITE arguments { $$ = citation(own($2)); } ;
link_line : CMD_CREFLL arguments { $$ = link_line(own($2)); } ;
class_hierarchy : CMD_CLASSHIERARCHY arguments { $$ = class_hierarchy(own($2)); } ;
style : CMD_STYLE arguments { $$ = style(own($2)); } ;
set_attribute : CMD_SET arguments { $$ = set_attribute(own($2)); } ;
output_attribute : CMD_OUTATTR arguments { $$ = output_attribute(own($2)); } ;

// Tables.
table
    : CMD_B_TABLE arguments { $<num>$ = table_begin(*$2); }
      column_spec table_options table_rows CMD_E_TABLE
      { own($2); $$ = table_end($<num>3 != 0, own($6)); }
    | CMD_B_TABLE error CMD_E_TABLE { $$ = table_error(); }
    ;
column_spec
    : /* empty */ { column_spec(nullptr); }
    | CMD_COLUMNS arguments { column_spec(own($2)); }
    ;
table_options
    : /* empty */
    | table_options CMD_STYLE arguments { table_option("style", own($3)); }
    | table_options CMD_MARKROWS arguments { table_option("markrows", own($3)); }
    | table_options CMD_MARKCOLUMNS arguments { table_option("markcolumns", own($3)); }
    ;
table_rows
    : /* empty */ { $$ = empty(); }
    | table_rows CMD_ROW table_cells { $$ = table_row(own($1), own($3)); }
    ;
table_cells
    : /* empty */ { $$ = table_cells_start(); }
    | table_cells CMD_CELL arguments { $$ = table_cell(own($1), own($3)); }
    ;

// Parameters of the @-commands.
arguments
    : /* empty */ { $$ = new gActParList; }
    | arguments parameter { $$ = add_param(own($1), own($2)); }
    | arguments option { $$ = add_option(own($1), own($2)); }
    ;
parameter : simple_parameter | list_parameter | predicate_parameter | text_parameter ;
simple_parameter
    : '<' '>' { $$ = simple_param(doc_text()); }
    | '<' PARAM_TEXT '>' { $$ = simple_param(own_str($2)); }
    ;
list_parameter : '<' PARAM_TEXT ',' value_list '>' { $$ = list_param(own_str($2), own($4)); } ;
predicate_parameter : '<' predicate '>' { $$ = predicate_param(own($2)); } ;
predicate
    : PARAM_TEXT predicate_operator value_list { $$ = predicate(own_str($1), $2 != 0, own($3)); }
    ;
predicate_operator : PARAM_EQ { $$ = 1; } | PARAM_NE { $$ = 0; } ;
value_list
    : PARAM_TEXT { $$ = one_value(own_str($1)); }
    | value_list ',' PARAM_TEXT { $$ = add_value(own($1), own_str($3)); }
    ;
text_parameter : '{' line_text '}' { $$ = text_param(own($2)); } ;
option : '<' PARAM_TEXT '=' PARAM_TEXT '>' { $$ = option(own_str($2), own_str($4)); } ;
