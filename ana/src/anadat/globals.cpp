// The global objects of the database, defined in one place so that they are constructed
// (and registered) in a fixed order. The constant tables are kept to the end of the process:
// taking them apart at exit only costs time.
#include "ana/anaglobals.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ana/classhier.h"
#include "ana/cmddefs.h"
#include "ana/cppdecl.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/keywords.h"
#include "ana/paskw.h"
#include "ana/plantedfault.h"
#include "ana/qlattr.h"

gDocManager g_doc_manager;
gGlobalHash<int> g_bookmark_ids;
gGlobalHash<cRef<gCitation>> g_citations;
gQLAttributeTree& gQLAttributes = *new gQLAttributeTree;
gCppKeywordTable& gCppKeywords = *new gCppKeywordTable;
gClassHierarchy g_base_clauses;
gPasKeywordTable& gPasKeywords = *new gPasKeywordTable;
gClassHierarchy g_pas_base_clauses;
gCmdDefTable& gCmdDefs = *new gCmdDefTable;
gUEKeywordTable gUEKeywords;
gQlkCommandTable& gQlkCommands = *new gQlkCommandTable;
gDocCommandTable& gDocCommands = *new gDocCommandTable;
gDocVarTable gDocVars;
gGlobalList<gSrcFile> gSrcFiles;
gGlobalList<gSrcFile> gInputFiles;
gGlobalList<gPathstring> gTmpFiles;
gUnitNamesTable gUnitNames;
gFileObjTable<cRef<gDocUnit>> g_text_units;
gFileObjTable<cRef<gDocUnit>> g_unnamed_text_units;
gGlobalHash<std::list<cRef<gDocUnit>>> g_units_by_name;
gFileObjTable<cRef<gCmt>> g_comments;
gFileObjTable<cRef<gCodeElem>> g_code_elems;
gGlobalList<cRef<gCodeElem>> g_left_out_elems;
gGlobalList<gLoc> g_trailing_doc_comments;
gFileObjTable<int> g_no_element_lines;
gFileObjTable<int> g_trailing_doc_lines;
gFileObjTable<int> g_leading_doc_lines;
gFileObjTable<int> g_enum_body_comments;
gFileObjTable<gBeforeClose> g_body_close_lines;
gFileObjTable<cRef<gCodeElem>> g_unnamed_close_lines;
gGlobalHash<int> g_cpp_function_types;
gGlobalHash<int> g_cpp_other_types;
gGlobalList<gTypedByName> g_cpp_typed_by_name;

void settle_function_typed() {
    for (const gTypedByName& t : g_cpp_typed_by_name) {
        if (!t.elem || !g_cpp_function_types.contains(t.type))
            continue;
        if (t.elem->kind() == gCodeElem::k_var)
            t.elem->kind(gCodeElem::k_function);
        else if (t.elem->kind() == gCodeElem::k_member)
            t.elem->kind(gCodeElem::k_method);
    }
    g_cpp_typed_by_name.clear();
}

namespace {

// Every element the run read, those the listing leaves out among them.
template <class F>
void for_each_code_elem(F&& f) {
    for (auto file = g_code_elems.begin(); file != g_code_elems.end(); ++file)
        if (file->value)
            for (const auto& [line, e] : *file->value)
                f(e);
    for (const cRef<gCodeElem>& e : g_left_out_elems)
        f(e);
}

}  // namespace

gGlobalList<gQualifiedHead> g_cpp_qualified_heads;
gGlobalHash<int> g_cpp_namespaces;
gGlobalList<gCppUsing> g_cpp_usings;

namespace {

// A C/C++ name read while its element was at hand: its parts joined by "::", none with
// template arguments, and where each part ends in them.
struct gReadName {
    std::string_view joined;
    const std::uint32_t* ends = nullptr;
    std::size_t count = 0;
};

// settle_qualified_heads with the run's C/C++ classes at hand, and the names of some elements
// read before (known gives an element's, false where it has none): the elements it names anew.
std::vector<const gCodeElem*> settle_heads(const std::vector<const gCodeElem*>& classes,
                                           const std::function<bool(const gCodeElem*, gReadName&)>& known) {
    std::vector<const gCodeElem*> renamed;
    if (g_cpp_qualified_heads.empty())
        return renamed;
    // A specialisation's scope ("S<int>") is its template's.
    auto key = [](const gStrList& parts, std::size_t count) {
        std::string out;
        auto it = parts.begin();
        for (std::size_t i = 0; i < count && it != parts.end(); ++i, ++it) {
            if (i > 0)
                out += "::";
            out += without_template_arguments(**it);
        }
        return out;
    };
    std::unordered_set<std::string> scopes;
    for (auto n = g_cpp_namespaces.begin(); n != g_cpp_namespaces.end(); ++n)
        scopes.insert(n->key);
    for (const gCodeElem* e : classes)
        scopes.insert(key(e->name_parts(), e->name_parts().size()));
    std::unordered_set<const gCodeElem*> anew;
    for (const gQualifiedHead& h : g_cpp_qualified_heads) {
        // Most heads are checked by their name read before, without a visit to the element.
        gReadName name;
        if (known && (anew.empty() || !anew.count(h.elem.get())) && known(h.elem.get(), name)) {
            if (name.count <= h.scope_parts + 1)
                continue;
            const auto from = [&](std::size_t i) -> std::size_t { return i == 0 ? 0 : name.ends[i - 1] + 2; };
            const std::string_view first =
                name.joined.substr(from(h.scope_parts), name.ends[h.scope_parts] - from(h.scope_parts));
            const std::string_view outer =
                name.joined.substr(0, h.scope_parts == 0 ? 0 : name.ends[h.scope_parts - 1]);
            if (scopes.count(outer.empty() ? std::string(first) : std::string(outer) + "::" + std::string(first)))
                continue;
        }
        const gStrList& parts = h.elem->name_parts();
        if (parts.size() <= h.scope_parts + 1)
            continue;
        const std::string first(
            without_template_arguments(**std::next(parts.begin(), static_cast<long>(h.scope_parts))));
        auto holds = [&](std::size_t scope) {
            const std::string outer = key(parts, scope);
            return scopes.count(outer.empty() ? first : outer + "::" + first) != 0;
        };
        if (holds(h.scope_parts))
            continue;
        for (std::size_t scope = h.scope_parts; scope-- > 0;)
            if (holds(scope)) {
                gStrList prefix;
                auto it = parts.begin();
                for (std::size_t i = 0; i < scope; ++i, ++it)
                    prefix.push_back(*it);
                h.elem->rescope(h.scope_parts, prefix);
                renamed.push_back(h.elem.get());
                anew.insert(h.elem.get());
                break;
            }
    }
    g_cpp_qualified_heads.clear();
    return renamed;
}

bool cpp_class(const gCodeElem& e) {
    return e.kind() == gCodeElem::k_class && e.loc().file().type() == gSrcFile::cpp;
}

}  // namespace

