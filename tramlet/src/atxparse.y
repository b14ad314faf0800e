// Grammar of the ATX files: a master file lists the section files and includes them; a
// section file holds sections of units. The tree of each construct is built on the value
// stack and moved into its parent when the construct is complete; the file level goes into
// the shared result tree as it is read. Modes tell the scanner how running text is taken,
// so each construct that sets one gives it back when it ends.
%name aa
%base aa_parse_base
%scanner aa_scan
%code requires {
class gAtxSe;
class gAtxTree;
}
%code header {
#include "tramlet/atxparse.h"
#include "tramlet/atxscan.h"
#include "aa_scan.h"
}
%{
#include "tramlet/atxmsg.h"
%}
%union { gAtxSe* se; gAtxTree* tree; }

%token <se> UNIT 257 "@unit"
%token <se> HEADPRINT 258 "@headprint"
%token <se> FOOTPRINT 259 "@footprint"
%token <se> HDLINE 260            // "@hdline" "@sub"
%token <se> HDLTOC 261            // "@hdltoc" "@subtoc"
%token <se> SUBENTRY 262 "@subentry"
%token <se> SUBTITLE 263 "@subtitle"
%token <se> SLINE 264 "@sline"
%token <se> END_UNIT 265 "@end"
%token <se> B_TABLE 266 "@b_table"
%token <se> E_TABLE 267 "@e_table"
%token <se> ROW 268 "@row"
%token <se> CELL 269 "@cell"
%token <se> STYLE 270             // "@em" "@kbd" "@dfn" "@tt" "@code" "@b" "@i" "@ul" ...
%token <se> NOTE 271              // "@marnote" "@endnote" "@footnote"
%token <se> TAB 272               // "@rtab" "@ltab" "@ctab"
%token <se> BREAK 273             // "@endl" "@endp", a line end of verbatim text
%token <se> B_VERBATIM 274        // "@b_verbatim" and a line end
%token <se> E_VERBATIM 275        // "@e_verbatim" and a blank or line end
%token <se> B_LIST 276            // "@b_numbering" "@b_enum"
%token <se> ITEM 277              // "@enum" "@numbering"
%token <se> E_LIST 278            // "@e_enum" "@e_numbering"
%token <se> BKMK 279 "@bkmk"
%token <se> HIDALIAS 280 "@hidalias"
%token <se> XE 281 "@xe"
%token <se> CREF 282 "@cref"
%token <se> MACRO 283 "@macro"
%token <se> B_LL 284 "@b_ll"
%token <se> E_LL 285 "@e_ll"
%token <se> B_HIERARCHY 286 "@b_hierarchy"
%token <se> E_HIERARCHY 287 "@e_hierarchy"
%token <se> B_BASE 288 "@b_base"
%token <se> E_BASE 289 "@e_base"
%token <se> B_CHILD 290 "@b_child"
%token <se> E_CHILD 291 "@e_child"
%token <se> THISCLASS 292 "@thisclass"
%token <se> HIERAPROP 293 "@hieraprop"
%token <se> INCL_ATX 294 "@incl_atx"
%token <se> VERINFO 295 "@verinfo"
%token <se> B_WINTYPE 296 "@b_wintype"
%token <se> E_WINTYPE 297 "@e_wintype"
%token <se> WINTYPE 298 "@wintype"
%token <se> B_ATXFILES 299 "@b_atxfiles"
%token <se> ATXFILE 300 "@atxfile"
%token <se> E_ATXFILES 301 "@e_atxfiles"
%token <se> UNITCOUNT 302 "@unitcount"
%token <se> B_SECTION 303 "@b_section"
%token <se> B_SECTHEAD 304 "@b_secthead"
%token <se> E_SECTHEAD 305 "@e_secthead"
%token <se> OUTFILE 306 "@outfile"
%token <se> TEXT 307
%token <se> TEXTPART 308 "@text"
%token <se> LBRACE 309 "{"
%token <se> RBRACE 310 "}"
%token <se> E_ATX 311 "@e_atx"
%token <se> E_ATC 312 "@e_atc"
// The verbatim keywords without their line end: no rule takes them.
%token <se> VERBATIM_KW 313

%type <tree> docinfo master_items sections section secthead prints units unit unititems
%type <tree> unititem heading hdline sline subentry textpart hierarchy basesopt thisclass
%type <tree> childrenopt classlist props linkline linkitems bookmark indexentry
%type <tree> paragraphsopt paragraphs paragraph inlinerun inlines inline textrun
%type <tree> verbatim table rows cells list items item itembody itemparts note break style
%type <tree> macro cref
%type <tree> block inlineblock wintypes wintypelist atxfiles atxfilelist
%type <se> texts

