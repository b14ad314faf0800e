#include "clangdocs.h"

#ifdef QL_HAVE_LIBCLANG

#include <clang-c/Index.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace clangdocs {

namespace {

std::string take(CXString s) {
    const char* c = clang_getCString(s);
    std::string out = c ? c : "";
    clang_disposeString(s);
    return out;
}

struct Place {
    std::string file;
    unsigned line = 0, offset = 0;
    bool operator==(const Place&) const = default;
};

// A file's name as the set lists it: clang keeps the name of the last include that reached a
// file, "detail/../common.hpp" where another header includes it so.
std::string file_name(CXFile f) {
    return std::filesystem::path(take(clang_getFileName(f))).lexically_normal().string();
}

Place expansion(CXSourceLocation l) {
    CXFile f = nullptr;
    Place p;
    clang_getExpansionLocation(l, &f, &p.line, nullptr, &p.offset);
    if (f)
        p.file = file_name(f);
    return p;
}

Place spelling(CXSourceLocation l) {
    CXFile f = nullptr;
    Place p;
    clang_getSpellingLocation(l, &f, &p.line, nullptr, &p.offset);
    if (f)
        p.file = file_name(f);
    return p;
}

std::vector<CXCursor> children(CXCursor c) {
    std::vector<CXCursor> out;
    clang_visitChildren(
        c,
        [](CXCursor child, CXCursor, CXClientData data) {
            static_cast<std::vector<CXCursor>*>(data)->push_back(child);
            return CXChildVisit_Continue;
        },
        &out);
    return out;
}

bool is_record(CXCursorKind k) {
    return k == CXCursor_StructDecl || k == CXCursor_UnionDecl || k == CXCursor_EnumDecl;
}

// The record or enum that a type names, through pointers and arrays.
CXCursor declaration_of(CXType t) {
    for (;;) {
        if (t.kind == CXType_Pointer)
            t = clang_getPointeeType(t);
        else if (t.kind == CXType_ConstantArray || t.kind == CXType_IncompleteArray)
            t = clang_getArrayElementType(t);
        else if (t.kind == CXType_Elaborated)
            t = clang_Type_getNamedType(t);
        else
            return clang_getTypeDeclaration(t);
    }
}

bool identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The comment forms that document, as clang reads them; a third "*" or "/" makes a banner.
bool documenting_form(const std::string& c) {
    if (c.size() < 4)
        return false;
    if (c.compare(0, 3, "/**") == 0 || c.compare(0, 3, "///") == 0)
        return c[3] != '*' && c[3] != '/';
    return c.compare(0, 3, "/*!") == 0 || c.compare(0, 3, "//!") == 0;
}

bool is_function_pointer(CXType t) {
    while (t.kind == CXType_Elaborated || t.kind == CXType_Typedef) {
        const CXType c = clang_getCanonicalType(t);
        if (c.kind == t.kind)
            break;
        t = c;
    }
    if (t.kind != CXType_Pointer)
        return false;
    const CXType p = clang_getCanonicalType(clang_getPointeeType(t));
    return p.kind == CXType_FunctionProto || p.kind == CXType_FunctionNoProto;
}

// The comment that ends right before offset, with white space between, as written.
std::string comment_before(const std::string& text, std::size_t offset) {
    std::size_t e = std::min(offset, text.size());
    while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\n' || text[e - 1] == '\r'))
        --e;
    if (e >= 2 && text.compare(e - 2, 2, "*/") == 0) {
        const std::size_t open = text.rfind("/*", e - 2);
        if (open == std::string::npos)
            return std::string();
        // One after code on its line is that code's (a member's "/**<", a "#define"'s).
        const std::size_t line = open == 0 ? 0 : text.rfind('\n', open - 1) + 1;
        return blank(text.substr(line, open - line)) ? text.substr(open, e - open) : std::string();
    }
    // "//" lines: the last one's, and those right above it.
    std::size_t first = std::string::npos, line_end = e;
    for (;;) {
        const std::size_t nl = line_end == 0 ? std::string::npos : text.rfind('\n', line_end - 1);
        const std::size_t line = nl == std::string::npos ? 0 : nl + 1;
        const std::size_t slash = text.find("//", line);
        if (slash == std::string::npos || slash >= line_end || !blank(text.substr(line, slash - line)))
            break;
        first = slash;
        if (line == 0)
            break;
        line_end = line - 1;
    }
    return first == std::string::npos ? std::string() : text.substr(first, e - first);
}

// The comment after offset on its line, with only blanks, "," and ";" between.
std::string comment_after(const std::string& text, std::size_t offset) {
    std::size_t a = std::min(offset, text.size());
    while (a < text.size() && (text[a] == ' ' || text[a] == '\t' || text[a] == ',' || text[a] == ';'))
        ++a;
    if (text.compare(a, 2, "/*") == 0) {
        const std::size_t close = text.find("*/", a + 2);
        return close == std::string::npos ? std::string() : text.substr(a, close + 2 - a);
    }
    if (text.compare(a, 2, "//") == 0)
        return text.substr(a, text.find('\n', a) - a);
    return std::string();
}

// The column of offset on its line, tabs to every eighth.
int column_of(const std::string& text, std::size_t offset) {
    const std::size_t line = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
    int column = 0;
    for (std::size_t i = line; i < offset; ++i)
        if (text[i] == '\t')
            column = (column / 8 + 1) * 8;
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

// A comment after code at offset, with the comments on the lines after it that stand alone there
// in its column (a remark of a member written on in the column of its first line): one text,
// as a reader that lines up columns by their tabs sees it. Clang counts a tab as one column, and
// so parts them where the lines mix tabs and blanks.
std::string with_continuation(const std::string& text, std::size_t offset, std::string comment) {
    const std::size_t line = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
    if (comment.empty() || blank(text.substr(line, offset - line)))
        return comment;
    const int column = column_of(text, offset);
    std::size_t end = offset + comment.size();
    for (;;) {
        const std::size_t nl = text.find('\n', end);
        if (nl == std::string::npos || !blank(text.substr(end, nl - end)))
            break;
        std::size_t at = nl + 1;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (column_of(text, at) != column)
            break;
        const std::string next = comment_after(text, at);
        // A "/**" or "///" comment opens a unit of its own.
        if (next.empty() || (next.size() > 3 && (next.compare(0, 3, "/**") == 0 || next.compare(0, 3, "///") == 0) &&
                             std::strchr(" \t\r\n", next[3]) != nullptr))
            break;
        comment += text.substr(end, at - end) + next;
        end = at + next.size();
    }
    return comment;
}

// The first offset from at that is neither white space nor inside a comment.
std::size_t past_blanks(const std::string& text, std::size_t at) {
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n' || text[at] == '\f' ||
            text[at] == '\v') {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
        } else if (text.compare(at, 2, "/*") == 0) {
            const std::size_t close = text.find("*/", at + 2);
            at = close == std::string::npos ? std::string::npos : close + 2;
        } else {
            break;
        }
    }
    return std::min(at, text.size());
}

// Past the bracket that closes the one at open (comments and literals inside skipped).
std::size_t past_brackets(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size();) {
        const std::size_t at = past_blanks(text, i);
        if (at >= text.size())
            return text.size();
        const char c = text[at];
        if (c == '"' || c == '\'') {
            std::size_t e = at + 1;
            while (e < text.size() && text[e] != c && text[e] != '\n')
                e += text[e] == '\\' ? 2 : 1;
            i = e + 1;
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return at + 1;
        i = at + 1;
    }
    return text.size();
}

