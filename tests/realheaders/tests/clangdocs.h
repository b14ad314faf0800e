// The declarations of C and C++ headers as libclang sees them: every one, each with the
// comment that clang's own rules attach to it, where that comment stands directly before it
// (nothing but white space between) or after it on its line (a member, an enumerator or a
// variable: "/**<", "///<", "/*!<", "//!<").
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace clangdocs {

struct Declaration {
    std::string name;  // as the master names it: "f", "S::x", "S::in.x", "S::In::z", "v.x"
    std::string file;
    int line = 0;          // of its name
    int comment_line = 0;  // where its comment begins
    int comment_end = 0;   // where it ends
    int end_line = 0;      // where the declaration ends (its body's closing brace)
    // Where it starts as written (its template head, attributes and type included): a unit of
    // the master for it stands on one of its lines, first_line to end_line.
    int first_line = 0;
    // Of a function or method, how many parameters it takes ("..." counted); -1 for another.
    int parameters = -1;
    // Of a function or method, its parameters' types as clang spells them, blanks left out.
    std::vector<std::string> parameter_types;
    // Of a member, its definitions outside its class, where its unit may stand too: file, first
    // and last line.
    struct Lines {
        std::string file;
        int first = 0, last = 0;
    };
    std::vector<Lines> defined_at;
    std::string comment;   // as written, comment markers and all
    bool trailing = false;
    std::string kind;  // clang's name of its kind: "FunctionDecl", "FieldDecl", ...
    // The compiler's identity of the entity it declares (libclang's USR): a declaration and its
    // definitions share it, a static function of one file and a function of another do not.
    std::string usr;
    bool function_definition = false;  // a function or method with its body
    // A struct, union or enum with its body; false for one declared by its key alone
    // ("struct X;"), which is named as the typedef of it right after it, if any.
    bool definition = true;
    // A comment that clang attaches but that does not plainly document it: shared with another
    // declaration, apart from it, or a name that a macro writes. Its text is not judged.
    bool unclear = false;
    bool function_pointer = false;  // a variable, field or typedef of a pointer to a function
    bool in_class = false;          // declared inside a struct, union or class
    bool private_member = false;    // under "private:" (or a class's first section)
    bool static_function = false;   // a function "static" outside a class
    bool named_by_macro = false;    // its name written by a macro ("GMOCK_DEFINE_...(void, )")
    // A struct or union without a name, listed under the name of the field or variable that
    // it is the type of ("struct { ... } buffer;"): the comment before it is that one's.
    bool declarator_of = false;
    // Of a documented one, the comments around it as written: the one that ends right before
    // it (white space between), and the one after it on its line.
    std::string before, after;
};

// One entity as the compiler knows it (one USR): every place that declares or defines it.
struct Entity {
    std::string usr, name, kind;
    // Declared in its class under "private:": a project that lists no private member gives it
    // no unit.
    bool private_member = false;
    // "static" outside a class and without a comment at any place: a project that lists no
    // undocumented static function gives it no unit.
    bool undocumented_static = false;
    // Named by a macro at every place: the reader sees the macro's call, not the entity.
    bool named_by_macro = false;
    struct Place {
        std::string file;
        int first = 0, line = 0, last = 0;
        bool definition = false;
    };
    std::vector<Place> places;
};

struct Listing {
    std::vector<Declaration> documented;
    // Every declaration written in the files, documented or not (comment empty).
    std::vector<Declaration> all;
    // Declarations left out as ambiguous: a comment that clang gives several declarations
    // (but a struct's and the typedef that names it), a comment with code or another comment
    // between it and its declaration, a name that a macro writes.
    int shared = 0, apart = 0, by_macro = 0;
    int errors = 0;  // clang's errors in the headers (a header of another platform)
    std::vector<std::string> error_texts;  // "file:line: text" of each
    // Per file, the lines that clang's preprocessor skipped (first, last): branches left out.
    std::map<std::string, std::vector<std::pair<int, int>>> skipped;
    // The functions and methods of the files, one an entity, with all their places.
    std::vector<Entity> entities;
    bool reads(const std::string& file, int line) const;
};

struct Options {
    bool cplusplus = false;
    // Every comment documents, as with "/**" (-fparse-all-comments): a reader that takes a
    // plain comment right before its element as its text is judged by that.
    bool all_comments = false;
    bool with_common_headers = true;  // the C library's common headers before the files
    // Files that the translation unit does not include on their own: clang reads them only
    // where a header includes them (a list of macro calls, which alone is a syntax error whose
    // recovery runs on into the next file and takes in its first declaration).
    std::vector<std::string> not_alone;
    // Source files (".cpp", ".cc"): each parsed as a translation unit of its own, as a compiler
    // builds it, with the same arguments; the other files are read through the first one.
    std::vector<std::string> sources;
};

// Whether libclang was found when the tests were built.
bool available();

// Parses the files as one C translation unit (each included in turn after the C library's
// common headers, but those of options.not_alone, with clang's arguments args: "-I", "-D")
// and lists the documented declarations written in them.
Listing documented(const std::vector<std::string>& files, const std::vector<std::string>& args,
                   const Options& options = {});

// Whether file holds Objective-C at line: a "@" that starts a word of that language.
bool objective_c_at(const std::string& text, int line);

}  // namespace clangdocs
