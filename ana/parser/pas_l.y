// Declarations of preprocessed Pascal/Delphi code: the outline of a program or unit with its
// sections, routine headings and class types. Statement parts, record bodies, constant
// values, array bounds and inline code are collected as text, not parsed.
%name pas
%base pas_parse_base
%scanner pas_scan
%token_value pas_token_value
%code requires {
class gPString;
class gStrList;
class gPasParamList;
class gBaseSpec;
struct gPasRoutine;
}
%code header {
#include "pas_parse_base.h"
#include "pas_scan.h"
}
%{
#include <memory>
#include <string>
#include <utility>

namespace {

// The word before an operator's name in its text: a symbol's name holds it already.
gString operator_keyword(const std::string& name) {
    return gString(name.rfind("operator", 0) == 0 ? "" : "operator ");
}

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
// An empty optional part may be a null value: its readers take it through txt.
const std::string& txt(const gString* s) {
    static const std::string none;
    return s ? *s : none;
}
// A token's text as a list entry: the token's own string, no copy.
cRef<gString> entry(std::unique_ptr<gPString> s) {
    return s ? cRef<gString>(s.release()) : cRef<gString>(new gString);
}
std::string join(const gStrList* l, const char* sep) {
    return l ? std::string(l->make_string(gString(sep))) : std::string();
}
std::string norm(std::string s) {
    gString g(std::move(s));
    g.wsp_norm();
    return std::move(static_cast<std::string&>(g));
}
// "(" + the parameter texts + ")", nothing without parameters.
std::string param_text(const gPasParamList* p) {
    std::string t = p ? std::string(p->decl_text()) : std::string();
    return t.empty() ? t : "(" + t + ")";
}
// A directive word read as a name, spelled as written. The tables reduce each such rule in a
// state of its own that reads no look-ahead, so the scanner's text still is the word's own;
// should a look-ahead have been read all the same, the word stands in lower case.
template <class Parser>
gPString* spelled(const char* word, Parser& p) {
    const char* text = p.lookahead() < 0 ? p.scanner()->text() : nullptr;
    if (text) {
        std::size_t i = 0;
        for (; word[i] && text[i]; ++i) {
            const char c = text[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i])
                break;
        }
        if (!word[i] && !text[i])
            return str(text);
    }
    return str(word);
}
// One parameter per name of the group.
gPasParamList* make_group(const gStrList& names, const std::string& type, int mode) {
    auto list = new gPasParamList;
    for (const auto& n : names)
        list->push_back(cRef<gPasParam>(new gPasParam(*n, gString(type), mode)));
    return list;
}

}  // namespace
%}
%union {
    gPString* str;
    gStrList* list;
    gPasParamList* params;
    gBaseSpec* spec;
    gPasRoutine* routine;
    int num;
}
%token <str> ABSOLUTE 257 "absolute" ABSTRACT 258 "abstract" ARRAY 259 "array" ASM 260 "asm"
%token <str> ASSEMBLER 261 "assembler" BEGIN 262 "begin" CDECL 263 "cdecl" CLASS 264 "class"
%token <str> CONST 265 "const" CONSTRUCTOR 266 "constructor" DEFAULT 267 "default"
%token <str> DESTRUCTOR 268 "destructor" DYNAMIC 269 "dynamic" END 270 "end"
%token <str> EXPORT 271 "export" EXPORTS 272 "exports" EXTERNAL 273 "external" FAR 274 "far"
%token <str> FILE_ 275 "file" FORWARD 276 "forward" FUNCTION 277 "function"
%token <str> IMPLEMENTATION 278 "implementation" INDEX 279 "index"
%token <str> INITIALIZATION 280 "initialization" INLINE 281 "inline" INTERFACE 282 "interface"
%token <str> LABEL 283 "label" MESSAGE 284 "message" NAME 285 "name" NEAR 286 "near"
%token <str> NODEFAULT 287 "nodefault" OBJECT 288 "object" OF 289 "of" OVERRIDE 290 "override"
%token <str> PACKED 291 "packed" PRIVATE 292 "private" PROCEDURE 293 "procedure"
%token <str> PROGRAM 294 "program" PROPERTY 295 "property" PROTECTED 296 "protected"
%token <str> PUBLIC 297 "public" PUBLISHED 298 "published" READ 299 "read" RECORD 300 "record"
%token <str> RESIDENT 301 "resident" SET 302 "set" STORED 303 "stored" TYPE 304 "type"
%token <str> USES 305 "uses" UNIT 306 "unit" VAR 307 "var" VIRTUAL 308 "virtual"
%token <str> WRITE 309 "write"
%token <str> PAS_DOTDOT 310 PAS_IDENT 311 PAS_INTNUM 312 PAS_REALNUM 313 PAS_STRING 314
// Statement and expression keywords: only ever inside collected text.
%token <str> AND 315 AS 316 AT 317 CASE 318 DIV 319 DO 320 DOWNTO 321 ELSE 322 EXCEPT 323
%token <str> FINALLY 324 FOR 325 GOTO 326 IF 327 IN 328 INHERITED 329 INTERRUPT 330 IS 331
%token <str> LIBRARY 332 MOD 333 NIL 334 NOT 335 ON 336 OR 337 RAISE 338 REPEAT 339 SHL 340
%token <str> SHR 341 THEN 342 TO 343 TRY 344 UNTIL 345 WHILE 346 WITH 347 XOR 348
%token <str> PAS_SPACE 349
// "operator" where an operator's heading starts (the scanner looks ahead).
%token <str> OPERATOR 350
// "overload" before a ";": a routine directive.
%token <str> OVERLOAD 351
%token <str> '(' ')' ',' '.' ':' ';' '=' '[' ']' '^' '+' '-' '*' '/' '<' '>'
%type <num> unit_start const_start type_start var_start routine_start field_start
%type <num> property_start param_mode opt_class_body body_start parameters_mark
%type <str> opt_const_type opt_absolute opt_index routine_body opt_call_directive
%type <str> routine_block external_directive external_spec routine_keyword param_type
%type <str> opt_result ident qualified_ident type simple_type subrange_low structured_type array_type
%type <str> decl_name directive_word operator_name
%type <str> array_index record_type set_type file_type class_ref_type pointer_type
%type <str> procedural_type class_type method_directives method_directive
%type <str> property_interface property_params property_specifiers property_specifier
%type <str> property_default
%type <list> uses_clause interface_part routine_name ident_list
%type <params> formal_params param_groups param_group
%type <spec> opt_heritage
%type <routine> routine_heading method_heading
%destructor { delete $$; } <str>
%destructor { delete $$; } <list>
%destructor { delete $$; } <routine>
%destructor { own_ref($$); } <params>
%destructor { own_ref($$); } <spec>
%start goal
%expect 0
%expect-rr 1
%%

