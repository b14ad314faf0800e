// The global objects of the documentation database. Each registers when it is constructed;
// init fills the constant tables once, reset empties the run tables after every run.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "ana/codeelem.h"
#include "ana/dbtables.h"
#include "ana/docunit.h"
#include "ana/names.h"
#include "baslen/pathstring.h"
#include "baslen/srcfile.h"

// Unit names with the two texts of the lookup by name.
class gUnitNamesTable : public gGlobalHash<cRef<gUnitList>> {
public:
    // Appends the unit to the list of the name; a unit added twice is listed twice.
    void add(const gString& name, const cRef<gDocUnit>& unit);
    // Starts a search for the units of name; with a non-empty separator the name with its
    // leading scope parts removed is tried too. One search at a time.
    bool find_first(const gString& name, cRef<gDocUnit>& out, const gString& separator);
    // The next unit of the search started last; false when it is exhausted.
    bool find_next(cRef<gDocUnit>& out);
    void reset() override;

    // Search state: the name searched, the separator and the unit returned last with its
    // position in the name's list.
    gString lookup_name;
    gString lookup_qualifier;
    cRef<gDocUnit> lookup_last;
    std::size_t lookup_pos = 0;
};

extern gGlobalHash<int> g_bookmark_ids;
extern gGlobalHash<cRef<gCitation>> g_citations;
extern gGlobalList<gSrcFile> gSrcFiles;
extern gGlobalList<gSrcFile> gInputFiles;
extern gGlobalList<gPathstring> gTmpFiles;
extern gUnitNamesTable gUnitNames;
extern gFileObjTable<cRef<gDocUnit>> g_text_units;
extern gFileObjTable<cRef<gDocUnit>> g_unnamed_text_units;
extern gGlobalHash<std::list<cRef<gDocUnit>>> g_units_by_name;
extern gFileObjTable<cRef<gCmt>> g_comments;
extern gFileObjTable<cRef<gCodeElem>> g_code_elems;
// The elements that another one on their line left out (enter_code_elem), in the order
// the front ends met them.
extern gGlobalList<cRef<gCodeElem>> g_left_out_elems;
// The first comment in the form that documents a member after it ("/**<", "///<"), which
// the analysis reads only under the settings for a comment after its element.
extern gGlobalList<gLoc> g_trailing_doc_comments;
// Every comment in a form that documents its element after it ("/**<", "///<", "/*!<"), by
// file and first line.
extern gFileObjTable<int> g_trailing_doc_lines;
// Every plain comment in a form that documents the element after it ("/*!", "//!", and "/**"
// or "///" where they open no unit), by file and first line: after an element on its line it
// may still be the next element's.
extern gFileObjTable<int> g_leading_doc_lines;
// The lines of the C/C++ declarations that are no code element per file, but a comment before
// them is theirs: enumerators (1), declarations that declare none, "struct X;" (2), the
// opening lines of linkage blocks and namespaces, "extern "C" {" (3), and their closing lines
// (4); and of the preprocessor, as bits: a macro's "#define" (no_element_macro) and a file's
// first directive, its include guard or first "#include", which ends the file's head
// (no_element_file_head), and the empty line after the comment that opens a file before
// any code or directive, which ends its head for a plain comment (no_element_head_blank).
extern gFileObjTable<int> g_no_element_lines;
inline constexpr int no_element_macro = 8;
inline constexpr int no_element_file_head = 16;
inline constexpr int no_element_head_blank = 32;
// The comments inside the C/C++ enum bodies by file and first line, each line's value one
// more than the ordinal of the last such comment there: they are no element's.
extern gFileObjTable<int> g_enum_body_comments;
// What started on a line before its last closing brace: so many recorded comments, so many
// comment blocks (text units among them).
struct gBeforeClose {
    int comments = 0;
    int blocks = 0;
};
// The lines of the closing braces of C/C++ bodies by file: a comment or text unit before a
// closing brace is inside that body, and no element's after it.
extern gFileObjTable<gBeforeClose> g_body_close_lines;
// The lines where a C/C++ struct or union without a name and without a declarator closes
// after more than one of its fields ("union { int i; float f; };"), by file, with the last of
// them: a comment after it there is none of theirs.
extern gFileObjTable<cRef<gCodeElem>> g_unnamed_close_lines;
// Of these, the comments in a form that documents its element after it.
extern gGlobalList<gLoc> g_enumerator_doc_comments;
// The comments in that form on a "#define" line: a macro is no element, so they document
// nothing.
extern gGlobalList<gLoc> g_macro_doc_comments;
// The forward declarations ("struct X;", "TShape = class;") by file and the line they end on:
// a comment after one on that line documents nothing.
extern gGlobalList<gLoc> g_forward_declarations;

