// Declarations in the manner of C: specifiers, declarators with pointers, arrays and
// parameter lists, struct bodies and function bodies collected as braces.
%name cdecl
%token IDENT 257
%token TYPENAME 258
%token NUMBER 259
%token STRUCT 260
%token CONST 261
%token STATIC 262
%token EXTERN 263
%token TYPEDEF 264
%token INT 265
%token CHAR 266
%token VOID 267
%token UNSIGNED 268
%token ELLIPSIS 269
%left '+'
%%
unit        : /* empty */
            | unit external
            ;
external    : declaration
            | function
            ;
function    : specifiers declarator body ;
body        : '{' items '}' ;
items       : /* empty */
            | items item
            ;
item        : declaration
            | body
            | IDENT '=' expr ';'
            | IDENT '(' exprs ')' ';'
            ;
exprs       : /* empty */
            | exprlist
            ;
exprlist    : expr
            | exprlist ',' expr
            ;
expr        : IDENT
            | NUMBER
            | expr '+' expr
            | '(' expr ')'
            ;
declaration : specifiers init_list ';'
            | specifiers ';'
            ;
specifiers  : specifier
            | specifiers specifier
            ;
specifier   : STATIC | EXTERN | TYPEDEF | CONST
            | INT | CHAR | VOID | UNSIGNED | TYPENAME
            | struct_spec
            ;
struct_spec : STRUCT IDENT '{' fields '}'
            | STRUCT '{' fields '}'
            | STRUCT IDENT
            ;
fields      : /* empty */
            | fields declaration
            ;
init_list   : init
            | init_list ',' init
            ;
init        : declarator
            | declarator '=' expr
            ;
declarator  : pointer direct
            | direct
            ;
pointer     : '*'
            | '*' CONST
            | pointer '*'
            ;
direct      : IDENT
            | '(' declarator ')'
            | direct '[' ']'
            | direct '[' NUMBER ']'
            | direct '(' params ')'
            ;
params      : /* empty */
            | paramlist
            | paramlist ',' ELLIPSIS
            ;
paramlist   : param
            | paramlist ',' param
            ;
param       : specifiers declarator
            | specifiers
            ;