%destructor { drop_se($$); } <se>
%destructor { delete $$; } <tree>

// A run of text tokens is as long as it can be; a bookmark, help-id alias or index entry
// right after running text belongs to that text.
%expect 10
%start file
%%

file
    : "@verinfo" { if (!check_version($1)) abort_parse(); }
      docinfo { attach_root($3); }
      body
      { drop_se($1); delete $3; }
    ;

docinfo
    : "@outfile"                        { $$ = made(DocInfo, leaf($1)); }
    ;

body
    : { set_root_kind("ATC"); } master
    | { set_root_kind("ATX"); } sectionfile
    ;

master
    : wintypes { attach_root($1); }
      atxfiles { attach_root($3); }
      "@unitcount" { unit_count_from($5); }
      master_items { attach_root($7); }
      "@e_atc"
      { delete $1; delete $3; drop_se($5); delete $7; drop_se($9); }
    ;

sectionfile
    : sections { attach_root($1); } "@e_atx"
      { delete $1; drop_se($3); }
    ;

wintypes
    : "@b_wintype" wintypelist "@e_wintype"  { $$ = node($1, $2); drop_se($3); }
    ;

wintypelist
    : "@wintype"                        { $$ = leaf($1); }
    | wintypelist "@wintype"            { $$ = append($1, leaf($2)); }
    ;

atxfiles
    : "@b_atxfiles" atxfilelist "@e_atxfiles" { $$ = node($1, $2); drop_se($3); }
    ;

atxfilelist
    : /* empty */                       { $$ = nullptr; }
    | atxfilelist "@atxfile"            { $$ = append($1, leaf($2)); }
    ;

master_items
    : /* empty */                       { $$ = nullptr; }
    | master_items "@incl_atx"          { $$ = append($1, leaf($2)); }
    | master_items section              { $$ = append($1, $2); }
    ;

sections
    : section
    | sections section                  { $$ = append($1, $2); }
    ;

section
    : "@b_section" secthead units
      { $$ = node($1, append($2, $3)); clear_modes(); }
    ;

secthead
    : "@b_secthead" prints "@e_secthead"  { $$ = node($1, $2); drop_se($3); }
    ;

prints
    : /* empty */                       { $$ = nullptr; }
    | prints "@headprint" block         { $$ = append($1, node($2, $3)); }
    | prints "@footprint" block         { $$ = append($1, node($2, $3)); }
    ;

units
    : /* empty */                       { $$ = nullptr; }
    | units unit                        { $$ = append($1, $2); }
    ;

unit
    : "@unit" { start_unit(); } unititems "@end"
      { $$ = node($1, $3); drop_se($4); end_unit(); }
    ;

unititems
    : /* empty */                       { $$ = nullptr; }
    | unititems unititem                { $$ = append($1, $2); }
    ;

unititem
    : "@hidalias"                       { $$ = leaf($1); }
    | bookmark
    | indexentry
    | linkline
    | hierarchy
    | textpart
    | subentry
    | sline
    | heading
    ;

heading
    : HDLTOC inlineblock hdline         { $$ = append(node_nl($1, $2), $3); }
    // The report comes first, while the stack still owns the values.
    | HDLTOC inlineblock error { heading_error(); }
      { $$ = node_nl($1, $2); }
    ;

hdline
    : HDLINE inlineblock                { $$ = node_nl($1, $2); }
    ;

sline
    : "@sline" inlineblock              { $$ = node($1, $2); }
    ;

subentry
    : "@subentry" { push_mode(mode_structure); }
      "@subtitle" inlineblock { push_mode(mode_text); }
      paragraphsopt
      { $$ = subentry($1, $3, $4, $6); pop_mode(); pop_mode(); }
    ;

textpart
    : "@text" { push_mode(mode_text); } paragraphsopt
      { $$ = node($1, $3); pop_mode(); }
    ;

hierarchy
    : "@b_hierarchy" { push_mode(mode_structure); }
      basesopt thisclass childrenopt "@e_hierarchy"
      { $$ = node($1, append(append($3, $4), $5)); drop_se($6); pop_mode(); }
    ;

basesopt
    : /* empty */                       { $$ = nullptr; }
    | "@b_base" classlist "@e_base"     { $$ = node($1, $2); drop_se($3); }
    ;