// The C/C++ typedefs of a function type read so far in the run ("typedef int handler_fn(int);"),
// by their plain and their qualified name: a name declared with one of them is a function.
extern gGlobalHash<int> g_cpp_function_types;
// The names of the other C/C++ typedefs read so far, plain and qualified.
extern gGlobalHash<int> g_cpp_other_types;

// The C/C++ elements declared with a plain type name that no typedef of a function type read
// before named ("del_fn free_it;"), with that name: where a file read later makes it one, they
// are functions (methods in a class), as the typedefs of the whole run tell.
struct gTypedByName {
    cRef<gCodeElem> elem;
    gString type;
};
extern gGlobalList<gTypedByName> g_cpp_typed_by_name;
// Makes the elements of g_cpp_typed_by_name whose type is a function type functions.
void settle_function_typed();

// The C/C++ elements whose name a qualified head gave inside a namespace or class ("A::f" in
// namespace N, and the members of "struct A::B { ... };"), with how many leading name parts
// are the scope around the head: its first name is looked up from there outward, which only
// the whole run's classes and namespaces tell.
struct gQualifiedHead {
    cRef<gCodeElem> elem;
    std::size_t scope_parts;
};
extern gGlobalList<gQualifiedHead> g_cpp_qualified_heads;
// The C/C++ namespaces read so far in the run, by their qualified names ("N::M").
extern gGlobalHash<int> g_cpp_namespaces;
// The using-directives ("using namespace std;") and using-declarations ("using n::W;") of
// the C/C++ files, with the scope they stand in: names in a file's parameter types may be
// found through them.
struct gCppUsing {
    gString path;
    gString scope;  // "n::m", "" at global scope
    gString name;   // as written, "::" leading where written so
    bool directive;
};
extern gGlobalList<gCppUsing> g_cpp_usings;
// Names each element of g_cpp_qualified_heads as C++ looks its head up: the scope around it
// stays where it holds a class or namespace of the head's first name, else the nearest
// enclosing scope that holds one takes its place ("A::f" in namespace N is "A::f" where N
// holds no A); where none does, the name stays as read.
void settle_qualified_heads();

// The definitions outside its class of each member that a class declares ("bool
// Cache::put(int k) { ... }" of "bool put(int key);", a Pascal routine's body of its
// declaration), by that declaration: overloads by their parameter types and qualifiers.
using gMemberDefinitions =
    std::unordered_map<const gCodeElem*, std::vector<cRef<gCodeElem>>>;
// Pairs the definitions of the run's elements with the declarations of their members: each
// definition is declared elsewhere, so it makes no element of its own in the manual. The
// qualified heads are settled first (settle_qualified_heads).
gMemberDefinitions settle_member_definitions();

// Keeps lines first to last of file as a comment block in g_comments, unless a text unit
// (named or not) lies within them.
void record_comment(const gSrcFile& file, int first, int last);

// record_comment for a scanner, which records the blocks of one file after another: the
// tables of a file are looked up once. Forget them when the tables may have been reset.
class gCommentRecorder {
public:
    // A block begins at line: answers how many blocks began on that line before it, the
    // count that a text unit keeps of its block (gDocUnit::block_ordinal).
    int block_begins(int line) {
        block_ordinal_ = line == block_line_ ? block_ordinal_ + 1 : 0;
        block_line_ = line;
        return block_ordinal_;
    }
    // Records the block that began last, ending at last; a block inside a body (a function's
    // or a routine's statements, an initialiser's braces) is no element's comment: it is not
    // recorded, and the text units in it are marked as the body's.
    void record(const gSrcFile& file, int first, int last, bool in_body = false);
    // A block inside a body or a declaration, not recorded, still counts among the comments
    // that start on its line: one recorded after it there takes its own text, not the body's.
    void passed_over(const std::string& path, int first) {
        last_ordinal_ = first == last_first_ && path == last_path_ ? last_ordinal_ + 1 : 0;
        last_path_ = path;
        last_first_ = first;
    }
    void forget();
    // How many comments started on the line of the one recorded last before it.
    int last_ordinal() const { return last_ordinal_; }
    // How many comments were recorded so far that start on that line of that file.
    int recorded_on(const std::string& path, int line) const {
        return line == last_first_ && path == last_path_ ? last_ordinal_ + 1 : 0;
    }
    // How many blocks began so far on that line of the file being read.
    int blocks_on(int line) const { return line == block_line_ ? block_ordinal_ + 1 : 0; }
    // A body of the file closes at that line: what was recorded before is inside it
    // (g_body_close_lines).
    void body_closes(const gSrcFile& file, int line) const;

private:
    gFileLines<cRef<gDocUnit>> units_{g_text_units};
    gFileLines<cRef<gDocUnit>> unnamed_units_{g_unnamed_text_units};
    gFileLines<cRef<gCmt>> comments_{g_comments};
    // The block recorded last: comments that start on one line count up.
    std::string last_path_;
    int last_first_ = 0;
    int last_ordinal_ = 0;
    int block_line_ = 0;
    int block_ordinal_ = 0;
};