goal : program_file [136] | unit_file [137] | [197] ;

// Program and unit frame.
program_file
    : program_heading uses_clause block '.' [135] { own($2); own($4); }
    ;
program_heading
    : "program" PAS_IDENT '(' ident_list ')' ';' [133]
      { own($1); own($2); own($3); own($4); own($5); own($6); }
    | "program" PAS_IDENT ';' [134] { own($1); own($2); own($3); }
    | [196]
    ;
uses_clause
    : [3] { $$ = new gStrList; }
    | "uses" ident_list ';' [132] { own($1); $$ = $2; own($3); }
    ;
block : decl_sections "begin" [131] { own($2); collect_block(false); } ;
unit_file
    : "unit" PAS_IDENT unit_start ';' interface_part implementation_part unit_end '.' [129]
      {
          own($1); auto name = own($2); own($4); auto uses = own($5); own($8);
          record_unit(*name, *uses, $3);
      }
    ;
unit_start : [130] { current_unit = gString(txt($<str>0)); $$ = line(); note_unit_heading($$); } ;
interface_part
    : "interface" intf_start uses_clause interface_decls [4] { own($1); $$ = $3; }
    ;
intf_start : [128] { in_interface_part = true; } ;
interface_decls : interface_decl [139] | interface_decls interface_decl [140] ;
interface_decl : const_section [141] | type_section [142] | var_section [143]
    | heading_decl [144] ;
