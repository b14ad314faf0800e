// The documentation script: template and table definitions, then one document part. The
// definitions go into gQLAttributes as they are read; "@document" runs the analysis stages
// before its parameters are read; the document rule runs the commands and writes the ATX
// files once the whole script has been read.
%name mdf
%base mdf_parse_base
%scanner mdf_parse_scan
%code requires {
class gPString;
class gStrList;
class gActPar;
class gActParList;
class gCmd;
class gCmdSeq;
}
%code header {
#include "mdf_parse_base.h"
}
%{
#include <memory>

#include "ana/cmdpar.h"
#include "ana/names.h"

namespace {

template <class T>
std::unique_ptr<T> own(T* p) { return std::unique_ptr<T>(p); }
template <class T>
cRef<T> own_ref(T* p) { return cRef<T>(p); }

// Appends the pieces of more to list and releases more.
gStrList* absorb(gStrList* list, gStrList* more) {
    auto m = own(more);
    if (m)
        *list << *m;
    return list;
}

gStrList* one(gPString* word) {
    auto w = own(word);
    auto l = std::make_unique<gStrList>();
    *l << *w;
    return l.release();
}

}  // namespace
%}
%union {
    gPString* str;
    gStrList* list;
    gActPar* par;
    gActParList* pars;
    gCmd* cmd;
    gCmdSeq* seq;
    int num;
}

%token B_CITE 257 "@b_cite"
%token B_OUTCLASS 258 "@b_outclass"
%token B_OUTCLASSFILTER 259 "@b_outclassfilter"
%token B_TABLE 260 "@b_table"
%token B_VERBATIM 261 "@b_verbatim"
%token BDEF_SECTTPL 262 "@bdef_secttpl"
%token BDEF_TABLE 263 "@bdef_table"
%token BDEF_UNITTPL 264 "@bdef_unittpl"
%token B 265 "@b"
%token BOOKMARK 266 "@bookmark"
%token CELL 267 "@cell"
%token CITE 268 "@cite"
%token CLASSHIERARCHY 269 "@classhierarchy"
%token COLUMNS 270 "@columns"
%token CREF 271 "@cref"
%token CREFLL 272 "@crefll"
%token CTAB 273 "@ctab"
%token DFN 274 "@dfn"
%token DOCUMENT 275 "@document"
%token E_CITE 276 "@e_cite"
%token E_OUTCLASS 277 "@e_outclass"
%token E_OUTCLASSFILTER 278 "@e_outclassfilter"
%token E_TABLE 279 "@e_table"
%token E_VERBATIM 280 "@e_verbatim"
%token EDEF 281 "@edef"
%token EM 282 "@em"
%token END 283 "@end"
%token ENDL 284 "@endl"
%token ENDNOTE 285 "@endnote"
%token ENDP 286 "@endp"
%token ENUM 287 "@enum"
%token ENUMSTYLE 288 "@enumstyle"
%token FILEFILTER 289 "@filefilter"
%token FILTER 290 "@filter"
%token FILTERSORT 291 "@filtersort"
%token FMT 292 "@fmt"
%token FONTSIZE 293 "@fontsize"
%token FOOTNOTE 294 "@footnote"
%token FOOTPRINT 295 "@footprint"
%token HDLEVEL 296 "@hdlevel"
%token HDLINE 297 "@hdline"
%token HEADPRINT 298 "@headprint"
%token HID 299 "@hid"
%token HIDALIAS 300 "@hidalias"
%token I 301 "@i"
%token KBD 302 "@kbd"
%token LINKLINE 303 "@linkline"
%token LTAB 304 "@ltab"
%token MARKCOLUMNS 305 "@markcolumns"
%token MARKROWS 306 "@markrows"
%token MARNOTE 307 "@marnote"
%token NOBOOKMARK 308 "@nobookmark"
%token NOFILTER 309 "@nofilter"
%token NORMALTEXT 310 "@normaltext"
%token NOXE 311 "@noxe"
%token NUM 312 "@num"
%token NUMSTYLE 313 "@numstyle"
%token OUTATTR 314 "@outattr"
%token OUTFILTER 315 "@outfilter"
%token OUTUNIT 316 "@outunit"
%token PATHFILTER 317 "@pathfilter"
%token PLAIN 318 "@plain"
%token ROW 319 "@row"
%token RTAB 320 "@rtab"
%token SECTION 321 "@section"
%token SET 322 "@set"
%token SRCLINK 323 "@srclink"
%token STYLE 324 "@style"
%token SUB1 325 "@sub1"
%token SUB2 326 "@sub2"
%token SUB3 327 "@sub3"
%token SUBTITLE1 328 "@subtitle1"
%token SUBTITLE2 329 "@subtitle2"
%token TT 330 "@tt"
%token UL 331 "@ul"
%token UNITTPL 332 "@unittpl"
%token XE 333 "@xe"
%token CODE_OPEN 334
%token REFQUOTE 335
%token CODE_CLOSE 336
%token EQ 339 "=="
%token NE 340 "!="
%token <str> SUBENTRY 341
%token <str> WORD 342
%token <str> PWORD 343