void settle_qualified_heads() {
    if (g_cpp_qualified_heads.empty())
        return;
    std::vector<const gCodeElem*> classes;
    for_each_code_elem([&](const cRef<gCodeElem>& e) {
        if (e && cpp_class(*e))
            classes.push_back(e.get());
    });
    settle_heads(classes, nullptr);
}

namespace {

// A class's member as the definitions outside the class name it: C++ names compared as
// written, Pascal names in any case.
std::string member_key(const gCodeElem& e) {
    std::string key = e.qualified_name();
    if (e.loc().file().type() == gSrcFile::pascal)
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// A Pascal routine's parameter types in any case, one a name ("A, B: Integer; var C: Real"
// gives "(integer,integer,var real)"); "" where its heading has no parameter list after name,
// as a body may leave it out.
std::string pascal_signature(const std::string& text, const std::string& name) {
    std::string lower(text), own(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : own)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto word = [&](std::size_t i) {
        return i < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[i])) || lower[i] == '_');
    };
    std::size_t at = lower.find(own);
    while (at != std::string::npos && (word(at + own.size()) || (at > 0 && word(at - 1))))
        at = lower.find(own, at + 1);
    if (at == std::string::npos)
        return std::string();
    std::size_t open = at + own.size();
    while (open < lower.size() && lower[open] == ' ')
        ++open;
    if (open >= lower.size() || lower[open] != '(')
        return std::string();
    const std::size_t close = lower.find(')', open);
    if (close == std::string::npos)
        return std::string();
    std::string out = "(";
    std::size_t from = open + 1;
    while (from <= close) {
        std::size_t end = lower.find(';', from);
        if (end == std::string::npos || end > close)
            end = close;
        const std::string group = lower.substr(from, end - from);
        const std::size_t colon = group.find(':');
        std::string mode, type = colon == std::string::npos ? std::string() : group.substr(colon + 1);
        std::string names = colon == std::string::npos ? group : group.substr(0, colon);
        for (const char* m : {"const ", "var ", "out "})
            if (names.find_first_not_of(' ') != std::string::npos && names.compare(names.find_first_not_of(' '), std::strlen(m), m) == 0)
                mode = std::string(m);
        if (const std::size_t eq = type.find('='); eq != std::string::npos)
            type.erase(eq);
        std::erase(type, ' ');
        const int count = static_cast<int>(std::count(names.begin(), names.end(), ',')) + 1;
        if (names.find_first_not_of(' ') != std::string::npos)
            for (int i = 0; i < count; ++i)
                out += (out.size() > 1 ? "," : "") + mode + type;
        from = end + 1;
    }
    return out + ")";
}

// The scope a name in an element's parameter types is looked up from: its class or
// namespace, as for a member defined outside its class.
std::vector<std::string> scope_of(const gCodeElem& e) {
    std::vector<std::string> out;
    const gStrList& parts = e.name_parts();
    std::size_t i = 0;
    for (auto it = parts.begin(); it != parts.end(); ++it, ++i)
        if (i + 1 < parts.size())
            out.emplace_back(without_template_arguments(**it));
    return out;
}

std::string scope_key(const std::vector<std::string>& scope, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < scope.size(); ++i)
        out += (i ? "::" : "") + scope[i];
    return out;
}

std::string within(const std::string& outer, const std::string& name) {
    return outer.empty() ? name : outer + "::" + name;
}

// The declared name is written with its class or namespace before it ("Point<U>::getX("): a
// definition outside them, which writes every template head it stands under.
bool qualified_at(const std::string& text, const std::string& name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if ((at > 0 && word(text[at - 1]) && word(name.front())) ||
            (at + name.size() < text.size() && word(text[at + name.size()]) && word(name.back())))
            continue;
        std::size_t after = text.find_first_not_of(' ', at + name.size());
        if (after == std::string::npos || text[after] != '(')
            continue;
        std::size_t before = at;
        while (before > 0 && text[before - 1] == ' ')
            --before;
        return before >= 2 && text.compare(before - 2, 2, "::") == 0;
    }
    return false;
}

// A class head that names the classes around the class ("template <class T> struct A<T>::B"):
// a definition outside them, which writes every template head it stands under.
bool class_qualified_at(const gCodeElem& c, const std::string& name) {
    std::string_view head = c.decl_text();
    if (const std::string bases = " : " + std::string(c.heritage()); !c.heritage().empty() && head.ends_with(bases))
        head.remove_suffix(bases.size());
    if (head.ends_with(" final"))
        head.remove_suffix(6);
    // A specialisation's own arguments ("A<int>::B<char>").
    if (head.ends_with('>')) {
        std::size_t open = head.size();
        for (int depth = 0; open-- > 0;)
            if (head[open] == '>')
                ++depth;
            else if (head[open] == '<' && --depth == 0)
                break;
        if (open < head.size())
            head = head.substr(0, open);
    }
    return head.ends_with("::" + name);
}

