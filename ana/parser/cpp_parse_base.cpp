#include "cpp_parse_base.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>
#include <utility>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/plantedfault.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "ana/names.h"
#include "cpp_scan_base.h"
#include "cpp_tokens.h"

namespace {

const char* const undefined_access = "undefined";

// The top-level parts of a template argument or parameter list, without a pack's "..." and,
// unless kept, without spaces.
std::vector<std::string> list_items(std::string_view list, bool keep_spaces = false) {
    std::vector<std::string> out(1);
    int depth = 0;
    for (char c : list) {
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if (c == '>' || c == ')' || c == ']')
            --depth;
        if (c == ',' && depth == 0)
            out.emplace_back();
        else if (keep_spaces || !std::isspace(static_cast<unsigned char>(c)))
            out.back() += c;
    }
    for (std::string& item : out)
        if (item.ends_with("..."))
            item.resize(item.size() - 3);
    return out;
}

// The end of the argument list that opens at `open` ('<'), or npos.
std::size_t list_end(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '<' || text[i] == '(')
            ++depth;
        else if ((text[i] == '>' || text[i] == ')') && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The names of each template head's parameters ("template <class T, int N = 2> template <class
// U>" gives T, N and U); none for "template <>".
std::vector<std::vector<std::string>> template_parameters(std::string_view head) {
    std::vector<std::vector<std::string>> heads;
    while (head.starts_with("template")) {
        const std::size_t open = head.find('<');
        const std::size_t close = open == std::string_view::npos ? open : list_end(head, open);
        if (close == std::string_view::npos)
            break;
        std::vector<std::string>& names = heads.emplace_back();
        if (close > open + 1)
            for (std::string item : list_items(head.substr(open + 1, close - open - 1), true)) {
                if (const std::size_t eq = item.find('='); eq != std::string::npos)
                    item.resize(eq);
                while (!item.empty() && (std::isspace(static_cast<unsigned char>(item.back())) || item.back() == '.'))
                    item.pop_back();
                std::size_t end = item.size();
                std::size_t from = end;
                while (from > 0 && (std::isalnum(static_cast<unsigned char>(item[from - 1])) || item[from - 1] == '_'))
                    --from;
                names.push_back(item.substr(from, end - from));
            }
        head.remove_prefix(close + 1);
        while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front())))
            head.remove_prefix(1);
    }
    return heads;
}

// The qualifier before name in a declarator's text as written, without spaces, where a part
// of it names a specialisation ("S<int>" of "*S<int>::get()"); "" where it names no
// specialisation: no template arguments, or each list the parameters of its template head in
// their order ("S<T>" under "template <class T>", "A<T>::B<U>" under "template <class T>
// template <class U>"), which name the primary template.
std::string written_qualifier(std::string_view text, std::string_view name, std::string_view head) {
    std::size_t at = std::string_view::npos;
    for (std::size_t from = 0; (from = text.find(name, from)) != std::string_view::npos; from += name.size())
        if (from >= 2 && text.substr(from - 2, 2) == "::") {
            at = from - 2;
            break;
        }
    if (at == std::string_view::npos)
        return std::string();
    std::string q;
    for (char c : text.substr(0, at))
        if (!std::isspace(static_cast<unsigned char>(c)))
            q += c;
    while (!q.empty() && (q.front() == '*' || q.front() == '&' || q.front() == ':'))
        q.erase(0, 1);
    const std::vector<std::vector<std::string>> heads = template_parameters(head);
    bool specialised = false;
    std::size_t list = 0;
    for (std::size_t open = q.find('<'); open != std::string::npos && !specialised; ++list) {
        const std::size_t close = list_end(q, open);
        if (close == std::string::npos)
            return q;
        specialised = list >= heads.size() || heads[list].empty() ||
                      list_items(std::string_view(q).substr(open + 1, close - open - 1)) != heads[list];
        open = q.find('<', close);
    }
    return specialised ? q : std::string();
}

std::string joined(const gStrList& parts, gStrList::const_iterator from, const char* sep) {
    std::string out;
    for (auto it = from; it != parts.end(); ++it) {
        if (it != from)
            out += sep;
        out += **it;
    }
    return out;
}

gString normalised(const std::string& text) {
    gString g(text);
    g.wsp_norm();
    return g;
}

// The declaration's text is its specifier text and then its one declarator's: the
// declarator is the last element and no separator splits the elements.
bool single_declarator_last(const gCppDecl& decl) {
    const auto& elems = decl.elements();
    if (decl.declarators().size() != 1 || elems.empty() ||
        elems.back().get() != decl.declarators().front().get())
        return false;
    for (const cRef<gCppDeclElem>& e : elems)
        if (e->is_separator())
            return false;
    return true;
}

void drop_word() {
    delete token_value_global.str;
    token_value_global.str = nullptr;
}

}  // namespace

cpp_parse_base::cpp_parse_base() : current_access_(undefined_access) {}

