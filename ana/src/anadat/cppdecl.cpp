#include "ana/cppdecl.h"

#include <algorithm>
#include <string_view>
#include <vector>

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

namespace {

bool identifier(std::string_view w) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (w.empty() || !letter(w.front()))
        return false;
    for (char c : w)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

}  // namespace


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

bool fundamental_word(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    return parts.size() == 2 && parts.front()->empty() && fundamental(*parts.back());
}

// A word that may follow a function's parameter list: its text goes to the function's.
bool trailing_word(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (parts.size() != 2 || !parts.front()->empty())
        return false;
    const gString& word = *parts.back();
    return word == "noexcept" || (!d.is_function() && (word == "override" || word == "final"));
}

// A declarator that is more than a name, so no type name: a function, pointer, reference
// or array declarator. An initialiser or a bit-field width leaves a plain name plain.
bool shaped(const gCppDcltor& d) {
    const std::string_view t = std::string_view(d.text_ref()).substr(0, d.tail_at());
    return d.is_function() || (!t.empty() && (t.front() == '*' || t.front() == '&' ||
                                              t.front() == '(' || t.back() == ']'));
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

// The called word of a declarator that reads as a call of one plain word ("ATTR_FORMAT(1, 2)",
// "OF((int a))"), else null.
const gString* call_word(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (!d.is_function() || parts.size() != 2 || !parts.front()->empty())
        return nullptr;
    const gString& word = *parts.back();
    const gString& t = d.text_ref();
    if (t.compare(0, word.size(), word) != 0 || t.size() <= word.size() || t[word.size()] != '(')
        return nullptr;
    return &word;
}

// A call whose argument list opens with a parenthesis, which no parameter list does: the
// prototype macros of old C headers ("OF((int a))") and attribute macros ("__nonnull ((1))").
bool double_paren_call(const gCppDcltor& d) {
    const gString* word = call_word(d);
    if (!word)
        return false;
    const std::string& t = d.text_ref();
    std::size_t at = t.find_first_not_of(' ', word->size() + 1);
    return at != std::string::npos && t[at] == '(';
}

// A word after a function's parameter list that is a macro and no name: a word in capitals
// ("Q_DECL_NOTHROW", "__THROW"), a call of one ("ATTR_FORMAT(1, 2)") or a call with a
// parenthesis around its arguments.
bool macro_after_function(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (parts.size() != 2 || !parts.front()->empty())
        return false;
    if (!d.is_function())
        return std::string_view(d.text_ref()).substr(0, d.tail_at()) ==
                   std::string_view(*parts.back()) &&
               macro_like(parts.back().get());
    return macro_like(call_word(d)) || double_paren_call(d);
}

// A plain word that is no fundamental type word, or a call of one plain word: what an
// attribute macro looks like ("__wur", "__attribute_format_arg__ (1)").
bool attribute_like(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (parts.size() != 2 || !parts.front()->empty())
        return false;
    if (call_word(d))
        return true;
    const gString& word = *parts.back();
    return !d.is_function() && !fundamental(word) &&
           std::string_view(d.text_ref()).substr(0, d.tail_at()) == std::string_view(word);
}

// A call that may stand for a return type or specifiers before the declared name
// ("GIT_EXTERN(int) git_open(void);", "__attribute__((cold)) f();").
bool type_macro_call(const gCppDcltor& d) { return macro_like(call_word(d)) || double_paren_call(d); }

// A call of a word in capitals with an underscore ("TAILQ_ENTRY(event)"): a macro for a type.
bool type_macro_name(const gCppDcltor& d) {
    const gString* word = call_word(d);
    return macro_like(word) && word->find('_') != std::string::npos;
}

// A word in capitals, or one that only the implementation may declare ("__stdcall",
// "__restrict"): a macro or a keyword of the compiler where a name cannot stand.
bool macro_or_reserved(const gString* word) {
    return macro_like(word) || (word && word->size() > 2 && word->compare(0, 2, "__") == 0);
}

// Such a word that only pointer or reference operators come before ("*API_CONV",
// "& API_CONV", "* const SDLCALL", "*__stdcall"): the calling convention or export macro of a
// function whose name follows.
bool macro_after_pointer(const gCppDeclElem& e) {
    if (!e.candidate)
        return false;
    const auto& d = static_cast<const gCppDcltor&>(e);
    const gStrList& parts = d.name_parts();
    if (d.is_function() || parts.size() != 2 || !parts.front()->empty() ||
        !macro_or_reserved(parts.back().get()) || d.tail_at() != d.text_ref().size())
        return false;
    std::string_view t = d.text_ref();
    const std::string_view word = *parts.back();
    if (t.size() <= word.size() || t.substr(t.size() - word.size()) != word)
        return false;
    t.remove_suffix(word.size());
    if (t.empty() || (t.front() != '*' && t.front() != '&'))
        return false;
    while (!t.empty()) {
        if (t.front() == '*' || t.front() == '&' || t.front() == ' ')
            t.remove_prefix(1);
        else if (t.substr(0, 5) == "const")
            t.remove_prefix(5);
        else if (t.substr(0, 8) == "volatile")
            t.remove_prefix(8);
        else
            return false;
    }
    return true;
}

// A plain word of that kind: another macro in a row ("SDLCALL EXTRA name").
bool macro_word(const gCppDeclElem& e) {
    if (!e.candidate)
        return false;
    const auto& d = static_cast<const gCppDcltor&>(e);
    const gStrList& parts = d.name_parts();
    return !shaped(d) && parts.size() == 2 && parts.front()->empty() &&
           macro_or_reserved(parts.back().get()) &&
           std::string_view(d.text_ref()) == std::string_view(*parts.back());
}

// Folds the words after a function declarator into its text; false when a group's last
// name directly follows a shaped declarator ("int *p MACRO;", "int a[2] F(x);"): the name
// is no declared one. After a function declarator that a type or a shape of its own comes
// before, every word or call is an attribute of the function ("int g(int a) my_attr(1);").
// A macro call before a declaration ("MACRO(X) int f();", "GIT_EXTERN(int) f();") is no
// such case: the declared name comes last.
bool fold_trailing_words(gCppDecl& decl) {
    bool readable = true;
    gCppDcltor* before = nullptr;  // the element before, when a shaped declarator
    bool before_declared = false;  // ... with a type or a shape before its name
    bool before_type_macro = false;  // ... a macro call with nothing before it
    gCppDcltor* named = nullptr;   // the element before, when a declarator of a name
    int types_before = 0;          // type specifiers and names in the group so far
    int leading_macros = 0;        // ... of them words in capitals with nothing before
    bool last_after_shaped = false;
    bool after_shaped = false;  // a word followed a shaped declarator earlier in the group
    auto& elems = decl.elements();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < elems.size(); ++i) {
        gCppDeclElem& e = *elems[i];
        if (e.is_separator()) {
            readable = readable && !last_after_shaped;
            last_after_shaped = false;
            after_shaped = false;
            before = nullptr;
            before_declared = false;
            before_type_macro = false;
            named = nullptr;
            types_before = 0;
            leading_macros = 0;
        } else if (e.candidate) {
            auto& d = static_cast<gCppDcltor&>(e);
            readable = readable && !d.unread();
            if (before && before->is_function() &&
                (trailing_word(d) || macro_after_function(d) ||
                 (before_declared && attribute_like(d)))) {
                before->text_ref() += ' ';
                before->text_ref() += d.text();
                continue;
            }
            // A prototype macro after the declared name ("int gzprintf Z_ARG((...))",
            // "(*alloc_func) OF((...))"): the name before it is the function's.
            if (named && !named->is_function() && double_paren_call(d) &&
                macro_like(call_word(d))) {
                named->text_ref() += ' ';
                named->text_ref() += d.text();
                named->set_function(true);
                last_after_shaped = false;
                before = named;
                before_declared = true;
                before_type_macro = false;
                continue;
            }
            const bool is_shaped = shaped(d);
            // After "int *p MACRO_A" no later word is the name either ("Handle *p A B;"); a
            // macro call before the type ("DECLARE(X) int f();") is no such declarator.
            // Nor is a name after a call of a word in capitals with an underscore, which
            // stands for the type of a member or variable ("TAILQ_ENTRY(event) next;"); one
            // without ("C() my_attr;") may be a constructor of a class so named.
            const bool follows =
                before && !(before_type_macro && (is_shaped || type_macro_name(*before)));
            after_shaped = after_shaped || (follows && !before_type_macro);
            last_after_shaped = follows || after_shaped;
            // Macros without a semicolon before a macro call for the type
            // ("GIT_BEGIN_DECL GIT_EXTERN(int) git_open(void);") are no type of the call.
            const int types = types_before - leading_macros;
            before = is_shaped ? &d : nullptr;
            before_declared = is_shaped && (types > 0 || !call_word(d));
            before_type_macro = is_shaped && types == 0 && type_macro_call(d);
            // A name that a type comes before, so no type itself.
            named = types_before > 0 && !fundamental_word(d) ? &d : nullptr;
            if (types == 0 && macro_word(d))
                ++leading_macros;
            ++types_before;
        } else {
            before = nullptr;
            before_declared = false;
            before_type_macro = false;
            named = nullptr;
            if (e.spec() == 0)
                ++types_before;
        }
        if (kept != i)
            elems[kept] = elems[i];
        ++kept;
    }
    elems.resize(kept);
    return readable && !last_after_shaped;
}

