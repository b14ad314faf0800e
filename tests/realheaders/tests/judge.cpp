#include "judge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace judge {

namespace {

std::string flat(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
        if (!blank || (!out.empty() && out.back() != ' '))
            out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}


bool word_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// The master's markup taken out of a line: its commands ("@endp", "@b_enum<>", "@enum"), with
// their arguments in angle brackets; a command's braces keep their text ("@b{bold}").
std::string without_markup(const std::string& l) {
    std::string out;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] == '\\' && i + 1 < l.size()) {
            out += l.substr(i, 2);
            ++i;
            continue;
        }
        if (l[i] != '@' || i + 1 >= l.size() || !word_char(static_cast<unsigned char>(l[i + 1]))) {
            if (l[i] != '{' && l[i] != '}')
                out += l[i];
            continue;
        }
        std::size_t e = i + 1;
        while (e < l.size() && word_char(static_cast<unsigned char>(l[e])))
            ++e;
        while (e < l.size() && l[e] == '<') {
            const std::size_t close = l.find('>', e);
            e = close == std::string::npos ? l.size() : close + 1;
        }
        out += ' ';
        i = e - 1;
    }
    return out;
}

// A unit's part of the master without its declaration, its head and its markup.
std::string unit_text(std::string part) {
    const std::size_t decl = part.find("@subtitle{Declaration}");
    if (decl != std::string::npos) {
        const std::size_t end = part.find("@e_verbatim", decl);
        part.erase(decl, end == std::string::npos ? std::string::npos : end + 11 - decl);
    }
    // The lists that the script writes (a class's bases and derived classes, its source link)
    // hold no text of its.
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"@b_ll", "@e_ll"},
                                      {"@b_hierarchy", "@e_hierarchy"}})
        for (std::size_t at; (at = part.find(open)) != std::string::npos;) {
            const std::size_t end = part.find(close, at);
            part.erase(at, end == std::string::npos ? std::string::npos : end + close.size() - at);
        }
    std::string out;
    std::istringstream in(part);
    for (std::string l; std::getline(in, l);) {
        // The unit's own lines: its bookmarks, index entries, heads and section headings.
        bool own = false;
        for (const char* m : {"@bkmk", "@xe<", "@hdltoc", "@hdline", "@index", "@unit<", "@subentry", "@subtitle",
                              "@macro<srclink>"})
            own = own || l.starts_with(m);
        if (own || l == "@end")
            continue;
        out += without_markup(l) + "\n";
    }
    return flat(unescaped(out));
}

}  // namespace

std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

std::vector<Unit> master_units(const std::string& atc) {
    std::vector<Unit> out;
    const std::string pos = "><pos><", head = "\n@hdline{";
    for (std::size_t at = atc.find("@unit<"); at != std::string::npos;) {
        const std::size_t next = atc.find("\n@unit<", at + 1);
        const std::string part = atc.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
        at = next == std::string::npos ? next : next + 1;
        const std::size_t p = part.find(pos), h = part.find(head);
        if (p == std::string::npos || h == std::string::npos)
            continue;
        Unit u;
        const std::size_t kind_start = part.rfind('<', p);
        u.kind = part.substr(kind_start + 1, p - kind_start - 1);
        const std::size_t file_end = part.find("><", p + pos.size());
        u.file = part.substr(p + pos.size(), file_end - p - pos.size());
        if (u.file.ends_with(".qlk") || u.file.ends_with(".qlp"))
            continue;
        u.line = std::atoi(part.c_str() + file_end + 2);
        const std::size_t h_end = part.find("}\n", h);
        u.name = unescaped(part.substr(h + head.size(), h_end - h - head.size()));
        u.text = unit_text(part.substr(h_end + 2));
        if (const std::size_t decl = part.find("@subtitle{Declaration}"); decl != std::string::npos) {
            const std::size_t end = part.find("@e_verbatim", decl);
            std::string code;
            std::istringstream in(part.substr(decl, end == std::string::npos ? std::string::npos : end - decl));
            for (std::string l; std::getline(in, l);)
                if (!l.starts_with("@"))
                    code += l + "\n";
            u.declaration = unescaped(code);
        }
        out.push_back(u);
    }
    return out;
}

