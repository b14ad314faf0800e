// Declarations of preprocessed C/C++ code. Bodies, initialisers, bounds, template
// arguments, parameter lists and exception specifications are not parsed here.
%name cpp
%base cpp_parse_base
%scanner cpp_scan
%token_value token_value_global
%code requires { class gPString; }
%code header {
#include "cpp_parse_base.h"
#include "cpp_scan.h"
}
%{
#include "ana/names.h"
%}
%union { gPString* str; }
%token <str> ASM 257 AUTO 258 CATCH 259 CLASS 260 CONST 261 DELETE 262 ENUM 263
%token <str> EXPLICIT 264 EXPORT 265 EXTERN 266 FRIEND 267 INLINE 268 MUTABLE 269
%token <str> NAMESPACE 270 NEW 271 OPERATOR 272 PRIVATE 273 PROTECTED 274 PUBLIC 275
%token <str> REGISTER 276 STATIC 277 STRUCT 278 TEMPLATE 279 THROW 280 TRY 281
%token <str> TYPEDEF 282 TYPENAME 283 UNION 284 USING 285 VIRTUAL 286 VOLATILE 287
%token <str> SCOPE 288 PTR_LPAREN 289 DECL_MACRO 290 IDENT 291 INTNUM 292 QUALNAME 293
%token <str> STRING 294
%token <str> ANDAND 295 ANDEQ 296 ARROW 297 ARROWSTAR 298 DEC 299 DIVEQ 300 EQEQ 301
%token <str> GE 302 INC 303 LE 304 SHL 305 SHLEQ 306 MINUSEQ 307 MODEQ 308 MULEQ 309
%token <str> NE 310 OREQ 311 OROR 312 PLUSEQ 313 SHR 314 SHREQ 315 XOREQ 316
%token <str> CASE 317 CONST_CAST 318 DEFAULT 319 DO 320 DYNAMIC_CAST 321 ELSE 322
%token <str> FALSE 323 FOR 324 IF 325 REINTERPRET_CAST 326 SIZEOF 327 STATIC_CAST 328
%token <str> SWITCH 329 THIS 330 TRUE 331 TYPEID 332 WHILE 333
%token <str> CHARLIT 334 DOTSTAR 335 ELLIPSIS 336 FLOATNUM 337 WHITE_SPACE 338
%token <str> '!' '%' '&' '(' ')' '*' '+' ',' '-' '/' ':' ';' '<' '=' '>' '[' ']' '^'
%token <str> '{' '|' '}' '~'
// After a conversion type, a type specifier ends the pointer operators.
%nonassoc CLASS STRUCT UNION ENUM TYPENAME CONST VOLATILE
%nonassoc PTR_SEQ_END
%type <str> translation_unit declaration_seq declaration block_declaration
%type <str> simple_declaration simple_decl_mark decl_elements_opt decl_elements decl_element
%type <str> storage_class_specifier function_specifier type_specifier cv_qualifier cv_seq
%type <str> init_declarator declarator_tail_opt mem_init_list name mem_initializer paren_open
%type <str> declarator ptr_operator direct_declarator param_list_mark exception_spec_opt
%type <str> array_bound declarator_id qualified_declarator_id unqualified_id
%type <str> operator_function_id operator_symbol conversion_function_id conversion_type_seq
%type <str> qualified_type_name ptr_operator_seq global_scope_opt nested_name nested_name_opt
%type <str> class_specifier class_head class_head_mark class_key_name class_key
%type <str> base_clause_opt base_specifier_list base_specifier base_access_opt
%type <str> access_specifier member_specification member_access member_declaration
%type <str> enum_specifier enum_head enum_mark enumerator_list_opt enumerator_list enumerator
%type <str> elaborated_type_specifier elaborated_class elaborated_enum function_definition
%type <str> function_body_mark function_try_mark function_try_block try_body_mark
%type <str> handler_seq handler handler_mark template_declaration template_head export_opt
%type <str> explicit_specialization explicit_instantiation namespace_definition
%type <str> unnamed_namespace_mark named_namespace_mark linkage_specification
%type <str> linkage_decl_mark linkage_block_mark namespace_alias_definition
%type <str> using_declaration using_directive asm_definition
%destructor { delete $$; } <str>
%start translation_unit
%expect 14
%expect-rr 7
%%
translation_unit : declaration_seq [3] ;
declaration_seq : declaration_seq declaration [150] | [151] ;
declaration : block_declaration [152] | namespace_definition [153] | linkage_specification [154]
    | function_definition [155] | template_declaration [156] | explicit_instantiation [157]
    | explicit_specialization [158] ;