heading_decl
    : routine_heading ';' [6]
      { auto r = own($1); own($2); r->text += ";"; record_ended(finish_routine(std::move(*r), true)); }
    | routine_heading ';' OVERLOAD ';' [253]
      { auto r = own($1); own($2); own($3); own($4); r->text += "; overload;"; record_ended(finish_routine(std::move(*r), true)); }
    | routine_heading ';' inline_code ';' [124]
      { auto r = own($1); own($2); own($4); r->text += ";"; record_ended(finish_routine(std::move(*r), false)); }
    ;
inline_code : "inline" '(' [88] { own($1); own($2); collect_balanced('(', ')'); } ;
implementation_part
    : "implementation" impl_start uses_clause decl_sections [5] { own($1); own($3); }
    ;
impl_start : [127] { in_interface_part = false; } ;
unit_end
    : "begin" [125] { own($1); collect_block(false); }
    | "initialization" [126] { own($1); collect_block(false); }
    | "end" [138] { own($1); }
    ;

// Declaration sections.
decl_sections : [145] | decl_sections decl_section [146] ;
decl_section : label_section [147] | const_section [148] | type_section [149]
    | var_section [150] | routine_decl [151] | exports_section [152] ;
label_section : "label" label_list ';' [153] { own($1); own($3); } ;
label_list : label [154] | label_list ',' label [155] { own($2); } ;
label : PAS_IDENT [122] { own($1); } | PAS_INTNUM [123] { own($1); } ;

const_section : "const" const_decls [195] { own($1); } ;
const_decls : const_decl [156] | const_decls const_decl [157] ;
const_decl
    : decl_name const_start opt_const_type '=' const_value ';' [158]
      { own($1); own($3); own($4); own($6); }
    ;
const_start : [121] { $$ = line(); } ;
opt_const_type
    : [7] { $$ = nullptr; }
    | ':' type [119] { own($1); auto t = own($2); $$ = str(": " + txt(t.get())); }
    ;
// Right after "="; the ";" stays the look-ahead.
const_value
    : [120]
      {
          const std::string name = txt($<str>-3);
          const std::string value = norm(collect_until_level0(';'));
          record_ended(make_elem(elem_parts(gStrList(gString(name)), false), $<num>-2,
                                     gCodeElem::k_var,
                                     gString("const " + name + txt($<str>-1) + " = " + value + ";")));
      }
    ;

type_section : "type" type_decls [194] { own($1); } ;
type_decls : type_decl [159] | type_decls type_decl [160] ;
type_decl
    : decl_name type_start '=' type ';' [117]
      { auto n = own($1); own($3); auto t = own($4); own($5); record_type(*n, $2, *t); }
    ;
type_start
    : [118]
      { current_type = gString(txt($<str>0)); current_type_line = line(); class_seen = false; class_forward = false; $$ = line(); }
    ;

var_section : "var" var_decls [193] { own($1); } ;
var_decls : var_decl [161] | var_decls var_decl [162] ;
var_decl
    : ident_list ':' var_start type opt_absolute ';' [115]
      {
          auto names = own($1); own($2); auto t = own($4); auto a = own($5); own($6);
          std::string tail = ": " + txt(t.get());
          if (!txt(a.get()).empty())
              tail += " " + txt(a.get());
          tail += ";";
          for (const auto& n : *names)
              record_ended(make_elem(elem_parts(gStrList(*n), false), take_name_line(n, $3),
                                         gCodeElem::k_var, gString("var " + *n + tail)));
      }
    ;
var_start : [116] { $$ = line(); } ;
opt_absolute
    : [8] { $$ = nullptr; }
    | "absolute" PAS_IDENT [113] { own($1); auto n = own($2); $$ = str("absolute " + txt(n.get())); }
    | "absolute" PAS_INTNUM ':' PAS_INTNUM [114]
      { own($1); auto a = own($2); own($3); auto b = own($4); $$ = str("absolute " + txt(a.get()) + ":" + txt(b.get())); }
    ;

