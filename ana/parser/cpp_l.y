// Declarations of preprocessed C/C++ code. Bodies, initialisers, bounds, template
// arguments, parameter lists and exception lists are not parsed here.
%name cpp
%base cpp_parse_base
%scanner cpp_scan
%token_value token_value_global
%code requires {
class gPString;
class gStrList;
class gCppDecl;
class gCppDeclElem;
class gCppDcltor;
class gBaseSpec;
class gBaseClause;
}
%code header {
#include "cpp_parse_base.h"
#include "cpp_scan.h"
}
%{
#include <memory>
#include <string>
#include <utility>

#include "ana/cppdecl.h"
#include "ana/names.h"
#include "ana/classhier.h"

namespace {

// Every action takes ownership of its values first, so that a collection that throws
// releases them.
template <class T>
std::unique_ptr<T> own(T* p) { return std::unique_ptr<T>(p); }
template <class T>
cRef<T> own_ref(T* p) { return cRef<T>(p); }
// Hands one reference of r's object to a stack value.
template <class T>
T* hand(const cRef<T>& r) {
    if (r)
        r->incref();
    return r.get();
}
gPString* str(std::string s) { return new gPString(std::move(s)); }
// a with b appended in a's own buffer, so that a long list grows without copies.
gPString* appended(std::unique_ptr<gPString> a, const std::string& b) {
    if (!a)
        return str(b);
    *a += b;
    return a.release();
}
// At namespace scope, so that txt needs no guard and goes inline. Not constinit: clang 14
// does not take libstdc++ 12's string as a constant.
const std::string no_text;
const std::string& txt(const gString* s) { return s ? *s : no_text; }
// A token's text as a list entry: the token's own string, no copy.
cRef<gString> entry(std::unique_ptr<gPString> s) {
    return s ? cRef<gString>(s.release()) : cRef<gString>(new gString);
}
std::string join(const gStrList* l, const char* sep) {
    std::string out;
    if (!l)
        return out;
    for (auto it = l->begin(); it != l->end(); ++it) {
        if (it != l->begin())
            out += sep;
        out += **it;
    }
    return out;
}
// G, then N joined with "::" and a closing "::" when N has parts, then x.
std::string qualified(const gString* g, const gStrList* n, const std::string& x) {
    std::string out = txt(g) + join(n, "::");
    if (n && !n->empty())
        out += "::";
    return out + x;
}
std::string norm(std::string s) {
    gString g(std::move(s));
    g.wsp_norm();
    return std::move(static_cast<std::string&>(g));
}

}  // namespace
%}
%union {
    gPString* str;
    gStrList* list;
    gCppDecl* decl;
    gCppDeclElem* elem;
    gCppDcltor* dcl;
    gBaseSpec* spec;
    gBaseClause* clause;
    int num;
}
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
// "final" before '{' or ':': after a class name it marks the class, elsewhere it is a name.
%token <str> FINAL 339
// The three-way comparison "<=>": one token, so that "operator<=>" is one operator name.
%token <str> SPACESHIP 340
// "static_assert" and "_Static_assert": a declaration that declares nothing.
%token <str> STATIC_ASSERT 341
// The "{" of a definition in the old style of C, after its parameter declarations
// ("int f(a) int a; { ... }"): the scanner gives it only right after such a declaration.
%token <str> OLD_STYLE_BODY 342
%token <str> '!' '%' '&' '(' ')' '*' '+' ',' '-' '/' ':' ';' '<' '=' '>' '[' ']' '^'
%token <str> '{' '|' '}' '~'
// After a conversion type, a type specifier ends the pointer operators.
%nonassoc CLASS STRUCT UNION ENUM TYPENAME CONST VOLATILE
%nonassoc PTR_SEQ_END
%type <num> translation_unit simple_decl_mark class_head_mark base_access_opt access_specifier enum_mark function_body_mark function_try_mark
%type <num> unnamed_namespace_mark named_namespace_mark linkage_decl_mark linkage_block_mark
%type <list> qualified_declarator_id nested_name nested_name_opt class_key_name enum_head
%type <str> declaration_seq declaration block_declaration simple_declaration type_specifier cv_qualifier cv_seq declarator_tail_opt mem_init_list
%type <str> name mem_initializer paren_open ptr_operator param_list_mark ref_qualifier_opt exception_spec_opt array_bound unqualified_id
%type <str> operator_function_id operator_symbol conversion_function_id conversion_type_seq qualified_type_name ptr_operator_seq global_scope_opt class_specifier
%type <str> class_head class_key member_list member_access member_declaration enum_specifier enumerator_list_opt enumerator_list
%type <str> enumerator elaborated_type_specifier elaborated_class elaborated_enum function_definition function_try_block try_body_mark handler_seq
%type <str> handler handler_mark template_declaration template_head export_opt explicit_specialization explicit_instantiation namespace_definition
%type <str> linkage_block namespace_alias_definition using_declaration using_directive asm_definition
%type <str> static_assertion static_assert_args old_style_body
%type <decl> decl_elements_opt decl_elements
%type <elem> decl_element storage_class_specifier function_specifier
%type <dcl> init_declarator declarator direct_declarator declarator_id
%type <clause> base_clause_opt base_specifier_list
%type <spec> base_specifier
%destructor { delete $$; } <str>
%destructor { delete $$; } <list>
%destructor { delete $$; } <decl>
%destructor { own_ref($$); } <elem>
%destructor { own_ref($$); } <dcl>
%destructor { own_ref($$); } <spec>
%destructor { own_ref($$); } <clause>
%start translation_unit
// After a function's parameters and qualifiers, '&' and "&&" are its ref-qualifier (2).
// After a class key and a name, "::" goes on with the class's name (1).
%expect 19
// After "class N" the class head's mark wins over the elaborated name on ':', '{' and FINAL.
%expect-rr 9
%%