block_declaration : DECL_MACRO ';' [149] | simple_declaration [159] | asm_definition [160]
    | namespace_alias_definition [161] | using_declaration [162] | using_directive [163] ;
simple_declaration : decl_elements_opt simple_decl_mark ';' [147] ;
simple_decl_mark : [148] ;
decl_elements_opt : [4] | decl_elements [215] ;
decl_elements : decl_elements decl_element [145] | decl_element [146] ;
decl_element : init_declarator [140] | ',' [141] | TYPEDEF [142] | FRIEND [143]
    | type_specifier [144] | storage_class_specifier [164] | function_specifier [165] ;
storage_class_specifier : MUTABLE [135] | EXTERN [136] | STATIC [137] | REGISTER [138]
    | AUTO [139] ;
function_specifier : EXPLICIT [132] | VIRTUAL [133] | INLINE [134] ;
type_specifier : class_specifier [166] | enum_specifier [167] | elaborated_type_specifier [168]
    | cv_qualifier [169] ;
cv_qualifier : VOLATILE [91] | CONST [92] ;
cv_seq : cv_seq cv_qualifier [93] | [94] ;
init_declarator : declarator '=' [103] | declarator declarator_tail_opt [104] ;
declarator_tail_opt : [16] | ':' mem_init_list [17] | ':' INTNUM [88] ;
mem_init_list : mem_init_list ',' mem_initializer [87] | mem_initializer [175] ;
name : IDENT '<' [62] | IDENT [217] ;
mem_initializer : global_scope_opt nested_name_opt IDENT [18]
    | global_scope_opt nested_name_opt name paren_open [86] ;
paren_open : '(' [176] | PTR_LPAREN [177] ;
declarator : ptr_operator declarator [102] | direct_declarator [211] ;
ptr_operator : '*' cv_seq [13] | global_scope_opt nested_name '*' cv_seq [14] | '&' [95] ;
direct_declarator : PTR_LPAREN declarator ')' [98] | direct_declarator array_bound [99]
    | direct_declarator '(' param_list_mark cv_seq exception_spec_opt [100]
    | declarator_id [174] ;
param_list_mark : [101] ;
exception_spec_opt : [15] | THROW paren_open [90] ;
array_bound : '[' [89] ;
declarator_id : global_scope_opt unqualified_id [96] | qualified_declarator_id [97] ;
qualified_declarator_id : global_scope_opt nested_name TEMPLATE unqualified_id [58]
    | global_scope_opt nested_name unqualified_id [59] ;
unqualified_id : '~' IDENT [57] | name [182] | operator_function_id [183]
    | conversion_function_id [184] ;
operator_function_id : OPERATOR operator_symbol [56] ;
operator_symbol : NEW [25] | DELETE [26] | DELETE '[' ']' [38] | NEW '[' ']' [39]
    | '[' ']' [40] | '(' ')' [41]
    | ',' [42] | '>' [43] | '<' [44] | '^' [45] | '|' [46] | '%' [47] | '/' [48] | '~' [49]
    | '!' [50] | '-' [51] | '+' [52] | '&' [53] | '*' [54] | '=' [55]
    | PLUSEQ [185] | MINUSEQ [186] | MULEQ [187] | DIVEQ [188] | MODEQ [189] | XOREQ [190]
    | ANDEQ [191] | OREQ [192] | SHLEQ [193] | SHREQ [194] | SHL [195] | SHR [196] | EQEQ [197]
    | NE [198] | LE [199] | GE [200] | ANDAND [201] | OROR [202] | INC [203] | DEC [204]
    | ARROW [205] | ARROWSTAR [206] ;
conversion_function_id : OPERATOR conversion_type_seq ptr_operator_seq [27] ;
conversion_type_seq : conversion_type_seq qualified_type_name [36]
    | conversion_type_seq type_specifier [37] | type_specifier [207]
    | qualified_type_name [208] ;
