#include "ana/cppdecl.h"

namespace {

const char* sfd_word(int value) {
    switch (value) {
    case 2: return "register ";
    case 4: return "static ";
    case 8: return "extern ";
    case 16: return "mutable ";
    case 32: return "inline ";
    case 64: return "virtual ";
    case 128: return "explicit ";
    case 256: return "typedef ";
    case 512: return "friend ";
    default: return "";
    }
}

}  // namespace

gString gCppSFDSpec::text() const { return sfd_word(value_); }

void gCppSFDSpec::append_text(std::string& out) const { out += sfd_word(value_); }

gString cpp_decl_text(const gCppDecl& decl) {
    gString text;
    for (const cRef<gCppDeclElem>& e : decl.elements()) {
        e->append_text(text);
        text += ' ';
    }
    return text;
}

namespace {

// A word that may follow a function's parameter list: its text goes to the function's.
bool trailing_word(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (parts.size() != 2 || !parts.front()->empty())
        return false;
    const gString& word = *parts.back();
    return word == "noexcept" || (!d.is_function() && (word == "override" || word == "final"));
}

// A declarator that is more than a name, so no type name: a function, pointer, reference,
// array or initialised declarator.
bool shaped(const gCppDcltor& d) {
    const gString& t = d.text();
    return d.is_function() || (!t.empty() && (t.front() == '*' || t.front() == '&' ||
                                              t.front() == '(' || t.back() == ']')) ||
           t.find(" = ") != std::string::npos;
}

// Folds the words after a function declarator into its text; false when a group's last
// name directly follows a shaped declarator ("void f() MACRO;", "int *p MACRO;"): the name
// is no declared one. A macro call before a declaration ("MACRO(X) int f();") is no such
// case: the declared name comes last.
bool fold_trailing_words(gCppDecl& decl) {
    bool readable = true;
    gCppDcltor* before = nullptr;  // the element before, when a shaped declarator
    bool last_after_shaped = false;
    auto& elems = decl.elements();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < elems.size(); ++i) {
        gCppDeclElem& e = *elems[i];
        if (e.is_separator()) {
            readable = readable && !last_after_shaped;
            last_after_shaped = false;
            before = nullptr;
        } else if (e.candidate) {
            auto& d = static_cast<gCppDcltor&>(e);
            if (before && before->is_function() && trailing_word(d)) {
                before->text_ref() += ' ';
                before->text_ref() += d.text();
                continue;
            }
            const bool is_shaped = shaped(d);
            last_after_shaped = before && !is_shaped;
            before = is_shaped ? &d : nullptr;
        } else {
            before = nullptr;
        }
        if (kept != i)
            elems[kept] = elems[i];
        ++kept;
    }
    elems.resize(kept);
    return readable && !last_after_shaped;
}

}  // namespace

bool cpp_split_declarators(gCppDecl& decl) {
    const bool readable = fold_trailing_words(decl);
    bool last_of_group = true;
    auto& elems = decl.elements();
    for (auto it = elems.rbegin(); it != elems.rend(); ++it) {
        gCppDeclElem& e = **it;
        if (e.candidate) {
            e.candidate = last_of_group;
            last_of_group = false;
        } else if (e.is_separator()) {
            last_of_group = true;
        }
    }
    for (const cRef<gCppDeclElem>& e : elems) {
        if (e->candidate) {
            decl.declarators().push_back(cRef<gCppDcltor>(static_cast<gCppDcltor&>(*e)));
        } else if (!e->is_separator()) {
            e->append_text(decl.spec_text());
            decl.spec_text() += ' ';
        }
    }
    return readable;
}