translation_unit : declaration_seq [3] { own($1); $$ = 0; } ;
declaration_seq
    : declaration_seq declaration [150] { auto l = own($1); auto d = own($2); $$ = appended(std::move(l), txt(d.get())); }
    | [151] { $$ = str(""); }
    ;
declaration : block_declaration [152] | namespace_definition [153] | linkage_block [154]
    | function_definition [155] | template_declaration [156] | explicit_instantiation [157]
    | explicit_specialization [158] | old_style_body [230] ;
old_style_body : OLD_STYLE_BODY [231] { own($1); old_style_body(); $$ = str(""); } ;
block_declaration
    : DECL_MACRO ';' [149] { auto m = own($1); own($2); $$ = str(txt(m.get()) + ";\n"); }
    // A declaration macro with a body of its own ("MATCHER(IsEmpty, "is empty") { ... }").
    | DECL_MACRO '{' [236] { auto m = own($1); own($2); skip_balanced('{', '}', false); $$ = str(txt(m.get()) + " { }\n"); }
    | simple_declaration [159] | asm_definition [160] | static_assertion [226]
    | namespace_alias_definition [161] | using_declaration [162] | using_directive [163] ;
simple_declaration
    : decl_elements_opt simple_decl_mark ';' [147]
      { auto d = own($1); own($3); gString t = record_declaration(*d, $2, false); t += ";\n"; $$ = str(std::move(t)); }
    ;
simple_decl_mark : [148] { $$ = line(); } ;
decl_elements_opt : [4] { $$ = new gCppDecl; } | decl_elements [215] ;
decl_elements
    : decl_elements decl_element [145] { auto d = own($1); auto e = own_ref($2); d->add(e); $$ = d.release(); }
    // No declaration starts with a comma: one there follows braces read as a body, a member
    // initialiser in braces ("S() : B{a}, n(a) { }").
    | decl_element [146]
      {
          auto e = own_ref($1);
          if (e->is_separator()) {
              report_leading_comma();
              abort_parse();
          }
          $$ = new gCppDecl(e);
      }
    ;
decl_element
    : init_declarator [140] { $$ = $1; }
    | ',' [141] { own($1); $$ = new gCppDcltorSep(static_cast<cpp_scan_base*>(scanner())->comma_line()); }
    | TYPEDEF [142] { own($1); $$ = new gCppSFDSpec(256); }
    | FRIEND [143] { own($1); $$ = new gCppSFDSpec(512); }
    | type_specifier [144] { auto t = own($1); $$ = new gCppTypeSpec(t ? gString(std::move(*t)) : gString()); }
    | storage_class_specifier [164] | function_specifier [165] ;
