// Elements of a C/C++ declaration as the grammar reads it: specifiers, type specifiers,
// declarators and the commas between declarators, collected in a gCppDecl.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/cref.h"

class gCppDeclElem : public cShared {
public:
    explicit gCppDeclElem(bool is_candidate) : candidate(is_candidate) {}
    gCppDeclElem(const gCppDeclElem&) = delete;
    gCppDeclElem& operator=(const gCppDeclElem&) = delete;
    virtual ~gCppDeclElem() = default;

    virtual gString text() const { return gString(); }
    // Appends text() to out without a copy of its own.
    virtual void append_text(std::string& out) const { out += text(); }
    virtual int spec() const { return 0; }
    virtual bool is_separator() const { return false; }

    // Set in declarators when made; the split keeps it only on the declared names.
    bool candidate;
};

class gCppTypeSpec : public gCppDeclElem {
public:
    explicit gCppTypeSpec(gString spec_text) : gCppDeclElem(false), text_(std::move(spec_text)) {}
    gString text() const override { return text_; }
    void append_text(std::string& out) const override { out += text_; }

private:
    gString text_;
};

// One storage-class or function specifier as its bit value.
class gCppSFDSpec : public gCppDeclElem {
public:
    explicit gCppSFDSpec(int spec_value) : gCppDeclElem(false), value_(spec_value) {}
    // The specifier word with one trailing blank; empty for auto and unknown values.
    gString text() const override;
    void append_text(std::string& out) const override;
    int spec() const override { return value_; }

private:
    int value_;
};

class gCppDcltor : public gCppDeclElem {
public:
    gCppDcltor(const gStrList& parts, gString dcl_text)
        : gCppDeclElem(true), name_parts_(parts), text_(std::move(dcl_text)) {}
    // Takes over the entries of parts, which is left empty.
    gCppDcltor(gStrList&& parts, gString dcl_text)
        : gCppDeclElem(true), name_parts_(std::move(parts)), text_(std::move(dcl_text)) {}
    gString text() const override { return text_; }
    void append_text(std::string& out) const override { out += text_; }
    virtual bool is_declarator() const { return true; }

    void set_function(bool f) { function_ = f; }
    bool is_function() const { return function_; }
    gString& text_ref() { return text_; }
    const gString& text_ref() const { return text_; }
    const gStrList& name_parts() const { return name_parts_; }
    // The declared name becomes name; the text stays.
    void rename(const gString& name) { name_parts_.back() = cRef<gString>(new gString(name)); }
    // A name of the global scope ("::m") right after a class named with template arguments
    // ("R<C>") is that class's member: "R<C>::m", named R::m.
    void qualify_by(const gCppDcltor& scope);
    // Where an initialiser or a bit-field width starts in the text (" = 0", " : 3"); the
    // text's length while it has none.
    std::size_t tail_at() const { return tail_at_ < text_.size() ? tail_at_ : text_.size(); }
    void mark_tail() { tail_at_ = text_.size(); }
    // Called before a second parameter list follows this function declarator. A call of one
    // name with one word ("GIT_CALLBACK(cb)") is a macro around the declarator: the word
    // becomes the declared name. Any other call ("f(int)(long)") declares nothing C can
    // declare, and the declarator is marked as not read.
    void second_parameter_list();
    // Of a function, not a typedef, with no type before it: a plain word before one name in
    // parentheses and a parameter list ("gboolean (g_set_object)(GObject **p)", kept so from
    // a function-like macro of that name) is its return type, and the name is the function's.
    // False where the declarator has another form.
    bool type_word_before_name();
    // The declarator has a form whose name cannot be told.
    bool unread() const { return unread_; }
    // The text of the last parameter list (without its parentheses) and the line it closed on.
    void set_parameters(const gString& text, int close_line) {
        parameters_ = text;
        parameters_line_ = close_line;
    }
    const gString& parameters() const { return parameters_; }
    int parameters_line() const { return parameters_line_; }
    // The line the declared name stands on, as far as the reader saw it; 0 when not known.
    void set_name_line(int line) { name_line_ = line; }
    int name_line() const { return name_line_; }
    // The parameter list holds names alone ("f(a, b)"): the head of a definition in the old
    // style of C, whose parameters are declared after it. The names go into names.
    bool old_style_parameters(std::vector<gString>& names) const;
    // A function's declarator that declares a function, not a pointer to one nor an array:
    // "f(int)", "*f(int)" (a function that returns a pointer), "(f)(int)".
    bool names_a_function() const;

private:
    // The second parameter list follows a declarator in parentheses: a macro around the name
    // inside them ("(*GIT_CALLBACK(gfree))") gives the word in it.
    void macro_inside_parentheses();

    gStrList name_parts_;
    gString text_;
    bool function_ = false;
    bool unread_ = false;
    gString parameters_;
    int parameters_line_ = 0;
    int name_line_ = 0;
    std::size_t tail_at_ = std::string::npos;
};

class gCppDcltorSep : public gCppDeclElem {
public:
    // line: where the comma stands, which ends the declarator before it; 0 when not known.
    explicit gCppDcltorSep(int line = 0) : gCppDeclElem(false), line_(line) {}
    gString text() const override { return gString(", "); }
    void append_text(std::string& out) const override { out += ", "; }
    bool is_separator() const override { return true; }
    int line() const { return line_; }

private:
    int line_;
};