// A word in capitals after "*" or "&" and before the declared name ("char * API_CONV
// ptr_of(int k);"), with any further words in capitals after it, is a macro before the name,
// as one after a type is: those words join the specifiers. Another word after a pointer
// ("int *p MACRO;") stays a declarator, and the declaration is not read.
void macros_after_pointers(gCppDecl& decl) {
    auto& elems = decl.elements();
    for (std::size_t i = 0; i < elems.size(); ++i) {
        if (!macro_after_pointer(*elems[i]))
            continue;
        std::size_t next = i + 1;
        while (next < elems.size() && macro_word(*elems[next]))
            ++next;
        if (next == elems.size() || !elems[next]->candidate || macro_word(*elems[next]))
            continue;
        for (std::size_t k = i; k < next; ++k)
            elems[k]->candidate = false;
        i = next - 1;
    }
}

// A name before a class, enum or typename specifier that no declarator follows
// ("MY_BEGIN_DECLS struct timeval;"): no declared name, since a declarator comes after the
// type. Words in capitals there are macros and join the specifiers; false for anything else.
bool macros_before_type(gCppDecl& decl) {
    auto& elems = decl.elements();
    std::size_t start = 0;
    for (std::size_t end = 0; end <= elems.size(); ++end) {
        if (end < elems.size() && !elems[end]->is_separator())
            continue;
        std::size_t type_at = end;
        for (std::size_t i = start; i < end; ++i) {
            const gCppDeclElem& e = *elems[i];
            if (e.candidate) {
                type_at = end;
            } else if (e.spec() == 0 && type_at == end) {
                const gString t = e.text();
                if (t != "const " && t != "volatile ")
                    type_at = i;
            }
        }
        for (std::size_t i = start; i < type_at && type_at < end; ++i) {
            if (!elems[i]->candidate)
                continue;
            if (!macro_word(*elems[i]) &&
                !type_macro_call(static_cast<const gCppDcltor&>(*elems[i])))
                return false;
            elems[i]->candidate = false;
        }
        start = end + 1;
    }
    return true;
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

// The one word of a call or an array declarator of a plain name ("F(x)", "N[3]"), else null.
const gString* shaped_word(const gCppDcltor& d) {
    const gStrList& parts = d.name_parts();
    if (parts.size() != 2 || !parts.front()->empty())
        return nullptr;
    const gString& word = *parts.back();
    const gString& t = d.text_ref();
    if (t.compare(0, word.size(), word) != 0 || t.size() <= word.size() ||
        (t[word.size()] != '(' && t[word.size()] != '['))
        return nullptr;
    return &word;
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
            // A call or an array of one word after a plain name ("int count DEPRECATED(x);",
            // "int count MACRO[3];") is a macro's as well; after a word in capitals
            // ("int EXPORT COUNT(int);") it may be the declared one.
            if (!last && elems[end - 1]->candidate && end - start >= 2 &&
                !macro_or_reserved(plain_word(*elems[end - 2])))
                last = shaped_word(static_cast<const gCppDcltor&>(*elems[end - 1]));
            if (last && end - start >= 2 && name_not_fundamental(*elems[end - 2]) &&
                !(macro_or_reserved(plain_word(*elems[end - 2])) && !macro_or_reserved(last))) {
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

gString without_template_arguments(const gString& part) {
    const std::string& s = part;
    if (s.empty() || s.back() != '>' || s.starts_with("operator"))
        return part;
    std::size_t open = s.find('<');
    if (open == std::string::npos || open == 0)
        return part;
    while (open > 0 && s[open - 1] == ' ')
        --open;
    return gString(s.substr(0, open));
}

void gCppDcltor::qualify_by(const gCppDcltor& scope) {
    gStrList parts;
    for (auto it = scope.name_parts_.begin(); it != scope.name_parts_.end(); ++it)
        parts.push_back(std::next(it) == scope.name_parts_.end() ? without_template_arguments(**it) : gString(**it));
    for (auto it = name_parts_.begin(); it != name_parts_.end(); ++it)
        if (it != name_parts_.begin())
            parts.push_back(gString(**it));
    name_parts_ = std::move(parts);
    if (tail_at_ != std::string::npos)
        tail_at_ += scope.text_.size();
    text_ = gString(scope.text_ + text_);
}

void gCppDcltor::second_parameter_list() {
    if (!function_ || name_parts_.size() != 2 || !name_parts_.front()->empty())
        return;
    const std::string_view word = *name_parts_.back();
    const std::string_view t = text_;
    if (t.size() <= word.size() || t.substr(0, word.size()) != word || t[word.size()] != '(') {
        macro_inside_parentheses();
        return;
    }
    const std::string_view args = t.substr(word.size() + 1);
    const std::string inner(trimmed(args.substr(0, args.size() - 1)));
    if (args.back() != ')') {
        unread_ = true;
        return;
    }
    // A pointer to a member function ("void (QTextStream::*fn)(int)"): the word before is its
    // return type, the name follows the star.
    const std::size_t star = inner.rfind("::*");
    if (star != std::string::npos && star > 0) {
        const std::string name(trimmed(std::string_view(inner).substr(star + 3)));
        if (identifier(name)) {
            name_parts_.back() = cRef<gString>(new gString(name));
            return;
        }
    }
    // A calling convention before the star ("uintptr_t (__cdecl *pfn)(void *)",
    // "void (XMLCALL *cb)(int)"): the word before is the return type, the name follows.
    const std::size_t last_star = inner.rfind('*');
    if (last_star != std::string::npos && last_star > 0) {
        const std::string name(trimmed(std::string_view(inner).substr(last_star + 1)));
        std::string_view words = trimmed(std::string_view(inner).substr(0, inner.find('*')));
        bool conventions = !words.empty();
        while (conventions && !words.empty()) {
            const std::size_t blank = words.find(' ');
            const gString one(std::string(words.substr(0, blank)));
            conventions = identifier(one) && macro_or_reserved(&one);
            words = blank == std::string_view::npos ? std::string_view() : trimmed(words.substr(blank));
        }
        const bool stars_only =
            std::string_view(inner).substr(inner.find('*'), last_star + 1 - inner.find('*'))
                .find_first_not_of("* ") == std::string_view::npos;
        if (conventions && stars_only && identifier(name)) {
            name_parts_.back() = cRef<gString>(new gString(name));
            return;
        }
    }
    // A fundamental type word before a name in parentheses ("void (free_fn)(void *p)") is
    // the return type of a function so named, as a macro around the name is no type.
    if ((macro_like(name_parts_.back().get()) || fundamental(*name_parts_.back())) &&
        identifier(inner) && !fundamental(gString(inner)))
        name_parts_.back() = cRef<gString>(new gString(inner));
    else
        unread_ = true;
}

void gCppDcltor::macro_inside_parentheses() {
    // "(*GIT_CALLBACK(gfree))": the call of the declared word, after the pointers before it.
    const std::string_view word = *name_parts_.back();
    const std::string_view t = text_;
    std::size_t at = t.find('(');
    while (at != std::string_view::npos &&
           (at < word.size() || t.substr(at - word.size(), word.size()) != word))
        at = t.find('(', at + 1);
    if (at == std::string_view::npos || !macro_like(name_parts_.back().get()))
        return;
    const std::size_t close = t.find(')', at);
    if (close == std::string_view::npos)
        return;
    const std::string_view args = t.substr(at + 1, close - at - 1);
    const std::string inner(trimmed(args));
    if (identifier(inner) && !fundamental(gString(inner))) {
        name_parts_.back() = cRef<gString>(new gString(inner));
        return;
    }
    // Names alone, no type ("CB(a, b)"), are no parameter list of a declaration: what the
    // macro stands for is not known. A parameter list ("SIGNAL(int sig)") declares a
    // function that returns a pointer to one.
    bool names_only = true;
    std::size_t from = 0;
    while (names_only && from <= inner.size()) {
        std::size_t comma = inner.find(',', from);
        if (comma == std::string::npos)
            comma = inner.size();
        const std::string one(trimmed(std::string_view(inner).substr(from, comma - from)));
        names_only = identifier(one) && !fundamental(gString(one));
        from = comma + 1;
    }
    unread_ = names_only;
}

namespace {

// The arguments of a call read as a parameter list: each one a type (with its declarator),
// "void" alone or "..."; "(32, void, f, (int))" and "(, event)" are none.
bool parameter_list(std::string_view args) {
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= args.size(); ++i) {
        const char c = i < args.size() ? args[i] : ',';
        if (c == '(' || c == '[' || c == '<' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '>' || c == '}') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(trimmed(args.substr(from, i - from)));
            from = i + 1;
        }
    }
    if (parts.size() == 1 && parts.front().empty())
        return true;
    for (std::string_view p : parts) {
        if (p == "...")
            continue;
        if (p.empty() || (p == "void" && parts.size() > 1))
            return false;
        const char c = p.front();
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'))
            return false;
    }
    return true;
}

// The arguments of a call of a word in capitals ("F(a, b)" gives "a, b"); false when d is
// no such call.
bool macro_call_args(const gCppDcltor& d, std::string_view& args) {
    const gString* word = call_word(d);
    if (!macro_like(word))
        return false;
    const std::string_view t = d.text_ref();
    std::size_t close = word->size(), depth = 0;
    for (; close < t.size(); ++close) {
        if (t[close] == '(')
            ++depth;
        else if (t[close] == ')' && --depth == 0)
            break;
    }
    if (close >= t.size())
        return false;
    args = t.substr(word->size() + 1, close - word->size() - 1);
    return true;
}

// Such a call whose arguments are no parameter list, where the declared name stands
// ("typedef PNG_CALLBACK(void, *png_error_ptr, (png_structp));"), or with a parameter list
// among them anywhere ("PNG_EXPORT(1, int, f, (void)) int g;"): a macro that stands for a
// whole declaration, whose name is in it, not a function of the macro's name. A call for a
// type ("TAILQ_HEAD(, event) head;") is read.
bool declaration_macro_call(const gCppDcltor& d, bool declared) {
    std::string_view args;
    if (!macro_call_args(d, args))
        return false;
    if (declared)
        return !parameter_list(args);
    int depth = 0;
    bool arg_start = true;
    for (const char c : args) {
        if (c == '(' && depth == 0 && arg_start)
            return true;
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
            arg_start = true;
        else if (c != ' ')
            arg_start = false;
    }
    return false;
}

// A bit-field width without a name ("unsigned int : 4;", "uint32_t : 3;"): the group's last
// word with a width is a fundamental type word or the only type there; after a comma the type
// is the first group's, so a word alone there is a name ("unsigned a : 1, b : 1;"). It declares
// nothing; false when there is none.
bool unnamed_bit_fields(gCppDecl& decl) {
    bool found = false;
    auto& elems = decl.elements();
    std::size_t start = 0;
    for (std::size_t end = 0; end <= elems.size(); ++end) {
        if (end < elems.size() && !elems[end]->is_separator())
            continue;
        if (end > start && elems[end - 1]->candidate) {
            auto& d = static_cast<gCppDcltor&>(*elems[end - 1]);
            const std::string_view tail = std::string_view(d.text_ref()).substr(d.tail_at());
            const gString* word = tail.substr(0, 3) == " : " ? plain_word(d) : nullptr;
            bool alone = true;
            for (std::size_t i = start; i + 1 < end; ++i)
                alone = alone && elems[i]->spec() != 0;
            if (word && (fundamental(*word) || (alone && start == 0))) {
                for (std::size_t i = start; i < end; ++i)
                    elems[i]->candidate = false;
                found = true;
            }
        }
        start = end + 1;
    }
    return found;
}

// A pointer, reference, parenthesis or bound of a declarator outside the template argument
// lists of text: "P<T &>" and "F<void(int&)>" hold none, "(*p)" and "a[2]" do.
bool declarator_operator(std::string_view text) {
    int depth = 0;
    for (const char c : text) {
        if (depth == 0 && (c == '*' || c == '&' || c == '(' || c == '['))
            return true;
        if (c == '<' || c == '(')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
    }
    return false;
}

}  // namespace

bool gCppDcltor::type_word_before_name() {
    if (!function_ || !unread_ || name_parts_.size() != 2 || !name_parts_.front()->empty())
        return false;
    const std::string_view word = *name_parts_.back();
    const std::string_view t = text_;
    if (t.size() <= word.size() || t.substr(0, word.size()) != word || t[word.size()] != '(')
        return false;
    const std::size_t close = t.find(')', word.size());
    if (close == std::string_view::npos || close + 1 >= t.size() || t[close + 1] != '(')
        return false;
    const gString inner(std::string(trimmed(t.substr(word.size() + 1, close - word.size() - 1))));
    if (!identifier(inner) || fundamental(inner) || !parameter_list(parameters_))
        return false;
    name_parts_.back() = cRef<gString>(new gString(inner));
    unread_ = false;
    return true;
}

bool cpp_split_declarators(gCppDecl& decl) {
    // "R<C> ::m" is "R<C>::m" however it is spaced: the class's member, also after the
    // pointers and references of its return type ("const T &Point<T>::getX()").
    auto& all = decl.elements();
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (!all[i]->candidate || !all[i - 1]->candidate)
            continue;
        auto& d = static_cast<gCppDcltor&>(*all[i]);
        const auto& scope = static_cast<const gCppDcltor&>(*all[i - 1]);
        const gStrList& own = d.name_parts();
        const gStrList& outer = scope.name_parts();
        if (own.size() < 2 || **own.begin() != "::" || outer.empty() || scope.is_function() ||
            !d.text_ref().starts_with("::"))
            continue;
        const std::string& last = *outer.back();
        std::string_view head = scope.text_ref();
        while (!head.empty() && (head.front() == '*' || head.front() == '&' || head.front() == ' ' ||
                                 head.starts_with("const ") || head.starts_with("volatile ")))
            head.remove_prefix(head.front() == 'c' ? 6 : head.front() == 'v' ? 9 : 1);
        if (last.empty() || last.back() != '>' || without_template_arguments(last) == last ||
            declarator_operator(head))
            continue;
        d.qualify_by(scope);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i - 1));
        --i;
    }
    // A fundamental type word before one name in parentheses ("int (x);") declares that
    // name: no function is named by a type word.
    for (const cRef<gCppDeclElem>& e : decl.elements()) {
        if (!e->candidate)
            continue;
        auto& d = static_cast<gCppDcltor&>(*e);
        const gString* word = call_word(d);
        const std::string_view t = std::string_view(d.text_ref()).substr(0, d.tail_at());
        if (!word || !fundamental(*word) || t.back() != ')')
            continue;
        const std::string inner(trimmed(t.substr(word->size() + 1, t.size() - word->size() - 2)));
        if (identifier(inner) && !fundamental(gString(inner))) {
            d.rename(gString(inner));
            d.set_function(false);
        }
    }
    // "static inline gboolean (g_set_object)(GObject **p) { ... }": nothing before the word
    // but specifiers, so the word is the type. A typedef names no function that a macro of its
    // name could hide ("typedef my_t (my_fn)(int);" may be a macro call).
    if ((decl.flags() & 256) == 0)
        for (const cRef<gCppDeclElem>& e : decl.elements()) {
            if (e->is_separator())
                break;
            if (e->candidate) {
                static_cast<gCppDcltor&>(*e).type_word_before_name();
                break;
            }
        }
    macros_after_pointers(decl);
    // One plain word alone ("jpeg_common_fields;") has no type to declare it: a macro that
    // stands for declarations, which only the macro table can remove.
    const gString* lone = decl.elements().size() == 1 ? plain_word(*decl.elements().front()) : nullptr;
    const bool lone_word =
        lone && static_cast<const gCppDcltor&>(*decl.elements().front()).text_ref() == *lone;
    decl.unnamed_bit_field(unnamed_bit_fields(decl));
    bool readable = !lone_word && macros_before_type(decl) && fold_trailing_words(decl) &&
                    names_in_place(decl);
    for (const cRef<gCppDeclElem>& e : decl.elements())
        if (e->candidate && declaration_macro_call(static_cast<const gCppDcltor&>(*e), false))
            readable = false;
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
    for (const cRef<gCppDeclElem>& e : elems)
        if (e->candidate && declaration_macro_call(static_cast<const gCppDcltor&>(*e), true))
            readable = false;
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