bool word_at(const std::string& text, std::size_t at, const char* word) {
    const std::size_t n = std::char_traits<char>::length(word);
    return text.compare(at, n, word) == 0 &&
           (at + n >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[at + n])) || text[at + n] == '_'));
}

// Where the body of a function definition ends as written (past its "}", or past the last
// handler of a function try block), from where its extent ends when clang skipped the body:
// the extent then stops before it, and before a constructor's initialisers. npos when the
// declaration has no body.
std::size_t skipped_body_end(const std::string& text, std::size_t offset) {
    std::size_t i = past_blanks(text, offset);
    const bool try_block = word_at(text, i, "try");
    if (try_block)
        i = past_blanks(text, i + 3);
    // In a constructor's initialisers a brace after a name is an initialiser ("m{0}").
    const bool initialisers = i < text.size() && text[i] == ':' && text.compare(i, 2, "::") != 0;
    char previous = 0;
    while ((i = past_blanks(text, i)) < text.size()) {
        const char c = text[i];
        if (c == ';' || c == '=' || c == '}')
            return std::string::npos;
        if (c == '(' || c == '[') {
            i = past_brackets(text, i);
            previous = ')';
        } else if (c == '{') {
            const bool body = !initialisers || previous == ')' || previous == '}';
            i = past_brackets(text, i);
            previous = '}';
            if (body)
                break;
        } else {
            previous = c;
            ++i;
        }
    }
    if (i >= text.size())
        return std::string::npos;
    while (try_block) {
        std::size_t h = past_blanks(text, i);
        if (!word_at(text, h, "catch"))
            break;
        h = past_blanks(text, h + 5);
        if (h >= text.size() || text[h] != '(')
            break;
        h = past_blanks(text, past_brackets(text, h));
        if (h >= text.size() || text[h] != '{')
            break;
        i = past_brackets(text, h);
    }
    return i;
}

// Past the ";" that ends a declaration whose extent ends before it, across what clang leaves
// out of it: directives on lines of their own and the words and calls of an attribute between
// them ("int f(...)", "#ifndef X", "__attribute__ ((format (scanf, 2, 3)))", "#endif", ";").
// offset where no ";" follows so.
std::size_t past_trailer(const std::string& text, std::size_t offset) {
    std::size_t i = offset;
    for (int guard = 0; guard < 64 && i < text.size(); ++guard) {
        i = past_blanks(text, i);
        if (i >= text.size())
            break;
        const std::size_t line = i == 0 ? 0 : text.rfind('\n', i - 1) + 1;
        if (text[i] == '#' && blank(text.substr(line, i - line))) {
            // The directive, with its continuation lines.
            for (;;) {
                const std::size_t nl = text.find('\n', i);
                if (nl == std::string::npos)
                    return offset;
                const bool continued = nl > 0 && (text[nl - 1] == '\\' || (text[nl - 1] == '\r' && nl > 1 && text[nl - 2] == '\\'));
                i = nl + 1;
                if (!continued)
                    break;
            }
        } else if (text[i] == ';') {
            return i + 1;
        } else if (identifier_char(text[i])) {
            while (i < text.size() && identifier_char(text[i]))
                ++i;
        } else if (text[i] == '(') {
            i = past_brackets(text, i);
        } else {
            break;
        }
    }
    return offset;
}

// The comment that directives which declare nothing part from the declaration starting at
// start ("#if", "#ifdef", "#endif", "#include", "#pragma", "#undef" on lines of their own, one at
// least, blank lines between): the README gives it to the declaration, clang gives none across
// a directive. None where a "#define" stands between (the comment is the macro's), nor a file's
// opening comment (nothing but blanks before it), nor one after code on its line. at: where
// it starts.
std::string across_directives(const std::string& text, std::size_t start, std::size_t& at) {
    // The lines of the text before start, the last first (begin, end), read back only as far as
    // asked: from the file's start each time, a large header took minutes.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    auto has = [&](std::size_t j) {
        while (lines.size() <= j) {
            std::size_t e;
            if (lines.empty()) {
                if (start == 0)
                    return false;
                e = text[start - 1] == '\n' ? start - 1 : start;
            } else {
                if (lines.back().first == 0)
                    return false;
                e = lines.back().first - 1;
            }
            const std::size_t nl = e == 0 ? std::string::npos : text.rfind('\n', e - 1);
            lines.emplace_back(nl == std::string::npos ? 0 : nl + 1, e);
        }
        return true;
    };
    auto trimmed = [&](std::size_t j) {
        has(j);
        std::string l = text.substr(lines[j].first, lines[j].second - lines[j].first);
        const std::size_t a = l.find_first_not_of(" \t\r");
        return a == std::string::npos ? std::string() : l.substr(a, l.find_last_not_of(" \t\r") - a + 1);
    };
    if (!has(0))
        return "";
    // The declaration's own line, up to where it starts, holds nothing else.
    std::size_t next = 0;  // the next line to look at, counted back from start
    if (start > 0 && text[start - 1] != '\n') {
        if (!trimmed(next++).empty())
            return "";
    }
    int directives = 0;
    std::size_t j = 0;
    bool stopped = false;
    while (has(next)) {
        j = next++;
        const std::string t = trimmed(j);
        const bool continued =
            has(j + 1) && trimmed(j + 1).ends_with("\\") && trimmed(j + 1).starts_with("#");
        if (t.empty() && !continued)
            continue;
        if (t.starts_with("#") || continued) {
            std::string w = t.starts_with("#") ? t.substr(1) : "";
            w.erase(0, w.find_first_not_of(" \t"));
            if (w.starts_with("define"))
                return "";
            directives += t.starts_with("#");
            continue;
        }
        stopped = true;
        break;
    }
    if (directives == 0 || !stopped)
        return "";
    const std::string last = trimmed(j);
    std::size_t from;
    if (last.ends_with("*/")) {
        const std::size_t close = text.rfind("*/", lines[j].second);
        from = text.rfind("/*", close);
    } else if (last.starts_with("//")) {
        std::size_t first = j;
        while (has(first + 1) && trimmed(first + 1).starts_with("//"))
            ++first;
        from = text.find("//", lines[first].first);
    } else {
        return "";
    }
    if (from == std::string::npos)
        return "";
    const std::size_t line = from == 0 ? 0 : text.rfind('\n', from - 1) + 1;
    if (!blank(text.substr(line, from - line)) || text.find_first_not_of(" \t\r\n\f\v") >= from)
        return "";
    at = from;
    const bool last_line = text.find('\n', lines[j].first) == std::string::npos;
    return text.substr(from, last_line ? std::string::npos : lines[j].second - from);
}

// Past the body that follows offset, where one does ("{ ... }"); offset where none does.
std::size_t past_body(const std::string& text, std::size_t offset) {
    const std::size_t i = past_blanks(text, offset);
    return i < text.size() && text[i] == '{' ? past_brackets(text, i) : offset;
}

// Where a declaration starts as written: the start of its line when only words that its extent
// leaves out stand there before it ("alignas(8) char x[8];").
std::size_t line_start_before(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::size_t line = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
    const std::string lead = text.substr(line, offset - line);
    return lead.find_first_of(";{}/") == std::string::npos ? line : offset;
}