storage_class_specifier
    : MUTABLE [135] { own($1); $$ = new gCppSFDSpec(16); }
    | EXTERN [136] { own($1); $$ = new gCppSFDSpec(8); }
    | STATIC [137] { own($1); $$ = new gCppSFDSpec(4); }
    | REGISTER [138] { own($1); $$ = new gCppSFDSpec(2); }
    | AUTO [139] { own($1); $$ = new gCppSFDSpec(1); }
    ;
function_specifier
    : EXPLICIT [132] { own($1); $$ = new gCppSFDSpec(128); }
    | VIRTUAL [133] { own($1); $$ = new gCppSFDSpec(64); }
    | INLINE [134] { own($1); $$ = new gCppSFDSpec(32); }
    ;
type_specifier : class_specifier [166] | enum_specifier [167] | elaborated_type_specifier [168]
    | cv_qualifier [169] ;
cv_qualifier : VOLATILE [91] { own($1); $$ = str("volatile "); } | CONST [92] { own($1); $$ = str("const "); } ;
cv_seq
    : cv_seq cv_qualifier [93] { auto a = own($1); auto b = own($2); $$ = appended(std::move(a), txt(b.get())); }
    | [94] { $$ = str(""); }
    ;
init_declarator
    : declarator '=' [103]
      { auto d = own_ref($1); own($2); std::string init = norm(skip_until(gString(",;"))); d->mark_tail(); d->text_ref() += " = " + init; $$ = hand(d); }
    | declarator declarator_tail_opt [104]
      { auto d = own_ref($1); auto t = own($2); if (!d->is_function()) d->mark_tail(); d->text_ref() += txt(t.get()); $$ = hand(d); }
    ;
declarator_tail_opt
    : [16] { $$ = str(""); }
    | ':' mem_init_list [17]
      { own($1); auto l = own($2); std::string t = txt(l.get()); $$ = str(!t.empty() && t.back() == ')' ? std::string() : " : " + t); }
    | ':' INTNUM [88] { own($1); auto n = own($2); $$ = str(" : " + txt(n.get())); }
    ;
mem_init_list
    : mem_init_list ',' mem_initializer [87] { auto a = own($1); own($2); auto b = own($3); $$ = appended(std::move(a), ", " + txt(b.get())); }
    | mem_initializer [175] ;
name
    : IDENT '<' [62] { auto i = own($1); own($2); std::string args = norm(skip_balanced('<', '>')); $$ = str(txt(i.get()) + "<" + args); }
    | IDENT [217] ;
mem_initializer
    : global_scope_opt nested_name_opt IDENT [18]
      { auto g = own($1); auto n = own($2); auto i = own($3); $$ = str(qualified(g.get(), n.get(), txt(i.get()))); }
    | global_scope_opt nested_name_opt name paren_open [86]
      { auto g = own($1); auto n = own($2); auto i = own($3); own($4); std::string args = norm(skip_balanced('(', ')')); $$ = str(qualified(g.get(), n.get(), txt(i.get())) + "(" + args); }
    ;
paren_open : '(' [176] | PTR_LPAREN [177] ;
declarator
    : ptr_operator declarator [102] { auto p = own($1); auto d = own_ref($2); d->text_ref() = gString(txt(p.get()) + d->text_ref()); $$ = hand(d); }
    | direct_declarator [211] ;
ptr_operator
    : '*' cv_seq [13] { own($1); auto c = own($2); $$ = str("*" + txt(c.get())); }
    | global_scope_opt nested_name '*' cv_seq [14]
      { auto g = own($1); auto n = own($2); own($3); auto c = own($4); $$ = str(txt(g.get()) + join(n.get(), "::") + ":: *" + txt(c.get())); }
    | '&' [95] { own($1); $$ = str("&"); }
    // An rvalue reference ("B && b"): the scanner reads the two as one token.
    | ANDAND [224] { own($1); $$ = str("&&"); }
    ;