std::size_t cpp_leading_declaration_macros(const gCppDecl& decl) {
    const auto& elems = decl.elements();
    std::size_t calls = 0;
    while (calls + 1 < elems.size() && elems[calls]->candidate &&
           !elems[calls + 1]->is_separator() &&
           declaration_macro_call(static_cast<const gCppDcltor&>(*elems[calls]), false))
        ++calls;
    return calls;
}

bool cpp_macro_statement(const gCppDecl& decl) {
    const auto& elems = decl.elements();
    if (elems.size() != 1 || !elems.front()->candidate)
        return false;
    const auto& d = static_cast<const gCppDcltor&>(*elems.front());
    return macro_like(call_word(d));
}

bool gCppDcltor::old_style_parameters(std::vector<gString>& names) const {
    names.clear();
    if (!function_ || unread_ || parameters_line_ == 0 || !names_a_function())
        return false;
    const std::string_view list = parameters_;
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t comma = list.find(',', from);
        if (comma == std::string_view::npos)
            comma = list.size();
        const gString one(std::string(trimmed(list.substr(from, comma - from))));
        if (!identifier(one) || fundamental(one))
            return false;
        names.push_back(one);
        from = comma + 1;
    }
    return !names.empty();
}

bool gCppDcltor::names_a_function() const {
    if (!function_ || unread_ || name_parts_.empty())
        return false;
    std::string_view t = std::string_view(text_).substr(0, tail_at());
    // Pointer operators before the name belong to the return type.
    for (bool more = true; more;) {
        more = false;
        t = trimmed(t);
        for (std::string_view op : {"*", "&", "const", "volatile"})
            if (t.substr(0, op.size()) == op &&
                (op.size() == 1 || t.size() == op.size() ||
                 !identifier("x" + std::string(t.substr(op.size(), 1))))) {
                t.remove_prefix(op.size());
                more = true;
            }
    }
    const std::string_view name = *name_parts_.back();
    // "void (free_fn)(void *p)": the return type's word was read with the name in parentheses.
    std::size_t word = 0;
    while (word < t.size() && identifier("x" + std::string(t.substr(word, 1))))
        ++word;
    if (word > 0 && t.substr(0, word) != name) {
        const gString before{std::string(t.substr(0, word))};
        if (!fundamental(before) && !macro_like(&before))
            return false;
        t = trimmed(t.substr(word));
    }
    bool in_parentheses = false;
    if (!t.empty() && t.front() == '(') {
        t = trimmed(t.substr(1));
        in_parentheses = true;
    }
    if (t.substr(0, name.size()) != name)
        return false;
    t = trimmed(t.substr(name.size()));
    if (in_parentheses) {
        if (t.empty() || t.front() != ')')
            return false;
        t = trimmed(t.substr(1));
    }
    return !t.empty() && t.front() == '(';
}