// The C/C++ types the run declares, by qualified name (classes, enums, typedefs), the types
// its typedefs name, and each file's using-directives and -declarations: what tells a
// compiler that two spellings name one type.
class gTypeNames {
public:
    // types: the run's C/C++ classes and types in the order the run holds them.
    explicit gTypeNames(const std::vector<const gCodeElem*>& types) {
        for (const gCodeElem* e : types)
            add(*e);
        for (const gCppUsing& u : g_cpp_usings)
            usings_[u.path].push_back(&u);
    }

    // One of the C/C++ classes and types that names are looked up among.
    static bool names_type(const gCodeElem& e) {
        return e.loc().file().type() == gSrcFile::cpp &&
               (e.kind() == gCodeElem::k_class || e.kind() == gCodeElem::k_type);
    }

    // Read anew on each call: the caller keeps what it compares.
    gCppSignature signature(const gCodeElem& e) {
        gCppSignature sig;
        const gStrList& parts = e.name_parts();
        if (!parts.empty() && parts.back()) {
            const std::vector<std::string> scope = scope_of(e);
            const std::string& path = e.loc().file().opath();
            const gCppNameResolver in_scope = [&](const std::string& name, bool& sure) {
                return this->resolve(name, scope, path, sure, 0);
            };
            const std::string& text = e.decl_text();
            // A template's parameters stand for their places, the innermost head first. A member
            // declared in its class is under the heads of the class templates around it, as its
            // definition outside writes them; an explicit specialisation's ("template<>") is no
            // head of its members.
            std::vector<const std::string*> heads;
            std::size_t count = 0;
            if (!qualified_at(text, *parts.back()))
                for (std::size_t level = 1; level <= scope.size(); ++level)
                    if (const gCodeElem* c = class_around(scope_key(scope, level), e)) {
                        if (class_qualified_at(*c, scope[level - 1])) {
                            heads.clear();
                            count = 0;
                        }
                        const std::string& head = c->decl_text();
                        if (const gCppTemplateParams of_class = cpp_template_params(head, 0, nullptr);
                            of_class.heads > 0 && of_class.form != "template<>") {
                            heads.push_back(&head);
                            count += of_class.heads;
                        }
                    }
            heads.push_back(&text);
            count += cpp_template_params(text, 0, nullptr).heads;
            gCppTemplateParams params;
            for (const std::string* head : heads) {
                const std::size_t first = params.heads < count ? count - params.heads - 1 : 0;
                const gCppTemplateParams more = cpp_template_params(*head, first, &in_scope);
                params.names.insert(params.names.end(), more.names.begin(), more.names.end());
                params.form += more.form;
                params.heads += more.heads;
                params.certain = params.certain && more.certain;
            }
            const gCppNameResolver resolve = [&](const std::string& name, bool& sure) {
                const std::size_t sep = name.find("::");
                const std::string first = name.substr(0, sep);
                for (auto it = params.names.rbegin(); it != params.names.rend(); ++it)
                    if (it->first == first)
                        return it->second + (sep == std::string::npos ? "" : name.substr(sep));
                return in_scope(name, sure);
            };
            sig = cpp_parameters(text, *parts.back(), &resolve);
            sig.heads = params.form;
            sig.heads_certain = params.certain;
        }
        return sig;
    }

private:
    void add(const gCodeElem& e) {
        std::string key;
        for (const auto& p : e.name_parts())
            key += (key.empty() ? "" : "::") + std::string(without_template_arguments(*p));
        types_.insert(key);
        if (e.kind() == gCodeElem::k_type && (e.spec_flags() & 256) != 0)
            typedefs_.emplace(key, &e);
        if (e.kind() == gCodeElem::k_class)
            classes_[key].push_back(&e);
    }

    // The body of the class of that name that a member declared in a class stands in: the
    // last one of its file that opens before it.
    const gCodeElem* class_around(const std::string& key, const gCodeElem& member) const {
        const auto found = classes_.find(key);
        if (found == classes_.end())
            return nullptr;
        const gCodeElem* out = nullptr;
        for (const gCodeElem* c : found->second)
            if (c->loc().file().opath() == member.loc().file().opath() && c->loc().line() <= member.loc().line() &&
                (!out || c->loc().line() >= out->loc().line()))
                out = c;
        return out;
    }

    // The name as a compiler finds it from scope in the file at path: the first of the
    // scopes from the innermost outward (and the namespaces that using-directives of the
    // file name there) that declares it. A typedef stands for its type; a name the run does
    // not declare is compared by its last part, not sure.
    std::string resolve(const std::string& name, const std::vector<std::string>& scope,
                        const std::string& path, bool& sure, int depth) {
        const std::vector<const gCppUsing*>* usings = nullptr;
        if (auto u = usings_.find(path); u != usings_.end())
            usings = &u->second;
        const std::size_t sep = name.find("::");
        const std::string first = name.substr(0, sep);
        for (std::size_t level = scope.size() + 1; level-- > 0;) {
            const std::string outer = scope_key(scope, level);
            if (types_.count(within(outer, name)))
                return found(within(outer, name), sure, depth);
            if (!usings)
                continue;
            for (const gCppUsing* u : *usings) {
                // A using holds in its own scope and those inside it, and names what it names
                // as seen from where it stands.
                const std::string at(u->scope);
                if (!at.empty() && outer != at && !outer.starts_with(at + "::"))
                    continue;
                std::string target(u->name);
                const bool rooted = target.starts_with("::");
                if (rooted)
                    target.erase(0, 2);
                std::string via = target;
                if (!u->directive) {
                    const std::size_t last = target.rfind("::");
                    if (target.substr(last == std::string::npos ? 0 : last + 2) != first)
                        continue;
                    via += sep == std::string::npos ? "" : name.substr(sep);
                } else {
                    via = within(via, name);
                }
                for (std::size_t from = rooted ? 1 : at.size() + 1; from-- > 0;) {
                    if (from != 0 && from != at.size() && at.compare(from, 2, "::") != 0)
                        continue;
                    const std::string full = within(at.substr(0, from), via);
                    if (types_.count(full))
                        return found(full, sure, depth);
                }
            }
        }
        sure = false;
        const std::size_t last = name.rfind("::");
        return last == std::string::npos ? name : name.substr(last + 2);
    }

