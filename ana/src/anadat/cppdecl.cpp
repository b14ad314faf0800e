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

// A fundamental type word: never a declared name, and it combines only with its own kind.
bool fundamental(const gString& word) {
    static const char* const words[] = {"void",     "bool",     "char",   "wchar_t", "char8_t",
                                        "char16_t", "char32_t", "short",  "int",     "long",
                                        "signed",   "unsigned", "float",  "double",  "_Bool"};
    for (const char* w : words)
        if (word == w)
            return true;
    return false;
}

// The declarator's one plain word ("count"), else null: no scope, template arguments or shape.
const gString* plain_word(const gCppDeclElem& e) {
    if (!e.candidate)
        return nullptr;
    const auto& d = static_cast<const gCppDcltor&>(e);
    const gStrList& parts = d.name_parts();
    if (shaped(d) || parts.size() != 2 || !parts.front()->empty() ||
        parts.back()->find('<') != std::string::npos)
        return nullptr;
    return parts.back().get();
}

// An element that names a whole type by itself, so that no other type name may join it: a
// class, enum or typename specifier, a fundamental type word, or a qualified or template
// name that is no shaped declarator.
bool whole_type(const gCppDeclElem& e) {
    if (e.is_separator() || e.spec() != 0)
        return false;
    if (!e.candidate) {
        const gString t = e.text();
        return t != "const " && t != "volatile ";
    }
    const auto& d = static_cast<const gCppDcltor&>(e);
    if (const gString* w = plain_word(d))
        return fundamental(*w);
    return !shaped(d);
}

// A name that is no shaped declarator and no fundamental type word: a type or a declared name.
bool name_not_fundamental(const gCppDeclElem& e) {
    if (!e.candidate || shaped(static_cast<const gCppDcltor&>(e)))
        return false;
    const gString* w = plain_word(e);
    return !w || !fundamental(*w);
}

// The grammar reads a name qualified by a template argument list as two elements
// ("QMap<int, T>", "::const_iterator"): next continues prev's type.
bool continues_template(const gCppDeclElem& prev, const gCppDeclElem& next) {
    if (!next.candidate || prev.is_separator())
        return false;
    const gStrList& parts = static_cast<const gCppDcltor&>(next).name_parts();
    if (parts.empty() || *parts.front() != "::")
        return false;
    gString t = prev.text();
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return !t.empty() && t.back() == '>';
}

// A word written as macros are: capitals, digits and underscores ("FAR", "Q_DECL_UNUSED").
bool macro_like(const gString* word) {
    if (!word)
        return false;
    bool capital = false;
    for (char c : *word) {
        if (c >= 'a' && c <= 'z')
            return false;
        capital = capital || (c >= 'A' && c <= 'Z');
    }
    return capital;
}

// False when a group's last word cannot be its declared name: a fundamental type word, or a
// plain word directly after a name that a whole type comes before ("int count MACRO;",
// "static const int value DEPRECATED;", "int a, b MACRO;"). Only a macro-like word before a
// plain name ("char FAR charf;") leaves the last word the name. With no whole type before
// ("Handle h MACRO;") nothing tells a type from a macro, and the last word stays the name.
bool names_in_place(const gCppDecl& decl) {
    const auto& elems = decl.elements();
    std::size_t start = 0;
    bool first_group = true;
    for (std::size_t end = 0; end <= elems.size(); ++end) {
        if (end < elems.size() && !elems[end]->is_separator())
            continue;
        if (end > start) {
            const gString* last = plain_word(*elems[end - 1]);
            if (last && fundamental(*last))
                return false;
            if (last && end - start >= 2 && name_not_fundamental(*elems[end - 2]) &&
                !(macro_like(plain_word(*elems[end - 2])) && !macro_like(last))) {
                // After a comma the specifiers are the first group's: a name there is a type.
                if (!first_group)
                    return false;
                std::size_t type_start = end - 2;
                while (type_start > start && continues_template(*elems[type_start - 1],
                                                                *elems[type_start]))
                    --type_start;
                for (std::size_t i = start; i < type_start; ++i)
                    if (whole_type(*elems[i]))
                        return false;
            }
        }
        first_group = false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool cpp_split_declarators(gCppDecl& decl) {
    const bool readable = fold_trailing_words(decl) && names_in_place(decl);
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
