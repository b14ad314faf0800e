// Grammar of RTF style definitions: entries appended to the target style definition as
// soon as each is complete. Braces need not pair.
%name ri
%base ri_parse_base
%scanner ri_scan
%code requires {
class gString;
class gRtfSDEntry;
class gRtfSDParm;
}
%code header {
#include "rubrel/riparse.h"
#include "rubrel/riscan.h"
#include "ri_scan.h"
}
%union { int num; gString* str; gRtfSDEntry* entry; gRtfSDParm* list; }

%token <num> CONTROL_SYMBOL 257
%token <entry> HEX_CHAR 258
%token <num> CONTROL_WORD 259
%token <num> CONTROL_WORD_PARAM 260
%token <str> NUMBER 261
%token GROUP_OPEN 262
%token GROUP_CLOSE 263
%token <str> TEXT 264
%token <num> META 265
%token <num> META_CALL 266
%token PARAM_CLOSE 267

%type <entry> entry simple_entry control_word_with_parameter parameter meta meta_call text
%type <list> parameters

%destructor { delete $$; } <str>
%destructor { release_entry($$); } <entry>
%destructor { release_list($$); } <list>
%start style_definition
%%

style_definition
    : entries                                       [2]
    ;
entries
    : /* empty */                                   [3]  { clear_target(); }
    | entries entry                                 [4]  { append($2); }
    ;
entry
    : simple_entry                                  [5]
    | meta                                          [6]
    | text                                          [7]
    ;
simple_entry
    : control_word_with_parameter                   [8]
    | GROUP_OPEN                                    [9]  { $$ = make_word(1); }
    | GROUP_CLOSE                                   [10] { $$ = make_word(2); }
    | HEX_CHAR                                      [11]
    | CONTROL_SYMBOL                                [12] { $$ = make_symbol($1); }
    | CONTROL_WORD                                  [13] { $$ = control_word($1); }
    ;
control_word_with_parameter
    : CONTROL_WORD_PARAM parameter                  [14] { $$ = word_with_param($1, $2); }
    ;
parameter
    : NUMBER                                        [15] { $$ = param_number($1); }
    | meta                                          [16] { $$ = param_meta($1); }
    ;
meta
    : meta_call                                     [17]
    | META                                          [18] { $$ = make_meta($1, nullptr); }
    ;
meta_call
    : META_CALL parameters PARAM_CLOSE              [19] { $$ = make_meta($1, $2); }
    ;
parameters
    : entry                                         [20] { $$ = new_list($1); }
    | parameters entry                              [21] { $$ = add_to_list($1, $2); }
    ;
text
    : NUMBER                                        [22] { $$ = make_text($1); }
    | TEXT                                          [23] { $$ = make_text($1); }
    ;