namespace {

bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The words and single characters of a text; "::" is one.
std::vector<std::string> tokens(std::string_view t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r') {
            ++i;
        } else if (word_char(t[i])) {
            std::size_t j = i;
            while (j < t.size() && word_char(t[j]))
                ++j;
            out.emplace_back(t.substr(i, j - i));
            i = j;
        } else if (t.substr(i, 2) == "::" || t.substr(i, 2) == "&&") {
            out.emplace_back(t.substr(i, 2));
            i += 2;
        } else {
            out.emplace_back(1, t[i++]);
        }
    }
    return out;
}

// A word that only joins a type, never a parameter's name.
bool type_word(const std::string& w) {
    return fundamental(gString(w)) || w == "const" || w == "volatile" || w == "struct" ||
           w == "class" || w == "union" || w == "enum" || w == "typename";
}

// The words of a built-in arithmetic type in one spelling, wherever they stand in a run of
// them: "unsigned" is "unsigned int", "short int" is "short", "signed" is "int".
std::vector<std::string> canonical_builtin(std::vector<std::string> t) {
    auto builtin = [](const std::string& w) {
        return w == "signed" || w == "unsigned" || w == "short" || w == "long" || w == "int" || w == "char";
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.size();) {
        if (!builtin(t[i])) {
            out.push_back(std::move(t[i++]));
            continue;
        }
        int sign = 0, shorts = 0, longs = 0;  // sign: 1 signed, 2 unsigned
        bool is_char = false;
        std::vector<std::string> between;  // "const" and the like among them
        for (; i < t.size() && (builtin(t[i]) || t[i] == "const" || t[i] == "volatile"); ++i) {
            const std::string& w = t[i];
            if (w == "signed")
                sign = 1;
            else if (w == "unsigned")
                sign = 2;
            else if (w == "short")
                ++shorts;
            else if (w == "long")
                ++longs;
            else if (w == "char")
                is_char = true;
            else if (w != "int")
                between.push_back(w);
        }
        out.insert(out.end(), between.begin(), between.end());
        if (is_char) {
            if (sign == 1)
                out.push_back("signed");
            else if (sign == 2)
                out.push_back("unsigned");
            out.push_back("char");
            continue;
        }
        if (sign == 2)
            out.push_back("unsigned");
        if (shorts)
            out.push_back("short");
        for (int l = 0; l < longs && l < 2; ++l)
            out.push_back("long");
        if (!shorts && !longs)
            out.push_back("int");
    }
    return out;
}

