// The global objects of the database, defined in one place so that they are constructed
// (and registered) in a fixed order. The constant tables are kept to the end of the process:
// taking them apart at exit only costs time.
#include "ana/anaglobals.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>

#include "ana/classhier.h"
#include "ana/cmddefs.h"
#include "ana/cppdecl.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/keywords.h"
#include "ana/paskw.h"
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

gGlobalList<gQualifiedHead> g_cpp_qualified_heads;
gGlobalHash<int> g_cpp_namespaces;

void settle_qualified_heads() {
    if (g_cpp_qualified_heads.empty())
        return;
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
    auto add_class = [&](const cRef<gCodeElem>& e) {
        if (e && e->kind() == gCodeElem::k_class && e->loc().file().type() == gSrcFile::cpp)
            scopes.insert(key(e->name_parts(), e->name_parts().size()));
    };
    for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f)
        if (f->value)
            for (const auto& [line, e] : *f->value)
                add_class(e);
    for (const cRef<gCodeElem>& e : g_left_out_elems)
        add_class(e);
    for (const gQualifiedHead& h : g_cpp_qualified_heads) {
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
                break;
            }
    }
    g_cpp_qualified_heads.clear();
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

std::string signature(const gCodeElem& e) {
    const gStrList& parts = e.name_parts();
    if (parts.empty() || !parts.back())
        return "?";
    if (e.loc().file().type() == gSrcFile::pascal)
        return pascal_signature(e.decl_text(), *parts.back());
    return cpp_signature(e.decl_text(), *parts.back());
}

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

// A definition may be that of a lone declaration of its name: the same signature, or in Pascal
// a body that leaves its parameters out or one of the same shape (names compare in any case,
// types as written).
bool could_match(const gCodeElem& decl, const gCodeElem& body) {
    const std::string d = signature(decl), b = signature(body);
    if (d == b)
        return true;
    if (body.loc().file().type() != gSrcFile::pascal)
        return false;
    return b.empty() || (d != "?" && b != "?" && shape(d) == shape(b));
}

}  // namespace

gMemberDefinitions settle_member_definitions() {
    gMemberDefinitions pairs;
    // In a class its functions are methods, its data members members; outside it a C++
    // definition names them with their class, and the Pascal reader knows a routine's body
    // from the declaration before it.
    auto declares = [](const gCodeElem& e) {
        switch (e.loc().file().type()) {
        case gSrcFile::cpp:
            return e.kind() == gCodeElem::k_method ||
                   (e.kind() == gCodeElem::k_member && (e.spec_flags() & gCodeElem::spec_static)) ||
                   (e.kind() == gCodeElem::k_function && e.decl_only());
        case gSrcFile::pascal:
            return !e.declared_elsewhere() &&
                   (e.kind() == gCodeElem::k_method || e.kind() == gCodeElem::k_function);
        case gSrcFile::java:
        case gSrcFile::text:
            break;
        }
        return false;
    };
    auto defines = [](const gCodeElem& e) {
        switch (e.loc().file().type()) {
        case gSrcFile::cpp:
            // A function's definition, also of a free function that a header declares.
            return (e.kind() == gCodeElem::k_function && !e.decl_only()) ||
                   (e.name_parts().size() > 1 && e.kind() == gCodeElem::k_var);
        case gSrcFile::pascal:
            return e.declared_elsewhere();
        case gSrcFile::java:
        case gSrcFile::text:
            break;
        }
        return false;
    };
    // The definitions first: most runs have few, and only their names are gathered.
    std::vector<cRef<gCodeElem>> bodies;
    std::unordered_map<std::string, std::vector<cRef<gCodeElem>>> declared;
    for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f)
        if (f->value)
            for (const auto& [line, e] : *f->value)
                if (e && defines(*e)) {
                    bodies.push_back(e);
                    declared.emplace(member_key(*e), std::vector<cRef<gCodeElem>>());
                }
    if (bodies.empty())
        return pairs;
    for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f)
        if (f->value)
            for (const auto& [line, e] : *f->value)
                if (e && declares(*e))
                    if (auto found = declared.find(member_key(*e)); found != declared.end())
                        found->second.push_back(e);
    for (const cRef<gCodeElem>& body : bodies) {
        const std::vector<cRef<gCodeElem>>& candidates = declared[member_key(*body)];
        const gCodeElem* decl = nullptr;
        if (candidates.empty()) {
            continue;
        } else if (candidates.size() == 1) {
            // One declaration of the name: its definition where the parameters match.
            if (could_match(*candidates.front(), *body))
                decl = candidates.front().get();
        } else {
            // Overloads: the one of the same parameter types and qualifiers, if one alone.
            const std::string want = signature(*body);
            int matches = 0;
            for (const cRef<gCodeElem>& c : candidates)
                if (signature(*c) == want) {
                    decl = c.get();
                    ++matches;
                }
            if (matches != 1)
                decl = nullptr;
        }
        if (!decl)
            continue;
        body->set_declared_elsewhere();
        pairs[decl].push_back(body);
    }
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