direct_declarator
    : PTR_LPAREN declarator ')' [98] { own($1); auto d = own_ref($2); own($3); d->text_ref() = gString("(" + d->text_ref() + ")"); $$ = hand(d); }
    // A name in parentheses after a pointer or a type specifier ("struct x *(mk)(int)"); after
    // a plain word the parenthesis opens that word's parameter list.
    | '(' declarator ')' [225] { own($1); auto d = own_ref($2); own($3); d->text_ref() = gString("(" + d->text_ref() + ")"); $$ = hand(d); }
    | direct_declarator array_bound [99] { auto d = own_ref($1); auto b = own($2); d->text_ref() += txt(b.get()); $$ = hand(d); }
    | direct_declarator '(' param_list_mark cv_seq ref_qualifier_opt exception_spec_opt [100]
      {
          auto d = own_ref($1); own($2); auto p = own($3); auto c = own($4); auto r = own($5); auto e = own($6);
          if (d->is_function())
              d->second_parameter_list();
          std::string t = "(" + txt(p.get());
          if (!txt(c.get()).empty())
              t += " " + txt(c.get());
          if (!txt(r.get()).empty())
              t += " " + txt(r.get());
          if (!txt(e.get()).empty())
              t += " " + txt(e.get());
          d->text_ref() += t;
          d->set_function(true);
          std::string list = txt(p.get());
          if (!list.empty() && list.back() == ')')
              list.pop_back();
          d->set_parameters(gString(list), parameters_line_);
          $$ = hand(d);
      }
    | declarator_id [174] ;
param_list_mark : [101] { $$ = str(norm(skip_balanced('(', ')'))); parameters_line_ = line(); } ;
// A member function's ref-qualifier ("int get() const &;", "int take() &&;").
ref_qualifier_opt
    : [233] { $$ = str(""); }
    | '&' [234] { own($1); $$ = str("&"); }
    | ANDAND [235] { own($1); $$ = str("&&"); }
    ;
exception_spec_opt
    : [15] { $$ = str(""); }
    | THROW paren_open [90] { own($1); own($2); std::string t = norm(skip_balanced('(', ')')); $$ = str("throw (" + t); }
    ;
array_bound : '[' [89] { own($1); std::string t = norm(skip_balanced('[', ']')); $$ = str("[" + t); } ;
declarator_id
    : global_scope_opt unqualified_id [96]
      {
          auto g = own($1); auto u = own($2);
          gString t(txt(g.get()) + txt(u.get()));
          gStrList parts;
          parts.push_back(entry(std::move(g)));
          parts.push_back(entry(std::move(u)));
          $$ = new gCppDcltor(std::move(parts), std::move(t));
          $$->set_name_line(line());
      }
    | FINAL [220]
      {
          own($1);
          gStrList parts;
          parts.push_back(gString());
          parts.push_back(gString("final"));
          $$ = new gCppDcltor(std::move(parts), gString("final"));
      }
    | qualified_declarator_id [97]
      {
          auto l = own($1);
          std::string t;
          for (auto it = l->begin(); it != l->end(); ++it) {
              if (it != l->begin() && it != std::next(l->begin()))
                  t += "::";
              t += **it;
          }
          $$ = new gCppDcltor(std::move(*l), gString(std::move(t)));
          $$->set_name_line(line());
      }
    ;
qualified_declarator_id
    : global_scope_opt nested_name TEMPLATE unqualified_id [58]
      { auto g = own($1); auto n = own($2); own($3); auto u = own($4); n->push_front(entry(std::move(g))); n->push_back(gString("template " + txt(u.get()))); $$ = n.release(); }
    | global_scope_opt nested_name unqualified_id [59]
      { auto g = own($1); auto n = own($2); auto u = own($3); n->push_front(entry(std::move(g))); n->push_back(entry(std::move(u))); $$ = n.release(); }
    ;
unqualified_id
    : '~' IDENT [57] { own($1); auto i = own($2); $$ = str("~" + txt(i.get())); }
    | name [182] | operator_function_id [183] | conversion_function_id [184] ;
operator_function_id
    : OPERATOR operator_symbol [56] { own($1); auto o = own($2); $$ = str("operator" + txt(o.get())); }
    // A literal operator ('operator"" _km'): one name, without the blanks.
    | OPERATOR STRING IDENT [222] { own($1); auto s = own($2); auto i = own($3); $$ = str("operator" + txt(s.get()) + txt(i.get())); }
    ;