// Where the declarator after a struct's closing brace ends ("} in;"): its ";" on its line.
std::size_t declarator_end(const std::string& text, std::size_t brace_end) {
    const std::size_t semi = text.find(';', brace_end), nl = text.find('\n', brace_end);
    return semi != std::string::npos && semi < nl ? semi + 1 : brace_end;
}

// Of comments that clang merges (one after the other, nothing between), those the reader takes
// as one: a "/**" or "///" comment after a plain one starts a block of its own.
std::string last_block(const std::string& raw) {
    std::size_t start = 0;
    bool previous_doc = true;
    for (std::size_t i = 0; i + 1 < raw.size();) {
        if (raw.compare(i, 2, "/*") == 0 || raw.compare(i, 2, "//") == 0) {
            const bool block = raw[i + 1] == '*';
            std::size_t end = block ? raw.find("*/", i + 2) : raw.find('\n', i);
            end = end == std::string::npos ? raw.size() : end + (block ? 2 : 0);
            const std::string piece = raw.substr(i, end - i);
            // An empty "///" line goes on with the block around it.
            const bool doc = (piece.size() > 3 && (piece.compare(0, 3, "/**") == 0 || piece.compare(0, 3, "///") == 0) &&
                              (piece[3] == ' ' || piece[3] == '\t' || piece[3] == '\n' || piece[3] == '\r')) ||
                             piece == "///" || piece == "///\r";
            if (doc && !previous_doc)
                start = i;
            previous_doc = doc;
            i = end;
        } else {
            ++i;
        }
    }
    return raw.substr(start);
}

bool defined_outside(CXCursor k) {
    const CXCursor semantic = clang_getCursorSemanticParent(k);
    const CXCursorKind sk = clang_getCursorKind(semantic);
    const bool in_record = sk == CXCursor_StructDecl || sk == CXCursor_UnionDecl || sk == CXCursor_ClassDecl ||
                           sk == CXCursor_ClassTemplate || sk == CXCursor_ClassTemplatePartialSpecialization;
    return in_record && !clang_equalCursors(semantic, clang_getCursorLexicalParent(k));
}

// Of a declaration defined outside its namespace or class ("int ns::g() { ... }",
// "int ns::C::f() { ... }"): the names of its namespaces and classes, as the master qualifies
// it ("ns::C::"); else "".
std::string scope_defined_outside(CXCursor k) {
    const CXCursor semantic = clang_getCursorSemanticParent(k);
    const CXCursorKind lexical = clang_getCursorKind(clang_getCursorLexicalParent(k));
    if (clang_equalCursors(semantic, clang_getCursorLexicalParent(k)) ||
        !(lexical == CXCursor_Namespace || lexical == CXCursor_TranslationUnit || lexical == CXCursor_LinkageSpec ||
          lexical == CXCursor_UnexposedDecl))
        return "";
    std::string prefix;
    for (CXCursor p = semantic;; p = clang_getCursorSemanticParent(p)) {
        const CXCursorKind pk = clang_getCursorKind(p);
        if (pk != CXCursor_Namespace && pk != CXCursor_ClassDecl && pk != CXCursor_StructDecl && pk != CXCursor_UnionDecl &&
            pk != CXCursor_ClassTemplate && pk != CXCursor_ClassTemplatePartialSpecialization)
            break;
        if (const std::string n = take(clang_getCursorSpelling(p)); !n.empty())
            prefix = n + "::" + prefix;
    }
    return prefix;
}

// The reader's text units ("/**", "///") before an element, and its forms of a comment after
// one ("/**<", "///<", "/*!<").
bool unit_form(const std::string& c, bool trailing) {
    if (trailing)
        return c.rfind("/**<", 0) == 0 || c.rfind("///<", 0) == 0 || c.rfind("/*!<", 0) == 0;
    return c.size() > 3 && (c.rfind("/**", 0) == 0 || c.rfind("///", 0) == 0) &&
           (c[3] == ' ' || c[3] == '\t' || c[3] == '\n' || c[3] == '\r');
}

class Walker {
public:
    Walker(CXTranslationUnit tu, const std::vector<std::string>& files, Listing& out, const Options& options)
        : tu_(tu), files_(files.begin(), files.end()), out_(out), options_(options) {}

    void run() {
        scope(clang_getTranslationUnitCursor(tu_), "", false);
        // A comment that clang gives several declarations documents none of them plainly,
        // but a struct's (or enum's) and that of the typedef that names it.
        std::map<std::pair<std::string, unsigned>, std::vector<Found*>> by_comment;
        for (Found& f : found_)
            if (!f.d.comment.empty())
                by_comment[{f.d.file, f.comment_offset}].push_back(&f);
        for (const auto& [at, group] : by_comment) {
            const Found* keep = group.front();
            bool plain = true;
            if (group.size() > 1) {
                const Found* record = nullptr;
                int typedefs = 0, records = 0;
                bool one_name = true;
                for (const Found* f : group) {
                    one_name = one_name && f->d.name == group.front()->d.name;
                    if (f->typedef_decl)
                        ++typedefs;
                    else if (f->record)
                        ++records, record = f;
                }
                if (one_name) {
                    keep = record ? record : group.front();
                } else if (records == 1 && typedefs + records == static_cast<int>(group.size())) {
                    keep = record;
                    if (!record->definition) {
                        // "typedef struct s s_t;" declares s_t, not s.
                        keep = nullptr;
                        for (const Found* f : group)
                            if (f->typedef_decl)
                                keep = f;
                        plain = typedefs == 1;
                    }
                } else {
                    plain = false;
                }
            }
            if (plain && keep)
                out_.documented.push_back(keep->d);
            else
                out_.shared += static_cast<int>(group.size());
            // The others of the group hold the comment unclearly.
            for (Found* f : group)
                if (!(plain && f == keep)) {
                    f->d.unclear = true;
                    f->d.comment.clear();
                }
        }
        for (Found& f : found_)
            if (const auto it = outside_.find(f.d.usr); !f.d.usr.empty() && it != outside_.end())
                for (const Entity::Place& p : it->second.places)
                    f.d.defined_at.push_back({p.file, p.first, p.last});
        for (const Found& f : found_)
            out_.all.push_back(f.d);
        auto order = [](const Declaration& a, const Declaration& b) {
            return std::tie(a.file, a.line, a.name) < std::tie(b.file, b.line, b.name);
        };
        std::sort(out_.documented.begin(), out_.documented.end(), order);
        std::sort(out_.all.begin(), out_.all.end(), order);
    }

private:
    struct Found {
        Declaration d;
        unsigned comment_offset;
        bool record, typedef_decl, definition;
    };