exports_section : "exports" export_list ';' [184] { own($1); own($3); } ;
export_list : export_entry [185] | export_list ',' export_entry [186] { own($2); } ;
export_entry
    : PAS_IDENT opt_index opt_export_name [30] { own($1); own($2); }
    | PAS_IDENT opt_index opt_export_name "resident" [47] { own($1); own($2); own($4); }
    ;
opt_index
    : [32] { $$ = nullptr; }
    | "index" PAS_IDENT [33] { own($1); auto n = own($2); $$ = str(" index " + txt(n.get())); }
    | "index" PAS_INTNUM [34] { own($1); auto n = own($2); $$ = str(" index " + txt(n.get())); }
    ;
opt_export_name : "name" PAS_STRING [35] { own($1); own($2); } | [188] ;

// Routines.
routine_decl
    : routine_heading ';' body_start routine_body ';' [111]
      {
          auto r = own($1); own($2); auto b = own($4); own($5);
          --routine_depth;
          r->text += txt(b.get());
          r->text += ';';
          record_with_body(finish_routine(std::move(*r), false), $3);
      }
    // A class method's body (also a record's operator): "class operator TVec.Add(...)".
    | "class" routine_heading ';' body_start routine_body ';' [251]
      {
          own($1); auto r = own($2); own($3); auto b = own($5); own($6);
          --routine_depth;
          r->text = gString("class " + r->text);
          r->text += txt(b.get());
          r->text += ';';
          record_with_body(finish_routine(std::move(*r), false), $4);
      }
    ;
// The heading's ';' is read: a routine with a body ends there, for a comment after that ';' on
// its line is the routine's.
body_start : [112] { ++routine_depth; $$ = last_semicolon_line(); } ;
routine_body
    : inline_code [98] { $$ = nullptr; }
    // A directive follows the heading's ';', and the rule's ';' ends the text after it:
    // "procedure P(A: Integer); overload;".
    | opt_call_directive routine_block [99]
      {
          auto d = own($1); auto b = own($2);
          $$ = str(txt(d.get()) + txt(b.get()));
      }
    ;
opt_call_directive
    : [16] { $$ = nullptr; }
    | OVERLOAD ';' [254] { own($1); own($2); $$ = str("; overload"); }
    | "cdecl" ';' [94] { own($1); own($2); $$ = str("; cdecl"); }
    | "export" ';' [95] { own($1); own($2); $$ = str("; export"); }
    | "far" ';' [96] { own($1); own($2); $$ = str("; far"); }
    | "near" ';' [97] { own($1); own($2); $$ = str("; near"); }
    ;
routine_block
    : "forward" [91] { own($1); $$ = str(" forward"); }
    | assembler_block [92] { $$ = nullptr; }
    | block [93] { $$ = nullptr; }
    | external_directive [164]
    ;
assembler_block : "assembler" ';' decl_sections "asm" asm_body [165] { own($1); own($2); own($4); } ;
// Right after "asm": the assembler statements through their "end" are dropped.
asm_body : [89] { collect_block(false); } ;
external_directive
    : "external" [17] { own($1); $$ = str(" external"); }
    | "external" external_spec [90] { own($1); auto s = own($2); $$ = str(" external " + txt(s.get())); }
    ;
external_spec
    : PAS_STRING "index" [45]
      { auto s = own($1); own($2); $$ = str(txt(s.get()) + " index " + norm(collect_until(';'))); }
    | PAS_STRING "name" PAS_STRING [46]
      { auto s = own($1); own($2); auto n = own($3); $$ = str(txt(s.get()) + " name " + txt(n.get())); }
    | PAS_STRING [189]
    ;
routine_heading
    : routine_keyword routine_start routine_name formal_params opt_result [109]
      {
          auto k = own($1); auto n = own($3); auto p = own_ref($4); auto r = own($5);
          $$ = make_routine(*k, *n, $2, *p, *r);
      }
    ;
