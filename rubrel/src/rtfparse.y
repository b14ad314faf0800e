// Grammar of RTF document templates. The parse builds the group tree: one node per group,
// control word and run of text. Empty rules mark the points where a group's frame is
// opened and closed; every action that reads a token's text runs right after its shift.
%name rr
%base rr_parse_base
%scanner rr_scan
%code header {
#include "rubrel/rtfparse.h"
#include "rubrel/rtfscan.h"
#include "rr_scan.h"
}

%token LBRACE 257
%token RBRACE 258
%token CONTROL_WORD 259
%token CONTROL_WORD_PARAM 260
%token CONTROL_SYMBOL 261
%token NUMBER 262
%token DESTINATION_MARK 263
%token TEXT 264

%start document
// A run of text takes every text token that follows it.
%expect 3
%%

document
    : LBRACE items doc_close RBRACE                                 [24] { close_document(); }
    ;
doc_close
    : /* empty */                                                   [3]  { open_document(); }
    ;
text_end
    : /* empty */                                                   [4]  { end_text(); }
    ;
group_open
    : /* empty */                                                   [5]  { open_group(); }
    ;
group_close
    : /* empty */                                                   [6]  { close_group(false); }
    ;
dest_open
    : /* empty */                                                   [7]  { open_group(); }
    ;
dest_close
    : /* empty */                                                   [8]  { close_group(true); }
    ;
run
    : run CONTROL_SYMBOL                                            [9]  { add_text(); }
    | run NUMBER                                                    [10] { add_text(); }
    | run TEXT                                                      [11] { add_text(); }
    | CONTROL_SYMBOL                                                [12] { start_text(); }
    | NUMBER                                                        [13] { start_text(); }
    | TEXT                                                          [14] { start_text(); }
    ;
control
    : CONTROL_WORD_PARAM param_start NUMBER                         [15] { set_param(); }
    | CONTROL_WORD                                                  [17] { new_control(); }
    ;
param_start
    : /* empty */                                                   [16] { new_control(); }
    ;
group
    : LBRACE dest_open DESTINATION_MARK items dest_close RBRACE     [18] { pop_frame(); }
    | LBRACE group_open items group_close RBRACE                    [19] { pop_frame(); }
    ;
item
    : control                                                       [20] { control_item(); }
    | group                                                         [21] { group_item(); }
    | run text_end                                                  [25]
    ;
items
    : items item                                                    [22] { add_item(); }
    | /* empty */                                                   [23] { clear_items(); }
    ;