void cpp_parse_base::reset() {
    gQLParseBase::reset();
    class_depth_ = 0;
    class_bodies_.clear();
    class_unnamed_.clear();
    class_elems_.clear();
    closed_class_ = cRef<gCodeElem>();
    head_scopes_.clear();
    unnamed_members_.clear();
    pending_members_.clear();
    unnamed_closed_ = false;
    unnamed_line_ = 0;
    unnamed_enum_line_ = 0;
    body_closed_line_ = 0;
    member_at_start_ = nullptr;
    access_stack_.clear();
    current_access_ = gString(undefined_access);
    scope_list_.clear();
    outside_classes_ = 0;
    unnamed_namespaces_ = 0;
    scope_count_ = 0;
    scope_counts_.clear();
    scope_lines_.clear();
    linkage_stack_.clear();
    template_prefix_ = gString();
    elems_.forget();
    elaborated_.clear();
    forward_.clear();
    forward_line_ = 0;
    parameters_line_ = 0;
    body_end_line_ = 0;
    old_style_names_.clear();
    old_style_elems_.clear();
    no_element_.forget();
}

void cpp_parse_base::enter_class(const gStrList& name_parts, const gString& key, int at_line,
                                 const std::string& written) {
    if (class_depth_ == 0)
        outside_classes_ = scope_list_.size();
    // A specialisation is a class of its own, named as its template is: its body keeps the
    // arguments, which tell its members from the primary's.
    std::string body = class_bodies_.empty() ? std::string() : std::string(class_bodies_.back());
    if (!name_parts.empty() && (!body.empty() || written.find('<') != std::string::npos)) {
        if (body.empty())
            body = joined(scope_list_, scope_list_.begin(), "::");
        body += (body.empty() ? "" : "::") + (written.empty() ? joined(name_parts, name_parts.begin(), "::") : written);
        std::erase_if(body, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    }
    class_bodies_.emplace_back(body);
    ++class_depth_;
    class_unnamed_.push_back(false);
    class_elems_.emplace_back();
    head_scopes_.push_back(no_head);
    access_stack_.push_back(current_access_);
    current_access_ = gString(key == "class " ? "private" : "public");
    enter_scope(name_parts, at_line);
}

void cpp_parse_base::enter_unnamed_class(const gString& key) {
    enter_class(gStrList(), key, line());
    class_unnamed_.back() = true;
    unnamed_members_.emplace_back();
}

void cpp_parse_base::leave_class() {
    body_closed_line_ = line();
    if (!class_elems_.empty()) {
        closed_class_ = std::move(class_elems_.back());
        class_elems_.pop_back();
    }
    if (!class_unnamed_.empty()) {
        if (class_unnamed_.back() && !unnamed_members_.empty()) {
            pending_members_ = std::move(unnamed_members_.back());
            unnamed_members_.pop_back();
            unnamed_closed_ = true;
            unnamed_line_ = unfinished_line();
            unnamed_close_line_ = body_closed_line_;
        }
        class_unnamed_.pop_back();
    }
    if (!head_scopes_.empty())
        head_scopes_.pop_back();
    if (class_depth_ > 0)
        --class_depth_;
    if (!class_bodies_.empty())
        class_bodies_.pop_back();
    if (!access_stack_.empty()) {
        current_access_ = access_stack_.back();
        access_stack_.pop_back();
    }
    leave_scope();
}

void cpp_parse_base::enter_scope(const gStrList& parts, int at_line) {
    scope_counts_.push_back(scope_count_);
    scope_lines_.push_back(at_line);
    for (const auto& p : parts)
        scope_list_.push_back(gString(*p));
    scope_count_ = static_cast<int>(parts.size());
}

void cpp_parse_base::open_namespace(const gStrList& parts) {
    enter_scope(parts, line());
    if (parts.empty())
        ++unnamed_namespaces_;
    if (!parts.empty())
        g_cpp_namespaces.insert(scope_list_.make_string(gString("::")), 1);
    // A namespace is no element; a comment before it is its own, as one before a linkage
    // block is, not the text of the first declaration inside.
    const int at = static_cast<cpp_scan_base*>(scanner())->brace_line();
    no_element_.get(infile().opath()).set(at, 3);
}

void cpp_parse_base::close_unnamed_namespace() {
    if (unnamed_namespaces_ > 0)
        --unnamed_namespaces_;
}

void cpp_parse_base::note_using(const std::string& name, bool directive) {
    std::string scope;
    for (const auto& p : scope_list_)
        scope += (scope.empty() ? "" : "::") + *p;
    g_cpp_usings.push_back(gCppUsing{infile().opath(), gString(scope), gString(name), directive});
}

void cpp_parse_base::block_closes() {
    const int at = static_cast<cpp_scan_base*>(scanner())->close_brace_line();
    if (at > 0)
        no_element_.get(infile().opath()).set(at, 4);
}

void cpp_parse_base::leave_scope() {
    for (int i = 0; i < scope_count_ && !scope_list_.empty(); ++i)
        scope_list_.pop_back();
    scope_count_ = 0;
    if (!scope_lines_.empty())
        scope_lines_.pop_back();
    if (!scope_counts_.empty()) {
        scope_count_ = scope_counts_.back();
        scope_counts_.pop_back();
    }
}

void cpp_parse_base::push_linkage(const gString& literal) { linkage_stack_.push_back(literal); }

void cpp_parse_base::open_linkage_block(const gString& literal) {
    push_linkage(literal);
    // The block is no element, but a comment before it is its own ("/** \file */" before
    // "extern "C" {"), not the text of the first declaration inside.
    const int at = static_cast<cpp_scan_base*>(scanner())->brace_line();
    no_element_.get(infile().opath()).set(at, 3);
}

void cpp_parse_base::pop_linkage() {
    if (!linkage_stack_.empty())
        linkage_stack_.pop_back();
}

gString cpp_parse_base::linkage_prefix() const {
    gString prefix;
    append_linkage_prefix(prefix);
    return prefix;
}

void cpp_parse_base::append_linkage_prefix(std::string& out) const {
    // Linkage belongs to names at namespace scope; a member never has one of its own.
    if (linkage_stack_.empty() || class_depth_ > 0)
        return;
    out += "extern ";
    out += linkage_stack_.back();
    out += ' ';
}

void cpp_parse_base::record(const cRef<gCodeElem>& elem, std::size_t head_scope) {
    // A member is its own body's (a friend declared there is not).
    if (!class_bodies_.empty() && !class_bodies_.back().empty() &&
        elem->name_parts().size() == scope_list_.size() + 1)
        elem->set_class_body(class_bodies_.back());
    enter_code_elem(elems_.get(elem->loc().file().opath()), elem);
    if (!unnamed_members_.empty())
        unnamed_members_.back().push_back(elem);
    // In a class of a qualified head, that head places the member as it places its class.
    for (const std::size_t outer : head_scopes_)
        if (outer != no_head) {
            head_scope = outer;
            break;
        }
    // At global scope the head's first name has nowhere further out to be found.
    if (head_scope != no_head && head_scope > 0)
        g_cpp_qualified_heads.push_back(gQualifiedHead{elem, head_scope});
}

const gCppDcltor* cpp_parse_base::place_unnamed_members(const gCppDecl& decl, bool names_them,
                                                        bool paths_them) {
    if (!unnamed_closed_)
        return nullptr;
    unnamed_closed_ = false;
    std::vector<cRef<gCodeElem>> members = std::move(pending_members_);
    pending_members_.clear();
    const gCppDcltor* named = nullptr;
    if ((names_them || paths_them) && !decl.declarators().empty()) {
        named = decl.declarators().front().get();
        for (const cRef<gCppDcltor>& d : decl.declarators()) {
            const gStrList& own = d->name_parts();
            if (!own.empty() && d->text_ref() == *own.back()) {
                named = d.get();
                break;
            }
        }
    }
    if (named && !names_them && !named->name_parts().empty()) {
        // "struct { char *start; } buffer;": the field is "buffer.start", told apart from the
        // "start" of another such struct. A class declared inside keeps its own name.
        const std::string path = *named->name_parts().back() + ".";
        const std::size_t depth = scope_list_.size();
        for (const cRef<gCodeElem>& m : members) {
            const gStrList& own = m->name_parts();
            if (own.size() != depth + 1 || m->kind() == gCodeElem::k_class ||
                m->kind() == gCodeElem::k_type)
                continue;
            gStrList prefix = scope_list_;
            prefix.push_back(gString(path + *own.back()));
            m->rescope(depth + 1, prefix);
            // The fields of a variable ("struct { int x; } v;") belong to no class: they are
            // documented where variables and functions are, not lost with a class of none.
            if (!in_class() && m->kind() == gCodeElem::k_member)
                m->kind(gCodeElem::k_var);
            else if (!in_class() && m->kind() == gCodeElem::k_method)
                m->kind(gCodeElem::k_function);
        }
        member_at_start_ = named;
    }
    if (named && names_them) {
        const gStrList& own = named->name_parts();
        gStrList prefix;
        auto first = own.begin();
        if (first != own.end() && **first++ != "::")
            prefix = scope_list_;
        for (auto it = first; it != own.end(); ++it)
            prefix.push_back(*it);
        for (const cRef<gCodeElem>& m : members)
            m->rescope(scope_list_.size(), prefix);
        return named;
    }
    // An anonymous member ("union { int u; };") or a member of such a type belongs to the
    // class around it. The anonymous union is no element, but the comment before it is its own,
    // not its first field's.
    if (decl.declarators().empty() && unnamed_line_ > 0) {
        no_element_.get(infile().opath()).set(unnamed_line_, 2);
        // "union { int i; float f; }; ///< The payload.": the comment after it is none of
        // the fields that share its closing line.
        int fields = 0;
        cRef<gCodeElem> last;
        for (const cRef<gCodeElem>& m : members)
            if (m && m->loc().line() == unnamed_close_line_) {
                ++fields;
                last = m;
            }
        if (fields > 1)
            g_unnamed_close_lines.add(gLoc(infile(), unnamed_close_line_), last);
    }
    if (!unnamed_members_.empty())
        for (cRef<gCodeElem>& m : members)
            unnamed_members_.back().push_back(std::move(m));
    return nullptr;
}

void cpp_parse_base::note_enumerator() {
    const int at = static_cast<cpp_scan_base*>(scanner())->word_line();
    no_element_.get(infile().opath()).set(at, 1);
}

namespace {

using TextCollection = gTextCollection<cpp_scan_base>;
using InBody = gScanInBody<cpp_scan_base>;

}  // namespace

int cpp_parse_base::first_token(std::string* sink) {
    if (lookahead_ < 0)
        return next_token();
    drop_word();
    if (sink)
        sink->append(scanner()->text());
    return lookahead_;
}

void cpp_parse_base::report_leading_comma() const {
    error(Msg::error, Baslen::msg_syntax_error, gString("#44 \",\""));
}

int cpp_parse_base::next_token() {
    drop_word();
    int t = scanner()->lex();
    return t < 0 ? 0 : t;
}

gString cpp_parse_base::skip_balanced(char open, char close, bool keep_text) {
    gString result;
    std::string* sink = keep_text ? &result : nullptr;
    TextCollection collection(scanner(), sink);
    // Braces skipped whole are a body, whose comments are its own; a comment inside a
    // parameter list, a template argument list or a bound is inside its declaration, and no
    // element's either.
    InBody in_body(scanner(), true);
    const int started = line();
    int depth = 1;
    int parens = 0;  // in a template argument list, where ">>" inside parentheses is a shift
    for (int t = first_token(sink);; t = next_token()) {
        if (t == 0) {
            drop_word();
            throw gExcFatalAt(gLoc(infile(), started), Ana::txt_unexpected_eof);
        }
        // The scanner tells "(" before "*" or "&" apart; for the pairs it is still a "(".
        if (t == static_cast<unsigned char>(open) || (open == '(' && t == cpp_tok::PTR_LPAREN)) {
            ++depth;
        } else if (t == static_cast<unsigned char>(close) && --depth == 0) {
            if (close == '}')
                body_end_line_ = line();
            break;
        } else if (open == '<') {
            if (t == '(' || t == cpp_tok::PTR_LPAREN)
                ++parens;
            else if (t == ')' && parens > 0)
                --parens;
            else if (t == cpp_tok::SHR && parens == 0 && (depth -= 2) <= 0)
                break;  // ">>" closes two lists; the text keeps it as written
        }
    }
    clearin();
    return result;
}

gString cpp_parse_base::skip_until(const gString& stop_chars) {
    gString result;
    TextCollection collection(scanner(), &result);
    InBody in_body(scanner(), false);
    const int started = line();
    int parens = 0, brackets = 0, braces = 0;
    std::size_t before = result.size();
    for (int t = first_token(&result);; before = result.size(), t = next_token()) {
        if (t == 0) {
            drop_word();
            throw gExcFatalAt(gLoc(infile(), started), Ana::txt_unexpected_eof);
        }
        if (t < 256 && stop_chars.find(static_cast<char>(t)) != std::string::npos &&
            parens == 0 && brackets == 0 && braces == 0) {
            // The stop token is the parser's look-ahead again; its text is not collected.
            result.resize(before);
            drop_word();
            lookahead_ = t;
            return result;
        }
        switch (t) {
        case '(':
        case cpp_tok::PTR_LPAREN: ++parens; break;
        case ')': if (parens > 0) --parens; break;
        case '[': ++brackets; break;
        case ']': if (brackets > 0) --brackets; break;
        case '{': ++braces; break;
        case '}': if (braces > 0) --braces; break;
        default: break;
        }
        in_body.set(braces > 0);
    }
}

void cpp_parse_base::note_forward(const gCppDecl& decl, int at_line, const gString& elaborated,
                                  const gString& forward) {
    if (elaborated.empty())
        return;
    // "typedef struct X X_t;" right after "struct X;": the comment before both is the type's.
    if ((decl.flags() & 256) != 0) {
        if (!forward.empty() && elaborated == forward)
            no_element_.get(infile().opath()).erase(forward_line_);
        return;
    }
    // "struct X;", a class or enum named by its key alone without a body, declares no
    // element: a comment before it is its own, and no later element's.
    if (!decl.declarators().empty())
        return;
    for (const cRef<gCppDeclElem>& e : decl.elements())
        if (e->text().find('{') != std::string::npos)
            return;
    no_element_.get(infile().opath()).set(at_line, 2);
    g_forward_declarations.push_back(gLoc(infile(), at_line));
    forward_ = elaborated;
    forward_line_ = at_line;
}

gString cpp_parse_base::record_declaration(gCppDecl& decl, int at_line, bool definition,
                                           int body_end) {
    const gString elaborated = std::move(elaborated_), forward = std::move(forward_);
    elaborated_.clear();
    forward_.clear();
    const int enum_line = unnamed_enum_line_;
    unnamed_enum_line_ = 0;
    const int body_line = body_closed_line_;
    body_closed_line_ = 0;
    const cRef<gCodeElem> closed_class = std::move(closed_class_);
    closed_class_ = cRef<gCodeElem>();
    // "MAKE_API(int, made, (int w))" before "int nxt(int id);": the macro writes its own ';',
    // so the call is a declaration of its own, not read, and the one after it is read.
    if (const std::size_t calls = cpp_leading_declaration_macros(decl); calls > 0) {
        auto& elems = decl.elements();
        for (std::size_t i = 0; i < calls; ++i) {
            const auto& call = static_cast<const gCppDcltor&>(*elems[i]);
            const int call_line = call.name_line() > 0 ? call.name_line() : at_line;
            gString text = call.text();
            text.wsp_norm();
            Msg::log(Msg::error, Ana::msg_decl_not_read, text, gLoc(infile(), call_line).make_string());
            // Its comments are its own, no later element's.
            if (call_line < at_line)
                no_element_.get(infile().opath()).set(call_line, 2);
        }
        elems.erase(elems.begin(), elems.begin() + static_cast<std::ptrdiff_t>(calls));
    }
    if (!definition) {
        if (!old_style_names_.empty() && old_style_parameters(decl, at_line))
            return gString();
        end_old_style();
        if (old_style_head(decl, at_line))
            return gString();
    }
    // In a class such a call may be a constructor of a class named in capitals.
    if (!definition && !in_class() && cpp_macro_statement(decl)) {
        // No element, but its line's comments before and after it are its own.
        no_element_.get(infile().opath()).set(at_line, 2);
        template_prefix_.clear();
        place_unnamed_members(decl, false, false);
        return gString();
    }
    const bool readable = cpp_split_declarators(decl);
    // "struct S { ... };" ends with its body: a comment after that on its line is the class's,
    // where none stands after its head, as a routine's after its body is.
    if (readable && closed_class && body_line > closed_class->loc().line() && decl.declarators().empty())
        closed_class->set_body_end_line(body_line);
    // "typedef struct { ... } T;" declares the class T, as a struct with a name does.
    member_at_start_ = nullptr;
    const gCppDcltor* class_name = place_unnamed_members(
        decl, readable && !definition && (decl.flags() & 256) != 0, readable && !definition);
    if (readable && !definition)
        note_forward(decl, at_line, elaborated, forward);
    // "unsigned : 4;" declares nothing: a comment before it is its own.
    if (readable && decl.unnamed_bit_field() && decl.declarators().empty())
        no_element_.get(infile().opath()).set(at_line, 2);
    if (!readable) {
        // Left out rather than recorded under a word that is no name.
        gString text = cpp_decl_text(decl);
        text.wsp_norm();
        Msg::log(Msg::error, Ana::msg_decl_not_read, text, gLoc(infile(), at_line).make_string());
        no_element_.get(infile().opath()).set(at_line, 2);
        template_prefix_.clear();
        return in_class() ? text : gString();
    }
    // A declaration's own text shows only as part of the text of the class around it.
    gString text;
    // With one declarator at the end and nothing before the specifiers, the element's text
    // is the same normal text: it is made once.
    bool text_is_elem_text = false;
    if (in_class()) {
        if (single_declarator_last(decl) && template_prefix_.empty()) {
            const gString& dcl_text = decl.declarators().front()->text_ref();
            text.reserve(decl.spec_text().size() + dcl_text.size() + 1);
            text += decl.spec_text();
            text += dcl_text;
            text_is_elem_text = true;
        } else {
            text = cpp_decl_text(decl);
        }
        text.wsp_norm();
    }
    const bool typedef_decl = (decl.flags() & 256) != 0;
    // "handler_fn on_event;" after "typedef int handler_fn(int);" declares a function.
    const bool function_type = !typedef_decl && function_type_specified(decl);
    // "typedef enum { ... } flags_t;" and "enum { ... } v;": the name stands where its enum
    // began, as one of a struct without a name does, so that the comment before "enum {" is
    // its own and never that of an enumerator inside.
    const gCppDcltor* enum_at_start = nullptr;
    if (enum_line > 0 && enum_line < at_line && !definition) {
        for (const cRef<gCppDcltor>& d : decl.declarators()) {
            const gStrList& own = d->name_parts();
            if (!d->is_function() && !own.empty() && d->text_ref() == *own.back()) {
                enum_at_start = d.get();
                break;
            }
        }
        if (!enum_at_start)
            for (const cRef<gCppDcltor>& d : decl.declarators())
                if (!d->is_function()) {
                    enum_at_start = d.get();
                    break;
                }
    }
    // A declarator that a comma ends on an earlier line stands there: "const char *name," and
    // "*argument;" on the next line are each documented, each with its own comment.
    std::vector<std::pair<const gCppDcltor*, int>> own_lines;
    {
        const gCppDcltor* last = nullptr;
        for (const cRef<gCppDeclElem>& e : decl.elements()) {
            if (e->is_separator()) {
                const int comma = static_cast<const gCppDcltorSep&>(*e).line();
                if (last && comma > 0 && comma < at_line)
                    own_lines.emplace_back(last, comma);
                last = nullptr;
            } else {
                for (const cRef<gCppDcltor>& d : decl.declarators())
                    if (d.get() == e.get())
                        last = d.get();
            }
        }
    }
    // The class comes last, so that of the names on its line it is the one kept.
    std::vector<cRef<gCppDcltor>> order;
    order.reserve(decl.declarators().size());
    for (const cRef<gCppDcltor>& d : decl.declarators())
        if (d.get() != class_name)
            order.push_back(d);
    for (const cRef<gCppDcltor>& d : decl.declarators())
        if (d.get() == class_name)
            order.push_back(d);
    for (const cRef<gCppDcltor>& d : order) {
        const gStrList& own = d->name_parts();
        gStrList parts;
        auto first = own.begin();
        // "A::f": a head whose first name is looked up from the scope around it.
        std::size_t head_scope = no_head;
        if (first != own.end()) {
            if (**first != "::") {
                parts = scope_list_;
                if (own.size() > 2)
                    head_scope = scope_list_.size();
            }
            ++first;
        }
#ifdef QL_PLANTED_FAULTS
        if (ql_planted_fault() == 3 && first != own.end() && std::next(first) != own.end() &&
            g_cpp_namespaces.contains(**first))
            ++first;
#endif
        // The declarator dies with the declaration: its name texts need no copies. A
        // specialisation ("f<int>") is named as its template is.
        // Outside a class, a member named by a specialisation's qualifier ("int S<int>::f()",
        // "P<T &>::In::g()") is its template's member, of the body the qualifier names.
        for (auto it = first; it != own.end(); ++it) {
            if ((std::next(it) == own.end() || !in_class()) && (*it)->ends_with(">"))
                parts.push_back(without_template_arguments(**it));
            else
                parts.push_back(*it);
        }
        std::string qualifier;
        if (!in_class() && own.size() > 2)
            qualifier = written_qualifier(d->text_ref(), *own.back(), template_prefix_);
        // A friend function declared in a class is a function of the namespace around it.
        const bool friend_function = in_class() && (decl.flags() & 512) != 0 &&
                                     (definition || d->is_function()) && own.size() == 2 &&
                                     own.front()->empty();
        if (friend_function) {
            gStrList outer;
            auto it = scope_list_.begin();
            for (std::size_t i = 0; i < outside_classes_ && it != scope_list_.end(); ++i, ++it)
                outer.push_back(*it);
            outer.push_back(parts.back());
            parts = std::move(outer);
            head_scope = no_head;
        }
        int kind;
        if (friend_function)
            kind = 2;
        else if (definition)
            kind = in_class() ? 8 : 2;
        else if (typedef_decl)
            kind = d.get() == class_name ? 1 : 64;
        else if (d->is_function() || (function_type && d->text_ref() == *own.back()))
            kind = in_class() ? 8 : 2;
        else
            kind = in_class() ? 4 : 128;
        if (typedef_decl && d.get() != class_name)
            note_function_type(decl, *d);
        gString elem_text;
        if (text_is_elem_text) {
            elem_text.reserve(text.size() + 1);
            elem_text += text;
        } else {
            const gString& dcl_text = d->text_ref();
            elem_text.reserve(template_prefix_.size() + decl.spec_text().size() +
                              dcl_text.size() +
                              (linkage_stack_.empty() || in_class() ? 0 : linkage_stack_.back().size() + 8) + 1);
            elem_text += template_prefix_;
            append_linkage_prefix(elem_text);
            elem_text += decl.spec_text();
            elem_text += dcl_text;
            elem_text.wsp_norm();
        }
        elem_text += ';';
        template_prefix_.clear();
        // The class stands where it began, as a class with a name does, so that the comment
        // before "typedef struct {" is the class's, not its first field's; so does the member
        // of "struct { ... } buffer;".
        const bool at_start = kind == 1 || (d.get() == member_at_start_ && (kind == 4 || kind == 128));
        int elem_line = at_start && unnamed_line_ > 0 ? unnamed_line_ : at_line;
        // A definition stands at its name, not at its body's brace on a later line; what
        // comes between is still its heading.
        const bool at_name = definition && d->name_line() > 0 && d->name_line() < at_line;
        if (at_name) {
            elem_line = d->name_line();
        } else if (d.get() == enum_at_start) {
            elem_line = enum_line;
        } else if (!at_start) {
            for (const auto& [dcltor, comma] : own_lines)
                if (dcltor == d.get())
                    elem_line = comma;
        }
        cRef<gCodeElem> elem(new gCodeElem(std::move(parts), infile(), elem_line, kind,
                                           std::move(elem_text), false,
                                           friend_function ? gString(undefined_access) : current_access_,
                                           decl.flags(), !definition));
        if (!qualifier.empty())
            elem->set_class_body(gString(qualifier));
        if (unnamed_namespaces_ > 0 || (kind == 2 && !in_class() && (decl.flags() & 4) != 0))
            elem->set_internal_linkage();
        if ((at_name || (at_start && kind != 1) || d.get() == enum_at_start) && elem_line < at_line)
            elem->set_end_line(at_line);
        else if (at_start && kind == 1 && elem_line < at_line)
            elem->set_body_end_line(at_line);  // "} T; /**< The T. */", as a class with a name
        else if (!at_start && body_line > 0)
            elem->set_comments_from(body_line);
        if (!at_start && d.get() != enum_at_start && d->name_line() > 0 && d->name_line() < elem_line)
            elem->set_comments_until(d->name_line());
        // A definition ends with its body: a comment after that on its line is its own.
        if (definition && body_end > elem->end_line())
            elem->set_end_line(body_end);
        else if (definition && body_end == 0)
            old_style_elems_.push_back(elem);
        record(elem, head_scope);
        // A typedef of a file read later may still make the type a function type.
        if ((kind == 4 || kind == 128) && !function_type && d->text_ref() == *own.back()) {
            gString type;
            if (plain_type_name(decl, type) && !g_cpp_other_types.contains(type))
                g_cpp_typed_by_name.push_back(gTypedByName{elem, type});
        }
        if (kind == 1)
            g_base_clauses.add_base_classes(gString(*own.back()), cRef<gBaseClause>(new gBaseClause));
    }
    // A template head of a declaration without a declarator ("template <class T> class B;")
    // is no later declaration's.
    template_prefix_.clear();
    return text;
}

gString cpp_parse_base::record_class(const gStrList& parts, int at_line,
                                     const cRef<gBaseClause>& clause, bool final_class) {
    gString key;
    gStrList name;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (it == parts.begin())
            key = **it;
        else
            name.push_back(gString(**it));
    }
    if (clause)
        default_base_access(*clause, key);
    const std::string class_name = joined(name, name.begin(), "::");
    const gString heritage = clause ? clause->decl_text() : gString();
    std::string head = key + class_name;
    if (final_class)
        head += " final";
    if (!heritage.empty())
        head += " : " + heritage;
    gString head_text = normalised(head);
    gStrList elem_parts = scope_list_;
    // A specialisation ("struct S<int>") is named as its template is.
    gStrList own_parts;
    std::string written;
    for (const auto& p : name) {
        elem_parts.push_back(without_template_arguments(*p));
        own_parts.push_back(without_template_arguments(*p));
        written += (written.empty() ? "" : "::") + std::string(*p);
    }
    // A class of a class template defined outside it ("template <class T> struct A<T>::B") is
    // the primary template's, as one defined inside it is, where the qualifier's arguments are
    // the head's own parameters.
    if (name.size() > 1 && written_qualifier(written, *name.back(), template_prefix_).empty()) {
        written.clear();
        for (auto p = name.begin(); p != name.end(); ++p)
            written += (written.empty() ? "" : "::") +
                       std::string(std::next(p) == name.end() ? **p : without_template_arguments(**p));
    }
    cRef<gCodeElem> e(new gCodeElem(std::move(elem_parts), infile(), at_line, 1,
                                    normalised(template_prefix_ + linkage_prefix() + head_text),
                                    false, current_access_, 0, false));
    e->set_base_text(heritage);
    template_prefix_ = gString();
    const std::size_t head_scope = name.size() > 1 ? scope_list_.size() : no_head;
    record(e, head_scope);
    g_base_clauses.add_base_classes(gString(class_name), clause ? clause : cRef<gBaseClause>(new gBaseClause));
    enter_class(own_parts, key, at_line, written);
    e->set_class_body(class_bodies_.back());
    head_scopes_.back() = head_scope;
    class_elems_.back() = e;
    return head_text;
}