// Operators: FPC's outside a class, with a result name or without ("operator + (A, B: TVec)
// R: TVec"), and Delphi's in a class after "class" ("class operator Add(const A, B: TVec): TVec").
routine_heading
    : OPERATOR routine_start operator_name formal_params opt_result [227]
      {
          own($1); auto n = own($3); auto p = own_ref($4); auto r = own($5);
          $$ = make_routine(operator_keyword(txt(n.get())), gStrList(gString(txt(n.get()))), $2, *p, *r);
      }
    | OPERATOR routine_start operator_name formal_params PAS_IDENT ':' qualified_ident [228]
      {
          own($1); auto n = own($3); auto p = own_ref($4); auto v = own($5); own($6); auto l = own($7);
          $$ = make_routine(operator_keyword(txt(n.get())), gStrList(gString(txt(n.get()))), $2, *p,
                            gString(" " + txt(v.get()) + ": " + txt(l.get())));
      }
    ;
// A method's body names its type: "class operator TVec.Add(const A, B: TVec): TVec".
routine_heading
    : OPERATOR routine_start decl_name '.' PAS_IDENT formal_params opt_result [252]
      {
          own($1); auto t = own($3); own($4); auto n = own($5); auto p = own_ref($6); auto r = own($7);
          gStrList names(entry(std::move(t)));
          names.push_back(gString(txt(n.get())));
          $$ = make_routine(operator_keyword(txt(n.get())), names, $2, *p, *r);
      }
    ;
// A named operator keeps its name ("Add"); a symbol is named as in C++ ("operator+").
operator_name
    : PAS_IDENT [229]
    | '+' [230] { own($1); $$ = str("operator+"); } | '-' [231] { own($1); $$ = str("operator-"); }
    | '*' [232] { own($1); $$ = str("operator*"); } | '/' [233] { own($1); $$ = str("operator/"); }
    | '=' [234] { own($1); $$ = str("operator="); } | '<' [235] { own($1); $$ = str("operator<"); }
    | '>' [236] { own($1); $$ = str("operator>"); }
    | '<' '=' [237] { own($1); own($2); $$ = str("operator<="); }
    | '>' '=' [238] { own($1); own($2); $$ = str("operator>="); }
    | '<' '>' [239] { own($1); own($2); $$ = str("operator<>"); }
    | ':' '=' [240] { own($1); own($2); $$ = str("operator:="); }
    | '*' '*' [241] { own($1); own($2); $$ = str("operator**"); }
    | AND [242] { own($1); $$ = str("operator and"); } | OR [243] { own($1); $$ = str("operator or"); }
    | XOR [244] { own($1); $$ = str("operator xor"); } | NOT [245] { own($1); $$ = str("operator not"); }
    | DIV [246] { own($1); $$ = str("operator div"); } | MOD [247] { own($1); $$ = str("operator mod"); }
    | SHL [248] { own($1); $$ = str("operator shl"); } | SHR [249] { own($1); $$ = str("operator shr"); }
    | IN [250] { own($1); $$ = str("operator in"); }
    ;
routine_keyword
    : "destructor" [105] { own($1); $$ = str("destructor "); }
    | "constructor" [106] { own($1); $$ = str("constructor "); }
    | "procedure" [107] { own($1); $$ = str("procedure "); }
    | "function" [108] { own($1); $$ = str("function "); }
    ;
routine_start : [110] { $$ = line(); } ;
routine_name
    : decl_name [31] { auto n = own($1); $$ = new gStrList(entry(std::move(n))); }
    | decl_name '.' decl_name [42]
      {
          auto a = own($1); own($2); auto b = own($3);
          auto l = new gStrList(entry(std::move(a)));
          l->push_back(entry(std::move(b)));
          $$ = l;
      }
    ;
formal_params
    : [11] { $$ = new gPasParamList; }
    | '(' parameters_mark param_groups ')' [104] { own($1); $$ = $3; own($4); parameters_close(); }
    ;
// Right after "(": a comment inside the list is in its declaration, no element's text.
parameters_mark : [256] { parameters_open(); $$ = 0; } ;
param_groups
    : param_groups ';' param_group [103]
      {
          auto a = own_ref($1); own($2); auto b = own_ref($3);
          a->splice(a->end(), *b);
          $$ = hand(a);
      }
    | param_group [163]
    ;
param_group
    : param_mode ident_list [12] { auto l = own($2); $$ = make_group(*l, "", $1); }
    | param_mode ident_list ':' param_type [102]
      { auto l = own($2); own($3); auto t = own($4); $$ = make_group(*l, txt(t.get()), $1); }
    ;
