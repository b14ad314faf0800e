// Working state of the C/C++ declaration parser cpp_parse (grammar cpp_l.y): access and
// nesting of the open classes, namespaces and linkage blocks, the pending template head,
// and the collection of source text the grammar does not parse.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/codeelem.h"
#include "ana/cppdecl.h"
#include "ana/classhier.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/cref.h"
#include "qlparsebase.h"

class cpp_parse_base : public gQLParseBase {
public:
    static constexpr std::size_t no_head = static_cast<std::size_t>(-1);

    cpp_parse_base();

    void reset() override;

    // key is the class key text: "class " opens with private access, others with public;
    // at_line is where the class began, for an end of file inside it.
    // written: the names as the head writes them, with template arguments ("S<int>").
    void enter_class(const gStrList& name_parts, const gString& key, int at_line,
                     const std::string& written = std::string());
    // A class without a name ("typedef struct { ... } T;"): its members wait for the
    // declaration it stands in, whose typedef name becomes their scope.
    void enter_unnamed_class(const gString& key);
    void leave_class();
    void enter_scope(const gStrList& parts, int at_line);
    void open_namespace(const gStrList& parts);
    // The namespace without a name closes: what it declares has internal linkage.
    void close_unnamed_namespace();
    // "using namespace n;" (directive) or "using n::W;": a name in a parameter type of the
    // file may be n's.
    void note_using(const std::string& name, bool directive);
    void leave_scope();
    // A namespace or linkage block closes with the '}' read last: a comment on that line is
    // the block's, no later element's.
    void block_closes();
    void push_linkage(const gString& literal);
    // A linkage block opens ("extern \"C\" {"): no element, but the comment before it is the
    // block's own.
    void open_linkage_block(const gString& literal);
    void pop_linkage();
    // "extern <literal> " of the innermost linkage, empty outside one.
    gString linkage_prefix() const;
    bool in_class() const { return class_depth_ != 0; }
    int unfinished_line() const override { return scope_lines_.empty() ? 0 : scope_lines_.back(); }
    gStrList& scope() { return scope_list_; }
    const gString& current_access() const { return current_access_; }
    const gString& template_prefix() const { return template_prefix_; }
    void template_prefix(const gString& text) { template_prefix_ = text; }

    // Enters the element into g_code_elems at its file and line (replacing one there).
    // head_scope: a qualified head named it, inside so many parts of the scope around it.
    void record(const cRef<gCodeElem>& elem, std::size_t head_scope = no_head);

    // Splits a finished declaration, records one element per declarator and answers the
    // declaration's normalised text (empty outside a class, where no text shows it);
    // definition: a function with a body, which closed on body_end (0: not yet read).
    gString record_declaration(gCppDecl& decl, int at_line, bool definition, int body_end = 0);
    // A named class head: records the class, enters its base clause, opens its body and
    // answers the head text. parts: the key text, then the name parts; final_class: "final"
    // follows the name.
    gString record_class(const gStrList& parts, int at_line, const cRef<gBaseClause>& clause,
                         bool final_class);
    // Bases named without an access word: private in a class, public in a struct or union.
    static void default_base_access(gBaseClause& clause, const gString& key);
    // A named enum with its enumerator text; answers the enum's text.
    gString record_enum(const gStrList& parts, int at_line, const gString& enumerators);