thisclass
    : "@thisclass" cref props           { $$ = node($1, append($2, $3)); }
    ;

childrenopt
    : /* empty */                       { $$ = nullptr; }
    | "@b_child" classlist "@e_child"   { $$ = node($1, $2); drop_se($3); }
    ;

classlist
    : /* empty */                       { $$ = nullptr; }
    | classlist cref props              { $$ = append(append($1, $2), $3); }
    ;

props
    : /* empty */                       { $$ = nullptr; }
    | props "@hieraprop" inlineblock    { $$ = append($1, node($2, $3)); }
    ;

linkline
    : "@b_ll" linkitems "@e_ll"         { $$ = node($1, $2); drop_se($3); }
    ;

linkitems
    : macro
    | cref
    | linkitems macro                   { $$ = append($1, $2); }
    | linkitems cref                    { $$ = append($1, $2); }
    ;

bookmark
    : "@bkmk"                           { $$ = leaf($1); }
    ;

indexentry
    : "@xe"                             { $$ = index_entry($1); }
    ;

// Paragraph content lands flat in one TextBlock, so a paragraph is one piece of it.
paragraphsopt
    : /* empty */                       { $$ = nullptr; }
    | paragraphs                        { $$ = text_block($1); }
    ;

paragraphs
    : paragraph
    | paragraphs paragraph              { $$ = append($1, $2); }
    ;

paragraph
    : inline
    | table
    | list
    | verbatim
    ;

// Where nothing stands, an empty run stands for the text.
inlinerun
    : /* empty */                       { $$ = empty_text(); }
    | inlines
    ;

inlines
    : inline
    | inlines inline                    { $$ = append($1, $2); }
    ;

inline
    : macro
    | "@hidalias"                       { $$ = leaf($1); }
    | bookmark
    | indexentry
    | cref
    | note
    | break
    | style
    | textrun
    ;

textrun
    : texts                             { $$ = leaf($1); }
    ;

texts
    : TEXT
    | texts TEXT                        { $$ = add_text($1, $2); }
    ;

verbatim
    : B_VERBATIM { push_mode(mode_verbatim); } inlinerun E_VERBATIM
      { $$ = node($1, $3); drop_se($4); pop_mode(); }
    ;

table
    : "@b_table" { if (!table_start($1)) abort_parse(); } rows "@e_table"
      { $$ = table_end($1, $3); drop_se($4); }
    ;

rows
    : /* empty */                       { $$ = nullptr; }
    | rows "@row" { row_start($2); } cells
      { $$ = append($1, row_end($2, $4)); }
    ;

cells
    : /* empty */                       { $$ = nullptr; }
    | cells "@cell" { cell_start($2); } paragraphsopt
      { $$ = append($1, node($2, $4)); pop_mode(); }
    ;

list
    : B_LIST { push_mode(mode_structure); } items E_LIST
      { $$ = node($1, $3); drop_se($4); pop_mode(); }
    ;

items
    : item
    | items item                        { $$ = append($1, $2); }
    ;

item
    : ITEM { push_mode(mode_text); } itembody
      { $$ = node($1, $3); pop_mode(); }
    ;

// The comment language lets an item hold verbatim blocks between its runs of text.
itembody
    : inlinerun
    | itemparts
    ;

itemparts
    : verbatim
    | inlines verbatim                  { $$ = append($1, $2); }
    | itemparts verbatim                { $$ = append($1, $2); }
    | itemparts inline                  { $$ = append($1, $2); }
    ;

note
    : NOTE { if (!enter_note()) abort_parse(); } block
      { $$ = node($1, $3); leave_note(); }
    ;

break
    : BREAK                             { $$ = leaf($1); }
    ;

style
    : TAB                               { $$ = leaf($1); }
    | STYLE inlineblock                 { $$ = node($1, $2); }
    ;

macro
    : "@macro" { if (!enter(in_macro_, Tramlet::msg_nested_macro)) abort_parse(); }
      inlineblock
      { $$ = node($1, $3); in_macro_ = false; }
    ;

cref
    : "@cref" { if (!enter(in_cref_, Tramlet::msg_nested_cref)) abort_parse(); }
      inlineblock
      { $$ = node($1, $3); in_cref_ = false; }
    ;

lbrace
    : "{"                               { open_block(); drop_se($1); }
    ;

block
    : lbrace paragraphsopt "}"          { $$ = $2; drop_se($3); pop_mode(); }
    ;

inlineblock
    : lbrace inlinerun "}"              { $$ = $2; drop_se($3); pop_mode(); }
    ;
