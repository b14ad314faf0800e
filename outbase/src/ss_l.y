// Grammar of the transformation scripts: entries of context paths and a definition with the
// texts before and after the element and the children flag. Errors outside a definition
// skip to the next context path; an error inside one leaves the entry's texts empty.
%name ss
%base ss_parse_base
%scanner ss_scan
%code requires {
#include <vector>
#include "baslen/gstring.h"
struct ssDefinition;
}
%code header {
#include "outbase/ssparse.h"
#include "outbase/ssscan.h"
#include "ss_scan.h"
}
%union { gString* str; std::vector<gString>* paths; ssDefinition* def; int flag; }

%token <str> SS_CONTEXT 257
%token <str> SS_STRING 258
%token SS_POST 259
%token SS_PRE 260
%token <flag> SS_PC 261

%type <paths> contexts
%type <def> definition
%type <str> strings

%destructor { delete $$; } <str> <paths> <def>
%start script
%%

script
    : entry
    | script entry
    | error                     { bad_context(); }
    | script error              { bad_context(); }
    ;

entry
    : contexts definition       { add_entry_taking($1, $2); }
    ;

contexts
    : SS_CONTEXT
      {
          children_ = true;
          entry_line_ = line();
          $$ = new std::vector<gString>{*$1};
          delete $1;
      }
    | contexts SS_CONTEXT       { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

definition
    : SS_PRE strings children SS_POST strings
      {
          $$ = new ssDefinition{*$2, *$5};
          delete $2;
          delete $5;
      }
    | error                     { bad_definition(); $$ = new ssDefinition; }
    ;

children
    : /* empty */               { children_ = true; }
    | SS_PC                     { children_ = $1 != 0; }
    ;

strings
    : SS_STRING
    | strings SS_STRING         { $$ = $1; *$$ += *$2; delete $2; }
    ;