    // The declarations of a translation unit, struct, union or enum; prefix qualifies their
    // names as the master does.
    void scope(CXCursor parent, const std::string& prefix, bool in_enum, bool in_class = false) {
        const std::vector<CXCursor> kids = children(parent);
        const bool saved_class = in_class_;
        in_class_ = in_class;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            const CXCursor k = kids[i];
            const CXCursorKind kind = clang_getCursorKind(k);
            // What another file declares (the standard library's namespaces and classes, which
            // every source includes again) holds nothing of the files: its walk cost minutes.
            if ((kind == CXCursor_Namespace || kind == CXCursor_ClassDecl || kind == CXCursor_StructDecl ||
                 kind == CXCursor_ClassTemplate || kind == CXCursor_UnionDecl) &&
                !files_.count(expansion(clang_getCursorLocation(k)).file) &&
                !files_.count(expansion(clang_getRangeEnd(clang_getCursorExtent(k))).file))
                continue;
            std::string name = take(clang_getCursorSpelling(k));
            // A class template's constructor is named as its class ("Box", not "Box<T>").
            if ((kind == CXCursor_Constructor || kind == CXCursor_Destructor) && name.ends_with(">"))
                name.erase(name.find('<'));
            // So is a constructor template ("MatcherBase<T>" of "template <typename M>
            // MatcherBase(const M &)").
            if (kind == CXCursor_FunctionTemplate && name.ends_with(">") && !name.starts_with("operator") &&
                clang_getTemplateCursorKind(k) == CXCursor_Constructor)
                name.erase(name.find('<'));
            switch (kind) {
            case CXCursor_FunctionDecl:
            case CXCursor_VarDecl:
            case CXCursor_TypedefDecl:
            case CXCursor_FieldDecl:
            case CXCursor_CXXMethod:
            case CXCursor_Constructor:
            case CXCursor_Destructor:
            case CXCursor_ConversionFunction:
            case CXCursor_FunctionTemplate:
            case CXCursor_TypeAliasDecl:
            case CXCursor_TypeAliasTemplateDecl:
            case CXCursor_StaticAssert:
                // A member defined outside its class is the class's, named there; its unit may
                // stand at the definition. One defined outside its namespace is named there.
                if (defined_outside(k))
                    outside(k, name);
                else if (const std::string scope = scope_defined_outside(k); !scope.empty())
                    consider(k, scope + name);
                else
                    consider(k, prefix + name);
                break;
            case CXCursor_Namespace:
                consider(k, prefix + name);
                scope(k, prefix + (name.empty() ? "" : name + "::"), false);
                break;
            case CXCursor_LinkageSpec:
                scope(k, prefix, false);
                break;
            case CXCursor_UnexposedDecl:
                // libclang 14 gives a linkage block (extern "C" { }) no kind of its own; what
                // else it leaves unexposed outside a class declares nothing the walk lists.
                if (!in_class_)
                    scope(k, prefix, false);
                break;
            case CXCursor_EnumConstantDecl:
                consider(k, (in_enum ? enumerator_prefix_ : prefix) + name);
                break;
            case CXCursor_StructDecl:
            case CXCursor_UnionDecl:
            case CXCursor_ClassDecl:
            case CXCursor_ClassTemplate:
            // A partial specialisation is its template's, documented under its name.
            case CXCursor_ClassTemplatePartialSpecialization:
            case CXCursor_EnumDecl: {
                const bool enum_decl = kind == CXCursor_EnumDecl;
                if (!clang_Cursor_isAnonymous(k) && !name.empty() && name.find(' ') == std::string::npos) {
                    // A type is named in the scope of its class, not by the path of a field
                    // ("S::in." holds "S::T", as "v." holds "T").
                    const std::size_t path = prefix.find('.');
                    const std::size_t scope_end =
                        path == std::string::npos ? prefix.size() : prefix.rfind("::", path);
                    const std::string type_prefix = path == std::string::npos ? prefix
                                                    : scope_end == std::string::npos
                                                        ? std::string()
                                                        : prefix.substr(0, scope_end + 2);
                    // "struct X;" and "typedef struct X X_t;" right after it: the comment
                    // before both is the type's, as the master names it.
                    std::string named = type_prefix + name;
                    const bool typedef_after =
                        !clang_isCursorDefinition(k) && i + 1 < kids.size() &&
                        clang_getCursorKind(kids[i + 1]) == CXCursor_TypedefDecl &&
                        clang_equalCursors(
                            clang_getCanonicalCursor(declaration_of(clang_getTypedefDeclUnderlyingType(kids[i + 1]))),
                            clang_getCanonicalCursor(k));
                    if (typedef_after)
                        named = type_prefix + take(clang_getCursorSpelling(kids[i + 1]));
                    const std::size_t before = found_.size();
                    consider(k, named);
                    // Its unit stands on the typedef's lines.
                    if (typedef_after && found_.size() > before) {
                        const Place e = expansion(clang_getRangeEnd(clang_getCursorExtent(kids[i + 1])));
                        if (e.file == found_.back().d.file)
                            found_.back().d.end_line = std::max(found_.back().d.end_line, static_cast<int>(e.line));
                    }
                    inner(k, type_prefix, type_prefix + name + "::", enum_decl);
                    break;
                }
                // Without a name: the typedef that names it, or the declarator of its
                // variable or field, which names its fields by their path.
                std::string typedef_name, declarator;
                for (std::size_t j = i + 1; j < kids.size(); ++j) {
                    const CXCursorKind jk = clang_getCursorKind(kids[j]);
                    CXType t;
                    if (jk == CXCursor_TypedefDecl)
                        t = clang_getTypedefDeclUnderlyingType(kids[j]);
                    else if (jk == CXCursor_VarDecl || jk == CXCursor_FieldDecl)
                        t = clang_getCursorType(kids[j]);
                    else
                        break;
                    if (!clang_equalCursors(clang_getCanonicalCursor(declaration_of(t)),
                                            clang_getCanonicalCursor(k)))
                        break;
                    const std::string n = take(clang_getCursorSpelling(kids[j]));
                    if (jk == CXCursor_TypedefDecl) {
                        if (typedef_name.empty())
                            typedef_name = n;
                    } else if (declarator.empty()) {
                        declarator = n;
                    }
                }
                if (!typedef_name.empty()) {
                    consider(k, prefix + typedef_name);
                    inner(k, prefix, prefix + typedef_name + "::", enum_decl);
                } else if (!declarator.empty()) {
                    // The comment before "struct {" is its declarator's.
                    declarator_of_ = true;
                    consider(k, prefix + declarator);
                    declarator_of_ = false;
                    inner(k, prefix, prefix + declarator + ".", enum_decl);
                } else {
                    inner(k, prefix, prefix, enum_decl);
                }
                break;
            }
            default:
                break;
            }
        }
        in_class_ = saved_class;
    }

    // A member's definition outside its class: its lines, under the member's name as the
    // master writes it (the names of the scopes of its class, "N::C::f").
    void outside(CXCursor k, const std::string& name) {
        const Place at = expansion(clang_getCursorLocation(k));
        if (!files_.count(at.file))
            return;
        std::string qualified = name;
        for (CXCursor p = clang_getCursorSemanticParent(k);
             !clang_Cursor_isNull(p) && clang_getCursorKind(p) != CXCursor_TranslationUnit;
             p = clang_getCursorSemanticParent(p)) {
            const std::string n = take(clang_getCursorSpelling(p));
            if (!n.empty())
                qualified = n + "::" + qualified;
        }
        const CXSourceRange extent = clang_getCursorExtent(k);
        const Place first = expansion(clang_getRangeStart(extent)), last = expansion(clang_getRangeEnd(extent));
        const std::string& text = text_of(at.file);
        const CXCursorKind kind = clang_getCursorKind(k);
        std::size_t end = last.file == at.file ? written_end(k, kind, text, last.offset) : at.offset;
        if (last.file == at.file && end == last.offset)
            end = past_body(text, last.offset);
        const int end_line =
            line_at(text, end);
        // Its own by the compiler's identity, not by its name: an overload of the same name and
        // count is another member.
        // Listed as a declaration of its own too, as a member of its class, for the comment
        // before it: its unit is the member's.
        const bool saved_class = in_class_;
        in_class_ = true;
        consider(k, qualified);
        in_class_ = saved_class;
        Entity& e = outside_[take(clang_getCursorUSR(k))];
        e.name = qualified;
        e.kind = take(clang_getCursorKindSpelling(kind));
        e.places.push_back({at.file, first.file == at.file ? static_cast<int>(first.line) : static_cast<int>(at.line),
                            static_cast<int>(at.line), end_line, true});
    }