std::string comment_text(const std::string& raw) {
    std::string out;
    std::istringstream in(raw);
    bool first = true;
    for (std::string l; std::getline(in, l); first = false) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        std::size_t a = l.find_first_not_of(" \t");
        if (a == std::string::npos) {
            out += "\n";
            continue;
        }
        std::size_t b = l.size();
        // The markers: "/*" and "//" open, "*/" closes; then the frame characters.
        bool third_slash = false;
        if (l.compare(a, 2, "//") == 0) {
            a += 2;
            for (; a < b && l[a] == '/'; ++a)
                third_slash = true;
        } else if (first && l.compare(a, 2, "/*") == 0) {
            a += 2;
        }
        if (b >= a + 2 && l.compare(b - 2, 2, "*/") == 0)
            b -= 2;
        if (first || l.compare(l.find_first_not_of(" \t"), 2, "//") == 0) {
            // "<" frames only the opener's own: "/**<", "///<", "//!<", "/*!<".
            const std::size_t from = a;
            while (a < b && (l[a] == '*' || l[a] == '!'))
                ++a;
            if (a < b && l[a] == '<' && (a > from || third_slash))
                ++a;
        }
        else
            while (a < b && (l[a] == '*' || l[a] == ' ' || l[a] == '\t'))
                ++a;
        // A frame at the line's end, apart from the text.
        std::size_t e = b;
        while (e > a && l[e - 1] == '*')
            --e;
        if (e < b && (e == a || l[e - 1] == ' ' || l[e - 1] == '\t'))
            b = e;
        out += l.substr(a, b - a) + "\n";
    }
    // In a text unit a backslash escapes the character after it; a plain comment that an
    // element takes is text as written ("test\common.h").
    const std::size_t open = raw.find_first_not_of(" \t\r\n");
    const bool unit = open != std::string::npos && raw.size() > open + 3 &&
                      (raw.compare(open, 3, "/**") == 0 || raw.compare(open, 3, "///") == 0) &&
                      std::strchr(" \t\r\n", raw[open + 3]) != nullptr;
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (unit && out[i] == '\\' && i + 1 < out.size() && out[i + 1] != '\n')
            ++i;
        text += out[i];
    }
    return flat(text);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        if (!word_char(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && word_char(static_cast<unsigned char>(text[end])))
            ++end;
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

bool same_words(const std::string& comment, const std::string& text) {
    // A word after "@" or "\\" in the comment is a command that the master may write as markup.
    std::vector<std::pair<std::string, bool>> want;
    for (std::size_t i = 0; i < comment.size();) {
        if (!word_char(static_cast<unsigned char>(comment[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < comment.size() && word_char(static_cast<unsigned char>(comment[end])))
            ++end;
        want.emplace_back(comment.substr(i, end - i), i > 0 && (comment[i - 1] == '@' || comment[i - 1] == '\\'));
        i = end;
    }
    const std::vector<std::string> has = words(text);
    std::size_t j = 0;
    for (const auto& [w, command] : want) {
        if (j < has.size() && has[j] == w)
            ++j;
        else if (!command)
            return false;
    }
    return j == has.size();
}

bool kind_fits(const std::string& u, const clangdocs::Declaration& d) {
    const std::string& k = d.kind;
    const bool function = k == "FunctionDecl" || k == "FunctionTemplate";
    const bool method = k == "CXXMethod" || k == "CXXConstructor" || k == "CXXDestructor" ||
                        k == "CXXConversion" || (k == "FunctionTemplate" && d.in_class);
    const bool record = !d.declarator_of && (k == "StructDecl" || k == "UnionDecl" || k == "ClassDecl" || k == "ClassTemplate" ||
                        k == "ClassTemplatePartialSpecialization" || k == "EnumDecl");
    const bool typedef_decl = k == "TypedefDecl" || k == "TypeAliasDecl" || k == "TypeAliasTemplateDecl";
    const bool data = k == "FieldDecl" || k == "VarDecl" || d.declarator_of;
    if (u == "function")
        return (function && !d.in_class) || (data && d.function_pointer);
    if (u == "method")
        return method || (data && d.in_class && d.function_pointer);
    if (u == "member")
        return data && d.in_class;
    if (u == "var")
        return data;
    if (u == "type")
        return typedef_decl || record;
    if (u == "class")
        return record || typedef_decl;
    if (u == "namespace")
        return k == "Namespace";
    return false;
}

std::string Difference::describe() const {
    std::string out = what + ": " + name + " at " + file + "(" + std::to_string(line) + ")";
    if (declaration)
        out += " (" + declaration->kind + ")";
    // From a little before where they part.
    std::size_t at = 0;
    while (at < clang.size() && at < master.size() && clang[at] == master[at])
        ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    const std::string cut = from ? "..." : "";
    const std::size_t n = std::getenv("QL_JUDGE_FULL") ? std::string::npos : 300;
    out += "\n    clang:    " + cut + clang.substr(from, n) + "\n    master:   " + cut + master.substr(from, n);
    for (const std::string& h : holders)
        out += "\n    held by:  " + h;
    return out;
}

bool holds_unit_keyword(const std::string& comment, const std::vector<std::string>& unit_keywords) {
    for (const std::string& word : unit_keywords)
        for (std::size_t at = comment.find(word); at != std::string::npos; at = comment.find(word, at + 1))
            if (at + word.size() == comment.size() || !word_char(static_cast<unsigned char>(comment[at + word.size()])))
                return true;
    return false;
}

namespace {

using Keys = std::vector<std::string>;

// An enumerator's comment documents nothing: no unit holds it, neither its enum's nor the
// next element's.
bool enumerator(const Difference& d, int, const Keys&, const std::string&) {
    return d.declaration && d.declaration->kind == "EnumConstantDecl" && d.holders.empty();
}

bool forward(const Difference& d, int, const Keys&, const std::string&) {
    return d.declaration && !d.declaration->definition && d.holders.empty();
}

// The master holds the other comment at the element: the one right before it, or the one
// after it on its line.
bool took(const Difference& d, const std::string& comment) {
    return d.what == "text" && !comment.empty() && same_words(comment_text(comment), d.master);
}

// The lines of a file from 1 (line 0 is empty), and those that the reader leaves out:
// directives (with their continuation lines) and every branch of a conditional but its first.
struct ReadLines {
    std::vector<std::string> lines;
    std::vector<bool> left_out;
};

std::string trim(const std::string& l) {
    const std::size_t a = l.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : l.substr(a, l.find_last_not_of(" \t") - a + 1);
}

ReadLines read_lines(const std::string& file_text) {
    std::vector<std::string> lines(1);
    std::istringstream in(file_text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    const int n = static_cast<int>(lines.size());
    std::vector<bool> left_out(static_cast<std::size_t>(n), false);
    std::vector<bool> kept_branch;  // per open conditional: whether its branch is the first
    for (int i = 1; i < n; ++i) {
        const std::string t = trim(lines[static_cast<std::size_t>(i)]);
        const bool continued = i > 1 && lines[static_cast<std::size_t>(i - 1)].ends_with("\\") &&
                               left_out[static_cast<std::size_t>(i - 1)];
        bool removed = false;
        for (bool k : kept_branch)
            removed = removed || !k;
        if (t.starts_with("#") && !continued) {
            std::string w = trim(t.substr(1));
            w = w.substr(0, w.find_first_of(" \t("));
            if (w == "if" || w == "ifdef" || w == "ifndef")
                kept_branch.push_back(true);
            else if ((w == "else" || w == "elif") && !kept_branch.empty())
                kept_branch.back() = false;
            else if (w == "endif" && !kept_branch.empty())
                kept_branch.pop_back();
            left_out[static_cast<std::size_t>(i)] = true;
        } else {
            left_out[static_cast<std::size_t>(i)] = removed || continued;
        }
    }
    return {std::move(lines), std::move(left_out)};
}

// The block comment before the forward declaration ("struct X;") on the line before line,
// which the typedef on that line takes as the type's.
std::string before_forward_declaration(int line, const std::string& text) {
    std::size_t start = 0;
    for (int l = 1; l < line - 1 && start != std::string::npos; ++l)
        start = text.find('\n', start) + 1;
    if (start == std::string::npos || start == 0 || line < 3)
        return "";
    const std::size_t end = text.find('\n', start);
    std::istringstream words(text.substr(start, end - start));
    std::string key, name, rest;
    words >> key >> name >> rest;
    if ((key != "struct" && key != "union" && key != "enum") || !(name.ends_with(";") || rest == ";"))
        return "";
    std::size_t e = start;
    while (e > 0 && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (e < 2 || text.compare(e - 2, 2, "*/") != 0)
        return "";
    const std::size_t open = text.rfind("/*", e - 2);
    return open == std::string::npos ? "" : text.substr(open, e - open);
}

// Whether a comment opens a text unit: "/**" or "///" before white space.
bool unit_opener(const std::string& comment) {
    return (comment.starts_with("/**") || comment.starts_with("///")) &&
           (comment.size() == 3 || std::isspace(static_cast<unsigned char>(comment[3])));
}

// Whether the reader reads a comment as a text unit: a banner ("/****") too.
bool read_as_unit(const std::string& comment) {
    return comment.starts_with("/**") || comment.starts_with("///");
}

// Clang's comment is the plain comment right before the declaration, told at its first line,
// and the master's text is a unit above that one: a unit that a plain comment does not keep
// from its element.
// Where directives stand between that comment and the declaration, clang gives it none, and the
// message stands at the comment that the reader reads before it.
bool unit_above_plain_comment(const Difference& d, int message_line, const Keys&, const std::string& text) {
    const clangdocs::Declaration* c = d.declaration;
    const bool across = d.what == "untold" && message_line > 0 &&
                        message_line == plain_comment_across_directives(d, text);
    if (!across && (d.what != "text" || !c || c->trailing || unit_opener(c->comment) || message_line <= 0 ||
                    message_line > d.comment_line || same_words(comment_text(c->comment), d.master)))
        return false;
    // The offsets of the message's line and of clang's comment's: one comment from the one to
    // the other.
    auto line_start = [&](int line) {
        std::size_t at = 0;
        for (int l = 1; l < line && at != std::string::npos; ++l) {
            at = text.find('\n', at);
            at = at == std::string::npos ? at : at + 1;
        }
        return at;
    };
    const std::size_t from = line_start(message_line);
    if (from == std::string::npos)
        return false;
    if (!across) {
        const std::size_t to = line_start(d.comment_line);
        if (to == std::string::npos || text.compare(text.find_first_not_of(" \t", from), 2, "/*") != 0 ||
            text.substr(from, to - from).find("*/") != std::string::npos)
            return false;
    }
    // The comments of the file that end before it, in order.
    std::vector<std::string> above;
    for (std::size_t i = 0; i < from;) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t e = text.find("*/", i + 2);
            if (e == std::string::npos || e + 2 > from)
                break;
            above.push_back(text.substr(i, e + 2 - i));
            i = e + 2;
        } else if (text.compare(i, 2, "//") == 0) {
            const std::size_t e = std::min(text.find('\n', i), from);
            above.push_back(text.substr(i, e - i));
            i = e;
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            for (++i; i < from && text[i] != quote && text[i] != '\n'; ++i)
                i += text[i] == '\\';
            ++i;
        } else {
            ++i;
        }
    }
    // A unit of no words of its own (a "\\file" unit) is the nearest one.
    if (d.master.empty())
        return !above.empty() && unit_opener(above.back());
    // A unit, with the plain comments that joined its block, right above the plain comment: a
    // text from further up, past an empty line, is another element's. Across directives (a
    // text the element would not have at all) the unit may stand further up.
    const auto adjacent = [&](std::size_t k) {
        const std::size_t end = text.rfind(above[k], from);
        const std::size_t next = k + 1 < above.size() ? text.find(above[k + 1], end) : from;
        if (end == std::string::npos || next == std::string::npos)
            return false;
        const std::string between = text.substr(end + above[k].size(), next - end - above[k].size());
        return between.find_first_not_of(" \t\r\n") == std::string::npos &&
               std::count(between.begin(), between.end(), '\n') <= 1;
    };
    for (std::size_t j = above.size(); j-- > 0;) {
        if (!read_as_unit(above[j]))
            continue;
        bool reaches = true;
        for (std::size_t k = j; k < above.size() && !across; ++k)
            reaches = reaches && adjacent(k);
        if (!reaches)
            continue;
        std::string joined;
        for (std::size_t k = j; k < above.size() && k < j + 4; ++k) {
            joined += comment_text(above[k]) + " ";
            if (same_words(joined, d.master))
                return true;
        }
    }
    return false;
}

}  // namespace

int plain_comment_across_directives(const Difference& d, const std::string& file_text) {
    if (d.what != "untold" || !d.declaration || !d.declaration->comment.empty())
        return 0;
    const ReadLines read = read_lines(file_text);
    const std::vector<std::string>& lines = read.lines;
    const std::vector<bool>& left_out = read.left_out;
    const int n = static_cast<int>(lines.size());
    if (d.line < 1 || d.line >= n)
        return 0;
    auto line = [&](int i) { return trim(lines[static_cast<std::size_t>(i)]); };
    auto out = [&](int i) { return left_out[static_cast<std::size_t>(i)]; };
    // The declaration's own lines, then lines that the reader leaves out, one at least.
    int i = d.line;
    while (i > 0 && i > d.line - 8 && !line(i).empty() && !out(i) && !line(i).ends_with("*/") &&
           !line(i).starts_with("//"))
        --i;
    int skipped = 0;
    for (; i > 0 && (out(i) || line(i).empty()); --i)
        skipped += out(i);
    if (i <= 0 || skipped == 0)
        return 0;
    // The comment that ends there, on lines of its own, with those right above it that join its
    // block.
    int first = i;
    for (;;) {
        if (!line(first).starts_with("//")) {
            if (!line(first).ends_with("*/"))
                return 0;
            while (first > 1 && lines[static_cast<std::size_t>(first)].find("/*") == std::string::npos)
                --first;
            if (!line(first).starts_with("/*"))
                return 0;
        }
        if (first > 1 && !out(first - 1) && (line(first - 1).ends_with("*/") || line(first - 1).starts_with("//"))) {
            --first;
            continue;
        }
        break;
    }
    return read_as_unit(line(first)) ? 0 : first;
}

namespace {

// The log's lines, each with whether it ends the reading of its file's code.
struct LogLine {
    std::string text;
    bool ends_reading = false;
};

std::vector<LogLine> log_lines(const std::string& log) {
    std::vector<LogLine> out;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        out.push_back({l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1)});
    bool code = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::string& l = out[i].text;
        if (l.starts_with("STATUS:")) {
            code = l.find("Analyzing program code") != std::string::npos;
            continue;
        }
        if (!code || l.find("): ERROR") == std::string::npos)
            continue;
        // The reader's word that it goes on with the next file, before another file's message.
        for (std::size_t j = i + 1; j < out.size() && j <= i + 2; ++j) {
            if (out[j].text.find("Continuing analysis with next file") != std::string::npos) {
                out[i].ends_reading = true;
                break;
            }
            if (!out[j].text.starts_with("ERROR 104"))
                break;
        }
    }
    return out;
}

int line_of(const std::string& message, const std::string& file) {
    const std::string at = file + "(";
    return message.starts_with(at) ? std::atoi(message.c_str() + at.size()) : 0;
}

}  // namespace

int reading_ended_at(const std::string& log, const std::string& file) {
    for (const LogLine& l : log_lines(log))
        if (l.ends_reading && line_of(l.text, file) > 0)
            return line_of(l.text, file);
    return 0;
}

std::vector<std::string> messages_telling(const Difference& d, const std::string& log, const std::string& file_text) {
    const std::vector<LogLine> lines = log_lines(log);
    const int first = d.comment_line ? std::min(d.comment_line, d.line) : d.line;
    const int last = std::max({d.comment_end, d.line, d.declaration ? d.declaration->end_line : 0});
    const int across = plain_comment_across_directives(d, file_text);
    std::vector<std::string> out;
    for (const LogLine& l : lines) {
        const int at = line_of(l.text, d.file);
        if (at <= 0 || (l.text.find(" WARNING") == std::string::npos && l.text.find(" ERROR") == std::string::npos))
            continue;
        if (l.text.find("): ERROR 11:") != std::string::npos && !l.ends_reading)
            continue;
        if ((at >= first && at <= last) || at == across || (l.ends_reading && at <= last))
            out.push_back(l.text);
    }
    // A member whose class the reading of its file left out: that error.
    if (d.scope && d.scope->file != d.file)
        for (const LogLine& l : lines)
            if (l.ends_reading && line_of(l.text, d.scope->file) > 0 && line_of(l.text, d.scope->file) <= d.scope->line)
                out.push_back(l.text);
    return out;
}

const std::vector<Form>& reviewed_forms() {
    static const std::vector<Form> forms = {
        {"WARNING 436", "An enumerator is no code element", "Comments of enumerators: an enumerator is no code element",
         enumerator},
        {"WARNING 430", "", "a text unit before one (`/** Red. */` read as a unit,", enumerator},
        {"WARNING 430", "", "A forward declaration of a struct, union or enum", forward},
        {"WARNING 436", "A forward declaration",
         "A comment after one on its line in the form that documents its element",
         [](const Difference& d, int l, const Keys& k, const std::string& t) {
             return forward(d, l, k, t) && d.declaration->trailing;
         }},
        // A message excuses a text that the master does not hold, never one it holds cut.
        {"WARNING 430", "", "A unit keyword of the project inside a `/**` comment",
         [](const Difference& d, int, const Keys& k, const std::string&) {
             return d.what != "text" && d.declaration && holds_unit_keyword(d.declaration->comment, k);
         }},
        {"WARNING 437", "", "the other one, when it is the comment after it, is named at its line (`WARNING 437`)",
         [](const Difference& d, int, const Keys&, const std::string& text) {
             return d.declaration && d.declaration->trailing &&
                    (took(d, d.declaration->before) || took(d, before_forward_declaration(d.line, text)));
         }},
        {"WARNING 438", "",
         "a plain comment before it that the element would take is named at its line (`WARNING 438`)",
         [](const Difference& d, int, const Keys&, const std::string&) {
             return d.declaration && !d.declaration->trailing && took(d, d.declaration->after);
         }},
        {"WARNING 438", "",
         "an element that takes a unit from above the plain comment right before it leaves that comment",
         unit_above_plain_comment},
        {"WARNING 430", "", "or before a namespace (`namespace geo {`) is the block's or the namespace's",
         [](const Difference& d, int, const Keys&, const std::string&) {
             // It documents no declaration inside.
             return d.declaration && d.declaration->kind == "Namespace" && d.holders.empty();
         }},
        // A definition's text where its declaration has one: the declaration's documents the
        // element, the definition's is told at its place.
        {"WARNING 438", "", "the declaration's documents it and the definition's is told at its place",
         [](const Difference& d, int, const Keys&, const std::string&) {
             if (d.what != "text" || !d.declaration || !d.declaration->function_definition || d.declaration->trailing)
                 return false;
             for (const std::string& c : d.entity_comments)
                 if (same_words(comment_text(c), d.master))
                     return true;
             return false;
         }},
        {"WARNING 437", "", "the declaration's documents it and the definition's is told at its place",
         [](const Difference& d, int, const Keys&, const std::string&) {
             if (d.what != "text" || !d.declaration || !d.declaration->function_definition || !d.declaration->trailing)
                 return false;
             for (const std::string& c : d.entity_comments)
                 if (same_words(comment_text(c), d.master))
                     return true;
             return false;
         }},
        // One entity declared in several places (two headers, a header and a source): its one
        // element holds one of its declarations' texts, and every other text is told at its line.
        {"WARNING 438", "", "every other is told at its place",
         [](const Difference& d, int line, const Keys&, const std::string&) {
             return (d.what == "missing" || d.what == "text") && d.declaration && !d.declaration->trailing &&
                    !d.kept_by_entity.empty() && line >= d.comment_line && line <= d.comment_end;
         }},
        {"WARNING 437", "", "every other is told at its place",
         [](const Difference& d, int line, const Keys&, const std::string&) {
             return (d.what == "missing" || d.what == "text") && d.declaration && d.declaration->trailing &&
                    !d.kept_by_entity.empty() && line >= d.comment_line && line <= d.comment_end;
         }},
        {"ERROR 11", "",
         "A file that uses one of these forms is reported with a syntax error at that place (`ERROR 11`), and its later "
         "declarations are not documented",
         [](const Difference& d, int line, const Keys&, const std::string&) {
             // At or before the declaration, or inside its body ("FT_ENC_TAG( ... ),"). A unit of
             // it that holds another text stands at a place read: its definition in another file.
             const int end = d.declaration ? std::max(d.line, d.declaration->end_line) : d.line;
             return (d.what == "missing" || d.what == "merged" || d.what == "text") && line > 0 && line <= end;
         },
         true},
        {"ERROR 11", "", "where a syntax error left its class out (`ERROR 11`), it is documented as a function",
         [](const Difference& d, int line, const Keys&, const std::string&) {
             // The error that ended the parse of the class's file before the class: in another
             // file than the unit's, or in its own before the class.
             return d.what == "unseen" && d.scope &&
                    (d.scope->file == d.file ? line > 0 && line <= d.scope->line : line == 0);
         },
         true},
        {"ERROR 11", "\"@\"", "Objective-C in the branch that is kept",
         [](const Difference&, int line, const Keys&, const std::string& text) {
             return clangdocs::objective_c_at(text, line);
         },
         true},
    };
    return forms;
}

const Form* form_of(const Difference& d, const std::vector<std::string>& messages, const Keys& unit_keywords,
                    const std::string& file_text) {
    // No form is told without its message at the difference's lines.
    for (const Form& f : reviewed_forms()) {
        for (const std::string& m : messages) {
            const std::string at = d.file + "(";
            const int line = m.starts_with(at) ? std::atoi(m.c_str() + at.size()) : 0;
            if (m.find("): " + std::string(f.message) + ":") != std::string::npos &&
                m.find(f.text) != std::string::npos && f.fits(d, line, unit_keywords, file_text))
                return &f;
        }
    }
    return nullptr;
}

std::vector<std::string> parameter_types_of(const std::string& declaration, const std::string& name) {
    std::vector<std::string> out;
    const std::size_t sep = name.rfind("::");
    const std::string own = sep == std::string::npos ? name : name.substr(sep + 2);
    std::size_t at = own.empty() ? std::string::npos : declaration.find(own + "(");
    if (at == std::string::npos)
        at = own.empty() ? std::string::npos : declaration.find(own + " (");
    if (at == std::string::npos)
        return out;
    const std::size_t open = declaration.find('(', at);
    int depth = 0;
    std::string param;
    auto finish = [&] {
        // The default, then the name: a last word after a type.
        if (const std::size_t eq = param.find('='); eq != std::string::npos)
            param.erase(eq);
        std::size_t end = param.find_last_not_of(" \t");
        if (end == std::string::npos)
            return;
        param.erase(end + 1);
        std::size_t word = end + 1;
        while (word > 0 && (std::isalnum(static_cast<unsigned char>(param[word - 1])) || param[word - 1] == '_'))
            --word;
        const std::string last = param.substr(word);
        const std::string before = param.substr(0, word);
        if (word > 0 && before.find_first_not_of(" \t") != std::string::npos && last != "int" && last != "char" &&
            last != "long" && last != "short" && last != "unsigned" && last != "signed" && last != "double" &&
            last != "float" && last != "bool" && last != "void" && last != "const" && last != "volatile")
            param.erase(word);
        std::erase(param, ' ');
        std::erase(param, '\t');
        if (!param.empty() && param != "void")
            out.push_back(param);
    };
    for (std::size_t i = open + 1; i < declaration.size(); ++i) {
        const char c = declaration[i];
        if ((c == ')' && depth == 0)) {
            finish();
            return out;
        }
        if (c == '(' || c == '<' || c == '[')
            ++depth;
        else if ((c == ')' || c == '>' || c == ']') && depth > 0)
            --depth;
        if (c == ',' && depth == 0) {
            finish();
            param.clear();
            continue;
        }
        param += c;
    }
    return {};
}

int parameters_of(const std::string& declaration, const std::string& name) {
    const std::size_t sep = name.rfind("::");
    const std::string own = sep == std::string::npos ? name : name.substr(sep + 2);
    for (std::size_t at = own.empty() ? std::string::npos : declaration.find(own); at != std::string::npos;
         at = declaration.find(own, at + 1)) {
        if (at > 0 && word_char(static_cast<unsigned char>(declaration[at - 1])))
            continue;
        std::size_t open = at + own.size();
        while (open < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[open])))
            ++open;
        if (open >= declaration.size() || declaration[open] != '(')
            continue;
        // The top-level commas of the list up to its closing parenthesis.
        int depth = 0, commas = 0;
        bool any = false;
        std::string first;
        for (std::size_t i = open; i < declaration.size(); ++i) {
            const char c = declaration[i];
            if (c == '(' || c == '[' || c == '{' || c == '<')
                ++depth;
            else if ((c == ')' || c == ']' || c == '}' || c == '>') && --depth == 0)
                break;
            else if (depth == 1 && c == ',')
                ++commas;
            else if (depth >= 1 && !std::isspace(static_cast<unsigned char>(c)))
                any = true;
            if (depth >= 1 && i > open && commas == 0)
                first += c;
        }
        const std::string only = flat(first);
        return !any || only == "void" ? 0 : commas + 1;
    }
    return -1;
}