%type <list> text_elements text_element markup code_text code_items code_item note reference
%type <list> index_entry cross_reference targets target word_list unit_items unit_item
%type <list> rows row cells
%type <str> word_opt
%type <par> positional name_arg list_arg predicate_arg text_arg
%type <pars> params
%type <cmd> command
%type <seq> commands
%type <num> comparison line_mark block_mark
%destructor { delete $$; } <str>
%destructor { delete $$; } <list>
%destructor { delete $$; } <par>
%destructor { delete $$; } <pars>
%destructor { own_ref($$); } <cmd>
%destructor { own_ref($$); } <seq>
%start script
%%

// ---- Script structure ----

script
    : definitions document
    ;

definitions
    : definitions definition
    | /* empty */
    ;

definition
    : unit_template
    | section_template
    | table_definition
    ;

unit_template
    : BDEF_UNITTPL name_arg { open_definition("unittpl", *$2); }
      unit_items { store_contents(*$4); }
      EDEF { auto n = own($2); auto items = own($4); close_unit_template(); }
    ;

unit_items
    : unit_items unit_item          { $$ = absorb($1, $2); }
    | /* empty */                   { $$ = new gStrList; }
    ;

unit_item
    : STYLE params                  { auto p = own($2); $$ = unit_style(*p).release(); }
    | NOBOOKMARK                    { $$ = unit_flag("nobook").release(); }
    | NOXE                          { $$ = unit_flag("noxe").release(); }
    | LINKLINE                      { $$ = one(new gPString("@_qlll")); }
    | HDLINE params                 { auto p = own($2); $$ = unit_hdline(*p).release(); }
    | CLASSHIERARCHY params         { auto p = own($2); $$ = unit_classhierarchy(*p).release(); }
    | CREFLL params                 { auto p = own($2); $$ = unit_crefll(*p).release(); }
    | SUBENTRY text_arg
        { auto n = own($1); auto t = own($2); $$ = unit_subentry(*n, *t).release(); }
    | note
    | reference
    | CITE params                   { auto p = own($2); $$ = cite(*p).release(); }
    | OUTATTR params                { auto p = own($2); $$ = outattr(*p).release(); }
    | error                         { bad_unit_item(); $$ = new gStrList; }
    ;

section_template
    : BDEF_SECTTPL name_arg { open_definition("secttpl", *$2); }
      section_items EDEF            { auto n = own($2); }
    ;

section_items
    : section_items section_item
    | /* empty */
    ;

section_item
    : STYLE params                  { auto p = own($2); sect_style(*p); }
    | HEADPRINT params
        { auto p = own($2); sect_print("headprint", "headleft", "headright", *p); }
    | FOOTPRINT params
        { auto p = own($2); sect_print("footprint", "footleft", "footright", *p); }
    | UNITTPL params                { auto p = own($2); sect_unittpl(*p); }
    | SRCLINK params                { auto p = own($2); sect_srclink(*p); }
    | error                         { bad_section_item(); }
    ;