bool is_word(const std::string& w) { return !w.empty() && word_char(w.front()); }

bool cv_word(const std::string& w) { return w == "const" || w == "volatile"; }

bool elaborating(const std::string& w) {
    return w == "struct" || w == "class" || w == "union" || w == "enum" || w == "typename";
}

bool builtin_word(const std::string& w) { return fundamental(gString(w)); }

bool declarator_op(const std::string& w) { return w == "*" || w == "&" || w == "&&" || w == "(" || w == "["; }

// The index after the bracket that opens at `open` ("(", "[" or "<"), or t.size().
std::size_t closing(const std::vector<std::string>& t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i] == "(" || t[i] == "[" || t[i] == "<" || t[i] == "{")
            ++depth;
        else if ((t[i] == ")" || t[i] == "]" || t[i] == ">" || t[i] == "}") && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// The parts of t[from, to) that `separator` parts at depth 0.
std::vector<std::vector<std::string>> split_list(const std::vector<std::string>& t, std::size_t from,
                                                 std::size_t to, const char* separator = ",") {
    std::vector<std::vector<std::string>> out(1);
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::string& w = t[i];
        if (w == "(" || w == "[" || w == "<" || w == "{")
            ++depth;
        else if ((w == ")" || w == "]" || w == ">" || w == "}") && depth > 0)
            --depth;
        if (w == separator && depth == 0)
            out.emplace_back();
        else
            out.back().push_back(w);
    }
    return out;
}