bool unit_is(const Unit& u, const clangdocs::Declaration& d) {
    if (u.name != d.name || !kind_fits(u.kind, d))
        return false;
    const int first = d.first_line > 0 ? d.first_line : d.line;
    if (u.file == d.file && u.line >= first && u.line <= std::max(d.line, d.end_line))
        return true;
    // A member's unit at its definition outside its class.
    for (const clangdocs::Declaration::Lines& l : d.defined_at)
        if (u.file == l.file && u.line >= l.first && u.line <= l.last)
            return true;
    return false;
}

Verdict compare(const clangdocs::Listing& clang, const std::vector<Unit>& units, const Settings& settings) {
    Verdict v;
    std::map<std::string, std::vector<const clangdocs::Declaration*>> declaration_of;
    for (const clangdocs::Declaration& d : clang.all)
        declaration_of[d.name].push_back(&d);
    // Each unit's declarations: those it may be by unit_is; where overloads share its lines,
    // those of its number of parameters.
    std::map<const clangdocs::Declaration*, std::vector<const Unit*>> units_of;
    std::map<const Unit*, std::vector<const clangdocs::Declaration*>> declarations_of;
    for (const Unit& u : units) {
        const auto it = declaration_of.find(u.name);
        if (it == declaration_of.end())
            continue;
        std::vector<const clangdocs::Declaration*> found;
        for (const clangdocs::Declaration* d : it->second)
            if (unit_is(u, *d))
                found.push_back(d);
        if (found.size() > 1) {
            const int n = parameters_of(u.declaration, u.name);
            std::vector<const clangdocs::Declaration*> same_count;
            for (const clangdocs::Declaration* d : found)
                if (n >= 0 && d->parameters == n)
                    same_count.push_back(d);
            if (!same_count.empty())
                found = same_count;
        }
        // Overloads of one count on its lines: the one of its parameter types.
        if (found.size() > 1) {
            const std::vector<std::string> types = parameter_types_of(u.declaration, u.name);
            std::vector<const clangdocs::Declaration*> same_types;
            for (const clangdocs::Declaration* d : found)
                if (!types.empty() && d->parameter_types == types)
                    same_types.push_back(d);
            if (same_types.size() == 1)
                found = same_types;
        }
        for (const clangdocs::Declaration* d : found)
            units_of[d].push_back(&u);
        declarations_of[&u] = std::move(found);
    }
    auto same = [&](const clangdocs::Declaration& d, const std::string& text) {
        const std::string want = flat(settings.normalise(comment_text(settings.prepare(d.comment, d))));
        return settings.exact ? want == flat(settings.normalise(text)) : same_words(want, text);
    };
    // The units of its file other than its own that hold a declaration's text of four words or
    // more as all of theirs, or at their start or end, as a text joined to theirs (a short one
    // such as "Red." or "endcond" may be another comment's; one inside a text may be quoted).
    std::vector<std::string> normalised;
    auto holders = [&](const clangdocs::Declaration& d) {
        std::vector<std::string> out;
        const std::string want = flat(settings.normalise(comment_text(settings.prepare(d.comment, d))));
        if (want.empty() || words(want).size() < 4)
            return out;
        if (normalised.empty())
            for (const Unit& u : units)
                normalised.push_back(flat(settings.normalise(u.text)));
        const auto own = units_of.find(&d);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const Unit& u = units[i];
            if (u.file != d.file || (own != units_of.end() && std::count(own->second.begin(), own->second.end(), &u)))
                continue;
            const std::string& has = normalised[i];
            if (has == want || has.starts_with(want + " ") || has.ends_with(" " + want))
                out.push_back(u.name + " at " + u.file + "(" + std::to_string(u.line) + ")");
        }
        return out;
    };
    std::map<std::string, std::vector<const clangdocs::Declaration*>> of_entity;
    for (const clangdocs::Declaration& d : clang.all)
        if (!d.usr.empty())
            of_entity[d.usr].push_back(&d);
    auto entity_comments = [&](const clangdocs::Declaration& d) {
        std::vector<std::string> out;
        if (const auto it = of_entity.find(d.usr); !d.usr.empty() && it != of_entity.end())
            for (const clangdocs::Declaration* o : it->second)
                if (o != &d && !o->comment.empty() && !o->unclear)
                    out.push_back(o->comment);
        return out;
    };
    // The units of each entity, by
    // the declarations a unit is (a unit that may be more than one entity counts for none).
    std::map<std::string, std::vector<const Unit*>> units_of_entity;
    std::map<const Unit*, std::string> entity_of_unit;
    for (const Unit& u : units) {
        std::set<std::string> usrs;
        for (const clangdocs::Declaration* d : declarations_of[&u])
            if (!d->usr.empty())
                usrs.insert(d->usr);
        if (usrs.size() == 1) {
            units_of_entity[*usrs.begin()].push_back(&u);
            entity_of_unit[&u] = *usrs.begin();
        }
    }
    // Its entity's one unit, where that holds the text of another of its declarations and no
    // other unit holds d's.
    auto kept_by_entity = [&](const clangdocs::Declaration& d) {
        const auto it = d.usr.empty() ? units_of_entity.end() : units_of_entity.find(d.usr);
        if (it == units_of_entity.end() || it->second.size() != 1)
            return std::string();
        const Unit& kept = *it->second.front();
        bool other = false;
        for (const clangdocs::Declaration* o : of_entity[d.usr])
            other = other || (o != &d && !o->comment.empty() && !o->unclear && same(*o, kept.text));
        if (!other || !holders(d).empty())
            return std::string();
        for (const Unit& u : units)
            if (&u != &kept && !u.text.empty() && same(d, u.text))
                return std::string();
        return kept.file + "(" + std::to_string(kept.line) + ")";
    };
    // Clang's documented declarations: each a unit of its own with its text.
    std::set<const clangdocs::Declaration*> held_by_a_unit;
    for (const clangdocs::Declaration& d : clang.all) {
        // A declaration without a name ("int : 4;", static_assert) is no element.
        if (d.comment.empty() || d.unclear || d.name.empty() || d.name.ends_with("::"))
            continue;
        if (!settings.read(d.file, d.line) || !settings.read(d.file, d.comment_line)) {
            ++v.not_read;
            continue;
        }
        ++v.documented;
        Difference diff{"missing", d.name, d.file, d.line, d.comment_line, d.comment_end,
                        comment_text(settings.prepare(d.comment, d)), "(no unit of its own)", &d};
        // Units of its name and kind elsewhere in its file are other declarations': named for
        // the reader of the difference.
        std::string elsewhere;
        for (const Unit& u : units)
            if (u.name == d.name && u.file == d.file && kind_fits(u.kind, d) && !unit_is(u, d))
                elsewhere += (elsewhere.empty() ? "" : ", ") + std::to_string(u.line);
        if (!elsewhere.empty())
            diff.master = "(no unit of its own; of its name at lines " + elsewhere + ")";
        bool held = false;
        if (const auto it = units_of.find(&d); it != units_of.end())
            for (const Unit* u : it->second) {
                held = held || same(d, u->text);
                diff.what = "text";
                diff.master = u->text;
            }
        if (held) {
            ++v.same;
            held_by_a_unit.insert(&d);
        } else {
            diff.holders = holders(d);
            diff.entity_comments = entity_comments(d);
            diff.kept_by_entity = kept_by_entity(d);
            v.differences.push_back(diff);
        }
    }
    // The master's units: each a declaration clang sees at its line, with clang's text or none.
    for (const Unit& u : units) {
        if (u.name.empty())
            continue;
        if (!clang.reads(u.file, u.line)) {
            ++v.not_read;
            continue;
        }
        ++v.units;
        const auto it = declaration_of.find(u.name);
        const std::vector<const clangdocs::Declaration*>& own = declarations_of[&u];
        if (own.empty()) {
            std::string kinds, lines;
            if (it != declaration_of.end())
                for (const clangdocs::Declaration* d : it->second) {
                    kinds += (kinds.empty() ? "" : ", ") + d->kind;
                    if (d->file == u.file && kind_fits(u.kind, *d))
                        lines += (lines.empty() ? "" : ", ") + std::to_string(d->first_line) + "-" +
                                 std::to_string(std::max(d->line, d->end_line));
                }
            const std::string clang_has = kinds.empty()    ? "(no declaration of this name)"
                                          : lines.empty() ? "(only as " + kinds + ")"
                                                          : "(declared at lines " + lines + " only)";
            v.differences.push_back({"unseen", u.name, u.file, u.line, 0, 0, clang_has, u.kind + ": " + u.text, nullptr});
            // A function or variable that clang has as a member: the class, its definition
            // where clang sees one.
            const std::string as_member = u.kind == "function" ? "method" : u.kind == "var" ? "member" : "";
            const std::size_t sep = u.name.rfind("::");
            bool member = false;
            if (it != declaration_of.end() && !as_member.empty())
                for (const clangdocs::Declaration* d : it->second)
                    member = member || kind_fits(as_member, *d);
            if (const auto c = member && sep != std::string::npos ? declaration_of.find(u.name.substr(0, sep))
                                                                  : declaration_of.end();
                c != declaration_of.end())
                for (const clangdocs::Declaration* d : c->second) {
                    const bool record = d->kind == "ClassDecl" || d->kind == "StructDecl" || d->kind == "UnionDecl" ||
                                        d->kind == "ClassTemplate";
                    if (record && (!v.differences.back().scope || d->definition))
                        v.differences.back().scope = d;
                }
            continue;
        }
        ++v.seen;
        // Every unit of a declaration holds its text, not only one: a second unit (at a
        // definition, of an overload on the same line) with another's text or none is a
        // difference of its own, where its declarations are held by another unit.
        {
            const clangdocs::Declaration* documented = nullptr;
            bool holds = false, unclear = false, all_held = true;
            for (const clangdocs::Declaration* d : own) {
                unclear = unclear || d->unclear;
                if (d->comment.empty() || d->unclear)
                    continue;
                documented = documented ? documented : d;
                all_held = all_held && held_by_a_unit.count(d) != 0;
                holds = holds || same(*d, u.text);
            }
            if (documented && !unclear && all_held && !holds &&
                settings.read(documented->file, documented->comment_line)) {
                v.differences.push_back({"text", u.name, u.file, u.line, documented->comment_line, documented->comment_end,
                                         comment_text(settings.prepare(documented->comment, *documented)),
                                         u.text.empty() ? "(a unit without text beside the one that holds it)" : u.text,
                                         documented});
                v.differences.back().entity_comments = entity_comments(*documented);
                continue;
            }
        }
        if (u.text.empty())
            continue;
        // Its text is that of its own declaration (told above when it differs), or one whose
        // comment clang leaves unclear; a sibling's comment tells nothing of it.
        bool told = false;
        for (const clangdocs::Declaration* d : own)
            told = told || d->unclear || !d->comment.empty();
        if (!told)
            v.differences.push_back({"untold", u.name, u.file, u.line, 0, 0, "(no comment)", u.text, own.front()});
    }
    // One function or method as the compiler knows it, one unit.
    auto place = [](const std::string& file, int line) { return file + "(" + std::to_string(line) + ")"; };
    for (const clangdocs::Entity& e : clang.entities) {
        std::vector<const clangdocs::Entity::Place*> read;
        std::string places;
        for (const clangdocs::Entity::Place& p : e.places)
            if (settings.read(p.file, p.line) && clang.reads(p.file, p.line)) {
                read.push_back(&p);
                places += (places.empty() ? "" : ", ") + std::string(p.definition ? "defined at " : "declared at ") +
                          place(p.file, p.line);
            }
        if (read.empty() || e.name.empty())
            continue;
        const auto it = units_of_entity.find(e.usr);
        if (it != units_of_entity.end() && it->second.size() > 1) {
            std::string at;
            for (const Unit* u : it->second)
                at += (at.empty() ? "" : ", ") + place(u->file, u->line);
            v.differences.push_back({"split", e.name, read.front()->file, read.front()->line, 0, 0,
                                     "(one entity: " + places + ")", "(a unit of it at each of " + at + ")", nullptr});
            continue;
        }
        if (it != units_of_entity.end())
            continue;
        // A private member or an undocumented static function that the project does not list, and
        // one that only a macro names, has no unit of its own to miss.
        if ((e.private_member && !settings.private_units) || (e.undocumented_static && !settings.static_units) ||
            e.named_by_macro)
            continue;
        // None of its own, and a unit of its name that is another entity's: one unit for two.
        for (const Unit& unit : units) {
            const auto of = entity_of_unit.find(&unit);
            const Unit* u = &unit;
            if (of == entity_of_unit.end() || u->name != e.name || of->second == e.usr)
                continue;
            v.differences.push_back({"merged", e.name, read.front()->file, read.front()->line, 0, 0,
                                     "(an entity of its own: " + places + ")",
                                     "(no unit of its own; the unit at " + place(u->file, u->line) +
                                         " is another one's)",
                                     nullptr});
            break;
        }
    }
    return v;
}

}  // namespace judge