void cpp_parse_base::default_base_access(gBaseClause& clause, const gString& key) {
    const int access = gBaseSpec::f_public | gBaseSpec::f_protected | gBaseSpec::f_private;
    for (gBaseSpec& spec : clause.specs)
        if ((spec.flags & access) == 0)
            spec.flags |= key == "class " ? gBaseSpec::f_private : gBaseSpec::f_public;
}

gString cpp_parse_base::record_enum(const gStrList& parts, int at_line, const gString& enumerators) {
    gString text("enum " + joined(parts, parts.begin(), "::") + " { " + enumerators + " }");
    gStrList elem_parts = scope_list_;
    for (const auto& p : parts)
        elem_parts.push_back(gString(*p));
    record(cRef<gCodeElem>(new gCodeElem(std::move(elem_parts), infile(), at_line, 64,
                                         gString(linkage_prefix() + text + ";"), false,
                                         current_access_, 0, false)));
    return text;
}

namespace {

// The declared names of decl, each a plain name among names: a declaration of parameters of an
// old-style definition ("int a, *b;", "register c;", "char *(*get)();").
bool declares_only(const gCppDecl& decl, const std::vector<gString>& names) {
    if (decl.declarators().empty())
        return false;
    for (const cRef<gCppDcltor>& d : decl.declarators()) {
        const gStrList& parts = d->name_parts();
        if (parts.size() != 2 || !parts.front()->empty() || d->unread())
            return false;
        bool found = false;
        for (const gString& n : names)
            found = found || n == *parts.back();
        if (!found)
            return false;
    }
    return true;
}

// Whether the elements from `from` on, read as a declaration of their own, declare names among
// names only; the elements are left as they were.
bool declare_only(const std::vector<cRef<gCppDeclElem>>& elems, std::size_t from,
                  const std::vector<gString>& names) {
    // The last name must be one of them: elements of other declarations are not split.
    if (from >= elems.size() || !elems.back()->candidate)
        return false;
    const gStrList& last = static_cast<const gCppDcltor&>(*elems.back()).name_parts();
    if (last.empty() || std::find(names.begin(), names.end(), *last.back()) == names.end())
        return false;
    gCppDecl decl;
    std::vector<bool> candidates;
    for (std::size_t i = from; i < elems.size(); ++i) {
        decl.add(elems[i]);
        candidates.push_back(elems[i]->candidate);
    }
    const bool only = cpp_split_declarators(decl) && (decl.flags() & (256 | 512)) == 0 &&
                      declares_only(decl, names);
    for (std::size_t i = from; i < elems.size(); ++i)
        elems[i]->candidate = candidates[i - from];
    return only;
}

}  // namespace