param_mode
    : [13] { $$ = 2; }
    | "const" [100] { own($1); $$ = 0; }
    | "var" [101] { own($1); $$ = 1; }
    ;
param_type
    : qualified_ident [14] { auto l = own($1); $$ = l ? l.release() : str(""); }
    | "array" "of" qualified_ident [15] { own($1); own($2); auto l = own($3); $$ = str("array of " + txt(l.get())); }
    ;
opt_result
    : [9] { $$ = str(""); }
    | ':' qualified_ident [10] { own($1); auto l = own($2); $$ = str(": " + txt(l.get())); }
    ;

// Names.
qualified_ident
    : qualified_ident '.' decl_name [43]
      {
          auto l = own($1); own($2); auto n = own($3);
          if (!l)
              l = own(str(""));
          *l += '.';
          *l += txt(n.get());
          $$ = l.release();
      }
    | decl_name [44] { auto n = own($1); $$ = n ? n.release() : str(""); }
    ;
ident_list
    : ident_list ',' ident [40]
      {
          auto l = own($1); own($2); auto n = own($3);
          l->push_back(entry(std::move(n)));
          note_name_line(*l);
          $$ = l.release();
      }
    | ident [41]
      { auto n = own($1); auto l = new gStrList(entry(std::move(n))); note_name_line(*l); $$ = l; }
    ;
ident
    : "name" [36] { own($1); $$ = spelled("name", *this); }
    | "message" [37] { own($1); $$ = spelled("message", *this); }
    | "index" [38] { own($1); $$ = spelled("index", *this); }
    | "default" [39] { own($1); $$ = spelled("default", *this); }
    | PAS_IDENT [187]
    | directive_word [223]
    ;
// The name of a declared thing: an identifier or a directive word, which the language does
// not reserve ("property Name", "function Read"), spelled as written.
decl_name
    : PAS_IDENT [200]
    | "name" [201] { own($1); $$ = spelled("name", *this); }
    | "message" [202] { own($1); $$ = spelled("message", *this); }
    | "index" [203] { own($1); $$ = spelled("index", *this); }
    | "default" [204] { own($1); $$ = spelled("default", *this); }
    | directive_word [205]
    ;
// The directive words beyond the four that identifier lists always took.
directive_word
    : "absolute" [206] { own($1); $$ = spelled("absolute", *this); }
    | "abstract" [207] { own($1); $$ = spelled("abstract", *this); }
    | "assembler" [208] { own($1); $$ = spelled("assembler", *this); }
    | "cdecl" [209] { own($1); $$ = spelled("cdecl", *this); }
    | "dynamic" [210] { own($1); $$ = spelled("dynamic", *this); }
    | "export" [211] { own($1); $$ = spelled("export", *this); }
    | "external" [212] { own($1); $$ = spelled("external", *this); }
    | "far" [213] { own($1); $$ = spelled("far", *this); }
    | "forward" [214] { own($1); $$ = spelled("forward", *this); }
    | "near" [215] { own($1); $$ = spelled("near", *this); }
    | "nodefault" [216] { own($1); $$ = spelled("nodefault", *this); }
    | "override" [217] { own($1); $$ = spelled("override", *this); }
    | "read" [218] { own($1); $$ = spelled("read", *this); }
    | "resident" [219] { own($1); $$ = spelled("resident", *this); }
    | "stored" [220] { own($1); $$ = spelled("stored", *this); }
    | "virtual" [221] { own($1); $$ = spelled("virtual", *this); }
    | "write" [222] { own($1); $$ = spelled("write", *this); }
    ;

// Types.
type
    : qualified_ident [18] { auto l = own($1); $$ = l ? l.release() : str(""); }
    | "packed" structured_type [86] { own($1); auto s = own($2); $$ = str("packed " + txt(s.get())); }
    | PAS_IDENT '[' PAS_INTNUM ']' [87]
      { auto n = own($1); own($2); auto k = own($3); own($4); $$ = str(txt(n.get()) + "[" + txt(k.get()) + "]"); }
    | simple_type [166] | structured_type [167] | pointer_type [168] | procedural_type [169]
    ;
