// The dangling else: one shift/reduce conflict, settled for the shift.
%name dangling
%token IF 257
%token ELSE 258
%token X 259
%expect 1
%%
stmt : IF '(' X ')' stmt
     | IF '(' X ')' stmt ELSE stmt
     | X ';'
     ;