operator_symbol
    : NEW [25] { own($1); $$ = str(" new"); }
    | DELETE [26] { own($1); $$ = str(" delete"); }
    | DELETE '[' ']' [38] { own($1); own($2); own($3); $$ = str(" delete[]"); }
    | NEW '[' ']' [39] { own($1); own($2); own($3); $$ = str(" new[]"); }
    | '[' ']' [40] { own($1); own($2); $$ = str("[]"); }
    | '(' ')' [41] { own($1); own($2); $$ = str("()"); }
    | ',' [42] { own($1); $$ = str(","); }
    | '>' [43] { own($1); $$ = str(">"); }
    | '<' [44] { own($1); $$ = str("<"); }
    | '^' [45] { own($1); $$ = str("^"); }
    | '|' [46] { own($1); $$ = str("|"); }
    | '%' [47] { own($1); $$ = str("%"); }
    | '/' [48] { own($1); $$ = str("/"); }
    | '~' [49] { own($1); $$ = str("~"); }
    | '!' [50] { own($1); $$ = str("!"); }
    | '-' [51] { own($1); $$ = str("-"); }
    | '+' [52] { own($1); $$ = str("+"); }
    | '&' [53] { own($1); $$ = str("&"); }
    | '*' [54] { own($1); $$ = str("*"); }
    | '=' [55] { own($1); $$ = str("="); }
    | PLUSEQ [185] | MINUSEQ [186] | MULEQ [187] | DIVEQ [188] | MODEQ [189] | XOREQ [190]
    | ANDEQ [191] | OREQ [192] | SHLEQ [193] | SHREQ [194] | SHL [195] | SHR [196] | EQEQ [197]
    | NE [198] | LE [199] | GE [200] | ANDAND [201] | OROR [202] | INC [203] | DEC [204]
    | ARROW [205] | ARROWSTAR [206] | SPACESHIP [221] ;
conversion_function_id
    : OPERATOR conversion_type_seq ptr_operator_seq [27]
      { own($1); auto t = own($2); auto p = own($3); $$ = str("operator " + txt(t.get()) + txt(p.get())); }
    ;
conversion_type_seq
    : conversion_type_seq qualified_type_name [36] { auto a = own($1); auto b = own($2); $$ = str(txt(a.get()) + " " + txt(b.get())); }
    | conversion_type_seq type_specifier [37] { auto a = own($1); auto b = own($2); $$ = str(txt(a.get()) + " " + txt(b.get())); }
    | type_specifier [207] | qualified_type_name [208] ;
qualified_type_name
    : global_scope_opt nested_name_opt name [35]
      { auto g = own($1); auto n = own($2); auto x = own($3); $$ = str(qualified(g.get(), n.get(), txt(x.get()))); }
    ;
ptr_operator_seq
    : %prec PTR_SEQ_END [28] { $$ = str(""); }
    | ptr_operator_seq ptr_operator [34] { auto a = own($1); auto b = own($2); $$ = appended(std::move(a), txt(b.get())); }
    ;
global_scope_opt : [29] { $$ = str(""); } | SCOPE [33] { own($1); $$ = str("::"); } ;
nested_name
    : nested_name QUALNAME SCOPE [31] { auto l = own($1); auto q = own($2); own($3); l->push_back(entry(std::move(q))); $$ = l.release(); }
    | QUALNAME SCOPE [32] { auto q = own($1); own($2); $$ = new gStrList(entry(std::move(q))); }
    ;
nested_name_opt : [30] { $$ = new gStrList; } | nested_name [209] ;
class_specifier
    : class_head '{' member_list '}' [85]
      { auto h = own($1); own($2); auto m = own($3); own($4); leave_class(); $$ = str(txt(h.get()) + "{\n\n" + txt(m.get()) + "\n}"); }
    ;
class_head
    : class_key_name class_head_mark base_clause_opt [83]
      { auto k = own($1); auto c = own_ref($3); $$ = str(record_class(*k, $2, c, false)); }
    | class_key_name class_head_mark FINAL base_clause_opt [219]
      { auto k = own($1); own($3); auto c = own_ref($4); $$ = str(record_class(*k, $2, c, true)); }
    | class_key base_clause_opt [84]
      {
          auto k = own($1); auto c = own_ref($2);
          default_base_access(*c, gString(txt(k.get())));
          enter_unnamed_class(gString(txt(k.get())));
          $$ = str(txt(k.get()) + std::string(c->decl_text()));
      }
    ;
