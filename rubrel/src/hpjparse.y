// Grammar of help project files: sections, each a header and its entries. Nothing may come
// before the first header; there is no error recovery.
%name hp
%base hp_parse_base
%scanner hp_scan
%code requires {
class gString;
struct gHpjSection;
struct gHpjEntry;
}
%code header {
#include "rubrel/hpjparse.h"
#include "rubrel/hpjscan.h"
#include "hp_scan.h"
}
%union { gString* str; gHpjSection* section; gHpjEntry* entry; }

%token <str> SECTION 257
%token <str> KEY 258
%token <str> TEXT 259

%type <section> section
%type <entry> entry

%destructor { delete $$; } <str> <section> <entry>
%start project
%%

project
    : /* empty */
    | project section                   { store_section($2); }
    ;
entry
    : TEXT                              { $$ = make_entry($1, nullptr); }
    | KEY TEXT                          { $$ = make_entry($1, $2); }
    ;
section
    : section entry                     { $$ = add_entry($1, $2); }
    | SECTION                           { $$ = new_section($1); }
    ;
