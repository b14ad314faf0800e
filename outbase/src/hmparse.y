// Grammar of the help map files: definitions of a name with its number and an optional URL,
// and bad lines, whose names are marked as incorrectly defined. A syntax error skips to the
// next definition.
%name hm
%base hm_parse_base
%scanner hm_scan
%code requires {
#include "baslen/gstring.h"
}
%code header {
#include "outbase/hmparse.h"
#include "outbase/hmscan.h"
#include "hm_scan.h"
}
%union { gString* str; long num; }

%token HM_DEFINE 257
%token <str> HM_NAME 258
%token HM_BAD 259
%token <num> HM_NUMBER 260
%token <str> HM_URL 261

%destructor { delete $$; } <str>
%start file
%%

file
    : /* empty */
    | file definition
    | file bad_line
    | file error
    ;

definition
    : HM_DEFINE HM_NAME HM_NUMBER           { define(*$2, static_cast<int>($3), gString()); delete $2; }
    | HM_NAME HM_NUMBER                     { define(*$1, static_cast<int>($2), gString()); delete $1; }
    | HM_DEFINE HM_NAME HM_NUMBER HM_URL    { define(*$2, static_cast<int>($3), *$4); delete $2; delete $4; }
    | HM_NAME HM_NUMBER HM_URL              { define(*$1, static_cast<int>($2), *$3); delete $1; delete $3; }
    ;

bad_line
    : HM_NAME HM_BAD                        { bad_definition(*$1); delete $1; }
    | HM_DEFINE HM_NAME HM_BAD              { bad_definition(*$2); delete $2; }
    | HM_DEFINE HM_BAD
    ;