    std::string found(const std::string& full, bool& sure, int depth) {
        auto t = typedefs_.find(full);
        if (t == typedefs_.end() || depth > 8)
            return full;
        if (auto done = typedef_types_.find(full); done != typedef_types_.end()) {
            sure = sure && done->second.second;
            return done->second.first.empty() ? full : done->second.first;
        }
        typedef_types_[full] = {std::string(), true};  // while it is being read
        const gCodeElem& e = *t->second;
        std::string_view text = static_cast<const std::string&>(e.decl_text());
        const std::size_t at = text.find("typedef ");
        std::string type;
        bool own_sure = true;
        if (at != std::string_view::npos) {
            text.remove_prefix(at + 8);
            while (!text.empty() && (text.back() == ';' || text.back() == ' '))
                text.remove_suffix(1);
            const std::vector<std::string> scope = scope_of(e);
            const std::string& path = e.loc().file().opath();
            const gCppNameResolver resolve = [&](const std::string& name, bool& s) {
                return this->resolve(name, scope, path, s, depth + 1);
            };
            type = cpp_type_text(text, &resolve, &own_sure);
        }
        // A typedef of a class of its own name ("typedef struct V V;") is the class.
        if (type == full)
            type.clear();
        typedef_types_[full] = {type, own_sure};
        sure = sure && own_sure;
        return type.empty() ? full : type;
    }

    std::unordered_set<std::string> types_;
    std::unordered_map<std::string, const gCodeElem*> typedefs_;
    std::unordered_map<std::string, std::pair<std::string, bool>> typedef_types_;
    std::unordered_map<std::string, std::vector<const gCppUsing*>> usings_;
    std::unordered_map<std::string, std::vector<const gCodeElem*>> classes_;
};

// The parameter count and the qualifiers of a signature ("(int,char*) const" gives "2 const");
// "?" where it has none.
std::string shape(const std::string& signature) {
    if (signature.empty() || signature == "?")
        return signature;
    const std::size_t close = signature.rfind(')');
    int count = 0, depth = 0;
    bool any = false;
    for (std::size_t i = 1; i < close; ++i) {
        const char c = signature[i];
        if (c == '(' || c == '<' || c == '[')
            ++depth;
        else if ((c == ')' || c == '>' || c == ']') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0)
            ++count;
        any = true;
    }
    return std::to_string(any ? count + 1 : 0) + signature.substr(close + 1);
}

// A Pascal body may be that of a lone declaration of its name: the same signature, a body that
// leaves its parameters out or one of the same shape (names compare in any case, types as
// written).
bool pascal_could_match(const std::string& d, const std::string& b) {
    if (d == b)
        return true;
    return b.empty() || (d != "?" && b != "?" && shape(d) == shape(b));
}

// Two C/C++ signatures that differ only where a type names what the run does not declare (a
// type of a header it does not read, or a macro): the reader cannot tell them apart.
bool undecided_alike(const gCppSignature& a, const gCppSignature& b) {
    if (!a.read || !b.read || a.params.size() != b.params.size() || a.qualifiers != b.qualifiers)
        return false;
    // Template heads of another shape or count are another template; only a value's type that
    // names what the run does not declare leaves the shape undecided.
    const auto head_count = [](const std::string& heads) {
        std::size_t n = 0;
        for (std::size_t at = heads.find("template<"); at != std::string::npos; at = heads.find("template<", at + 1))
            ++n;
        return n;
    };
    if (a.heads != b.heads &&
        (head_count(a.heads) != head_count(b.heads) || (a.heads_certain && b.heads_certain)))
        return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i] != b.params[i] && a.certain[i] && b.certain[i])
            return false;
    return true;
}

// A "= default" or "= delete" after a function's parameter list: a definition.
bool defaulted(const gCodeElem& e) {
    const std::string& t = e.decl_text();
    const std::size_t close = t.rfind(')');
    if (close == std::string::npos)
        return false;
    std::string rest = t.substr(close + 1);
    std::erase(rest, ' ');
    return rest.ends_with("=default;") || rest.ends_with("=delete;");
}

// Which language reads a declaration: one of C linkage ('extern "C"') is one function in both;
// one in a namespace or a file of C++ alone (".hpp", ".cpp") only C++ reads; a ".h" or ".c"
// file at global scope C may read as well.
enum gDeclLanguage { c_linked, cpp_only, c_or_cpp };

gDeclLanguage language_of(const gCodeElem& e) {
    const std::string& text = e.decl_text();
    if (text.find("extern \"C\"") != std::string::npos)
        return c_linked;
    if (e.name_parts().size() > 1)
        return cpp_only;
    const std::string& path = e.loc().file().opath();
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return c_or_cpp;
    std::string ext = path.substr(dot + 1);
    if (ext == "C")
        return cpp_only;
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* k : {"hpp", "hh", "hxx", "h++", "hp", "cpp", "cc", "cxx", "c++", "cp", "ipp", "tpp", "txx", "inl"})
        if (ext == k)
            return cpp_only;
    return c_or_cpp;
}

