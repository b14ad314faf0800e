// Nested lists of names; every value is an owned string. The mid-rule action notes where a
// list opens, with the name before it when there is one; "$" abandons the parse.
%name dlist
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
%type <str> items item
%destructor { delete $$; } <str>
%%
top   : items              { note("[" + *$1 + "]"); delete $1; }
      ;
items : /* empty */        { $$ = new gString(); }
      | items item         { $$ = $1; if (!$$->empty()) *$$ += ' '; *$$ += *$2; delete $2; }
      ;
item  : ID
      | '(' { note("open"); } items ')'
                           { $$ = new gString("(" + *$3 + ")"); delete $3; }
      | '$'                { note("abort"); $$ = new gString("$"); abort_parse(); }
      ;