bool cpp_parse_base::old_style_head(gCppDecl& decl, int at_line) {
    if ((decl.flags() & (256 | 512)) != 0)
        return false;
    // The head is every element up to the first function declarator with names alone in its
    // parameter list; the parameter declaration follows it.
    const auto& elems = decl.elements();
    std::size_t head_end = 0;
    std::vector<gString> names;
    const gCppDcltor* function = nullptr;
    for (; head_end < elems.size(); ++head_end) {
        const gCppDeclElem& e = *elems[head_end];
        if (e.is_separator())
            return false;
        if (!e.candidate)
            continue;
        const auto& d = static_cast<const gCppDcltor&>(e);
        if (d.old_style_parameters(names)) {
            function = &d;
            break;
        }
    }
    if (!function || head_end + 1 >= elems.size() || elems[head_end + 1]->is_separator() ||
        !declare_only(elems, head_end + 1, names))
        return false;
    if (in_class() || !template_prefix_.empty()) {
        gString text = cpp_decl_text(decl);
        text.wsp_norm();
        Msg::log(Msg::error, Ana::msg_decl_not_read, text, gLoc(infile(), at_line).make_string());
        template_prefix_.clear();
    } else {
        gCppDecl head;
        for (std::size_t i = 0; i <= head_end; ++i)
            head.add(elems[i]);
        old_style_elems_.clear();
        record_declaration(head, function->parameters_line(), true);
    }
    old_style_names_ = std::move(names);
    auto* scan = static_cast<cpp_scan_base*>(scanner());
    scan->in_body = true;
    no_element_.get(infile().opath()).set(at_line, 2);
    scan->old_style_body_next = true;
    return true;
}