// A ".c" file: only C reads it.
bool c_source(const gCodeElem& e) {
    const std::string& path = e.loc().file().opath();
    return path.ends_with(".c") && language_of(e) == c_or_cpp;
}

// What the pairing compares of an element, read once while the element is at hand, so that
// comparing many finds them side by side. g_code_elems holds the element until the pairing
// is done.
struct gPairItem {
    gCodeElem* elem;
    const std::string* path;  // its file's
    int sig = -1;             // its place among the signatures read, -1 before
    gSrcFile::file_type type;
    bool internal;            // internal linkage
    bool in_body;             // it has a class body (gCodeElem::class_body)
    bool function;            // a k_function
};

// The declarations that a definition outside its class may define: those of the class body
// its qualifier names. A member declared in one body is none of another's (the primary
// template and each specialisation are classes of their own); "S<int>::f" names the
// specialisation whose head reads so, "S<T>::f" the primary, as does a qualifier that names no
// body the run read (its template parameters renamed); where the primary declares none, all
// stay.
std::vector<std::uint32_t> of_named_body(const gCodeElem& body, std::vector<std::uint32_t> candidates,
                                         const std::vector<gPairItem>& items) {
    std::vector<std::uint32_t> specialised, primary;
    for (std::uint32_t c : candidates) {
        if (!items[c].in_body)
            primary.push_back(c);
        else if (names_class_body(items[c].elem->class_body(), body.class_body()))
            specialised.push_back(c);
    }
    if (!specialised.empty())
        return specialised;
    return primary.empty() ? candidates : primary;
}

}  // namespace