// A declaration under construction.
class gCppDecl {
public:
    gCppDecl() { elements_.reserve(4); }
    explicit gCppDecl(const cRef<gCppDeclElem>& first) : gCppDecl() { add(first); }

    void add(const cRef<gCppDeclElem>& e) {
        elements_.push_back(e);
        flags_ |= e->spec();
    }

    std::vector<cRef<gCppDeclElem>>& elements() { return elements_; }
    const std::vector<cRef<gCppDeclElem>>& elements() const { return elements_; }
    gString& spec_text() { return spec_text_; }
    const gString& spec_text() const { return spec_text_; }
    std::vector<cRef<gCppDcltor>>& declarators() { return declarators_; }
    const std::vector<cRef<gCppDcltor>>& declarators() const { return declarators_; }
    int flags() const { return flags_; }
    // A bit-field width without a name stands in it ("unsigned : 4;").
    bool unnamed_bit_field() const { return unnamed_bit_field_; }
    void unnamed_bit_field(bool b) { unnamed_bit_field_ = b; }

private:
    std::vector<cRef<gCppDeclElem>> elements_;
    gString spec_text_;
    std::vector<cRef<gCppDcltor>> declarators_;
    int flags_ = 0;
    bool unnamed_bit_field_ = false;
};

// A name part without the template arguments after its name ("R<C>" names R); an operator's
// name stays whole.
gString without_template_arguments(const gString& part);
// The text of every element in order, each followed by one blank.
gString cpp_decl_text(const gCppDecl& decl);
// Keeps only the last candidate of every comma-separated group as a declarator; every other
// non-separator element goes into the specifier text. The words "noexcept" (also with its
// argument), "override" and "final" after a function declarator become part of its text.
// False when the declaration has a form not read: its last name directly after a declarator
// that is more than a name ("int *p MACRO;", "int a[2] F(x);"), or after a plain name that a
// whole type comes before ("int count MACRO;", "int count MACRO[3];"), or a fundamental type
// word as its last name. A word or call after the parameter list of a declared function
// ("int g(int a) my_attr(1);") joins the function's text.
bool cpp_split_declarators(gCppDecl& decl);
// How many calls of a word in capitals that stand for a whole declaration, each with a
// parenthesised argument list among its arguments ("MAKE_API(int, f, (int w))"), open the
// declaration with more after them: calls whose macro writes its own ';', before the
// declaration that follows.
std::size_t cpp_leading_declaration_macros(const gCppDecl& decl);
// Finds a name written in a type ("std::string", "::n::W", "Cap") as a compiler does from
// where the declaration stands, and answers the text it stands for (its qualified name, or
// the type a typedef names); clears sure where what the run read does not tell.
using gCppNameResolver = std::function<std::string(const std::string& name, bool& sure)>;

// A function's parameter types in the form a compiler compares them, and its qualifiers.
struct gCppSignature {
    bool read = false;  // a parameter list stands after the name
    bool empty = false; // nothing between the parentheses: "()", not "(void)"
    std::vector<std::string> params;
    std::vector<bool> certain;  // per parameter: every name in it found
    std::string qualifiers;     // " const", " &&"
    // The template heads it stands under, as gCppTemplateParams::form gives them.
    std::string heads;
    bool heads_certain = true;
    // "template<typename>(T0,const char*) const"; "?" where no parameter list was read.
    std::string text() const;
};
// The parameter types and the qualifiers of the function that text declares under its last
// name part name: cv-qualifiers as a set, elaborating keywords, a leading "::", parameter
// names (at every depth) and a parameter's own qualifiers left out, and the names resolved
// where resolve is given.
gCppSignature cpp_parameters(std::string_view text, std::string_view name,
                             const gCppNameResolver* resolve);
// The parameters of the template heads that open text ("template<class T, int N = 2>
// template<typename... U>"): each name stands for its place, as a compiler compares two
// declarations of one template ("template<class T> void f(T)" and "template<typename U> void
// f(U)" are one). Head d's parameter p is named "__tparm_d_p", d counted down from first_head:
// the innermost head, a function's own, is 0 where the heads before it are counted in, whatever
// heads the text leaves out before it.
struct gCppTemplateParams {
    std::vector<std::pair<std::string, std::string>> names;  // as written, and by place
    // Each parameter by its kind, a value's by its type ("template<typename,int>template<>");
    // "" where text opens with no head.
    std::string form;
    std::size_t heads = 0;
    bool certain = true;  // every name in a value's type found
};
gCppTemplateParams cpp_template_params(std::string_view text, std::size_t first_head,
                                       const gCppNameResolver* resolve);
// The same as text ("bool put(int key, const char *v = 0) const;" and "put" give
// "(int,const char*) const"), which tells overloads apart; "?" when text holds no parameter
// list after name.
std::string cpp_signature(std::string_view text, std::string_view name);
// A type (a typedef's, with or without its name) as a parameter's type in that form: its
// name and its own qualifiers dropped, an array a pointer.
std::string cpp_type_text(std::string_view type, const gCppNameResolver* resolve, bool* certain);
// The declaration is one call of a word in capitals and nothing else ("QT_REQUIRE_CONFIG(thread)"):
// a macro that stands as a statement of its own, no function declared outside a class.
bool cpp_macro_statement(const gCppDecl& decl);