table_definition
    : BDEF_TABLE name_arg { open_definition("table", *$2); }
      COLUMNS params { table_columns_def(*$5); }
      table_styles rows EDEF
        { auto n = own($2); auto p = own($5); auto r = own($8); store_rows(*r); }
    ;

table_styles
    : table_styles table_style
    | /* empty */
    ;

table_style
    : STYLE params                  { auto p = own($2); table_style(*p); }
    | MARKROWS params               { auto p = own($2); table_marks("markrows", "markrow", *p); }
    | MARKCOLUMNS params
        { auto p = own($2); table_marks("markcolumns", "markcol", *p); }
    ;

rows
    : rows row                      { $$ = absorb($1, $2); }
    | /* empty */                   { $$ = new gStrList; }
    ;

row
    : ROW { start_row(); } cells
        {
            // A row whose cells were all dropped (and reported) is no row.
            auto c = own($3);
            $$ = c->empty() ? new gStrList : one(new gPString("@_qltrow"));
            *$$ << *c;
        }
    ;

cells
    : cells CELL params             { auto p = own($3); add_cell(*$1, *p); }
    | /* empty */                   { $$ = new gStrList; }
    ;

document
    : DOCUMENT stage_mark params commands
        { auto p = own($3); auto c = own_ref($4); document(*p, c); }
    ;

stage_mark
    : /* empty */                   { run_stages(); }
    ;

commands
    : command                       { $$ = start_commands($1); }
    | commands command              { auto c = own_ref($2); $1->append(c); }
    ;

command
    : SECTION params                { auto p = own($2); $$ = section_cmd(*p); }
    | HDLEVEL params                { auto p = own($2); $$ = hdlevel_cmd(*p); }
    | FILTER params                 { auto p = own($2); $$ = filter_cmd(*p); }
    | NOFILTER params               { auto p = own($2); $$ = nofilter_cmd(*p); }
    | FILTERSORT params             { auto p = own($2); $$ = filtersort_cmd(*p); }
    | PATHFILTER params             { auto p = own($2); $$ = pathfilter_cmd(*p); }
    | FILEFILTER params             { auto p = own($2); $$ = filefilter_cmd(*p); }
    | OUTUNIT line_mark params      { auto p = own($3); $$ = outunit_cmd(*p, $2); }
    | OUTFILTER                     { $$ = outfilter_cmd(); }
    | B_OUTCLASS block_mark line_mark params commands E_OUTCLASS
        {
            auto p = own($4);
            auto c = own_ref($5);
            $$ = after_default_section($2, outclass_cmd(*p, c, $3));
        }
    | B_OUTCLASSFILTER block_mark line_mark commands E_OUTCLASSFILTER
        { auto c = own_ref($4); $$ = after_default_section($2, outclassfilter_cmd(c, $3)); }
    | HDLINE line_mark params       { auto p = own($3); $$ = hdline_cmd(*p, $2); }
    | error                         { bad_command(); $$ = nullptr; }
    ;

line_mark
    : /* empty */                   { $$ = line(); }
    ;

// A class block that opens the document: the default section goes in front of the block.
block_mark
    : /* empty */                   { $$ = take_default_section(); }
    ;

// ---- Parameters ----

params
    : params positional             { auto a = own($2); $1->append(*a); }
    | params '<' PWORD '=' PWORD '>'
        { auto n = own($3); auto v = own($5); add_option(*$1, *n, *v); }
    | /* empty */                   { $$ = new gActParList; }
    ;

positional
    : name_arg
    | list_arg
    | predicate_arg
    | text_arg
    ;

name_arg
    : '<' '>'                       { $$ = new gActPar(gString()); }
    | '<' PWORD '>'                 { auto w = own($2); $$ = new gActPar(gString(*w)); }
    ;

list_arg
    : '<' PWORD ',' word_list '>'
        { auto w = own($2); auto l = own($4); l->push_front(gString(*w));
          $$ = new gActPar(*l, ParKind::list); }
    ;

word_list
    : PWORD                         { $$ = one($1); }
    | word_list ',' PWORD           { $$ = absorb($1, one($3)); }
    ;