gMemberDefinitions settle_member_definitions() {
    gMemberDefinitions pairs;
    // In a class its functions are methods, its data members members; outside it a C++
    // definition names them with their class, and the Pascal reader knows a routine's body
    // from the declaration before it. A C/C++ function declared outside a class may be
    // declared again. decl_defaults: it is declared only and defaulted or deleted.
    auto declares = [](const gCodeElem& e, gSrcFile::file_type type, bool decl_defaults) {
        switch (type) {
        case gSrcFile::cpp:
            return e.kind() == gCodeElem::k_method ||
                   (e.kind() == gCodeElem::k_member && (e.spec_flags() & gCodeElem::spec_static)) ||
                   (e.kind() == gCodeElem::k_function && e.decl_only() && !decl_defaults);
        case gSrcFile::pascal:
            return !e.declared_elsewhere() &&
                   (e.kind() == gCodeElem::k_method || e.kind() == gCodeElem::k_function);
        case gSrcFile::java:
        case gSrcFile::text:
            break;
        }
        return false;
    };
    auto defines = [](const gCodeElem& e, gSrcFile::file_type type, bool decl_defaults) {
        switch (type) {
        case gSrcFile::cpp:
            // A function's definition, also of a free function that a header declares, and
            // one defaulted or deleted outside its class.
            return (e.kind() == gCodeElem::k_function && (!e.decl_only() || decl_defaults)) ||
                   (e.name_parts().size() > 1 && e.kind() == gCodeElem::k_var);
        case gSrcFile::pascal:
            return e.declared_elsewhere();
        case gSrcFile::java:
        case gSrcFile::text:
            break;
        }
        return false;
    };
    // One pass over the run's elements gathers what the pairing compares. The definitions
    // decide whether there is anything to pair: until one is seen, a declaration's name is
    // left to be read after the pass.
    std::vector<gPairItem> items;
    std::vector<std::uint32_t> bodies;
    std::vector<std::string> body_keys;  // member_key, by bodies' place
    // The declarations in the run's order with their member_key; unread: the places of those
    // whose key is still to be read; free: of the C/C++ functions declared outside a class.
    std::vector<std::uint32_t> decls;
    std::vector<std::string> decl_keys;
    std::vector<std::size_t> unread, free;
    std::vector<const gCodeElem*> types, classes;
    // The C/C++ bodies whose names the qualified heads are checked by: the element, its body's
    // place, and where its parts' count stands in part_ends, their ends after it.
    struct gNameAt {
        const gCodeElem* elem;
        std::uint32_t body, first;
    };
    std::vector<gNameAt> read_names;
    std::vector<std::uint32_t> part_ends;
    // Room for every element at once: growing would move the keys about.
    const std::size_t most = g_code_elems.object_count();
    items.reserve(most);
    bodies.reserve(most);
    body_keys.reserve(most);
    decls.reserve(most);
    decl_keys.reserve(most);
    for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f) {
        if (!f->value)
            continue;
        for (const auto& [line, ref] : *f->value) {
            if (!ref)
                continue;
            gCodeElem& e = *ref;
            const gSrcFile& file = e.loc().file();
            const gSrcFile::file_type type = file.type();
            if (gTypeNames::names_type(e))
                types.push_back(&e);
            if (cpp_class(e))
                classes.push_back(&e);
            const bool decl_defaults = type == gSrcFile::cpp && e.kind() == gCodeElem::k_function &&
                                       e.decl_only() && defaulted(e);
            const bool body = defines(e, type, decl_defaults);
            if (!body && !declares(e, type, decl_defaults))
                continue;
            const bool free_function = !body && type == gSrcFile::cpp && e.kind() == gCodeElem::k_function;
            items.push_back(gPairItem{&e, &static_cast<const std::string&>(file.opath()), -1, type,
                                      e.internal_linkage(), !e.class_body().empty(),
                                      e.kind() == gCodeElem::k_function});
            const auto at = static_cast<std::uint32_t>(items.size() - 1);
            if (body) {
                bodies.push_back(at);
                body_keys.push_back(member_key(e));
                // Where each part of a C/C++ name without template arguments ends in its key.
                if (type == gSrcFile::cpp && body_keys.back().find('>') == std::string::npos) {
                    const std::size_t start = part_ends.size();
                    part_ends.push_back(0);
                    std::size_t end = 0, i = 0;
                    bool whole = true;
                    for (const auto& part : e.name_parts()) {
                        whole = whole && part;
                        if (!whole)
                            break;
                        end += (i++ > 0 ? 2 : 0) + static_cast<const std::string&>(*part).size();
                        part_ends.push_back(static_cast<std::uint32_t>(end));
                    }
                    if (whole && end == body_keys.back().size()) {
                        part_ends[start] = static_cast<std::uint32_t>(part_ends.size() - start - 1);
                        read_names.push_back({&e, static_cast<std::uint32_t>(bodies.size() - 1),
                                              static_cast<std::uint32_t>(start)});
                    } else
                        part_ends.resize(start);
                }
                continue;
            }
            if (free_function)
                free.push_back(decls.size());
            if (!free_function && bodies.empty())
                unread.push_back(decls.size());
            decls.push_back(at);
            decl_keys.push_back(free_function || !bodies.empty() ? member_key(e) : std::string());
        }
    }
    for (const cRef<gCodeElem>& e : g_left_out_elems)
        if (e) {
            if (gTypeNames::names_type(*e))
                types.push_back(e.get());
            if (cpp_class(*e))
                classes.push_back(e.get());
        }
    // The names a definition outside its scope writes are settled first; the keys read of
    // those it names anew are read again.
    std::sort(read_names.begin(), read_names.end(),
              [](const gNameAt& a, const gNameAt& b) { return std::less<const gCodeElem*>()(a.elem, b.elem); });
    const auto known = [&](const gCodeElem* e, gReadName& name) {
        const auto at = std::lower_bound(read_names.begin(), read_names.end(), e, [](const gNameAt& a, const gCodeElem* b) {
            return std::less<const gCodeElem*>()(a.elem, b);
        });
        if (at == read_names.end() || at->elem != e)
            return false;
        name = gReadName{body_keys[at->body], part_ends.data() + at->first + 1, part_ends[at->first]};
        return true;
    };
    if (const std::vector<const gCodeElem*> renamed = settle_heads(classes, known); !renamed.empty()) {
        const std::unordered_set<const gCodeElem*> anew(renamed.begin(), renamed.end());
        for (std::size_t k = 0; k < bodies.size(); ++k)
            if (anew.count(items[bodies[k]].elem))
                body_keys[k] = member_key(*items[bodies[k]].elem);
        for (std::size_t k = 0; k < decls.size(); ++k)
            if (!decl_keys[k].empty() && anew.count(items[decls[k]].elem))
                decl_keys[k] = member_key(*items[decls[k]].elem);
    }
    std::unordered_map<std::string, std::vector<std::uint32_t>> free_functions;
    bool redeclared = false;
    for (std::size_t at : free) {
        std::vector<std::uint32_t>& of_name = free_functions[decl_keys[at]];
        of_name.push_back(decls[at]);
        redeclared = redeclared || of_name.size() > 1;
    }
    if (bodies.empty() && !redeclared)
        return pairs;
    gTypeNames names(types);
    // Each signature is read once, when first asked for; what the pairing compares of it is
    // kept, its text held once for all that read alike. A run reads a signature for nearly
    // every function it declares or defines, and the pairing's peak is the run's: the whole
    // signature is read again in the rare pairs that compare more.
    std::unordered_set<std::string> texts;
    struct gRead {
        const std::string* cpp_text = nullptr;  // in texts, as are all the others
        const std::string* pascal = nullptr;
        std::uint32_t params = 0;
        bool read = false, empty = false, unqualified = false;
    };
    std::deque<gRead> read;
    auto slot = [&](std::uint32_t i) -> gRead& {
        if (items[i].sig < 0) {
            items[i].sig = static_cast<int>(read.size());
            read.emplace_back();
        }
        return read[static_cast<std::size_t>(items[i].sig)];
    };
    auto cpp_sig = [&](std::uint32_t i) -> const gRead& {
        gRead& r = slot(i);
        if (!r.cpp_text) {
            const gCppSignature sig = names.signature(*items[i].elem);
            r.cpp_text = &*texts.insert(sig.text()).first;
            r.params = static_cast<std::uint32_t>(sig.params.size());
            r.read = sig.read;
            r.empty = sig.empty;
            r.unqualified = sig.qualifiers.empty();
        }
        return r;
    };
    // The parameter types and qualifiers that tell overloads apart, "?" where none were read.
    auto signature = [&](std::uint32_t i) -> const std::string& {
        if (items[i].type != gSrcFile::pascal)
            return *cpp_sig(i).cpp_text;
        gRead& r = slot(i);
        if (!r.pascal) {
            const gStrList& parts = items[i].elem->name_parts();
            r.pascal = &*texts.insert(parts.empty() || !parts.back()
                                          ? std::string("?")
                                          : pascal_signature(items[i].elem->decl_text(), *parts.back()))
                             .first;
        }
        return *r.pascal;
    };
    // The declarations of one function, and of its definitions in the order they are told
    // after it: declarations before definitions, each by its file's path and line, whatever
    // order the files were listed in.
    auto earlier = [](const gCodeElem& a, const gCodeElem& b) {
        const bool a_defines = !a.decl_only() || defaulted(a), b_defines = !b.decl_only() || defaulted(b);
        if (a_defines != b_defines)
            return b_defines;
        const std::string& pa = a.loc().file().opath();
        const std::string& pb = b.loc().file().opath();
        if (pa != pb)
            return pa < pb;
        return a.loc().line() < b.loc().line();
    };
    auto pair = [&](const gCodeElem* decl, std::uint32_t def) {
        items[def].elem->set_declared_elsewhere();
        pairs[decl].push_back(cRef<gCodeElem>(*items[def].elem));
    };
    // A function that several declarations declare alike (a public header and an internal
    // one, a friend and its namespace's declaration) is one, as a compiler sees it: the same
    // scope, name, parameter types and qualifiers. The first by path and line stands for it
    // and the others join it as its definitions do; where one of a file has internal linkage,
    // that file's declarations are its own function.
    std::unordered_set<const gCodeElem*> joined;
    // Room for a declaration of each definition: growing would visit every entry again. The
    // association reads the table in an order of its own.
    pairs.reserve(bodies.size());
    if (redeclared)
        for (auto& [key, of_name] : free_functions) {
            if (of_name.size() < 2)
                continue;
            auto alike = [&](std::uint32_t i) {
                const gRead& r = cpp_sig(i);
                return r.read ? *r.cpp_text : std::string();
            };
            std::unordered_set<std::string> internal;
            for (std::uint32_t i : of_name)
                if (items[i].internal)
                    internal.insert(alike(i) + '\0' + *items[i].path);
            std::unordered_map<std::string, std::vector<std::uint32_t>> groups;
            for (std::uint32_t i : of_name) {
                std::string group = alike(i);
                if (group.empty())
                    continue;
                if (const std::string own = group + '\0' + *items[i].path; internal.count(own))
                    group = own;
                groups[group].push_back(i);
            }
            for (auto& [sig, all] : groups) {
                if (all.size() < 2)
                    continue;
                // Without C linkage, a declaration only C++ reads and one that C may read are
                // two functions where the header is C's: kept apart, as undecided.
                bool c_linkage = false;
                for (std::uint32_t i : all)
                    c_linkage = c_linkage || language_of(*items[i].elem) == c_linked;
                std::vector<std::vector<std::uint32_t>> parts(2);
                for (std::uint32_t i : all)
                    parts[!c_linkage && language_of(*items[i].elem) == cpp_only ? 1 : 0].push_back(i);
                for (std::vector<std::uint32_t>& group : parts) {
                    if (group.size() < 2)
                        continue;
                    std::sort(group.begin(), group.end(), [&](std::uint32_t a, std::uint32_t b) {
                        return earlier(*items[a].elem, *items[b].elem);
                    });
                    for (std::size_t i = 1; i < group.size(); ++i) {
                        joined.insert(items[group[i]].elem);
                        pair(items[group.front()].elem, group[i]);
                    }
                }
            }
        }
    if (bodies.empty())
        return pairs;
    // The declarations by the hash of their name, each name's in the run's order, side by
    // side: sorting the names themselves would move them about.
    for (std::size_t at : unread)
        decl_keys[at] = member_key(*items[decls[at]].elem);
    const std::hash<std::string> hash;
    std::vector<std::pair<std::size_t, std::size_t>> by_hash;
    by_hash.reserve(decls.size());
    for (std::size_t k = 0; k < decls.size(); ++k)
        by_hash.emplace_back(hash(decl_keys[k]), k);
    std::sort(by_hash.begin(), by_hash.end());
    // The declarations of a body's name, in the run's order.
    auto declared = [&](std::size_t k) {
        std::vector<std::uint32_t> out;
        auto at = std::lower_bound(by_hash.begin(), by_hash.end(), std::pair<std::size_t, std::size_t>(hash(body_keys[k]), 0));
        for (; at != by_hash.end() && at->first == hash(body_keys[k]); ++at)
            if (decl_keys[at->second] == body_keys[k])
                out.push_back(decls[at->second]);
        return out;
    };
    // A definition with internal linkage defines no declaration of another file, nor does one
    // of another file define a declaration with it.
    auto reaches = [](const gPairItem& decl, const gPairItem& body) {
        return (!decl.internal && !body.internal) || *decl.path == *body.path;
    };
    // The C/C++ definitions of each name and parameter count, for the pairs that the reader
    // cannot decide: counted when first asked for, as most runs never ask. Their signatures
    // are read first, in the definitions' order.
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> of_count;  // hash, count, body
    for (std::size_t k = 0; k < bodies.size(); ++k)
        if (items[bodies[k]].type == gSrcFile::cpp)
            cpp_sig(bodies[k]);
    auto defined_count = [&](std::size_t k) {
        const auto key = [&](std::size_t at) {
            return std::make_tuple(hash(body_keys[at]), std::size_t(cpp_sig(bodies[at]).params), at);
        };
        if (of_count.empty()) {
            for (std::size_t at = 0; at < bodies.size(); ++at)
                if (items[bodies[at]].type == gSrcFile::cpp)
                    of_count.push_back(key(at));
            std::sort(of_count.begin(), of_count.end());
        }
        const auto own = key(k);
        std::size_t count = 0;
        for (auto at = std::lower_bound(of_count.begin(), of_count.end(),
                                        std::make_tuple(std::get<0>(own), std::get<1>(own), std::size_t(0)));
             at != of_count.end() && std::get<0>(*at) == std::get<0>(own) && std::get<1>(*at) == std::get<1>(own); ++at)
            count += body_keys[std::get<2>(*at)] == body_keys[k];
        return count;
    };
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const std::uint32_t b = bodies[k];
        const gCodeElem& body = *items[b].elem;
        const std::vector<std::uint32_t> by_name = declared(k);
        std::vector<std::uint32_t> candidates;
        for (std::uint32_t c : by_name)
            if (reaches(items[c], items[b]) && !joined.count(items[c].elem))
                candidates.push_back(c);
        const gCodeElem* decl = nullptr;