public:
    // The members defined outside their class, by USR.
    const std::map<std::string, Entity>& outside_definitions() const { return outside_; }

private:

    // The members of a record, or the enumerators of an enum: those are named in the scope
    // around the enum, as C declares them.
    void inner(CXCursor k, const std::string& outer, const std::string& prefix, bool enum_decl) {
        if (enum_decl) {
            const std::string saved = enumerator_prefix_;
            enumerator_prefix_ = outer;
            scope(k, prefix, true, in_class_);
            enumerator_prefix_ = saved;
        } else {
            scope(k, prefix, false, true);
        }
    }

    // Whether a macro of the translation unit is "#define word spelled".
    bool renames(const std::string& word, const std::string& spelled) {
        if (!macros_read_) {
            macros_read_ = true;
            for (const CXCursor c : children(clang_getTranslationUnitCursor(tu_))) {
                if (clang_getCursorKind(c) != CXCursor_MacroDefinition || clang_Cursor_isMacroFunctionLike(c))
                    continue;
                const CXSourceRange r = clang_getCursorExtent(c);
                const Place from = spelling(clang_getRangeStart(r)), to = spelling(clang_getRangeEnd(r));
                const std::string& text = text_of(from.file);
                if (from.file != to.file || from.offset > to.offset || to.offset > text.size())
                    continue;
                std::istringstream in(text.substr(from.offset, text.find('\n', to.offset) - from.offset));
                std::string name, body, more;
                if (in >> name >> body && !(in >> more))
                    replaced_by_[name].insert(body);
            }
        }
        const auto it = replaced_by_.find(word);
        return it != replaced_by_.end() && it->second.count(spelled);
    }

    // The line of an offset of a text that text_of gave. Counting from the start each time made
    // a large header (Vulkan's, 9 500 elements) take minutes.
    int line_at(const std::string& text, std::size_t offset) {
        auto it = newlines_.find(&text);
        if (it == newlines_.end()) {
            std::vector<std::size_t> at;
            for (std::size_t i = text.find('\n'); i != std::string::npos;
                 i = text.find('\n', i + 1))
                at.push_back(i);
            it = newlines_.emplace(&text, std::move(at)).first;
        }
        const auto& at = it->second;
        const auto before = std::lower_bound(at.begin(), at.end(), std::min(offset, text.size()));
        return static_cast<int>(before - at.begin()) + 1;
    }

    const std::string& text_of(const std::string& file) {
        auto it = texts_.find(file);
        if (it == texts_.end()) {
            std::size_t size = 0;
            CXFile f = clang_getFile(tu_, file.c_str());
            const char* c = f ? clang_getFileContents(tu_, f, &size) : nullptr;
            it = texts_.emplace(file, c ? std::string(c, size) : std::string()).first;
        }
        return it->second;
    }

    // Where a function's declaration ends as written: past its body, which clang skipped and
    // left out of its extent (end: where the extent ends), and past the parameter
    // declarations of a definition in the old style of C, which lie after it.
    std::size_t written_end(CXCursor k, CXCursorKind kind, const std::string& text, std::size_t end) {
        const bool function = kind == CXCursor_FunctionDecl || kind == CXCursor_CXXMethod ||
                              kind == CXCursor_Constructor || kind == CXCursor_Destructor ||
                              kind == CXCursor_ConversionFunction || kind == CXCursor_FunctionTemplate;
        if (!function || clang_isCursorDefinition(k) || end >= text.size())
            return end;
        std::size_t from = end;
        clang_visitChildren(
            k,
            [](CXCursor c, CXCursor, CXClientData data) {
                if (clang_getCursorKind(c) == CXCursor_ParmDecl) {
                    const Place e = expansion(clang_getRangeEnd(clang_getCursorExtent(c)));
                    auto* at = static_cast<std::size_t*>(data);
                    *at = std::max(*at, static_cast<std::size_t>(e.offset));
                }
                return CXChildVisit_Continue;
            },
            &from);
        if (from > end) {
            from = past_blanks(text, from);
            if (from < text.size() && text[from] == ';')
                ++from;
        }
        const std::size_t body = skipped_body_end(text, from);
        return body == std::string::npos ? end : body;
    }

    void consider(CXCursor k, const std::string& name) {
        const Place at = expansion(clang_getCursorLocation(k));
        if (!files_.count(at.file))
            return;
        const CXCursorKind kind = clang_getCursorKind(k);
        Found f;
        f.d.name = name;
        f.d.file = at.file;
        f.d.line = static_cast<int>(at.line);
        if (const Place e = expansion(clang_getRangeEnd(clang_getCursorExtent(k))); e.file == at.file)
            f.d.end_line = static_cast<int>(e.line);
        const Place first = expansion(clang_getRangeStart(clang_getCursorExtent(k)));
        f.d.first_line = first.file == at.file ? std::min(static_cast<int>(first.line), f.d.line) : f.d.line;
        f.d.end_line = std::max(f.d.end_line, f.d.line);
        {
            // As written: past a body that clang skipped, the old style's parameter declarations,
            // and a macro's call that the declaration ends in ("f OF((int a,\n int b));").
            const Place e = expansion(clang_getRangeEnd(clang_getCursorExtent(k)));
            const std::string& text = text_of(at.file);
            if (e.file == at.file && e.offset <= text.size()) {
                std::size_t end_at = written_end(k, kind, text, e.offset);
                if (!(spelling(clang_getRangeEnd(clang_getCursorExtent(k))) == e)) {
                    std::size_t i = e.offset;
                    while ((i = past_blanks(text, i)) < text.size() && std::string(";,{}").find(text[i]) == std::string::npos)
                        i = text[i] == '(' || text[i] == '[' ? past_brackets(text, i) : i + 1;
                    end_at = std::max(end_at, i);
                }
                end_at = std::max(end_at, past_trailer(text, end_at));
                const int written = line_at(text, end_at);
                f.d.end_line = std::max(f.d.end_line, written);
            }
        }
        if (const int n = clang_Cursor_getNumArguments(k); n >= 0) {
            f.d.parameters = n;
            for (int i = 0; i < n; ++i) {
                std::string t = take(clang_getTypeSpelling(clang_getCursorType(clang_Cursor_getArgument(k, static_cast<unsigned>(i)))));
                std::erase(t, ' ');
                f.d.parameter_types.push_back(std::move(t));
            }
            const CXType type = clang_getCursorType(k);
            if (type.kind == CXType_FunctionProto && clang_isFunctionTypeVariadic(type))
                ++f.d.parameters;
        }
        f.d.kind = take(clang_getCursorKindSpelling(kind));
        f.d.usr = take(clang_getCursorUSR(k));
        // Clang skips bodies, and then knows no definition: a body or "= default" as written.
        if (f.d.parameters >= 0) {
            const Place e = expansion(clang_getRangeEnd(clang_getCursorExtent(k)));
            const std::string& text = text_of(at.file);
            std::size_t after = e.file == at.file ? past_blanks(text, std::min<std::size_t>(e.offset, text.size()))
                                                  : std::string::npos;
            f.d.function_definition =
                clang_isCursorDefinition(k) != 0 ||
                (after != std::string::npos &&
                 (skipped_body_end(text, e.offset) != std::string::npos ||
                  (after < text.size() && text[after] == '=' &&
                   (word_at(text, past_blanks(text, after + 1), "default") ||
                    word_at(text, past_blanks(text, after + 1), "delete")))));
        }
        f.record = is_record(kind) || kind == CXCursor_ClassDecl || kind == CXCursor_ClassTemplate ||
                   kind == CXCursor_ClassTemplatePartialSpecialization;
        f.typedef_decl = kind == CXCursor_TypedefDecl;
        f.definition = clang_isCursorDefinition(k) != 0;
        f.d.definition = !f.record || f.definition;
        f.d.in_class = in_class_;
        f.d.private_member = in_class_ && clang_getCXXAccessSpecifier(k) == CX_CXXPrivate;
        f.d.static_function = !in_class_ && (kind == CXCursor_FunctionDecl || kind == CXCursor_FunctionTemplate) &&
                              clang_Cursor_getStorageClass(k) == CX_SC_Static;
        f.d.declarator_of = declarator_of_;
        f.d.function_pointer =
            (kind == CXCursor_VarDecl || kind == CXCursor_FieldDecl) ? is_function_pointer(clang_getCursorType(k))
            : kind == CXCursor_TypedefDecl ? is_function_pointer(clang_getTypedefDeclUnderlyingType(k))
                                           : false;
        f.comment_offset = 0;
        const bool by_macro = !(spelling(clang_getCursorLocation(k)) == at);
        const std::string raw = take(clang_Cursor_getRawCommentText(k));
        // A name that a macro of another header replaces ("md2" that "#define md2
        // mbedtls_md2" makes "mbedtls_md2") is the reader's as written.
        bool renamed = false;
        {
            const std::string& written = text_of(at.file);
            const std::string spelled = take(clang_getCursorSpelling(k));
            const std::size_t from = std::min<std::size_t>(at.offset, written.size());
            std::size_t e = from;
            while (e < written.size() && identifier_char(written[e]))
                ++e;
            const std::string word = written.substr(from, e - from);
            const std::size_t next = written.find_first_not_of(" \t", e);
            // A macro's call where its name stands ("GMOCK_DEFINE_...(bool, false);"): the
            // macro writes the name.
            f.d.named_by_macro = by_macro || (!word.empty() && !spelled.empty() && word != spelled &&
                                              next != std::string::npos && written[next] == '(');
            if (!word.empty() && !spelled.empty() && word != spelled &&
                std::all_of(spelled.begin(), spelled.end(), identifier_char) && f.d.name.ends_with(spelled) &&
                (next == std::string::npos || written[next] != '(') && renames(word, spelled)) {
                f.d.name = f.d.name.substr(0, f.d.name.size() - spelled.size()) + word;
                renamed = true;
            }
        }
        if (by_macro || renamed) {
            f.d.unclear = true;
            if (!raw.empty())
                ++out_.by_macro;
            found_.push_back(f);
            return;
        }
        // Clang gives a free function's redeclaration the comment of the declaration of its
        // entity that it read first, in another file: the redeclaration's own is read as written.
        // A member's definition is given its class's declaration's comment, which the reader
        // pairs as it does.
        bool of_another = false;
        if (!raw.empty() && kind == CXCursor_FunctionDecl && !f.definition) {
            const Place c = expansion(clang_getRangeStart(clang_Cursor_getCommentRange(k)));
            of_another = !(c.file == at.file);
        }
        if (of_another) {
            const std::string& text = text_of(at.file);
            const Place start = expansion(clang_getRangeStart(clang_getCursorExtent(k)));
            const std::string before = start.file == at.file ? comment_before(text, start.offset) : "";
            if (!before.empty() && (options_.all_comments || documenting_form(before))) {
                const std::size_t before_at = text.rfind(before, start.offset);
                f.d.comment = before;
                f.d.before = before;
                f.d.comment_line = line_at(text, before_at);
                f.d.comment_end = f.d.comment_line + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
                f.comment_offset = static_cast<unsigned>(before_at);
                found_.push_back(f);
                return;
            }
        }
        if (raw.empty() || of_another) {
            // Clang attaches a plain comment after its declaration on its line to none (only
            // "/**<" and the like to a member, an enumerator or a variable); a reader that
            // takes it as the text of any element but an enumerator is judged by that.
            if (options_.all_comments && kind != CXCursor_EnumConstantDecl && kind != CXCursor_StaticAssert &&
                kind != CXCursor_Namespace && !(f.record && !f.definition)) {
                const CXSourceRange extent = clang_getCursorExtent(k);
                const Place end = expansion(clang_getRangeEnd(extent));
                const std::string& text = text_of(at.file);
                const CXSourceRange whole = clang_getCursorExtent(k);
                const Place start = expansion(clang_getRangeStart(whole));
                // A comment in the form that documents the element before it ("/**<"), on lines
                // of its own right before this one: clang attaches it to none, the reader reads
                // it as the plain comment before this one.
                const std::string before = start.file == at.file ? comment_before(text, start.offset) : "";
                const std::size_t before_at = before.empty() ? std::string::npos : text.rfind(before, start.offset);
                const std::size_t line_start =
                    before_at == std::string::npos || before_at == 0 ? 0 : text.rfind('\n', before_at - 1) + 1;
                std::size_t across_at = 0;
                const std::string across = start.file == at.file
                                               ? across_directives(text, line_start_before(text, start.offset), across_at)
                                               : std::string();
                if (!across.empty() && kind != CXCursor_EnumConstantDecl) {
                    f.d.comment = last_block(across);
                    f.d.before = f.d.comment;
                    f.d.comment_line = line_at(text, across_at);
                    f.d.comment_end = f.d.comment_line + static_cast<int>(std::count(across.begin(), across.end(), '\n'));
                    f.comment_offset = static_cast<unsigned>(across_at);
                } else if (before_at != std::string::npos && before.size() > 3 && before[3] == '<' &&
                    blank(text.substr(line_start, before_at - line_start))) {
                    f.d.comment = before;
                    f.d.before = before;
                    f.d.comment_line = line_at(text, before_at);
                    f.d.comment_end = f.d.comment_line + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
                    f.comment_offset = static_cast<unsigned>(before_at);
                } else if (end.file == at.file && end.offset <= text.size()) {
                    // A declaration that ends in a macro's expansion ("f OF((int a));") ends,
                    // as written, at its ";" on that line.
                    std::size_t end_at = end.offset;
                    if (!(spelling(clang_getRangeEnd(extent)) == end))
                        end_at = declarator_end(text, end.offset);
                    else
                        end_at = written_end(k, kind, text, end.offset);
                    const std::size_t after_at = text.find(comment_after(text, end_at), end_at);
                    const std::string after = with_continuation(text, after_at, comment_after(text, end_at));
                    const std::size_t from = after_at;
                    if (!after.empty() && text.find('\n', end_at) >= from) {
                        f.d.comment = after;
                        f.d.after = after;
                        f.d.trailing = true;
                        f.d.comment_line = end_at == end.offset ? static_cast<int>(end.line)
                                                                : line_at(text, end_at);
                        f.d.comment_end = f.d.comment_line +
                                          static_cast<int>(std::count(after.begin(), after.end(), '\n'));
                        f.comment_offset = static_cast<unsigned>(from);
                    }
                }
            }
            found_.push_back(f);
            return;
        }
        const CXSourceRange range = clang_Cursor_getCommentRange(k);
        const Place from = expansion(clang_getRangeStart(range)), to = expansion(clang_getRangeEnd(range));
        const CXSourceRange extent = clang_getCursorExtent(k);
        const Place start = expansion(clang_getRangeStart(extent)), end = expansion(clang_getRangeEnd(extent));
        const std::string& text = text_of(at.file);
        const bool trailing = from.offset > start.offset;
        // Of an enumerator or a forward declaration (no element), only a text unit before it
        // or a comment after it in the form that documents its element tell: a plain one is
        // left alone.
        const bool no_element = kind == CXCursor_EnumConstantDecl || (f.record && !f.definition) ||
                                kind == CXCursor_Namespace;
        const bool form = options_.all_comments
                              ? (no_element ? unit_form(raw, trailing) : true)
                              : documenting_form(raw);
        bool plain = from.file == at.file && form &&
                     to.offset <= text.size() && from.offset < to.offset && start.offset <= text.size() &&
                     end.offset <= text.size();
        if (plain && !trailing) {
            // Nothing but white space between, or a typedef's keyword before its struct.
            std::string between = text.substr(to.offset, start.offset - std::min(start.offset, to.offset));
            if (is_record(kind) || kind == CXCursor_ClassDecl)
                if (const std::size_t t = between.find("typedef"); t != std::string::npos &&
                    blank(between.substr(0, t)))
                    between.erase(0, t + 7);
            // ... and the comment on a line of its own: one after a member on its line
            // ("int r; /** The s. */" and "int s;" on the next) is read both ways.
            const std::size_t line_start = text.rfind('\n', from.offset == 0 ? 0 : from.offset - 1);
            const std::size_t from_line = line_start == std::string::npos ? 0 : line_start + 1;
            plain = to.offset <= start.offset && blank(between) &&
                    (from.offset == 0 || blank(text.substr(from_line, from.offset - from_line)));
        } else if (plain) {
            const std::string between = text.substr(end.offset, from.offset - std::min(from.offset, end.offset));
            // A comment before the declaration's ";" ("uint8_t mode /*bool*/;") is inside it. Its
            // end is where its text as written ends: clang's range may end a character past it.
            const std::size_t written_end =
                text.compare(from.offset, raw.size(), raw) == 0 ? from.offset + raw.size() : to.offset;
            const std::size_t next = text.find_first_not_of(" \t", written_end);
            const bool inside = next != std::string::npos && (text[next] == ';' || text[next] == ',') &&
                                between.find_first_of(",;") == std::string::npos;
            plain = end.offset <= from.offset && from.line == end.line && !inside &&
                    between.find_first_not_of(" \t,;") == std::string::npos;
        }
        if (!plain) {
            ++out_.apart;
            f.d.unclear = true;
            found_.push_back(f);
            return;
        }
        f.d.before = comment_before(text, line_start_before(text, start.offset));
        const std::size_t after_from = declarator_of_ ? declarator_end(text, end.offset)
                                                      : written_end(k, kind, text, end.offset);
        const std::string after = comment_after(text, after_from);
        f.d.after = after.empty() ? after : with_continuation(text, text.find(after, after_from), after);
        f.d.comment_line = static_cast<int>(from.line);
        f.d.comment_end = static_cast<int>(to.line);
        f.d.comment = last_block(raw);
        if (trailing) {
            // The lines that go on in the column of a comment after the declaration.
            const std::string& written = text.compare(from.offset, raw.size(), raw) == 0 ? raw : std::string();
            const std::string whole = with_continuation(text, from.offset, written);
            if (whole.size() > written.size()) {
                f.d.comment = whole;
                f.d.comment_end = f.d.comment_line + static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
            }
        }
        f.d.trailing = trailing;
        f.comment_offset = from.offset;
        found_.push_back(f);
    }

    CXTranslationUnit tu_;
    std::set<std::string> files_;
    Listing& out_;
    std::vector<Found> found_;
    std::map<std::string, std::string> texts_;
    // Where each text's lines end, by the text (texts_ keeps them in place).
    std::map<const std::string*, std::vector<std::size_t>> newlines_;
    std::string enumerator_prefix_;
    Options options_;
    bool in_class_ = false;
    bool declarator_of_ = false;
    // The definitions outside their class, by the member's USR.
    std::map<std::string, Entity> outside_;
    // The object-like macros that replace a name by another: "#define md2 mbedtls_md2".
    bool macros_read_ = false;
    std::map<std::string, std::set<std::string>> replaced_by_;
};

}  // namespace

