// Needs LALR look-aheads (not SLR) in the first part; the second part is LR(1) but not
// LALR(1), so merging its states makes reduce/reduce conflicts.
%name lalr
%token ID 257
%expect-rr 2
%%
top : s | 'x' t ;
s : l '=' r
  | r
  ;
l : '*' r
  | ID
  ;
r : l ;
t : 'a' e 'c'
  | 'a' f 'd'
  | 'b' f 'c'
  | 'b' e 'd'
  ;
e : 'e' ;
f : 'e' ;
