// Nested parentheses without values: k of them need k + 3 stack entries.
%name dnest
%base drv_parse_base
%scanner drv_scan
%code header {
#include "drvtest.h"
}
%%
s : /* empty */
  | '(' s ')'
  ;