// A parameter list of none: "()" or "(void)".
void drop_void_list(std::vector<std::vector<std::string>>& list) {
    if (list.size() == 1 && (list.front().empty() || (list.front().size() == 1 && list.front().front() == "void")))
        list.clear();
}

// Qualifiers as a set: their order and repeats tell a compiler nothing.
void as_set(std::vector<std::string>& cv) {
    std::sort(cv.begin(), cv.end());
    cv.erase(std::unique(cv.begin(), cv.end()), cv.end());
}

std::string joined_tokens(const std::vector<std::string>& t) {
    std::string out;
    for (const std::string& w : t) {
        if (!out.empty() && word_char(out.back()) && word_char(w.front()))
            out += ' ';
        out += w;
    }
    return out;
}

// Types in the form a compiler compares them: the qualifiers of a level as a set, an
// elaborating keyword and a leading "::" left out, names as the resolver finds them (a
// typedef of the project by its type) and the names of parameters left out at every depth.
class TypeCanon {
public:
    explicit TypeCanon(const gCppNameResolver* resolve) : resolve_(resolve) {}

    bool certain = true;

    // One parameter ("const char *value = 0" gives "const char*"), its own qualifiers dropped.
    std::vector<std::string> parameter(std::vector<std::string> t) {
        t = std::move(split_list(t, 0, t.size(), "=").front());
        drop_name(t);
        // An array parameter is a pointer.
        if (t.size() >= 2 && t.back() == "]") {
            std::size_t open = t.size() - 1;
            while (open > 0 && t[open] != "[")
                --open;
            if (t[open] == "[" && (open == 0 || t[open - 1] != ")")) {
                t.erase(t.begin() + static_cast<long>(open), t.end());
                drop_name(t);
                t.push_back("*");
            }
        }
        std::vector<std::string> out = type(t);
        drop_own_qualifiers(out);
        return out;
    }

private:
    // The declared name: a last word after a type, that no "::" comes before.
    static void drop_name(std::vector<std::string>& t) {
        if (t.size() < 2 || !is_word(t.back()) || type_word(t.back()) || t[t.size() - 2] == "::")
            return;
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (is_word(t[i]) && !cv_word(t[i]) && !elaborating(t[i])) {
                t.pop_back();
                return;
            }
    }