bool available() {
    return true;
}

namespace {

bool is_function_kind(const std::string& k) {
    return k == "FunctionDecl" || k == "FunctionTemplate" || k == "CXXMethod" || k == "CXXConstructor" ||
           k == "CXXDestructor" || k == "CXXConversion";
}

// One translation unit: the text given as source (unsaved, or the file itself where there is
// none), walked for the declarations written in files.
void parse_unit(const std::string& source, const std::string* text, const std::vector<std::string>& args,
                const std::vector<std::string>& files, const Options& options, Listing& out,
                std::map<std::string, Entity>& outside) {
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CXUnsavedFile unsaved{source.c_str(), text ? text->c_str() : "", text ? static_cast<unsigned long>(text->size()) : 0};
    CXIndex index = clang_createIndex(0, 0);
    CXTranslationUnit tu = nullptr;
    const CXErrorCode e = clang_parseTranslationUnit2(
        index, source.c_str(), argv.data(), static_cast<int>(argv.size()), text ? &unsaved : nullptr,
        text ? 1 : 0,
        CXTranslationUnit_SkipFunctionBodies | CXTranslationUnit_KeepGoing |
            CXTranslationUnit_DetailedPreprocessingRecord,
        &tu);
    if (e == CXError_Success && tu) {
        for (unsigned i = 0, n = clang_getNumDiagnostics(tu); i < n; ++i) {
            CXDiagnostic d = clang_getDiagnostic(tu, i);
            if (clang_getDiagnosticSeverity(d) >= CXDiagnostic_Error) {
                ++out.errors;
                const Place p = expansion(clang_getDiagnosticLocation(d));
                out.error_texts.push_back(p.file + ":" + std::to_string(p.line) + ": " +
                                          take(clang_getDiagnosticSpelling(d)));
            }
            clang_disposeDiagnostic(d);
        }
        Walker walker(tu, files, out, options);
        walker.run();
        for (const auto& [usr, entity] : walker.outside_definitions()) {
            Entity& to = outside[usr];
            to.usr = usr;
            to.name = entity.name;
            to.kind = entity.kind;
            to.places.insert(to.places.end(), entity.places.begin(), entity.places.end());
        }
        for (const std::string& name : files) {
            CXFile f = clang_getFile(tu, name.c_str());
            if (!f || out.skipped.count(name))
                continue;
            CXSourceRangeList* ranges = clang_getSkippedRanges(tu, f);
            auto& skipped = out.skipped[name];
            for (unsigned i = 0; ranges && i < ranges->count; ++i)
                skipped.emplace_back(static_cast<int>(expansion(clang_getRangeStart(ranges->ranges[i])).line),
                                     static_cast<int>(expansion(clang_getRangeEnd(ranges->ranges[i])).line));
            clang_disposeSourceRangeList(ranges);
        }
        clang_disposeTranslationUnit(tu);
    } else {
        out.errors = -1;
    }
    clang_disposeIndex(index);
}

}  // namespace

