// The declarations of C headers that clang finds documented, by libclang: each with the
// documentation comment that clang's own rules attach to it, where that comment stands
// directly before it (nothing but white space between) or after it on its line (a member, an
// enumerator or a variable: "/**<", "///<", "/*!<", "//!<").
#pragma once

#include <string>
#include <vector>

namespace clangdocs {

struct Declaration {
    std::string name;  // as the master names it: "f", "S::x", "S::in.x", "S::In::z", "v.x"
    std::string file;
    int line = 0;          // of its name
    int comment_line = 0;  // where its comment begins
    int comment_end = 0;   // where it ends
    std::string comment;   // as written, comment markers and all
    bool trailing = false;
    std::string kind;  // clang's name of its kind: "FunctionDecl", "FieldDecl", ...
    // A struct, union or enum with its body; false for one declared by its key alone
    // ("struct X;"), which is named as the typedef of it right after it, if any.
    bool definition = true;
};

struct Listing {
    std::vector<Declaration> documented;
    // Declarations left out as ambiguous: a comment that clang gives several declarations
    // (but a struct's and the typedef that names it), a comment with code or another comment
    // between it and its declaration, a name that a macro writes.
    int shared = 0, apart = 0, by_macro = 0;
    int errors = 0;  // clang's errors in the headers (a header of another platform)
};

// Whether libclang was found when the tests were built.
bool available();

// Parses the files as one C translation unit (each included in turn after the C library's
// common headers, with clang's arguments args: "-I", "-D") and lists the documented
// declarations written in them.
Listing documented(const std::vector<std::string>& files, const std::vector<std::string>& args);

}  // namespace clangdocs