class_head_mark : [19] { $$ = line(); } ;
class_key_name
    : class_key nested_name_opt name [123]
      { auto k = own($1); auto n = own($2); auto x = own($3); n->push_front(entry(std::move(k))); n->push_back(entry(std::move(x))); $$ = n.release(); }
    // A class nested in a class template, named with the template's arguments ("struct A<T>::B").
    | class_key_name SCOPE nested_name_opt name [237]
      {
          auto l = own($1); own($2); auto n = own($3); auto x = own($4);
          for (auto it = n->begin(); it != n->end(); ++it)
              l->push_back(*it);
          l->push_back(entry(std::move(x)));
          $$ = l.release();
      }
    ;
class_key
    : UNION [80] { own($1); $$ = str("union "); }
    | STRUCT [81] { own($1); $$ = str("struct "); }
    | CLASS [82] { own($1); $$ = str("class "); }
    ;
base_clause_opt : [20] { $$ = new gBaseClause; } | ':' base_specifier_list [21] { own($1); $$ = $2; } ;
base_specifier_list
    : base_specifier_list ',' base_specifier [78] { auto l = own_ref($1); own($2); auto b = own_ref($3); l->specs.push_back(*b); $$ = hand(l); }
    | base_specifier [79] { auto b = own_ref($1); cRef<gBaseClause> l(new gBaseClause); l->specs.push_back(*b); $$ = hand(l); }
    ;
base_specifier
    : base_access_opt global_scope_opt nested_name_opt name [77]
      { auto g = own($2); auto n = own($3); auto x = own($4); $$ = new gBaseSpec(gString(qualified(g.get(), n.get(), txt(x.get()))), $1); }
    ;
base_access_opt
    // Without an access word the class key decides (default_base_access).
    : [22] { $$ = 0; }
    | VIRTUAL [23] { own($1); $$ = 8; }
    | access_specifier VIRTUAL [75] { own($2); $$ = $1 | 8; }
    | VIRTUAL access_specifier [76] { own($1); $$ = $2 | 8; }
    | access_specifier [210] ;
access_specifier
    : PRIVATE [72] { own($1); $$ = 4; }
    | PROTECTED [73] { own($1); $$ = 2; }
    | PUBLIC [74] { own($1); $$ = 1; }
    ;
member_list
    : member_list member_access ':' [69] { auto a = own($1); auto b = own($2); own($3); $$ = appended(std::move(a), txt(b.get())); }
    | member_list member_declaration [70] { auto a = own($1); auto b = own($2); $$ = appended(std::move(a), txt(b.get())); }
    | [71] { $$ = str(""); }
    ;
member_access
    : PRIVATE [66] { own($1); current_access_ = gString("private"); $$ = str("\nprivate:\n"); }
    | PROTECTED [67] { own($1); current_access_ = gString("protected"); $$ = str("\nprotected:\n"); }
    | PUBLIC [68] { own($1); current_access_ = gString("public"); $$ = str("\npublic:\n"); }
    ;
member_declaration : simple_declaration [178] | function_definition ';' [179] | static_assertion [227]
    | using_declaration [180] | template_declaration [181] | function_definition [218]
    | old_style_body [232] ;
enum_specifier
    : enum_head enum_mark '{' enumerator_list_opt '}' [130]
      { auto h = own($1); own($3); auto l = own($4); own($5); $$ = str(record_enum(*h, $2, gString(txt(l.get())))); }
    | ENUM enum_mark '{' enumerator_list_opt '}' [131]
      { own($1); own($3); auto l = own($4); own($5); unnamed_enum_line_ = $2; $$ = str("enum { " + txt(l.get()) + " }"); }
    ;
enum_head : ENUM nested_name_opt IDENT [125] { own($1); auto n = own($2); auto i = own($3); n->push_back(entry(std::move(i))); $$ = n.release(); } ;
enum_mark : [5] { $$ = line(); } ;
enumerator_list_opt : [6] { $$ = str(""); } | enumerator_list ',' [213] | enumerator_list [214] ;
enumerator_list
    : enumerator_list ',' enumerator [129] { auto a = own($1); own($2); auto b = own($3); $$ = appended(std::move(a), ", " + txt(b.get())); }
    | enumerator [170] ;
