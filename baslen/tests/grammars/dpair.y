// Two names and a semicolon, without error rules. The state after the first name only
// reduces, so its action runs before the second name is read.
%name dpair
%base drv_parse_base
%scanner drv_scan
%code requires {
class gString;
}
%code header {
#include "drvtest.h"
}
%union { gString* str; }
%token <str> ID 257
%type <str> first
%destructor { delete $$; } <str>
%%
pair  : first ID ';'       { note(*$1 + "," + *$2); delete $1; delete $2; }
      ;
first : ID                 { note("read " + std::to_string(own_scanner().calls)); $$ = $1; }
      ;