    // The text up to and including the token that closes a bracket already opened; without
    // keep_text the tokens are read the same way but their text is not collected.
    gString skip_balanced(char open, char close, bool keep_text = true);
    // The text up to the first stop character outside brackets; that token stays the
    // look-ahead.
    gString skip_until(const gString& stop_chars);

protected:
    void append_linkage_prefix(std::string& out) const;
    // Gives the members of a class without a name to the declaration it stands in: under a
    // typedef that was read (names_them) they become members of its first plain declarator
    // (else of its first one), which answers as the class's name; else null. Without a
    // typedef, the fields of such a declaration that was read (paths_them) are named by
    // their path from that declarator ("buffer.start").
    const gCppDcltor* place_unnamed_members(const gCppDecl& decl, bool names_them,
                                            bool paths_them);
    // Notes the enumerator whose name was scanned last.
    void note_enumerator();
    // Notes a declaration that declares no element ("struct X;", elaborated the type it
    // names), or the typedef of that type that follows one (forward) and takes its comment.
    void note_forward(const gCppDecl& decl, int at_line, const gString& elaborated,
                      const gString& forward);
    // A definition in the old style of C ("int f(a, b) int a; char *b; { ... }"). Its head
    // and first parameter declaration come as one declaration: when decl is that, the
    // function is recorded as a definition at the line its parameter list closed on, the
    // parameter declaration is no element, and true is answered. Until the body, the
    // comments met are the definition's.
    // In a class or after a template head, where C has no such definition, the same form is
    // a declaration not read, told as such; its parameter declarations and body follow it
    // into no element.
    bool old_style_head(gCppDecl& decl, int at_line);
    // A declaration of names of the open old-style definition's parameters only: no element.
    bool old_style_parameters(const gCppDecl& decl, int at_line);
    // The old-style definition ends: with its body, or with a declaration that is none of
    // its parameters.
    void end_old_style();
    // The body of the open old-style definition, skipped.
    void old_style_body();
    // The type of a declaration is a typedef of a function type read before ("handler_fn
    // on_event;"): its plain names declare functions.
    bool function_type_specified(const gCppDecl& decl) const;
    // The declaration's type is one plain (perhaps qualified) name, which goes into name.
    static bool plain_type_name(const gCppDecl& decl, gString& name);
    // A typedef's declarator names a function type ("typedef int handler_fn(int);", or a
    // typedef of such a type): its names are noted for later declarations of the run.
    void note_function_type(const gCppDecl& decl, const gCppDcltor& d);
    // The look-ahead as the first token of collected text (its text into sink), else the
    // next token.
    int first_token(std::string* sink);
    // A comma where a declaration starts: a syntax error at it.
    void report_leading_comma() const;
    int next_token();

    gString current_access_;  // changed by the member access rules too
    int class_depth_ = 0;
    // Of each open class, the body as gCodeElem::class_body tells it.
    std::vector<gString> class_bodies_;
    std::vector<bool> class_unnamed_;  // per open class
    // Per open class, the scope parts around its qualified head ("struct A::B"), else no_head:
    // its members are named by where that head's first name is found.
    std::vector<std::size_t> head_scopes_;
    // Per open class without a name, the elements recorded in it so far.
    std::vector<std::vector<cRef<gCodeElem>>> unnamed_members_;
    // The members of the class without a name that closed last, for the declaration it
    // stands in.
    std::vector<cRef<gCodeElem>> pending_members_;
    bool unnamed_closed_ = false;  // a class without a name closed since the last declaration
    int unnamed_line_ = 0;         // ... and where it began
    int unnamed_close_line_ = 0;   // ... and where it closed
    // Where an enum without a name began, since the last declaration ("enum { A } v;").
    int unnamed_enum_line_ = 0;
    // Where the last class body closed, since the last declaration ("} T;").
    int body_closed_line_ = 0;
    // Per open class, its element (null for a class without a name); and the one whose body
    // closed last, since the last declaration.
    std::vector<cRef<gCodeElem>> class_elems_;
    cRef<gCodeElem> closed_class_;
    // The member that a class without a name declares ("} buffer;"), which stands there.
    const gCppDcltor* member_at_start_ = nullptr;
    // The class or enum named by a key alone ("struct X") last, since the last declaration.
    gString elaborated_;
    // The forward declaration ("struct X;") that the last declaration was, and its line: a
    // typedef of that type right after it takes the comment before it.
    gString forward_;
    int forward_line_ = 0;
    std::vector<gString> access_stack_;
    gStrList scope_list_;
    // The parts of scope_list_ outside the outermost open class: a friend function's scope.
    std::size_t outside_classes_ = 0;
    int unnamed_namespaces_ = 0;  // open namespaces without a name
    int scope_count_ = 0;
    std::vector<int> scope_counts_;  // the counts of the enclosing levels
    std::vector<int> scope_lines_;   // per open class or namespace, where it began
    std::vector<gString> linkage_stack_;
    gString template_prefix_;
    // The line the last parameter list closed on.
    int parameters_line_ = 0;
    // The line the last brace skipped whole closed on: a definition's body ends there.
    int body_end_line_ = 0;
    // The elements of the open old-style definition, which end with its body.
    std::vector<cRef<gCodeElem>> old_style_elems_;
    // The parameter names of the old-style definition whose parameter declarations are being
    // read; empty outside one.
    std::vector<gString> old_style_names_;
    gFileLines<cRef<gCodeElem>> elems_{g_code_elems};  // the parsed file's map
    gFileLines<int> no_element_{g_no_element_lines};
};