enumerator
    : IDENT '=' [128] { auto i = own($1); own($2); note_enumerator(); std::string v = norm(skip_until(gString(",}"))); $$ = str(txt(i.get()) + " = " + v); }
    | IDENT [212] { note_enumerator(); $$ = $1; } ;
elaborated_type_specifier
    : TYPENAME global_scope_opt nested_name name [127]
      { own($1); auto g = own($2); auto n = own($3); auto x = own($4); $$ = str("typename " + txt(g.get()) + join(n.get(), "::") + "::" + txt(x.get())); }
    | elaborated_enum [171] | elaborated_class [172] ;
elaborated_class
    : class_key_name [8]
      {
          auto l = own($1);
          std::string t;
          for (auto it = l->begin(); it != l->end(); ++it) {
              if (it != l->begin() && it != std::next(l->begin()))
                  t += "::";
              t += **it;
          }
          elaborated_ = gString(t);
          $$ = str(t);
      }
    | class_key SCOPE nested_name_opt IDENT [124]
      { auto k = own($1); own($2); auto n = own($3); auto i = own($4); elaborated_ = gString(txt(k.get()) + "::" + qualified(nullptr, n.get(), txt(i.get()))); $$ = str(std::string(elaborated_)); }
    ;
elaborated_enum
    : enum_head [7] { auto l = own($1); elaborated_ = gString("enum " + join(l.get(), "::")); $$ = str(std::string(elaborated_)); }
    | ENUM SCOPE nested_name_opt IDENT [126]
      { own($1); own($2); auto n = own($3); auto i = own($4); std::string t = "enum ::" + join(n.get(), "::"); if (!n->empty()) t += "::"; elaborated_ = gString(t + txt(i.get())); $$ = str(std::string(elaborated_)); }
    ;
function_definition
    : decl_elements function_try_mark function_try_block [109]
      { auto d = own($1); auto b = own($3); gString t = record_declaration(*d, $2, true, body_end_line_); $$ = str(t + "\n" + txt(b.get())); }
    | decl_elements function_body_mark '{' [110]
      {
          auto d = own($1); own($3);
          // Outside a class the text of a definition is never shown.
          std::string body = skip_balanced('{', '}', in_class());
          gString t = record_declaration(*d, $2, true, body_end_line_);
          $$ = str(t + "\n{\n" + body + "\n");
      }
    ;
function_body_mark : [10] { $$ = line(); } ;
function_try_mark : [11] { $$ = line(); } ;
function_try_block
    : TRY declarator_tail_opt '{' try_body_mark handler_seq [12]
      { own($1); auto t = own($2); own($3); auto b = own($4); auto h = own($5); $$ = str("try" + txt(t.get()) + "\n{\n" + txt(b.get()) + "\n" + txt(h.get())); }
    ;
try_body_mark : [108] { $$ = str(skip_balanced('{', '}', in_class())); } ;
handler_seq
    : handler_seq handler [107] { auto a = own($1); auto b = own($2); $$ = appended(std::move(a), txt(b.get())); }
    | handler [173] ;
handler
    : CATCH '(' handler_mark '{' [105]
      { own($1); own($2); auto m = own($3); own($4); std::string body = skip_balanced('{', '}', in_class()); $$ = str(txt(m.get()) + " {" + body + "\n"); }
    ;
handler_mark : [106] { $$ = str("catch (" + norm(skip_balanced('(', ')'))); } ;
// A head that its declaration left unread is no later template's.
template_declaration : template_head declaration [65] { auto h = own($1); auto d = own($2); template_prefix(gString()); $$ = str(txt(h.get()) + txt(d.get())); } ;
template_head
    : export_opt TEMPLATE '<' [64]
      {
          auto e = own($1); own($2); own($3);
          std::string t = txt(e.get()) + "template<" + norm(skip_balanced('<', '>')) + " ";
          // A member template defined outside its class templates writes their heads first.
          template_prefix(gString(template_prefix() + t));
          $$ = str(t);
      }
    ;
export_opt
    : [24] { $$ = str(""); } | EXPORT [63] { own($1); $$ = str("export "); }
    ;