predicate_arg
    : '<' PWORD comparison word_list '>'
        { auto w = own($2); auto l = own($4); $$ = predicate(*w, $3 != 0, *l); }
    ;

comparison
    : EQ                            { $$ = 1; }
    | NE                            { $$ = 0; }
    ;

text_arg
    : '{' text_elements '}'         { auto l = own($2); $$ = new gActPar(*l, ParKind::text); }
    ;

// ---- Text ----

text_elements
    : text_elements text_element    { $$ = absorb($1, $2); }
    | /* empty */                   { $$ = new gStrList; }
    ;

text_element
    : WORD                          { $$ = one($1); }
    | markup
    | LTAB params                   { auto p = own($2); $$ = tab("ltab", *p).release(); }
    | CTAB params                   { auto p = own($2); $$ = tab("ctab", *p).release(); }
    | RTAB params                   { auto p = own($2); $$ = tab("rtab", *p).release(); }
    | ENDL                          { $$ = one(new gPString("@endl\n")); }
    | ENDP                          { $$ = one(new gPString("@endp\n")); }
    | reference
    | OUTATTR params                { auto p = own($2); $$ = outattr(*p).release(); }
    | note
    | error                         { bad_text_element(); $$ = new gStrList; }
    ;

markup
    : EM params                     { auto p = own($2); $$ = wrap("em", *p).release(); }
    | KBD params                    { auto p = own($2); $$ = wrap("kbd", *p).release(); }
    | DFN params                    { auto p = own($2); $$ = dfn(*p).release(); }
    | B params                      { auto p = own($2); $$ = wrap("b", *p).release(); }
    | I params                      { auto p = own($2); $$ = wrap("i", *p).release(); }
    | TT params                     { auto p = own($2); $$ = wrap("tt", *p).release(); }
    | UL params                     { auto p = own($2); $$ = ul(*p).release(); }
    | PLAIN params                  { auto p = own($2); $$ = wrap("plain", *p).release(); }
    | FONTSIZE params               { auto p = own($2); $$ = fontsize(*p).release(); }
    | FMT params                    { auto p = own($2); $$ = fmt(*p).release(); }
    | code_text
    ;

code_text
    : CODE_OPEN code_items CODE_CLOSE   { auto l = own($2); $$ = code_text(*l).release(); }
    ;

code_items
    : code_item
    | code_items code_item          { $$ = absorb($1, $2); }
    ;

code_item
    : WORD                          { $$ = one($1); }
    | markup
    | cross_reference
    | error                         { bad_code_item(); $$ = new gStrList; }
    ;

note
    : MARNOTE params                { auto p = own($2); $$ = note("marnote", *p).release(); }
    | FOOTNOTE params               { auto p = own($2); $$ = note("footnote", *p).release(); }
    | ENDNOTE params                { auto p = own($2); $$ = note("endnote", *p).release(); }
    ;

reference
    : index_entry
    | cross_reference
    ;

index_entry
    : XE '<' word_opt '{' word_opt '}' word_opt '>'
        { auto a = own($3); auto b = own($5); auto c = own($7);
          $$ = index_entry(false, a.get(), b.get(), c.get(), nullptr, nullptr).release(); }
    | XE '<' word_opt '{' word_opt '}' word_opt '{' word_opt '}' word_opt '>'
        { auto a = own($3); auto b = own($5); auto c = own($7); auto d = own($9);
          auto e = own($11);
          $$ = index_entry(true, a.get(), b.get(), c.get(), d.get(), e.get()).release(); }
    ;

word_opt
    : WORD
    | /* empty */                   { $$ = nullptr; }
    ;

cross_reference
    : CREF params                   { auto p = own($2); $$ = cref("cref", *p, true).release(); }
    | REFQUOTE targets REFQUOTE     { auto t = own($2); $$ = ref_list(*t).release(); }
    ;

targets
    : target
    | targets ',' target            { $$ = absorb($1, $3); }
    ;

target
    : WORD                          { $$ = one($1); }
    | error                         { bad_target(); $$ = new gStrList; }
    ;
%%