#ifdef QL_PLANTED_FAULTS
        // By the name alone, and across files whatever the linkage.
        if ((ql_planted_fault() == 9 && by_name.size() > 1) ||
            (ql_planted_fault() == 10 && !by_name.empty() && (body.spec_flags() & gCodeElem::spec_static))) {
            pair(items[by_name.front()].elem, b);
            continue;
        }
#endif
        if (candidates.empty())
            continue;
        // A lone candidate stays whatever body the qualifier names.
        if (items[b].type == gSrcFile::cpp && candidates.size() > 1)
            candidates = of_named_body(body, std::move(candidates), items);
        if (items[b].type == gSrcFile::pascal) {
            if (candidates.size() == 1) {
                // One declaration of the name: its definition where the parameters match.
                if (pascal_could_match(signature(candidates.front()), signature(b)))
                    decl = items[candidates.front()].elem;
            } else {
                // Overloads: the one of the same parameter types and qualifiers, if one alone.
                const std::string& want = signature(b);
                int matches = 0;
                for (std::uint32_t c : candidates)
                    if (signature(c) == want) {
                        decl = items[c].elem;
                        ++matches;
                    }
                if (matches != 1)
                    decl = nullptr;
            }
        } else {
            // The declaration of the same parameter types and qualifiers. A function that
            // several headers declare alike is one: the first, which the others join as its
            // definitions do.
            const gRead& own = cpp_sig(b);
            std::vector<std::uint32_t> same;
            for (std::uint32_t c : candidates)
                if (cpp_sig(c).cpp_text == own.cpp_text)
                    same.push_back(c);
            bool functions = !same.empty();
            for (std::uint32_t c : same)
                functions = functions && items[c].function;
            if (same.size() == 1 || functions)
                decl = items[same.front()].elem;
            if (same.size() > 1 && functions)
                for (std::size_t i = 1; i < same.size(); ++i) {
                    joined.insert(items[same[i]].elem);
                    pair(decl, same[i]);
                }
            // Where none matches as the reader reads the types, a lone declaration and a lone
            // definition of the name and parameter count that differ only where it cannot
            // decide are one.
            if (same.empty() && defined_count(k) == 1) {
                std::uint32_t lone = 0;
                int of_params = 0;
                for (std::uint32_t c : candidates)
                    if (cpp_sig(c).params == own.params) {
                        lone = c;
                        ++of_params;
                    }
                if (of_params == 1 && undecided_alike(names.signature(*items[lone].elem), names.signature(body)))
                    decl = items[lone].elem;
            }
            // C has no overloads: a declaration without a prototype ("int f();") that C reads
            // declares the function a C source defines, whatever its parameters.
            if (!decl && same.empty() && c_source(body)) {
                std::uint32_t old_style = 0;
                int readable = 0;
                for (std::uint32_t c : candidates)
                    if (language_of(*items[c].elem) != cpp_only) {
                        old_style = c;
                        ++readable;
                    }
                if (readable == 1 && cpp_sig(old_style).empty && cpp_sig(old_style).unqualified)
                    decl = items[old_style].elem;
            }
        }
        if (!decl)
            continue;
        pair(decl, b);
    }
    for (auto& [decl, defs] : pairs)
        std::stable_sort(defs.begin(), defs.end(),
                         [&](const cRef<gCodeElem>& a, const cRef<gCodeElem>& b) { return earlier(*a, *b); });
    return pairs;
}