    // The qualifiers of the parameter itself: of the pointer nearest its name, or of the type
    // where no pointer, reference or function declarator comes after it.
    static void drop_own_qualifiers(std::vector<std::string>& t) {
        // Where the name stood: at the end, or at the end of the innermost group of a
        // pointer to a function or an array ("void (*const)(int)").
        std::size_t at = t.size();
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == "(" && (t[i + 1] == "*" || t[i + 1] == "&" || t[i + 1] == "&&")) {
                std::size_t end = closing(t, i) - 1;
                std::size_t inner = i + 1;
                for (std::size_t k = i + 1; k < end; ++k)
                    if (t[k] == "(")
                        inner = k;
                at = inner == i + 1 ? end : closing(t, inner) - 1;
                break;
            }
        std::size_t from = at;
        while (from > 0 && cv_word(t[from - 1]))
            --from;
        if (from < at && from > 0 && t[from - 1] == "*") {
            t.erase(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(at));
            return;
        }
        if (std::any_of(t.begin(), t.end(), declarator_op))
            return;
        std::erase_if(t, [](const std::string& w) { return cv_word(w); });
    }

    // A qualified name from t[i] on ("::n::W", "std::vector<int>"), i after it; its template
    // arguments each a type.
    std::vector<std::string> name(const std::vector<std::string>& t, std::size_t& i) {
        std::string written;
        std::vector<std::string> arguments;
        bool inner_arguments = false;  // "A<int>::B": kept as written
        if (t[i] == "::")
            ++i;
        while (i < t.size() && is_word(t[i])) {
            written += t[i++];
            if (i < t.size() && t[i] == "<") {
                const std::size_t end = closing(t, i);
                std::vector<std::string> args{"<"};
                bool first = true;
                for (std::vector<std::string>& a : split_list(t, i + 1, end > i + 1 ? end - 1 : end)) {
                    if (!first)
                        args.push_back(",");
                    first = false;
                    std::vector<std::string> one = type(a);
                    args.insert(args.end(), one.begin(), one.end());
                }
                args.push_back(">");
                i = end;
                if (i + 1 < t.size() && t[i] == "::" && is_word(t[i + 1])) {
                    written += joined_tokens(args);
                    inner_arguments = true;
                } else {
                    arguments = std::move(args);
                }
            }
            if (i + 1 < t.size() && t[i] == "::" && is_word(t[i + 1])) {
                written += "::";
                ++i;
            } else {
                break;
            }
        }
        std::vector<std::string> out;
        if (resolve_ && !inner_arguments) {
            bool sure = true;
            out = tokens((*resolve_)(written, sure));
            certain = certain && sure;
        } else {
            out = tokens(written);
            certain = certain && !resolve_;
        }
        out.insert(out.end(), arguments.begin(), arguments.end());
        return out;
    }

    // A type without a name ("V const &", "void (*)(int item)").
    std::vector<std::string> type(const std::vector<std::string>& t) {
        std::size_t i = 0;
        std::vector<std::string> cv, base;
        bool shaped_base = false;  // a typedef of a pointer, reference or function
        while (i < t.size() && !declarator_op(t[i])) {
            const std::string& w = t[i];
            if (elaborating(w)) {
                ++i;
            } else if (cv_word(w)) {
                cv.push_back(w);
                ++i;
            } else if (builtin_word(w)) {
                base.push_back(w);
                ++i;
            } else if (w == "::" || is_word(w)) {
                std::vector<std::string> n = name(t, i);
                for (const std::string& x : n)
                    shaped_base = shaped_base || declarator_op(x);
                base.insert(base.end(), n.begin(), n.end());
                if (i < t.size() && t[i] == "::")
                    ++i;
            } else {
                base.push_back(w);
                ++i;
            }
        }
        as_set(cv);
        std::vector<std::string> out;
        if (shaped_base) {
            // The qualifiers of a typedef of a pointer are the pointer's: of the type itself
            // where nothing follows.
            out = base;
            if (i < t.size())
                out.insert(out.end(), cv.begin(), cv.end());
        } else {
            out = cv;
            out.insert(out.end(), base.begin(), base.end());
        }
        out = canonical_builtin(std::move(out));
        declarator(t, i, t.size(), out, true);
        return out;
    }

    // The declarator operators of t[i, to) after a type: pointers with their qualifiers as a
    // set, references, arrays, a group and a parameter list; names left out.
    void declarator(const std::vector<std::string>& t, std::size_t i, std::size_t to,
                    std::vector<std::string>& out, bool first) {
        bool grouped = false;
        while (i < to) {
            const std::string& w = t[i];
            if (w == "*") {
                out.push_back(w);
                std::vector<std::string> cv;
                for (++i; i < to && cv_word(t[i]); ++i)
                    cv.push_back(t[i]);
                as_set(cv);
                out.insert(out.end(), cv.begin(), cv.end());
            } else if (w == "(") {
                const std::size_t end = std::min(closing(t, i), to);
                const bool group = !grouped && first && i + 1 < end &&
                                   (t[i + 1] == "*" || t[i + 1] == "&" || t[i + 1] == "&&" ||
                                    (is_word(t[i + 1]) && i + 2 < end && t[i + 2] == "::"));
                out.push_back("(");
                if (group) {
                    std::size_t from = i + 1;
                    // A pointer to a member ("C::*") keeps its class.
                    if (is_word(t[from])) {
                        std::vector<std::string> n = name(t, from);
                        out.insert(out.end(), n.begin(), n.end());
                        if (from < end && t[from] == "::") {
                            out.push_back("::");
                            ++from;
                        }
                    }
                    declarator(t, from, end - 1, out, true);
                    grouped = true;
                } else {
                    std::vector<std::vector<std::string>> list = split_list(t, i + 1, end - 1);
                    drop_void_list(list);
                    bool lead = true;
                    for (std::vector<std::string>& p : list) {
                        if (!lead)
                            out.push_back(",");
                        lead = false;
                        std::vector<std::string> one = parameter(std::move(p));
                        out.insert(out.end(), one.begin(), one.end());
                    }
                }
                out.push_back(")");
                i = end;
            } else if (w == "[") {
                const std::size_t end = std::min(closing(t, i), to);
                out.insert(out.end(), t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(end));
                i = end;
            } else if (is_word(w) && !cv_word(w) && !builtin_word(w) && w != "noexcept" && w != "throw") {
                ++i;  // a name
            } else {
                out.push_back(w);
                ++i;
            }
        }
    }

    const gCppNameResolver* resolve_;
};


// In the parameters of a member defined outside its class template ("vec<2, T, Q>::at(typename
// vec<2, T, Q>::size_type i)"), a member type named through the qualifier of the definition's
// name, or through its innermost parts, is that member type as the class names it.
void own_members_unqualified(const std::vector<std::string>& before_name, std::vector<std::string>& args) {
    // The qualifier's parts, each a word with its template arguments, from the innermost out.
    std::vector<std::size_t> starts;
    std::size_t from = before_name.size();
    bool arguments = false;
    while (from >= 2 && before_name[from - 1] == "::") {
        std::size_t part = from - 1;
        if (before_name[part - 1] == ">") {
            int depth = 0;
            do {
                --part;
                if (before_name[part] == ">")
                    ++depth;
                else if (before_name[part] == "<")
                    --depth;
            } while (part > 0 && depth > 0);
            if (depth > 0 || part == 0)
                break;
            arguments = true;
        }
        if (!is_word(before_name[part - 1]))
            break;
        starts.push_back(part - 1);
        from = part - 1;
    }
    if (!arguments || starts.empty())
        return;
    const std::size_t end = before_name.size() - 1;  // the last "::"
    for (std::size_t start : starts) {
        const auto first = before_name.begin() + static_cast<long>(start);
        const auto last = before_name.begin() + static_cast<long>(end);
        const std::size_t length = end - start;
        for (std::size_t i = 0; i + length + 1 < args.size(); ++i)
            if ((i == 0 || args[i - 1] != "::") && args[i + length] == "::" && is_word(args[i + length + 1]) &&
                std::equal(first, last, args.begin() + static_cast<long>(i)))
                args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + length + 1));
    }
}

}  // namespace