explicit_specialization
    : export_opt TEMPLATE '<' '>' declaration [60] { own($1); own($2); own($3); own($4); auto d = own($5); $$ = str("template<> " + txt(d.get())); }
    ;
explicit_instantiation
    : export_opt TEMPLATE declaration [61] { own($1); own($2); auto d = own($3); $$ = str("template " + txt(d.get())); }
    // An explicit instantiation declaration ("extern template class X<int>;").
    | EXTERN TEMPLATE declaration [223] { own($1); own($2); auto d = own($3); $$ = str("template " + txt(d.get())); }
    ;
namespace_definition
    : NAMESPACE '{' unnamed_namespace_mark declaration_seq '}' [114]
      { own($1); own($2); auto l = own($4); own($5); block_closes(); leave_scope(); close_unnamed_namespace(); $$ = str("namespace {\n\n" + txt(l.get()) + "\n}\n"); }
    | NAMESPACE IDENT '{' named_namespace_mark declaration_seq '}' [116]
      { own($1); auto i = own($2); own($3); auto l = own($5); own($6); block_closes(); leave_scope(); $$ = str("namespace " + txt(i.get()) + " {\n\n" + txt(l.get()) + "\n}\n"); }
    ;
unnamed_namespace_mark : [115] { open_namespace(gStrList()); $$ = 0; } ;
named_namespace_mark : [117] { open_namespace(gStrList(gString(txt($<str>-1)))); $$ = 0; } ;
linkage_block
    : EXTERN STRING linkage_decl_mark declaration [111]
      { own($1); auto s = own($2); auto d = own($4); pop_linkage(); $$ = str("extern " + txt(s.get()) + " " + txt(d.get())); }
    | EXTERN STRING '{' linkage_block_mark declaration_seq '}' [112]
      { own($1); auto s = own($2); own($3); auto l = own($5); own($6); block_closes(); pop_linkage(); $$ = str("extern " + txt(s.get()) + " {\n\n" + txt(l.get()) + "\n}\n"); }
    ;
linkage_decl_mark : [9] { push_linkage(gString(txt($<str>0))); $$ = 0; } ;
linkage_block_mark : [113] { open_linkage_block(gString(txt($<str>-1))); $$ = 0; } ;
namespace_alias_definition
    : NAMESPACE IDENT '=' global_scope_opt nested_name_opt IDENT ';' [121]
      { own($1); auto a = own($2); own($3); auto g = own($4); auto n = own($5); auto i = own($6); own($7); $$ = str("namespace " + txt(a.get()) + " = " + qualified(g.get(), n.get(), txt(i.get())) + ";\n"); }
    ;
using_declaration
    : USING global_scope_opt nested_name_opt unqualified_id ';' [119]
      { own($1); auto g = own($2); auto n = own($3); auto u = own($4); own($5); note_using(qualified(g.get(), n.get(), txt(u.get())), false); $$ = str("using " + qualified(g.get(), n.get(), txt(u.get())) + ";\n"); }
    | USING TYPENAME global_scope_opt nested_name unqualified_id ';' [120]
      { own($1); own($2); auto g = own($3); auto n = own($4); auto u = own($5); own($6); $$ = str("using typename " + txt(g.get()) + join(n.get(), "::") + "::" + txt(u.get()) + ";\n"); }
    ;
using_directive
    : USING NAMESPACE global_scope_opt nested_name_opt IDENT ';' [118]
      { own($1); own($2); auto g = own($3); auto n = own($4); auto i = own($5); own($6); note_using(qualified(g.get(), n.get(), txt(i.get())), true); $$ = str("using namespace " + qualified(g.get(), n.get(), txt(i.get())) + ";\n"); }
    ;
// No element, so a comment before it is its own, as one before "struct X;" is.
static_assertion
    : STATIC_ASSERT simple_decl_mark paren_open static_assert_args ';' [228]
      { own($1); own($3); own($4); own($5); no_element_.get(infile().opath()).set($2, 2); $$ = str(""); }
    ;
static_assert_args : [229] { skip_balanced('(', ')', false); $$ = str(""); } ;
asm_definition
    : ASM '(' STRING ')' ';' [122] { own($1); own($2); auto s = own($3); own($4); own($5); $$ = str("\nasm(" + txt(s.get()) + ");\n"); }
    ;
%%