gGlobalList<gLoc> g_enumerator_doc_comments;
gGlobalList<gLoc> g_macro_doc_comments;
gGlobalList<gLoc> g_forward_declarations;

void record_comment(const gSrcFile& file, int first, int last) {
    gCommentRecorder().record(file, first, last);
}

void gCommentRecorder::record(const gSrcFile& file, int first, int last, bool in_body) {
    const gLoc from(file, first);
    const gString& path = from.file().opath();
    if (in_body) {
        for (gFileLines<cRef<gDocUnit>>* units : {&units_, &unnamed_units_})
            if (const auto* lines = units->find(path))
                for (auto it = lines->lower_bound(first); it != lines->end() && it->first <= last; ++it)
                    if (it->second && it->second->block_line == first &&
                        it->second->block_ordinal == block_ordinal_)
                        it->second->in_body = true;
        return;
    }
    cRef<gDocUnit> unit;
    for (gFileLines<cRef<gDocUnit>>* units : {&units_, &unnamed_units_})
        if (const auto* lines = units->find(path);
            lines && g_text_units.find_between(*lines, from.line(), last + 1, unit, false))
            return;
    // A later comment on the line takes the line's place, with its own text: a plain one
    // inside a declaration gives way to the documentation after it
    // ("uint8_t endpoint /*bool*/; /*!< 0: client */").
    int ordinal = 0;
    if (static_cast<const std::string&>(path) == last_path_ && from.line() == last_first_)
        ordinal = last_ordinal_ + 1;
    last_path_ = path;
    last_first_ = from.line();
    last_ordinal_ = ordinal;
    comments_.get(path).set(from.line(), cRef<gCmt>(new gCmt(file, first, last, ordinal)));
}

void gCommentRecorder::body_closes(const gSrcFile& file, int line) const {
    const gString& path = file.opath();
    cRef<gLineObjMap<gBeforeClose>> lines = g_body_close_lines.file_map(path);
    if (!lines) {
        lines = new gLineObjMap<gBeforeClose>;
        g_body_close_lines.insert(path, lines);
    }
    lines->set(line, gBeforeClose{recorded_on(path, line), blocks_on(line)});
}

void gCommentRecorder::forget() {
    units_.forget();
    unnamed_units_.forget();
    comments_.forget();
    last_path_.clear();
    last_first_ = 0;
    block_line_ = 0;
    block_ordinal_ = 0;
}