bool cpp_parse_base::old_style_parameters(const gCppDecl& decl, int at_line) {
    if (!declare_only(decl.elements(), 0, old_style_names_))
        return false;
    no_element_.get(infile().opath()).set(at_line, 2);
    elaborated_.clear();
    static_cast<cpp_scan_base*>(scanner())->old_style_body_next = true;
    return true;
}

void cpp_parse_base::end_old_style() {
    old_style_elems_.clear();
    if (old_style_names_.empty())
        return;
    old_style_names_.clear();
    auto* scan = static_cast<cpp_scan_base*>(scanner());
    scan->in_body = false;
    scan->old_style_body_next = false;
}

void cpp_parse_base::old_style_body() {
    skip_balanced('{', '}', false);
    for (const cRef<gCodeElem>& e : old_style_elems_)
        if (body_end_line_ > e->end_line())
            e->set_end_line(body_end_line_);
    end_old_style();
}

bool cpp_parse_base::function_type_specified(const gCppDecl& decl) const {
    gString name;
    return g_cpp_function_types.size() != 0 && plain_type_name(decl, name) &&
           g_cpp_function_types.contains(name);
}

bool cpp_parse_base::plain_type_name(const gCppDecl& decl, gString& name) {
    const gCppDcltor* type = nullptr;
    for (const cRef<gCppDeclElem>& e : decl.elements()) {
        if (e->candidate || e->is_separator() || e->spec() != 0)
            continue;
        const auto* d = dynamic_cast<const gCppDcltor*>(e.get());
        if (!d || type)
            return false;
        type = d;
    }
    if (!type || type->is_function() || type->text_ref().find_first_of("*&[(<") != std::string::npos)
        return false;
    // The first part is the global scope's "::" or empty.
    const gStrList& parts = type->name_parts();
    name.clear();
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (it != parts.begin())
            name += (name.empty() ? "" : "::") + **it;
    return !name.empty();
}

void cpp_parse_base::note_function_type(const gCppDecl& decl, const gCppDcltor& d) {
    const gStrList& own = d.name_parts();
    if (own.empty())
        return;
    const bool plain = d.text_ref() == *own.back();
    gString qualified;
    for (const cRef<gString>& p : scope_list_)
        qualified += *p + "::";
    qualified += *own.back();
    if (d.names_a_function() || (plain && function_type_specified(decl))) {
        g_cpp_function_types.insert(*own.back(), 1);
        g_cpp_function_types.insert(qualified, 1);
    } else {
        g_cpp_other_types.insert(*own.back(), 1);
        g_cpp_other_types.insert(qualified, 1);
        if (g_cpp_function_types.size() != 0) {
            // A type of that name in another scope: the plain name no longer tells.
            g_cpp_function_types.remove(*own.back());
            g_cpp_function_types.remove(qualified);
        }
    }
}
