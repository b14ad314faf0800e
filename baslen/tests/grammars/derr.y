// Assignments with an error rule that skips to the next ';'.
%name derr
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
%token NUM 258
%type <str> value
%destructor { delete $$; } <str>
%%
prog  : stmts ;
stmts : /* empty */
      | stmts stmt
      ;
stmt  : ID '=' value ';'   { note(*$1 + "=" + *$3); delete $1; delete $3; }
      | error ';'          { note("skip"); }
      | ID ';'
      ;
value : ID
      | NUM                { $$ = new gString("#"); }
      ;
