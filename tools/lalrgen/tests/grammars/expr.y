// Arithmetic with precedence levels, a right-associative power, unary minus by %prec and a
// nonassociative comparison.
%name expr
%token NUM 257
%token IDENT 258
%nonassoc '<' '>'
%left '+' '-'
%left '*' '/'
%right '^'
%right UMINUS
%%
input : /* empty */
      | expr
      ;
expr  : expr '+' expr
      | expr '-' expr
      | expr '*' expr
      | expr '/' expr
      | expr '^' expr
      | expr '<' expr
      | expr '>' expr
      | '-' expr %prec UMINUS
      | '(' expr ')'
      | IDENT '(' args ')'
      | NUM
      | IDENT
      ;
args  : /* empty */
      | arglist
      ;
arglist : expr
        | arglist ',' expr
        ;
