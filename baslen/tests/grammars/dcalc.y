// Assignments of arithmetic, read from a file by a generated scanner.
%name dcalc
%base drv_parse_base
%code requires {
class gString;
}
%code header {
#include "drvtest.h"
#include "dcalc_scan.h"
}
%union { gString* str; long num; }
%token <str> ID 257
%token <num> NUM 258
%type <num> expr
%destructor { delete $$; } <str>
%left '+' '-'
%left '*' '/'
%%
stmts : /* empty */
      | stmts stmt
      ;
stmt  : ID '=' expr ';'    { note(*$1 + "=" + std::to_string($3)); delete $1; }
      | error ';'          { note("skip@" + std::to_string(line())); }
      ;
expr  : expr '+' expr      { $$ = $1 + $3; }
      | expr '-' expr      { $$ = $1 - $3; }
      | expr '*' expr      { $$ = $1 * $3; }
      | expr '/' expr      { $$ = $3 != 0 ? $1 / $3 : 0; }
      | '(' expr ')'       { $$ = $2; }
      | NUM
      ;