simple_type
    : subrange_low PAS_DOTDOT [84]
      {
          auto low = own($1); own($2);
          const std::string high = norm(collect_until_any({'=', ';', ABSOLUTE}));
          $$ = str(norm(norm(txt(low.get())) + ".." + high));
      }
    | '(' ident_list ')' [85] { own($1); auto l = own($2); own($3); $$ = str(std::string(1, '(').append(join(l.get(), ", ")).append(1, ')')); }
    ;
// The tables reduce this wherever no other type form starts; a token that cannot start a
// lower bound is the syntax error it would have been without this.
subrange_low
    : [19]
      {
          if (lookahead() >= 0 && !starts_lower_bound(lookahead())) {
              report_syntax_error();
              abort_parse();
              $$ = nullptr;
          } else {
              $$ = str(collect_until(PAS_DOTDOT));
          }
      }
    ;
structured_type : array_type [170] | record_type [171] | class_type [172] | class_ref_type [173]
    | set_type [174] | file_type [175] ;
array_type
    : "array" '[' array_index "of" type [82]
      { own($1); own($2); auto i = own($3); own($4); auto t = own($5); $$ = str(txt(i.get()) + " of " + txt(t.get())); }
    ;
array_index : [83] { $$ = str(norm("array [" + collect_balanced('[', ']'))); } ;
record_type : "record" [81] { own($1); $$ = str("record " + collect_record_body()); } ;
set_type : "set" "of" simple_type [80] { own($1); own($2); auto t = own($3); $$ = str("set of " + txt(t.get())); } ;
file_type
    : "file" [20] { own($1); $$ = str("file"); }
    | "file" "of" type [79] { own($1); own($2); auto t = own($3); $$ = str("file of " + txt(t.get())); }
    ;
class_ref_type
    : "class" "of" qualified_ident [26] { own($1); own($2); auto l = own($3); $$ = str("class of " + txt(l.get())); }
    ;
pointer_type : '^' qualified_ident [21] { own($1); auto l = own($2); $$ = str("^" + txt(l.get())); } ;
procedural_type
    : "procedure" formal_params [22] { own($1); auto p = own_ref($2); $$ = str("procedure" + param_text(p.get())); }
    | "function" formal_params ':' qualified_ident [23]
      { own($1); auto p = own_ref($2); own($3); auto l = own($4); $$ = str("function" + param_text(p.get()) + ": " + txt(l.get())); }
    | "function" formal_params ':' qualified_ident "of" "object" [77]
      {
          own($1); auto p = own_ref($2); own($3); auto l = own($4); own($5); own($6);
          $$ = str("function" + param_text(p.get()) + ": " + txt(l.get()) + " of object");
      }
    | "procedure" formal_params "of" "object" [78]
      { own($1); auto p = own_ref($2); own($3); own($4); $$ = str("procedure" + param_text(p.get()) + " of object"); }
    ;

// Classes.
class_type
    : "class" opt_heritage class_start opt_class_body [75]
      { own($1); auto h = own_ref($2); $$ = str(leave_class(h, $4 != 0)); }
    ;
opt_heritage
    : [24] { $$ = nullptr; }
    | '(' qualified_ident ')' [74]
      { own($1); auto l = own($2); own($3); $$ = new gBaseSpec(gString(txt(l.get())), 0); }
    ;
class_start : [76] { enter_class($<spec>0); } ;
class_sections : class_section [177] | class_sections visibility_word class_section [178] ;
visibility_word
    : "private" [70] { own($1); current_visibility = gString("private"); }
    | "protected" [71] { own($1); current_visibility = gString("protected"); }
    | "published" [72] { own($1); current_visibility = gString("published"); }
    | "public" [73] { own($1); current_visibility = gString("public"); }
    ;
class_section : field_decls member_decls [191] ;
field_decls : [179] | field_decls field_decl [180] ;
field_decl
    : ident_list field_start ':' type ';' [69]
      {
          auto names = own($1); own($3); auto t = own($4); own($5);
          for (const auto& n : *names)
              record_ended(make_elem(elem_parts(gStrList(*n), true), take_name_line(n, $2),
                                         gCodeElem::k_member,
                                         gString("var " + *n + ": " + txt(t.get()) + ";")));
      }
    ;
