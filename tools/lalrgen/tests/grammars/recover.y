// Statements with error productions: an error is skipped up to the next ';' or '}'.
%name recover
%token ID 257
%token NUM 258
// After '{' the error token is shifted at once, before stmts is reduced.
%expect 1
%%
program : stmts ;
stmts   : /* empty */
        | stmts stmt
        ;
stmt    : ID '=' value ';'
        | ID { } '(' values ')' ';'
        | '{' stmts '}'
        | error ';'
        | '{' error '}'
        ;
value   : ID | NUM ;
values  : /* empty */
        | values value
        ;
