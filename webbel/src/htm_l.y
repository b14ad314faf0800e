// Grammar of HTML style definitions: the elements in the order of the text. A stray
// character is reported and dropped; the definition collected so far remains.
%name htm
%base htm_parse_base
%scanner htm_scan
%code requires {
class gHtmSDE;
}
%code header {
#include "webbel/htmparse.h"
#include "webbel/htmscan.h"
#include "htm_scan.h"
}
%union { gHtmSDE* element; }

%token <element> ELEMENT 257

%destructor { if ($$ && $$->decref()) delete $$; } <element>
%start definition
%%

definition
    : /* empty */               { result_.clear(); }
    | definition ELEMENT        { append($2); }
    | definition error          { invalid_element(); }
    ;