std::string gCppSignature::text() const {
    if (!read)
        return "?";
    std::string out = heads + "(";
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? "," : "") + params[i];
    return out + ")" + qualifiers;
}

gCppSignature cpp_parameters(std::string_view text, std::string_view name,
                             const gCppNameResolver* resolve) {
    gCppSignature sig;
    // The parameter list is the parenthesis after the declared name.
    std::size_t open = std::string_view::npos, name_at = 0;
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        if (at > 0 && word_char(text[at - 1]))
            continue;
        std::size_t after = at + name.size();
        if (after < text.size() && word_char(text[after]) && word_char(name.back()))
            continue;
        while (after < text.size() && text[after] == ' ')
            ++after;
        if (after < text.size() && text[after] == '(') {
            open = after;
            name_at = at;
            break;
        }
    }
    if (open == std::string_view::npos)
        return sig;
    int depth = 0;
    std::size_t close = open;
    for (; close < text.size(); ++close) {
        if (text[close] == '(')
            ++depth;
        else if (text[close] == ')' && --depth == 0)
            break;
    }
    if (close >= text.size())
        return sig;
    sig.read = true;
    std::vector<std::string> args = tokens(text.substr(open + 1, close - open - 1));
    own_members_unqualified(tokens(text.substr(0, name_at)), args);
    sig.empty = args.empty();
    std::vector<std::vector<std::string>> list = split_list(args, 0, args.size());
    drop_void_list(list);
    for (std::vector<std::string>& p : list) {
        TypeCanon canon(resolve);
        sig.params.push_back(joined_tokens(canon.parameter(std::move(p))));
        sig.certain.push_back(canon.certain);
    }
    // The qualifiers that tell overloads apart: "const", "volatile", "&" and "&&".
    for (const std::string& w : tokens(text.substr(close + 1))) {
        if (w == ";" || w == "=" || w == "{" || w == "->")
            break;
        if (w == "const" || w == "volatile" || w == "&" || w == "&&")
            sig.qualifiers += " " + w;
    }
    return sig;
}

gCppTemplateParams cpp_template_params(std::string_view text, std::size_t first_head,
                                       const gCppNameResolver* resolve) {
    gCppTemplateParams out;
    // A value's type may name a parameter before it ("template<class T, T v>").
    const gCppNameResolver placed = [&](const std::string& name, bool& sure) {
        const std::size_t sep = name.find("::");
        const std::string first = name.substr(0, sep);
        for (auto it = out.names.rbegin(); it != out.names.rend(); ++it)
            if (it->first == first)
                return it->second + (sep == std::string::npos ? "" : name.substr(sep));
        if (resolve)
            return (*resolve)(name, sure);
        sure = false;
        return name;
    };
    const std::vector<std::string> t = tokens(text);
    std::size_t i = 0;
    while (i + 1 < t.size() && t[i] == "template" && t[i + 1] == "<") {
        const std::size_t end = closing(t, i + 1);
        const std::size_t head = first_head - std::min(first_head, out.heads++);
        std::vector<std::vector<std::string>> list = split_list(t, i + 2, end > i + 2 ? end - 1 : end);
        if (list.size() == 1 && list.front().empty())
            list.clear();
        std::string form = "template<";
        for (std::size_t place = 0; place < list.size(); ++place) {
            std::vector<std::string> p = std::move(split_list(list[place], 0, list[place].size(), "=").front());
            const auto dots = std::find(p.begin(), p.end(), ".");
            const bool pack = dots != p.end();
            std::erase(p, ".");
            std::string kind, name;
            if (p.size() >= 2 && p[0] == "template" && p[1] == "<") {
                // A template's parameter: its own parameters by kind, their names its own.
                const std::size_t inner = closing(p, 1);
                const std::vector<std::string> own(p.begin(), p.begin() + static_cast<long>(inner));
                kind = cpp_template_params(joined_tokens(own), 0, resolve).form + "class";
                if (inner + 1 < p.size() && is_word(p.back()) && !elaborating(p.back()))
                    name = p.back();
            } else if (!p.empty() && (p[0] == "typename" || p[0] == "class") &&
                       (p.size() == 1 || (p.size() == 2 && is_word(p[1])))) {
                kind = "typename";
                if (p.size() == 2)
                    name = p[1];
            } else {
                // A value, by its type; its name the last word after a type.
                if (p.size() >= 2 && is_word(p.back()) && !type_word(p.back()) && p[p.size() - 2] != "::")
                    name = p.back();
                TypeCanon canon(&placed);
                kind = joined_tokens(canon.parameter(std::move(p)));
                out.certain = out.certain && canon.certain;
            }
            form += (place ? "," : "") + kind + (pack ? "..." : "");
            if (!name.empty())
                out.names.emplace_back(name, "__tparm_" + std::to_string(head) + "_" + std::to_string(place));
        }
        out.form += form + ">";
        i = end;
    }
    return out;
}

std::string cpp_signature(std::string_view text, std::string_view name) {
    return cpp_parameters(text, name, nullptr).text();
}

std::string cpp_type_text(std::string_view type, const gCppNameResolver* resolve, bool* certain) {
    std::vector<std::string> t = tokens(type);
    TypeCanon canon(resolve);
    const std::string out = joined_tokens(canon.parameter(std::move(t)));
    if (certain)
        *certain = canon.certain;
    return out;
}