Listing documented(const std::vector<std::string>& files, const std::vector<std::string>& extra,
                   const Options& options) {
    Listing out;
    std::string all = options.with_common_headers
                          ? "#include <stddef.h>\n#include <stdint.h>\n#include <stdio.h>\n#include <stdarg.h>\n"
                          : "";
    const auto is_source = [&](const std::string& f) {
        return std::find(options.sources.begin(), options.sources.end(), f) != options.sources.end();
    };
    for (const std::string& f : files)
        if (std::find(options.not_alone.begin(), options.not_alone.end(), f) == options.not_alone.end() &&
            !is_source(f))
            all += "#include \"" + f + "\"\n";
    std::vector<std::string> args = {options.cplusplus ? "-xc++" : "-xc",
                                     options.cplusplus ? "-std=gnu++20" : "-std=gnu11",
                                     "-fretain-comments-from-system-headers", "-ferror-limit=0", "-w"};
    if (options.all_comments)
        args.push_back("-fparse-all-comments");
    args.insert(args.end(), extra.begin(), extra.end());
    const char* const source = options.cplusplus ? "/realheaders-oracle.cpp" : "/realheaders-oracle.c";
    std::map<std::string, Entity> outside;
    parse_unit(source, &all, args, files, options, out, outside);
    // Each source as a translation unit of its own: a declaration of a header that it includes
    // again is the one listed already, which its definitions join. The units are parsed side by
    // side, a few at a time, and taken in their order.
    struct Parsed {
        Listing listing;
        std::map<std::string, Entity> outside;
    };
    std::vector<Parsed> parsed(options.sources.size());
    const std::size_t at_once = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    for (std::size_t from = 0; from < options.sources.size() && out.errors >= 0; from += at_once) {
        std::vector<std::thread> running;
        for (std::size_t i = from; i < std::min(from + at_once, options.sources.size()); ++i)
            running.emplace_back([&, i] {
                parse_unit(options.sources[i], nullptr, args, files, options, parsed[i].listing, parsed[i].outside);
            });
        for (std::thread& t : running)
            t.join();
    }
    for (std::size_t i = 0; i < options.sources.size(); ++i) {
        if (out.errors < 0)
            break;
        Listing& one = parsed[i].listing;
        for (auto& [usr, entity] : parsed[i].outside) {
            Entity& to = outside[usr];
            to.usr = usr;
            to.name = entity.name;
            to.kind = entity.kind;
            to.places.insert(to.places.end(), entity.places.begin(), entity.places.end());
        }
        if (one.errors < 0) {
            out.errors = -1;
            break;
        }
        out.errors += one.errors;
        out.error_texts.insert(out.error_texts.end(), one.error_texts.begin(), one.error_texts.end());
        // A file that a unit did not include may still be known to it, without its ranges.
        for (auto& [file, ranges] : one.skipped) {
            auto& to = out.skipped[file];
            for (const auto& r : ranges)
                if (std::find(to.begin(), to.end(), r) == to.end())
                    to.push_back(r);
        }
        auto key = [](const Declaration& d) {
            return std::tuple(d.file, d.line, d.name, d.kind, d.parameters, d.parameter_types);
        };
        std::set<decltype(key(out.all.front()))> have;
        for (const Declaration& d : out.all)
            have.insert(key(d));
        std::set<decltype(key(out.all.front()))> have_documented;
        for (const Declaration& d : out.documented)
            have_documented.insert(key(d));
        for (Declaration& d : one.all)
            if (!have.count(key(d)))
                out.all.push_back(std::move(d));
        for (Declaration& d : one.documented)
            if (!have_documented.count(key(d)))
                out.documented.push_back(std::move(d));
        out.shared += one.shared;
        out.apart += one.apart;
        out.by_macro += one.by_macro;
    }
    if (out.errors < 0)
        return out;
    // The entities: each function's and method's places, those of its declarations and
    // definitions in the files and of its definitions outside its class.
    std::map<std::string, Entity> entities = outside;
    for (const Declaration& d : out.all) {
        if (d.usr.empty() || !is_function_kind(d.kind))
            continue;
        Entity& e = entities[d.usr];
        e.usr = d.usr;
        if (e.name.empty() || e.places.empty())
            e.name = d.name;
        if (e.kind.empty())
            e.kind = d.kind;
        e.private_member = e.private_member || d.private_member;
        e.undocumented_static = (e.places.empty() || e.undocumented_static) && d.static_function && d.comment.empty();
        e.named_by_macro = (e.places.empty() || e.named_by_macro) && d.named_by_macro;
        const auto same_place = [&](const Entity::Place& p) { return p.file == d.file && p.line == d.line; };
        if (std::none_of(e.places.begin(), e.places.end(), same_place))
            e.places.push_back({d.file, d.first_line > 0 ? d.first_line : d.line, d.line,
                                std::max(d.line, d.end_line), d.function_definition});
    }
    // A declaration's unit may stand at any place of its entity.
    auto with_places = [&](Declaration& d) {
        const auto it = entities.find(d.usr);
        if (d.usr.empty() || it == entities.end())
            return;
        d.defined_at.clear();
        for (const Entity::Place& p : it->second.places)
            if (!(p.file == d.file && p.line == d.line))
                d.defined_at.push_back({p.file, p.first, p.last});
    };
    for (Declaration& d : out.all)
        with_places(d);
    for (Declaration& d : out.documented)
        with_places(d);
    for (auto& [usr, e] : entities)
        out.entities.push_back(std::move(e));
    auto order = [](const Declaration& a, const Declaration& b) {
        return std::tie(a.file, a.line, a.name) < std::tie(b.file, b.line, b.name);
    };
    std::sort(out.documented.begin(), out.documented.end(), order);
    std::sort(out.all.begin(), out.all.end(), order);
    return out;
}

}  // namespace clangdocs

#else

namespace clangdocs {

bool available() {
    return false;
}

Listing documented(const std::vector<std::string>&, const std::vector<std::string>&, const Options&) {
    return {};
}

}  // namespace clangdocs

#endif

namespace clangdocs {

bool Listing::reads(const std::string& file, int line) const {
    const auto it = skipped.find(file);
    if (it != skipped.end())
        for (const auto& [first, last] : it->second)
            if (line >= first && line <= last)
                return false;
    return true;
}

bool objective_c_at(const std::string& text, int line) {
    std::size_t at = 0;
    for (int l = 1; l < line; ++l) {
        at = text.find('\n', at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    const std::string l = text.substr(at, text.find('\n', at) - at);
    for (const char* word : {"@class", "@interface", "@protocol", "@end", "@implementation", "@property",
                             "@selector", "@import", "@autoreleasepool", "@synthesize", "@\""})
        if (const std::size_t w = l.find(word); w != std::string::npos)
            return l.compare(w, std::string(word).size(), word) == 0;
    return false;
}

}  // namespace clangdocs