qualified_type_name : global_scope_opt nested_name_opt name [35] ;
ptr_operator_seq : %prec PTR_SEQ_END [28] | ptr_operator_seq ptr_operator [34] ;
global_scope_opt : [29] | SCOPE [33] ;
nested_name : nested_name QUALNAME SCOPE [31] | QUALNAME SCOPE [32] ;
nested_name_opt : [30] | nested_name [209] ;
class_specifier : class_head '{' member_specification '}' [85] ;
class_head : class_key_name class_head_mark base_clause_opt [83]
    | class_key base_clause_opt [84] ;
class_head_mark : [19] ;
class_key_name : class_key nested_name_opt name [123] ;
class_key : UNION [80] | STRUCT [81] | CLASS [82] ;
base_clause_opt : [20] | ':' base_specifier_list [21] ;
base_specifier_list : base_specifier_list ',' base_specifier [78] | base_specifier [79] ;
base_specifier : base_access_opt global_scope_opt nested_name_opt name [77] ;
base_access_opt : [22] | VIRTUAL [23] | access_specifier VIRTUAL [75]
    | VIRTUAL access_specifier [76] | access_specifier [210] ;
access_specifier : PRIVATE [72] | PROTECTED [73] | PUBLIC [74] ;
member_specification : member_specification member_access ':' [69]
    | member_specification member_declaration [70] | [71] ;
member_access : PRIVATE [66] | PROTECTED [67] | PUBLIC [68] ;
member_declaration : simple_declaration [178] | function_definition ';' [179]
    | using_declaration [180] | template_declaration [181] | function_definition [218] ;
enum_specifier : enum_head enum_mark '{' enumerator_list_opt '}' [130]
    | ENUM '{' enumerator_list_opt '}' [131] ;
enum_head : ENUM nested_name_opt IDENT [125] ;
enum_mark : [5] ;
enumerator_list_opt : [6] | enumerator_list ',' [213] | enumerator_list [214] ;
enumerator_list : enumerator_list ',' enumerator [129] | enumerator [170] ;
enumerator : IDENT '=' [128] | IDENT [212] ;
elaborated_type_specifier : TYPENAME global_scope_opt nested_name name [127]
    | elaborated_enum [171] | elaborated_class [172] ;
elaborated_class : class_key_name [8] | class_key SCOPE nested_name_opt IDENT [124] ;
elaborated_enum : enum_head [7] | ENUM SCOPE nested_name_opt IDENT [126] ;
function_definition : decl_elements function_try_mark function_try_block [109]
    | decl_elements function_body_mark '{' [110] ;
function_body_mark : [10] ;
function_try_mark : [11] ;
function_try_block : TRY declarator_tail_opt '{' try_body_mark handler_seq [12] ;
try_body_mark : [108] ;
handler_seq : handler_seq handler [107] | handler [173] ;
handler : CATCH '(' handler_mark '{' [105] ;
handler_mark : [106] ;
template_declaration : template_head declaration [65] ;
template_head : export_opt TEMPLATE '<' [64] ;
export_opt : [24] | EXPORT [63] ;
explicit_specialization : export_opt TEMPLATE '<' '>' declaration [60] ;
explicit_instantiation : export_opt TEMPLATE declaration [61] ;
namespace_definition : NAMESPACE '{' unnamed_namespace_mark declaration_seq '}' [114]
    | NAMESPACE IDENT '{' named_namespace_mark declaration_seq '}' [116] ;
unnamed_namespace_mark : [115] ;
named_namespace_mark : [117] ;
linkage_specification : EXTERN STRING linkage_decl_mark declaration [111]
    | EXTERN STRING '{' linkage_block_mark declaration_seq '}' [112] ;
linkage_decl_mark : [9] ;
linkage_block_mark : [113] ;
namespace_alias_definition : NAMESPACE IDENT '=' global_scope_opt nested_name_opt IDENT ';' [121] ;
using_declaration : USING global_scope_opt nested_name_opt unqualified_id ';' [119]
    | USING TYPENAME global_scope_opt nested_name unqualified_id ';' [120] ;
using_directive : USING NAMESPACE global_scope_opt nested_name_opt IDENT ';' [118] ;
asm_definition : ASM '(' STRING ')' ';' [122] ;
%%