field_start : [25] { $$ = line(); } ;
// After "class" and its ancestor, "absolute" starts a first field so named rather than ending
// a class without body: only a variable's type is followed by "absolute", and a variable of a
// class type is no Delphi. This rule therefore stands below field_decls.
opt_class_body : class_sections "end" [176] { own($2); $$ = 1; } | [192] { $$ = 0; } ;
member_decls : member_decls method_decl [181] | member_decls property_decl [182] | [190] ;
method_decl
    : method_heading ';' method_directives [27]
      {
          auto r = own($1); own($2); auto d = own($3);
          r->text += ';';
          r->text += txt(d.get());
          record_ended(finish_routine(std::move(*r), false));
      }
    ;
method_heading
    : "class" routine_heading [68] { own($1); $2->text = gString("class " + $2->text); $$ = $2; }
    | routine_heading [183]
    ;
method_directives
    : method_directives method_directive ';' [66]
      { auto a = own($1); auto d = own($2); own($3); if (!a) a = own(str("")); *a += txt(d.get()); *a += ';'; $$ = a.release(); }
    | [67] { $$ = nullptr; }
    ;
method_directive
    : "export" [59] { own($1); $$ = str("export"); }
    | "cdecl" [60] { own($1); $$ = str("cdecl"); }
    | "message" [61] { own($1); $$ = str("message " + norm(collect_until(';'))); }
    | "abstract" [62] { own($1); $$ = str(" abstract"); }
    | "dynamic" [63] { own($1); $$ = str(" dynamic"); }
    | "override" [64] { own($1); $$ = str(" override"); }
    | "virtual" [65] { own($1); $$ = str(" virtual"); }
    | OVERLOAD [255] { own($1); $$ = str(" overload"); }
    ;
property_decl
    : "property" decl_name property_start property_interface property_specifiers ';'
      property_default [57]
      {
          own($1); auto n = own($2); auto i = own($4); auto s = own($5); own($6); auto d = own($7);
          std::string text = "property " + txt(n.get()) + txt(i.get());
          if (!txt(s.get()).empty())
              text += " " + txt(s.get());
          record_ended(make_elem(elem_parts(gStrList(gString(txt(n.get()))), true), $3,
                                     gCodeElem::k_property, gString(text + ";" + txt(d.get()))));
      }
    ;
// The default array property of its class: "property Items[I: Integer]: T read Get; default;".
property_default
    : [224] { $$ = nullptr; }
    | "default" ';' [225] { own($1); own($2); $$ = str(" default;"); }
    ;
property_start : [58] { $$ = line(); } ;
property_interface
    : [28] { $$ = nullptr; }
    | property_params ':' qualified_ident opt_index [56]
      {
          auto p = own($1); own($2); auto l = own($3); auto i = own($4);
          $$ = str(txt(p.get()) + ": " + txt(l.get()) + txt(i.get()));
      }
    ;
property_params
    : [29] { $$ = nullptr; }
    | '[' param_groups ']' [55]
      { own($1); auto p = own_ref($2); own($3); $$ = str(std::string(1, '[').append(p->decl_text()).append(1, ']')); }
    ;
property_specifiers
    : property_specifiers property_specifier [53]
      {
          auto a = own($1); auto s = own($2);
          std::string t = txt(a.get());
          if (!t.empty())
              t += " ";
          $$ = str(t + txt(s.get()));
      }
    | [54] { $$ = nullptr; }
    ;
property_specifier
    : "nodefault" [48] { own($1); $$ = str("nodefault"); }
    | "default" [49] { own($1); $$ = str("default " + norm(collect_until(';'))); }
    | "stored" decl_name [50] { own($1); auto n = own($2); $$ = str("stored " + txt(n.get())); }
    | "write" decl_name [51] { own($1); auto n = own($2); $$ = str("write " + txt(n.get())); }
    | "read" decl_name [52] { own($1); auto n = own($2); $$ = str("read " + txt(n.get())); }
    ;
%%
