// Whole analyses over the public headers of real C and C++ libraries (zlib, sqlite3, libxml2,
// libgit2, SDL2, ... fmt and tinyxml2, as scripts/deps installs them), each with a short macro
// table as a user of the library writes one, every comment that documents read. Each set's
// figures are pinned in one table, pinned_figures, and any change fails until they are updated
// on purpose:
// - the elements named after a macro that the headers define;
// - the fields documented in the source (a "/**" comment right before them, or a "/**<" or
//   "///<" comment after them on their line), and of them those whose unit of the master,
//   under their struct's name, holds the comment's text; the others are left out with an
//   error or a warning at their line, or missing without any message;
// - the files whose units end early unseen: the text of the last documented declaration of
//   the file is not in the master, and no message names the file at that comment, nor did an
//   error end the file's parse before it.
// - the master judged by clang both ways (judge.h): the declarations clang finds documented,
//   and those whose unit holds their comment's words; the units of the sources, and those that
//   are a declaration clang sees; each difference must be a form of reviewed_forms, told by its
//   message, on every version of the headers.
// The headers are read in place. A set whose headers are missing is skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clangdocs.h"
#include "judge.h"
#include "headersets.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using realheaders::HeaderSet;
using realheaders::macro_table;

// What a set gives: each figure is pinned in pinned_figures, so that a change of the reader (or
// of the headers: their size tells) fails until the figures are updated on purpose. A failure
// prints the set's new row as the table writes it, with what moved; QL_PRINT_FIGURES=1 prints
// them for every set that runs.
struct Figures {
    int files = 0;
    long bytes = 0;
    int units = 0;
    // Documented fields: by a "/**" comment before them, by a "/**<" or "///<" after them;
    // of each, those whose unit in the master holds the comment's text.
    int fields_before = 0, before_with_text = 0;
    int fields_after = 0, after_with_text = 0;
    // The documented fields without their text: left out with a message at their line or after
    // an error ended their file's parse (a loss all the same), or without any message.
    int lost_with_message = 0, missing_unseen = 0;
    int macro_named = 0;      // elements named after a macro that the headers define
    int ending_early = 0;     // files whose last documented declaration is missing unseen
    // The declarations that clang finds documented in a place the reader reads, those whose
    // unit of the same name in the master holds the comment's text, and those whose does not.
    int clang_documented = 0, clang_same = 0, clang_differing = 0;
    // Of those differing, the ones a rule of the README puts elsewhere (an enumerator is no
    // element, the other of two comments is named at its line ...), told by the rule's message
    // and checked as that rule: these are judged as well; those of code the reader does not read
    // are not.
    int clang_ruled = 0;
    // The units of the master judged, and those that are a declaration clang sees.
    int clang_units = 0, clang_seen = 0;

    bool operator==(const Figures&) const = default;

    // The set's row of pinned_figures, as it is written there, to be pasted there.
    std::string row(const std::string& name) const {
        const std::string next = ",\n      .";
        std::ostringstream out;
        out << "    {\"" << name << "\",\n     {.files = " << files << ", .bytes = " << bytes << ", .units = " << units
            << next << "fields_before = " << fields_before << ", .before_with_text = " << before_with_text
            << next << "fields_after = " << fields_after << ", .after_with_text = " << after_with_text
            << next << "lost_with_message = " << lost_with_message << ", .missing_unseen = " << missing_unseen
            << next << "macro_named = " << macro_named << ", .ending_early = " << ending_early
            << next << "clang_documented = " << clang_documented << ", .clang_same = " << clang_same
            << ", .clang_differing = " << clang_differing << ", .clang_ruled = " << clang_ruled
            << next << "clang_units = " << clang_units << ", .clang_seen = " << clang_seen << "}},";
        return out.str();
    }
};

bool identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}


// The source as the analysis reads it: preprocessor lines blank, and of every conditional
// section only the first branch; the line structure stays. Collects the names of the macros
// that a declaration can use as decoration (function-like ones, and object-like ones that
// stand for nothing, an attribute or a specifier), from every branch.
struct Definition {
    std::string file;
    int line;
    bool function_like;
};
using Macros = std::map<std::string, std::vector<Definition>>;

// Whether a block comment is open at the end of line, given whether one was at its start.
bool comment_open_after(const std::string& line, bool open) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (!open && line[i] == '/' && line[i + 1] == '/')
            break;
        if (!open && line[i] == '/' && line[i + 1] == '*') {
            open = true;
            ++i;
        } else if (open && line[i] == '*' && line[i + 1] == '/') {
            open = false;
            ++i;
        }
    }
    return open;
}

// What a "#define" line of the read branches leaves in the analysed text for the fields' tokens:
// a comment that no header writes, which a documentation comment before it does not pass (it
// documents the macro).
const std::string define_mark = "/*#define*/";

std::string analysed_text(const std::string& path, const std::string& src, Macros& macros) {
    std::string out;
    std::vector<bool> dropped;  // per open conditional: this branch is not read
    bool in_comment = false;
    bool in_directive_comment = false;  // a comment that a directive line opened goes with it
    std::size_t from = 0;
    int line_no = 1;
    while (from < src.size()) {
        std::size_t end = from;
        // A directive goes on over escaped line ends.
        while (end < src.size() && src[end] != '\n')
            ++end;
        std::string line = src.substr(from, end - from);
        std::size_t lines = 1;
        if (in_directive_comment) {
            const std::size_t close = line.find("*/");
            if (close == std::string::npos) {
                out += '\n';
                ++line_no;
                from = end + 1;
                continue;
            }
            line.replace(0, close + 2, close + 2, ' ');
            in_directive_comment = false;
        }
        const std::string head = realheaders::trimmed(line);
        const bool directive = !in_comment && !head.empty() && head[0] == '#';
        bool define = false;
        if (directive) {
            while (!line.empty() && line.back() == '\\' && end < src.size()) {
                std::size_t next = src.find('\n', end + 1);
                if (next == std::string::npos)
                    next = src.size();
                line = line.substr(0, line.size() - 1) + " " + src.substr(end + 1, next - end - 1);
                end = next;
                ++lines;
            }
            std::string word;
            std::size_t at = line.find('#') + 1;
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            while (at < line.size() && identifier_char(line[at]))
                word += line[at++];
            if (word == "if" || word == "ifdef" || word == "ifndef") {
                dropped.push_back(false);
            } else if ((word == "else" || word == "elif") && !dropped.empty()) {
                dropped.back() = true;
            } else if (word == "endif" && !dropped.empty()) {
                dropped.pop_back();
            } else if (word == "define") {
                define = true;
                while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                    ++at;
                std::string name;
                while (at < line.size() && identifier_char(line[at]))
                    name += line[at++];
                std::string rest = line.substr(at);
                if (const std::size_t c = rest.find("/*"); c != std::string::npos)
                    rest.erase(c);
                const bool function_like = !rest.empty() && rest[0] == '(';
                rest = realheaders::trimmed(rest);
                if (function_like || rest.empty() || rest.find("__attribute__") != std::string::npos ||
                    rest.find("__declspec") != std::string::npos ||
                    rest.find("inline") != std::string::npos || rest.rfind("extern", 0) == 0 ||
                    rest.rfind("static", 0) == 0)
                    macros[name].push_back({path, line_no, function_like});
            }
            in_directive_comment = comment_open_after(line, false);
        }
        const bool read = std::find(dropped.begin(), dropped.end(), true) == dropped.end();
        const bool keep = !directive && read;
        if (define && read)
            out += define_mark;
        if (keep) {
            out += line;
            // Whether a comment stays open past the line, for the next line's directive test.
            in_comment = comment_open_after(line, in_comment);
        }
        out.append(lines, '\n');
        line_no += static_cast<int>(lines);
        from = end + 1;
    }
    return out;
}

struct Token {
    enum Kind { word, punct, doc, doc_after, comment, literal } kind;
    std::string text;
    int line;
};

// A comment that follows another closely (on its last line or the next, nothing else
// between) joins its block: a "/**" there opens no documentation comment of its own.
std::vector<Token> tokens(const std::string& text) {
    std::vector<Token> out;
    int line = 1;
    int comment_end = -2;  // the last line of the last comment while only blanks followed it
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\\') {
            ++i;
        } else if (text.compare(i, 2, "/*") == 0 || text.compare(i, 2, "//") == 0) {
            const bool block = text[i + 1] == '*';
            std::size_t end = block ? text.find("*/", i + 2) : text.find('\n', i);
            end = end == std::string::npos ? text.size() : end + (block ? 2 : 0);
            const std::string body = text.substr(i, end - i);
            Token::Kind kind = Token::comment;
            if (body.rfind("/**<", 0) == 0 || body.rfind("///<", 0) == 0)
                kind = Token::doc_after;
            else if (body.size() > 3 && body.rfind("/**", 0) == 0 &&
                     (body[3] == ' ' || body[3] == '\t' || body[3] == '\n') && line > comment_end + 1)
                kind = Token::doc;
            out.push_back({kind, body, line});
            line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
            if (body != define_mark)
                comment_end = line;
            i = end;
            continue;
        } else if (c == '"' || c == '\'') {
            comment_end = -2;
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            out.push_back({Token::literal, text.substr(i, end + 1 - i), line});
            i = end + 1;
        } else if (identifier_char(c)) {
            comment_end = -2;
            std::size_t end = i;
            while (end < text.size() && identifier_char(text[end]))
                ++end;
            out.push_back({Token::word, text.substr(i, end - i), line});
            i = end;
        } else {
            comment_end = -2;
            out.push_back({Token::punct, std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

// The name a declarator declares: inside "(*name)" or a macro around it ("CB(name)(...)"),
// else the last word before a bracket, a bit-field width or an initialiser.
std::string declared_name(const std::vector<Token>& d) {
    for (std::size_t i = 0; i + 1 < d.size(); ++i) {
        if (d[i].text != "(")
            continue;
        // "(*name)", also with a calling convention before the star ("(SDLCALL *name)").
        for (std::size_t k = i + 1; k + 1 < d.size() && d[k].text != ")" && d[k].text != "("; ++k)
            if (d[k].text == "*" && d[k + 1].kind == Token::word)
                return d[k + 1].text;
        std::size_t j = i + 1;
        if (i > 0 && d[i - 1].kind == Token::word && j + 2 < d.size() && d[j].kind == Token::word &&
            d[j + 1].text == ")" && d[j + 2].text == "(")
            return d[j].text;
        return i > 0 && d[i - 1].kind == Token::word ? d[i - 1].text : std::string();
    }
    std::string name;
    for (const Token& t : d) {
        if (t.text == "[" || t.text == ":" || t.text == "=")
            break;
        if (t.kind == Token::word)
            name = t.text;
    }
    return name;
}

struct Field {
    std::string name;  // qualified with "::"
    int line;
    std::string doc;   // the "/**" comment before it; empty when only one after documents it
    std::string after; // the "/**<" or "///<" comment after it on its line
};

// The documented fields of the structs and unions of one file. A field on the line of its
// struct's braces, or not the last declaration of its line, is left out: the README says
// that one declaration of a line is documented.
class FieldFinder {
public:
    explicit FieldFinder(const std::vector<Token>& t) : t_(t) {}

    std::vector<Field> run() {
        for (std::size_t i = 0; i < t_.size(); ++i)
            if (t_[i].kind == Token::word && (t_[i].text == "struct" || t_[i].text == "union")) {
                const bool typedef_before = typedef_starts_at(i);
                std::size_t j = i + 1;
                std::string tag;
                if (j < t_.size() && t_[j].kind == Token::word)
                    tag = t_[j++].text;
                if (j < t_.size() && t_[j].text == "{")
                    i = body(j, typedef_before, tag, nullptr);
            }
        return found_;
    }

private:
    struct Pending {
        std::string name;  // unqualified
        int line;
        bool documented;
        std::string doc;
        std::string after;
    };

    bool typedef_starts_at(std::size_t i) const {
        while (i > 0) {
            const Token& p = t_[i - 1];
            if (p.text == ";" || p.text == "{" || p.text == "}")
                return false;
            if (p.kind == Token::word && p.text == "typedef")
                return true;
            --i;
        }
        return false;
    }

    // Reads the body that opens at t_[open]; answers the index of the ";" after it. The
    // fields go to found_ under the struct's name, or to outer (an unnamed struct inside
    // another: its fields are the outer one's).
    std::size_t body(std::size_t open, bool typedef_before, const std::string& tag,
                     std::vector<Pending>* outer) {
        std::vector<Pending> fields;
        const int open_line = t_[open].line;
        std::size_t i = open + 1;
        bool fresh = true;  // the next code token starts a declaration
        std::vector<std::vector<Token>> declarators(1);
        std::string doc_before;
        auto take_doc = [&](std::size_t at) {
            // A "/**" comment right before the declaration, but one before a "#define".
            std::size_t k = at;
            while (k > 0 && t_[k - 1].kind == Token::comment) {
                if (t_[k - 1].text == define_mark)
                    return std::string();
                --k;
            }
            return k > 0 && t_[k - 1].kind == Token::doc ? t_[k - 1].text : std::string();
        };
        int close_line = 0;
        while (i < t_.size()) {
            const Token& t = t_[i];
            if (t.kind == Token::doc || t.kind == Token::comment || t.kind == Token::doc_after) {
                ++i;
                continue;
            }
            if (fresh)
                doc_before = take_doc(i);
            fresh = false;
            if (t.text == "}") {
                close_line = t.line;
                break;
            }
            if (t.kind == Token::word && (t.text == "struct" || t.text == "union") && i + 1 < t_.size()) {
                std::size_t j = i + 1;
                std::string inner_tag;
                if (t_[j].kind == Token::word)
                    inner_tag = t_[j++].text;
                if (j < t_.size() && t_[j].text == "{") {
                    // A nested struct: its fields are its own when it has a tag, else this
                    // one's; the declarators after it are fields of this struct.
                    const std::size_t after = nested(j, inner_tag, &fields);
                    i = after;
                    declarators.back().clear();
                    declarators.back().push_back({Token::word, "struct", t.line});
                    continue;
                }
            }
            if (t.kind == Token::word && t.text == "enum") {
                // A nested enum's body: its enumerators are no fields, the declarators after
                // it are this struct's.
                std::size_t j = i + 1;
                if (j < t_.size() && t_[j].kind == Token::word)
                    ++j;
                if (j < t_.size() && t_[j].text == "{") {
                    int depth = 0;
                    for (; j < t_.size(); ++j)
                        if (t_[j].text == "{")
                            ++depth;
                        else if (t_[j].text == "}" && --depth == 0)
                            break;
                    declarators.back().push_back({Token::word, "enum", t.line});
                    i = j + 1;
                    continue;
                }
            }
            if (t.text == "(" || t.text == "[") {
                // Parameter lists and bounds go whole into the declarator.
                const std::string close = t.text == "(" ? ")" : "]";
                int depth = 0;
                for (; i < t_.size(); ++i) {
                    if (t_[i].text == t.text)
                        ++depth;
                    else if (t_[i].text == close && --depth == 0)
                        break;
                    if (t_[i].kind != Token::comment && t_[i].kind != Token::doc &&
                        t_[i].kind != Token::doc_after)
                        declarators.back().push_back(t_[i]);
                }
                declarators.back().push_back(t_[i]);
                ++i;
                continue;
            }
            if (t.text == "," || t.text == ";") {
                std::string name = declared_name(declarators.back());
                // A nested body with no declarator after it ("union { ... };") declares no field.
                if (name == "struct" || name == "enum")
                    name.clear();
                const bool doc_after = i + 1 < t_.size() && t_[i + 1].kind == Token::doc_after &&
                                       t_[i + 1].line == t.line;
                if (!name.empty())
                    fields.push_back({name, t.line, !doc_before.empty() || doc_after, doc_before,
                                      doc_after ? t_[i + 1].text : std::string()});
                declarators.back().clear();
                if (t.text == ";") {
                    fresh = true;
                    doc_before.clear();
                }
                ++i;
                continue;
            }
            declarators.back().push_back(t);
            ++i;
        }
        // The name: the tag, else the typedef's first plain declarator, else the first one.
        std::size_t j = i + 1;
        std::string name = tag;
        std::string first;
        std::vector<Token> d;
        for (; j < t_.size() && t_[j].text != ";"; ++j) {
            if (t_[j].kind == Token::comment || t_[j].kind == Token::doc || t_[j].kind == Token::doc_after)
                continue;
            if (t_[j].text == ",") {
                if (name.empty() && typedef_before && d.size() == 1 && d[0].kind == Token::word)
                    name = d[0].text;
                if (first.empty())
                    first = declared_name(d);
                d.clear();
            } else {
                d.push_back(t_[j]);
            }
        }
        if (name.empty() && typedef_before && d.size() == 1 && d[0].kind == Token::word)
            name = d[0].text;
        if (first.empty())
            first = declared_name(d);
        if (name.empty() && typedef_before)
            name = first;
        std::map<int, std::size_t> last_of_line;
        for (std::size_t k = 0; k < fields.size(); ++k)
            last_of_line[fields[k].line] = k;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const Pending& f = fields[k];
            if (!f.documented || last_of_line[f.line] != k || f.line == open_line ||
                f.line == close_line)
                continue;
            if (outer)
                // The field of a struct without a name is known by its path ("buffer.start").
                outer->push_back(tag.empty() && !first.empty()
                                     ? Pending{first + "." + f.name, f.line, f.documented, f.doc, f.after}
                                     : f);
            else if (!name.empty())
                found_.push_back({name + "::" + f.name, f.line, f.doc, f.after});
        }
        return j;
    }

    // A struct inside another, from its "{" to its "}": answers the index after the "}". Its
    // fields are the outer struct's, under its tag when it has one ("In::z"), else by their
    // path from its declarator ("in.z"), or their own name when it has none.
    std::size_t nested(std::size_t open, const std::string& tag, std::vector<Pending>* outer) {
        std::size_t depth = 0, k = open;
        for (; k < t_.size(); ++k) {
            if (t_[k].text == "{")
                ++depth;
            else if (t_[k].text == "}" && --depth == 0)
                break;
        }
        std::vector<Pending> inner;
        body(open, false, tag, &inner);
        for (Pending& f : inner) {
            if (!tag.empty())
                f.name = tag + "::" + f.name;
            outer->push_back(f);
        }
        return k + 1;
    }

    const std::vector<Token>& t_;
    std::vector<Field> found_;
};

// The longest run of plain words (letters only, between blanks) of a comment: text that the
// master holds as written wherever it holds the comment.
std::string marker_text(const std::string& comment) {
    std::string best, run, word;
    bool clean = true;
    auto end_run = [&]() {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    auto end_word = [&]() {
        if (clean && word.size() > 1)
            run += (run.empty() ? "" : " ") + word;
        else if (!word.empty() || !clean)
            end_run();
        word.clear();
        clean = true;
    };
    for (const char c : comment) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c;
        } else if (c == ' ' || c == '\n' || c == '\t') {
            end_word();
        } else if (c == '*' || c == '/') {
            end_word();
            end_run();
        } else {
            clean = false;
        }
    }
    end_word();
    end_run();
    return best;
}

struct Unit {
    std::string name;  // as the master writes it
    std::string file;
    int line;
    std::string text;  // up to the next unit, blanks as one, without its declaration's code
};

// A unit's text without the code of its declaration, which may hold the words of a comment.
std::string without_declaration(std::string text) {
    const std::size_t at = text.find("@subtitle{Declaration}");
    const std::size_t end = text.find("@e_verbatim", at);
    if (at != std::string::npos && end != std::string::npos)
        text.erase(at, end - at);
    return text;
}

// The units of the master that come from the sources: "@unit<...><...><kind><pos><file><line>"
// and their head lines.
std::vector<Unit> units_of(const std::string& atc) {
    std::vector<Unit> out;
    const std::string pos = "><pos><", head = "\n@hdline{";
    for (std::size_t at = atc.find(pos); at != std::string::npos; at = atc.find(pos, at + 1)) {
        const std::size_t file_end = atc.find("><", at + pos.size());
        const std::size_t line_end = atc.find('>', file_end + 2);
        const std::size_t h = atc.find(head, line_end);
        const std::size_t next_unit = atc.find("@unit<", line_end);
        if (file_end == std::string::npos || line_end == std::string::npos ||
            h == std::string::npos || (next_unit != std::string::npos && next_unit < h))
            continue;
        const std::size_t h_end = atc.find("}\n", h);
        out.push_back({atc.substr(h + head.size(), h_end - h - head.size()),
                       atc.substr(at + pos.size(), file_end - at - pos.size()),
                       std::atoi(atc.substr(file_end + 2, line_end - file_end - 2).c_str()),
                       wholerun::flat(without_declaration(atc.substr(
                           h, next_unit == std::string::npos ? std::string::npos : next_unit - h)))});
    }
    return out;
}

// The line of the error that ended the reading of file's code (judge::reading_ended_at), or a
// line past every other.
int ended_at(const std::string& log, const std::string& file) {
    const int line = judge::reading_ended_at(log, file);
    return line > 0 ? line : 1 << 30;
}

// The lines of the log's warnings and errors that name file at a line from first to last.
std::vector<std::string> messages_at(const std::string& log, const std::string& file, int first, int last) {
    std::vector<std::string> out;
    const std::string at = file + "(";
    for (std::size_t p = log.find(at); p != std::string::npos; p = log.find(at, p + 1)) {
        const std::size_t eol = log.find('\n', p);
        const std::string line = log.substr(p, eol - p);
        const int n = std::atoi(line.c_str() + at.size());
        if ((p == 0 || log[p - 1] == '\n') && n >= first && n <= last &&
            (line.find(" WARNING") != std::string::npos || line.find(" ERROR") != std::string::npos))
            out.push_back(line);
    }
    return out;
}

// A warning or an error of the log names file at a line from first to last.
bool message_names(const std::string& log, const std::string& file, int first, int last) {
    return !messages_at(log, file, first, last).empty();
}

std::string last_part(const std::string& name) {
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// The test command (scripts/test) installs every set and libclang: there a missing one fails.
bool headers_required() {
    const char* v = std::getenv("QL_REAL_HEADERS_REQUIRED");
    return v && *v && std::string(v) != "0";
}

// The package's version as dpkg knows it.
std::string package_version(const std::string& package) {
    std::string out;
    if (FILE* p = popen(("dpkg-query -W -f='${Version}' " + package + " 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out.empty() ? "(version unknown)" : out;
}



// The keywords of a project that its comments hold as markup: the section keywords written
// as words ("See also" with ":"), which the master writes as the section's heading, and the
// unit keywords ("@type"), each of which opens a unit of its own in a comment.
struct Keywords {
    std::vector<std::string> sections;  // each with its separator: "See also:"
    std::vector<std::string> units;     // "@type"
    std::vector<std::string> section_commands;  // "@return", "@ret"
};

Keywords keywords_of(const std::string& qlp) {
    Keywords k;
    const std::size_t units = qlp.find("srcpat_unit="), sections = qlp.find("srcpat_subentry=");
    // Each entry of a "kwd" list: ["name", "separator", ] or [name, "separator", ].
    for (std::size_t at = qlp.find("kwd= ["); at != std::string::npos; at = qlp.find("kwd= [", at + 1)) {
        const std::size_t end = qlp.find("];", at);
        for (std::size_t e = qlp.find('[', at + 6); e != std::string::npos && e < end; e = qlp.find('[', e + 1)) {
            const std::size_t comma = qlp.find(", ", e), close = qlp.find(']', e);
            if (comma == std::string::npos || close < comma)
                continue;
            std::string name = qlp.substr(e + 1, comma - e - 1);
            if (name.size() >= 2 && name.front() == '"')
                name = name.substr(1, name.size() - 2);
            std::string sep = qlp.substr(comma + 2, close - comma - 2);
            sep = sep.substr(0, sep.find(','));
            if (sep.size() >= 2 && sep.front() == '"')
                sep = sep.substr(1, sep.size() - 2);
            if (name.empty())
                continue;
            if (at > sections && name[0] != '@')
                k.sections.push_back(name + sep);
            else if (at > sections)
                k.section_commands.push_back(name);
            else if (at > units && at < sections && name[0] == '@')
                k.units.push_back(name);
        }
    }
    return k;
}

// The comment as the master writes its text, by the rules of the README's "Comment text" and
// of the project's frame characters ("/*|!", and "<" after the opener): of each line after the
// first the frame at its start, and at its end where it stands apart from the text; a list's
// "- " at a line's start, which the master writes as a list; and the section keywords written
// as commands ("@return"), which it writes as the section's heading. Words are never taken out.
std::string as_markup_writes(const std::string& comment) {
    std::string out;
    std::istringstream in(comment);
    bool first = true;
    for (std::string l; std::getline(in, l); first = false) {
        if (!first) {
            const bool cr = !l.empty() && l.back() == '\r';
            if (cr)
                l.pop_back();
            std::size_t a = 0;
            while (a < l.size() && std::strchr(" \t*/|!", l[a]))
                ++a;
            // The closing marker stays, for the comment's end.
            const bool closing = l.ends_with("*/") && a >= l.size() - 2 + (l.size() < 2);
            if (!closing)
                l.erase(0, a);
            std::size_t e = l.size() - (l.ends_with("*/") ? 2 : 0);
            std::size_t f = e;
            while (f > 0 && std::strchr("*/|!", l[f - 1]))
                --f;
            if (f < e && f > 0 && (l[f - 1] == ' ' || l[f - 1] == '\t'))
                l.erase(f, e - f);
            if (l.starts_with("- "))
                l.erase(0, 2);
            if (cr)
                l += '\r';
        }
        out += l + "\n";
    }
    if (!comment.ends_with("\n") && !out.empty())
        out.pop_back();
    return out;
}

// A text without the keywords written as commands, a section's ("@return") and a unit's
// ("@type"), with a ":" right after them: the master writes a section keyword as its section's
// heading and a unit keyword as the unit's head, or keeps either as text where the reader does
// not take it as a keyword. Both texts are compared so.
std::string without_section_commands(std::string text, const Keywords& k) {
    std::vector<std::string> commands = k.section_commands;
    commands.insert(commands.end(), k.units.begin(), k.units.end());
    for (const std::string& command : commands)
        for (std::size_t at = text.find(command); at != std::string::npos; at = text.find(command, at)) {
            std::size_t end = at + command.size();
            if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                at = end;
                continue;
            }
            // Its separator goes with it, also after blanks ("@return : 0").
            std::size_t sep = end;
            while (sep < text.size() && (text[sep] == ' ' || text[sep] == '\t'))
                ++sep;
            if (sep < text.size() && text[sep] == ':')
                end = sep + 1;
            text.erase(at, end - at);
        }
    return text;
}

// The comment without the section keywords written as words at a line's start (after blanks
// and a frame of "*").
std::string without_section_words(std::string comment, const Keywords& k) {
    for (const std::string& word : k.sections)
        for (std::size_t at = comment.find(word); at != std::string::npos; at = comment.find(word, at)) {
            std::size_t start = at;
            while (start > 0 && (comment[start - 1] == ' ' || comment[start - 1] == '\t' || comment[start - 1] == '*'))
                --start;
            if (start == 0 || comment[start - 1] == '\n')
                comment.erase(at, word.size());
            else
                at += word.size();
        }
    return comment;
}


// The two texts of a difference as eight hex digits (FNV-1a of them, blanks as one): a listed
// difference holds only while clang's text and the master's are those it was listed with, so a
// new loss at a listed declaration is a new difference.
std::string texts_pin(const judge::Difference& d) {
    std::uint32_t h = 2166136261u;
    for (const std::string* t : {&d.clang, &d.master}) {
        for (unsigned char c : wholerun::flat(*t)) {
            h ^= c;
            h *= 16777619u;
        }
        h ^= 0xFFu;
        h *= 16777619u;
    }
    char out[9];
    std::snprintf(out, sizeof out, "%08x", h);
    return out;
}

// Where a difference is, as pending_differences names it: the headers' folder left out, and the
// pin of its texts.
std::string pending_key(const judge::Difference& d) {
    const std::size_t slash = d.file.rfind('/');
    return d.what + ": " + d.name + " at " + d.file.substr(slash == std::string::npos ? 0 : slash + 1) +
           "(" + std::to_string(d.line) + ") " + texts_pin(d);
}

struct OracleResult {
    int documented = 0, same = 0, units = 0, seen = 0;
    int ruled = 0;  // differences that a rule of where a text goes tells: judged all the same
    std::vector<std::string> differing;  // each with clang's text and the master's
    // Of them, those that no message tells as a reviewed form, and the same by where they are.
    std::vector<std::string> unexplained;
    std::map<std::string, std::string> unexplained_at;
    int other_branch = 0, shared = 0, apart = 0, by_macro = 0, clang_errors = 0;
    std::vector<std::string> clang_error_texts;
    std::string error;  // why the comparison could not run
};

// The lines of a text, from 1 (line 0 is empty).
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out(1);
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The document variables of a comment replaced as the master replaces them.
std::string with_variables(std::string c, const std::string& name) {
    const std::size_t sep = name.rfind("::");
    const std::string own = sep == std::string::npos ? name : name.substr(sep + 2);
    const std::string cls = sep == std::string::npos ? std::string() : name.substr(0, sep);
    for (const auto& [var, value] : {std::pair<std::string, std::string>{"$qname", name}, {"$cname", cls},
                                     {"$name", own}})
        for (std::size_t at; (at = c.find(var)) != std::string::npos;)
            c.replace(at, var.size(), value);
    return c;
}

OracleResult compare_with_clang(const std::vector<std::string>& files, const HeaderSet& set,
                                const std::map<std::string, std::string>& analysed, const std::string& atc,
                                const std::string& log, const Keywords& keywords) {
    OracleResult r;
    if (!clangdocs::available()) {
        if (headers_required())
            r.error = "the tests were built without libclang (Debian's libclang-dev, which scripts/deps installs)";
        return r;
    }
    // Each folder and the one above it, where "#include <libxml/tree.h>" starts.
    std::vector<std::string> args;
    for (const auto& [folder, pattern] : set.inputs)
        args.insert(args.end(), {"-I" + folder, "-I" + fs::path(folder).parent_path().string()});
    for (const std::string& d : set.clang_defines)
        args.push_back("-D" + d);
    clangdocs::Options options;
    options.cplusplus = set.cplusplus;
    options.all_comments = true;  // the project reads any comment right before its element
    for (const std::string& f : files) {
        // By name, or "*.ext" for every file of that extension.
        const std::string name = fs::path(f).filename().string();
        for (const std::string& n : set.clang_not_alone)
            if (n == name || (n.starts_with("*") && name.ends_with(n.substr(1)))) {
                options.not_alone.push_back(f);
                break;
            }
        if (realheaders::is_source(f))
            options.sources.push_back(f);
    }
    const clangdocs::Listing listing = clangdocs::documented(files, args, options);
    if (listing.errors < 0) {
        r.error = "clang could not parse the headers of " + std::string(set.name);
        return r;
    }
    r.clang_errors = listing.errors;
    r.clang_error_texts = listing.error_texts;
    r.shared = listing.shared;
    r.apart = listing.apart;
    r.by_macro = listing.by_macro;
    std::map<std::string, std::vector<std::string>> lines;
    for (const auto& [file, text] : analysed)
        lines[file] = lines_of(text);
    judge::Settings settings;
    settings.exact = true;
    // A line that the reader reads: not blanked as a directive or in a branch left out.
    settings.read = [&](const std::string& file, int line) {
        const auto it = lines.find(file);
        return it != lines.end() && line > 0 && line < static_cast<int>(it->second.size()) &&
               !realheaders::trimmed(it->second[static_cast<std::size_t>(line)]).empty();
    };
    settings.prepare = [&](const std::string& c, const clangdocs::Declaration& d) {
        return with_variables(as_markup_writes(without_section_words(c, keywords)), d.name);
    };
    settings.normalise = [&](const std::string& t) { return without_section_commands(t, keywords); };
    const judge::Verdict verdict = judge::compare(listing, judge::master_units(atc), settings);
    r.documented = verdict.documented;
    r.same = verdict.same;
    r.units = verdict.units;
    r.seen = verdict.seen;
    r.other_branch = verdict.not_read;
    std::map<std::string, std::string> texts;
    // Clang's documented declarations, each judged once: the same, or a difference of its own.
    const std::size_t of_documented = static_cast<std::size_t>(verdict.documented - verdict.same);
    for (std::size_t i = 0; i < verdict.differences.size(); ++i) {
        const judge::Difference& d = verdict.differences[i];
        if (!texts.count(d.file))
            texts[d.file] = testsupport::read_file(d.file);
        const std::vector<std::string> told = judge::messages_telling(d, log, texts[d.file]);
        const judge::Form* form = judge::form_of(d, told, keywords.units, texts[d.file]);
        std::string entry = d.describe() + (form ? "\n    form:     " + std::string(form->message) + ": " + form->readme
                                                 : told.empty() ? "\n    no message" : "\n    no reviewed form");
        if (form && !form->not_read && i < of_documented)
            ++r.ruled;
        if (!form) {
            for (const std::string& m : told)
                entry += "\n    message:  " + m;
            r.unexplained.push_back(entry);
            r.unexplained_at[pending_key(d)] += entry + "\n";
        }
        r.differing.push_back(std::move(entry));
    }
    return r;
}

// The figures of each set, those of Debian 12's packages: the one place to update when they move
// on purpose. A set's test that fails prints its new row as written here. The clang figures
// are today's reader's: clang_differing counts differences that no reviewed form tells yet
// (faults of the reader that are being fixed: attributes, a file's opening comment, macro
// declarations, comments inside bodies ...), which fail the sets until then and move the
// figures when they are fixed.
const std::map<std::string, Figures, std::less<>> pinned_figures = {
    {"zlib",
     {.files = 2, .bytes = 113912, .units = 148,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 95, .clang_same = 94, .clang_differing = 1, .clang_ruled = 1,
      .clang_units = 127, .clang_seen = 127}},
    {"sqlite3",
     {.files = 2, .bytes = 653851, .units = 871,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 138, .clang_same = 137, .clang_differing = 1,
      .clang_units = 805, .clang_seen = 805}},
    {"libxml2",
     {.files = 47, .bytes = 427280, .units = 2784,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 700, .clang_same = 696, .clang_differing = 5,
      .clang_units = 2745, .clang_seen = 2745}},
    {"libgit2",
     {.files = 92, .bytes = 755142, .units = 1864,
      .fields_before = 307, .before_with_text = 307,
      .fields_after = 78, .after_with_text = 78,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 1842, .clang_same = 1471, .clang_differing = 371, .clang_ruled = 369,
      .clang_units = 1823, .clang_seen = 1823}},
    {"SDL2",
     {.files = 69, .bytes = 1024895, .units = 1805,
      .fields_before = 26, .before_with_text = 26,
      .fields_after = 379, .after_with_text = 341,
      .lost_with_message = 38, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 1593, .clang_same = 1302, .clang_differing = 291, .clang_ruled = 256,
      .clang_units = 1751, .clang_seen = 1751}},
    {"libyaml",
     {.files = 1, .bytes = 54439, .units = 359,
      .fields_before = 254, .before_with_text = 254,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 439, .clang_same = 332, .clang_differing = 107, .clang_ruled = 107,
      .clang_units = 355, .clang_seen = 355}},
    {"PulseAudio",
     {.files = 32, .bytes = 329714, .units = 799,
      .fields_before = 14, .before_with_text = 14,
      .fields_after = 187, .after_with_text = 185,
      .lost_with_message = 2, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 818, .clang_same = 730, .clang_differing = 88, .clang_ruled = 88,
      .clang_units = 795, .clang_seen = 795}},
    {"mbed TLS",
     {.files = 96, .bytes = 2252426, .units = 2371,
      .fields_before = 135, .before_with_text = 135,
      .fields_after = 101, .after_with_text = 101,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 1851, .clang_same = 1698, .clang_differing = 153, .clang_ruled = 151,
      .clang_units = 2128, .clang_seen = 2128}},
    {"FreeType",
     {.files = 55, .bytes = 865025, .units = 998,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 498, .clang_same = 381, .clang_differing = 118, .clang_ruled = 52,
      .clang_units = 989, .clang_seen = 989}},
    {"liblzma",
     {.files = 15, .bytes = 207124, .units = 300,
      .fields_before = 61, .before_with_text = 61,
      .fields_after = 6, .after_with_text = 6,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 205, .clang_same = 204, .clang_differing = 1, .clang_ruled = 1,
      .clang_units = 293, .clang_seen = 293}},
    {"libusb",
     {.files = 1, .bytes = 76208, .units = 267,
      .fields_before = 109, .before_with_text = 109,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 306, .clang_same = 177, .clang_differing = 129, .clang_ruled = 129,
      .clang_units = 262, .clang_seen = 262}},
    {"zstd",
     {.files = 3, .bytes = 199867, .units = 297,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 19, .after_with_text = 19,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 211, .clang_same = 193, .clang_differing = 18, .clang_ruled = 12,
      .clang_units = 291, .clang_seen = 291}},
    {"json-c",
     {.files = 15, .bytes = 100284, .units = 210,
      .fields_before = 16, .before_with_text = 16,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 157, .clang_same = 155, .clang_differing = 2, .clang_ruled = 2,
      .clang_units = 206, .clang_seen = 206}},
    {"Vulkan",
     {.files = 28, .bytes = 1010837, .units = 9517,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 16, .clang_same = 16, .clang_differing = 0,
      .clang_units = 9452, .clang_seen = 9452}},
    {"libjpeg",
     {.files = 5, .bytes = 97208, .units = 561,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 265, .clang_same = 264, .clang_differing = 1, .clang_ruled = 1,
      .clang_units = 511, .clang_seen = 511}},
    {"libxkbcommon",
     {.files = 5, .bytes = 321718, .units = 124,
      .fields_before = 5, .before_with_text = 5,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 163, .clang_same = 120, .clang_differing = 43, .clang_ruled = 43,
      .clang_units = 120, .clang_seen = 120}},
    {"libdrm",
     {.files = 5, .bytes = 185071, .units = 1068,
      .fields_before = 50, .before_with_text = 50,
      .fields_after = 117, .after_with_text = 117,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 412, .clang_same = 331, .clang_differing = 81, .clang_ruled = 79,
      .clang_units = 1063, .clang_seen = 1063}},
    {"libpng",
     {.files = 3, .bytes = 173277, .units = 146,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 55, .clang_same = 49, .clang_differing = 6,
      .clang_units = 139, .clang_seen = 139}},
    {"libevent",
     {.files = 26, .bytes = 368427, .units = 669,
      .fields_before = 21, .before_with_text = 21,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 150, .clang_same = 100, .clang_differing = 50, .clang_ruled = 44,
      .clang_units = 649, .clang_seen = 649}},
    {"fmt",
     {.files = 13, .bytes = 540136, .units = 63,
      .fields_before = 2, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 2, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 325, .clang_same = 13, .clang_differing = 318, .clang_ruled = 0,
      .clang_units = 56, .clang_seen = 54}},
    {"tinyxml2",
     {.files = 1, .bytes = 74636, .units = 446,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 240, .clang_same = 240, .clang_differing = 0, .clang_ruled = 0,
      .clang_units = 442, .clang_seen = 442}},
    {"ALSA",
     {.files = 28, .bytes = 333452, .units = 1972,
      .fields_before = 114, .before_with_text = 114,
      .fields_after = 85, .after_with_text = 85,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 790, .clang_same = 448, .clang_differing = 342, .clang_ruled = 340,
      .clang_units = 1880, .clang_seen = 1880}},
    {"dbus",
     {.files = 18, .bytes = 125118, .units = 379,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 67, .after_with_text = 67,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 148, .clang_same = 134, .clang_differing = 14, .clang_ruled = 13,
      .clang_units = 375, .clang_seen = 375}},
    {"GObject",
     {.files = 23, .bytes = 340403, .units = 881,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 222, .clang_same = 219, .clang_differing = 3,
      .clang_units = 876, .clang_seen = 876}},
    {"googletest",
     {.files = 30, .bytes = 955180, .units = 1000,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 1101, .clang_same = 535, .clang_differing = 666, .clang_ruled = 22,
      .clang_units = 897, .clang_seen = 829}},
    {"googlemock",
     {.files = 17, .bytes = 572529, .units = 203,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 669, .clang_same = 117, .clang_differing = 593, .clang_ruled = 1,
      .clang_units = 199, .clang_seen = 159}},
    {"spdlog",
     {.files = 67, .bytes = 261146, .units = 536,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 139, .clang_same = 86, .clang_differing = 91, .clang_ruled = 0,
      .clang_units = 515, .clang_seen = 478}},
    {"glm",
     {.files = 10, .bytes = 122566, .units = 283,
      .fields_before = 0, .before_with_text = 0,
      .fields_after = 0, .after_with_text = 0,
      .lost_with_message = 0, .missing_unseen = 0,
      .macro_named = 0, .ending_early = 0,
      .clang_documented = 84, .clang_same = 84, .clang_differing = 0, .clang_ruled = 0,
      .clang_units = 275, .clang_seen = 275}},
};

// The differences of each set that no reviewed form tells yet: faults of the reader still
// open, each by where it is. A set fails on any difference not here, and on one here that is
// gone (remove it then), so that none comes unseen and none stays listed once mended.
const std::map<std::string, std::set<std::string>, std::less<>> pending_differences = {
    {"zlib",
     {
     }},
    {"sqlite3",
     {
         // A section keyword of plain words ("See also:") in a comment read as text stays its words (a
         // markup rule the judge does not model).
         "text: sqlite3_compileoption_used at sqlite3.h(213) 0934cc99",
     }},
    {"libxml2",
     {
         // A unit keyword of the project inside a "/**" comment ("@type:" among gtk-doc's
         // parameter lines) opens a unit there, as the comment language has it: the element keeps
         // the comment cut after it (a reading rule under the example's keywords).
         "text: attributeDeclSAXFunc at parser.h(445) 6fa62a7d",
         "text: elementDeclSAXFunc at parser.h(461) cbbf04f3",
         "text: entityDeclSAXFunc at parser.h(414) 138f4021",
         "text: xmlXPathConvertFunc at xpath.h(138) a0c2006c",
         // A comment reaches its declaration across directives that declare nothing (#if over
         // continued lines), as the README says; clang gives none across a directive, and the
         // judge does not model that reach there yet.
         "untold: xmlValidateNCName at tree.h(677) e8d92953",
     }},
    {"libgit2",
     {
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: git_checkout_strategy_t at checkout.h(106) 7a568d6d",
         "text: git_submodule_ignore at submodule.h(479) a8ce4bf1",
     }},
    {"SDL2",
     {
         // A "/**" unit past an empty line above the plain comment right before a declaration
         // (a section's how-to, a group's "\\cond", another property's unit) documents it: a plain
         // comment does not part a unit from its element (a reading rule that the acceptance
         // cases hold; clang gives the declaration the plain comment).
         "text: SDL_DUMMY_ENUM at SDL_stdinc.h(415) 90bf84a7",
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: SDLTest_TestCaseFp at SDL_test_harness.h(67) 3937096c",
         "text: SDLTest_TestCaseReference::description at SDL_test_harness.h(81) 9eaa8088",
         "text: SDLTest_TestCaseReference::enabled at SDL_test_harness.h(83) a2a99eac",
         "text: SDLTest_TestCaseReference::name at SDL_test_harness.h(79) eca574f4",
         "text: SDLTest_TestCaseReference::testCase at SDL_test_harness.h(77) 25a81934",
         "text: SDLTest_TestCaseSetUpFp at SDL_test_harness.h(64) a932e53a",
         "text: SDLTest_TestCaseTearDownFp at SDL_test_harness.h(70) eabc697e",
         "text: SDLTest_TestSuiteReference::name at SDL_test_harness.h(91) f697b5b4",
         "text: SDLTest_TestSuiteReference::testCases at SDL_test_harness.h(95) 0c3039e8",
         "text: SDLTest_TestSuiteReference::testSetUp at SDL_test_harness.h(93) ad0306ee",
         "text: SDLTest_TestSuiteReference::testTearDown at SDL_test_harness.h(97) 7be96f5c",
         "text: SDL_ComposeCustomBlendMode at SDL_blendmode.h(183) c1060869",
         // A doxygen command ("\\brief", "\\sa") is text to the reader: the master holds it with its
         // backslash, and the typedef of a struct's own name beside it is a unit of its own (a markup rule
         // the judge does not model).
         "text: SDL_HapticDirection at SDL_haptic.h(459) 19c35312",
         "text: SDL_HapticEffect at SDL_haptic.h(809) f145bfb3",
         "text: SDL_HapticPeriodic at SDL_haptic.h(558) b46a37e3",
         // A plain comment among a linkage block's opening directives ("extern \"C\" {" under "#ifdef
         // __cplusplus") is the block's; clang gives it to the first declaration after the block (a reading
         // rule).
         "text: SDL_Locale at SDL_locale.h(43) dda7e199",
     }},
    {"mbed TLS",
     {
         // A "/**" comment after a member on its line opens the next member's unit, as the README says;
         // clang gives it to the member before (a reading rule).
         "text: mbedtls_poly1305_context::r at poly1305.h(64) 411eb5a7",
         // A plain comment on the line after a unit's joins the unit's block, as the README says; clang
         // takes the plain comment alone (a reading rule).
         "text: psa_status_t at crypto_types.h(62) 6a9a3501",
     }},
    {"FreeType",
     {
         // A "/**" unit past an empty line above the plain comment right before a declaration
         // (a section's how-to, a group's "\\cond", another property's unit) documents it: a plain
         // comment does not part a unit from its element (a reading rule that the acceptance
         // cases hold; clang gives the declaration the plain comment).
         "text: FT_Prop_IncreaseXHeight_ at ftdriver.h(1208) e89eb318",
         // An @-word that is no keyword of the project (FreeType's "@enum:", "@function:", "@description:")
         // is left out of the text, told with WARNING 410, and its colon stays (a markup rule the judge
         // does not model).
         "text: BDF_PropertyType_ at ftbdf.h(73) e41acfee",
         "text: FT_Color_Root_Transform_ at ftcolor.h(1393) 3bfdab16",
         "text: FT_Composite_Mode_ at ftcolor.h(729) d7c389f6",
         "text: FT_Glyph_BBox_Mode_ at ftglyph.h(455) 0d05f4d2",
         "text: FT_LcdFilter_ at ftlcdfil.h(159) 9335d0be",
         "text: FT_Orientation_ at ftoutln.h(536) ccdb2722",
         "text: FT_PaintExtend_ at ftcolor.h(628) e1acb96a",
         "text: FT_PaintFormat_ at ftcolor.h(496) 38482f86",
         "text: FT_Pixel_Mode_ at ftimage.h(175) 4bcaf27e",
         "text: FT_Set_Default_Properties at ftmodapi.h(523) e58df149",
         "text: FT_Sfnt_Tag_ at tttables.h(620) cb3a6e02",
         "text: FT_StrokerBorder_ at ftstroke.h(199) 5fca2b6e",
         "text: FT_Stroker_LineCap_ at ftstroke.h(165) 699196fe",
         "text: FT_Stroker_LineJoin_ at ftstroke.h(134) 07284422",
         "text: FT_TrueTypeEngineType_ at ftmodapi.h(767) dd2bd21e",
         "text: PS_Dict_Keys_ at t1tables.h(654) db3c5832",
         "text: T1_Blend_Flags_ at t1tables.h(226) caa55bf6",
         "text: T1_EncodingType_ at t1tables.h(583) 97b8d9c2",
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: FT_GlyphSlot_Embolden at ftsynth.h(69) 21cf92af",
         // A unit whose keyword names its element reaches it across a "#define" (FreeType's
         // "@type:" over the weights' size macro); clang gives no comment across a directive.
         "untold: FT_LcdFiveTapFilter at ftlcdfil.h(265) 5143c67c",
     }},
    {"zstd",
     {
         // A "/**" unit past an empty line above the plain comment right before a declaration
         // (a section's how-to, a group's "\\cond", another property's unit) documents it: a plain
         // comment does not part a unit from its element (a reading rule that the acceptance
         // cases hold; clang gives the declaration the plain comment).
         "text: ZSTD_compressBegin at zstd.h(2639) 3753c74f",
         "text: ZSTD_frameType_e at zstd.h(2731) 444aedd5",
         "text: ZSTD_getBlockSize at zstd.h(2803) aa507ae7",
         // A list that a section keyword opens on its own line ("@return : - ..."): the judge does
         // not yet take the list's bullet after the keyword as the markup the master writes.
         "text: ZSTD_decompressBound at zstd.h(1429) 2ee7553a",
         "text: ZSTD_findDecompressedSize at zstd.h(1414) fc23892e",
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: ZSTD_ErrorCode at zstd_errors.h(64) 19d67e5f",
     }},
    {"Vulkan",
     {
     }},
    {"libjpeg",
     {
     }},
    {"libdrm",
     {
         // A unit keyword of the project inside a "/**" comment ("@type:" among kernel-doc's
         // member lines) opens a unit there, as the comment language has it: the element keeps the
         // comment cut after it (a reading rule under the example's keywords).
         "text: drm_mode_modeinfo at drm_mode.h(242) d650947c",
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: drm_map::handle at drm.h(221) 4f6476b1",
     }},
    {"libevent",
     {
         // A forward declaration of a struct whose body only doxygen reads ("struct bufferevent" then
         // "#ifdef EVENT_IN_DOXYGEN_" and its body) is no element: its unit documents none (a reading
         // rule; clang takes the declaration as documented).
         "missing: bufferevent at bufferevent.h(113) 6c5c026f",
         "missing: evbuffer at buffer.h(97) be76b764",
         "missing: event at event.h(276) 5bd6ed1f",
         "missing: event_base at event.h(217) 5ae0cb2d",
         "missing: event_config at event.h(295) e5572411",
         "missing: evutil_monotonic_timer at util.h(325) 94e26dbe",
     }},
    {"fmt",
     {
         // Frame and separator characters that the reader reads as the comment's frame, where clang keeps
         // them as text: a "!" before "<" ("/* !<"), "|" at a line's end, "**" or "/*" at a line's start, a
         // banner's "-***", an rST table's "+---+" lines, the "<" of a second "/**<" (a markup rule the
         // judge does not model).
         "text: basic_cstring_view at os.h(101) 56981c01",
     }},
    {"ALSA",
     {
         // A "/**" group comment ("\\defgroup ... \\{") past an empty line above the plain comment
         // right before a declaration documents it: a plain comment does not part a unit from its
         // element (a reading rule that the acceptance cases hold).
         "text: snd_ctl_hw_open at control_plugin.h(44) 58ac422b",
         "text: snd_pcm_start_mode_name at pcm.h(1361) dfdf100f",
     }},
    {"dbus",
     {
         // A "/**" group comment ("@addtogroup ... @{") past an empty line above the plain
         // comment right before a declaration documents it: a plain comment does not part a unit
         // from its element (a reading rule that the acceptance cases hold).
         "text: DBusWatch at dbus-connection.h(44) df74d797",
     }},
    {"GObject",
     {
         // A unit keyword of the project inside a "/**" comment ("@type:" among gtk-doc's field
         // lines) opens a unit there, as the comment language has it: the element keeps the comment
         // cut after it (a reading rule under the example's keywords).
         "text: _GParamSpecVariant at gparamspecs.h(978) 074ab597",
         "text: _GTypeQuery at gtype.h(463) 5852bc9a",
         // A "/**" unit that names another declaration ("GInitiallyUnowned:"), past an empty line
         // above the plain comment right before a declaration, documents it: a plain comment does
         // not part a unit from its element, and an unnamed unit names none (a reading rule).
         "text: g_initially_unowned_get_type at gobject.h(414) 97d89083",
     }},
    {"googletest",
     {
         // A member whose class the header's syntax error left out (an alias declaration before it, "ERROR 11"
         // there) is documented by its definition in the source, as a function: clang's member has no unit
         // of its own (the judge tells the unit, not the member).
         "missing: testing::Test::RecordProperty at gtest.cc(2439) eeee04b2",
         "missing: testing::internal::MarkAsIgnored::MarkAsIgnored at gtest.cc(485) 5964922a",
         // A member of a private nested struct without text ("private: struct VTable { ... };" in
         // MatcherBase) is left out with the struct while private members are not documented, as the
         // README says, where clang documents the public fields of that struct (a rule the judge does
         // not model).
         "missing: testing::internal::MatcherBase::VTable::get_describer at gtest-matchers.h(358) 95ba1ef3",
         "missing: testing::internal::MatcherBase::VTable::shared_destroy at gtest-matchers.h(360) 9a07491f",
         // A plain comment after a template head on its line ("template <...>  // use like this") is taken as
         // the declaration's text, where clang takes the comment before the head (a reading rule the judge
         // does not model).
         "text: testing::internal::DownCast_ at gtest-port.h(1091) 52c16f83",
         // A member or variable initialised in braces ("std::atomic<int> ref{1};", "level_t level_{...};") is
         // documented as a function, as the README lists.
         "unseen: testing::internal::SharedPayloadBase::ref at gtest-matchers.h(243) c84239dd",
         // A comment reaches its declaration across directives that declare nothing ("#endif"), as the
         // README says; clang gives none across a directive.
         "untold: testing::internal::posix::IsATTY at gtest-port.h(2027) 33091816",
     }},
    {"googlemock",
     {
         // A public member of a private nested class ("class Impl" after "private:" in a specialisation)
         // is not listed, as its class is not (the judge tells a member's own access only).
         "missing: testing::internal::MatcherCastImpl::Impl::MatchAndExplain at gmock-matchers.h(414) 00df1864",
         // A member whose class the header's syntax error left out (an alias declaration before it, "ERROR 11"
         // there) is documented by its definition in the source, as a function: clang's member has no unit
         // of its own (the judge tells the unit, not the member).
         "missing: testing::InSequence::InSequence at gmock-spec-builders.cc(757) 2548ece2",
         "missing: testing::InSequence::~InSequence at gmock-spec-builders.cc(768) 50144604",
         "missing: testing::internal::ExpectationBase::~ExpectationBase at gmock-spec-builders.cc(98) e9943e46",
         "missing: testing::internal::UnorderedElementsAreMatcherImplBase::VerifyMatchMatrix at gmock-matchers.cc(370) 26b5b2cd",
         // A "NOLINT" comment after a class template's head on its line, or the one before a run of
         // specialisations on one line each ("struct KindOf<char> { ... };  // NOLINT"), is taken otherwise
         // than clang takes it (a reading rule the judge does not model).
         "missing: testing::internal::KindOf at gmock-internal-utils.h(134) 5b78a4ee",
         "missing: testing::internal::KindOf at gmock-internal-utils.h(135) 5b78a4ee",
         "missing: testing::internal::KindOf at gmock-internal-utils.h(138) 5b78a4ee",
         "missing: testing::internal::KindOf at gmock-internal-utils.h(139) 5b78a4ee",
         "missing: testing::internal::KindOf at gmock-internal-utils.h(140) 5b78a4ee",
         "missing: testing::internal::KindOf at gmock-internal-utils.h(141) 5b78a4ee",
         "text: testing::internal::negation at gmock-actions.h(269) 6bea19ed",
         "untold: testing::internal::MatcherBaseImpl::MatcherBaseImpl at gmock-matchers.h(485) 2a6812cc",
         // A conversion operator to a qualified template ("operator ::testing::Matcher<T>() const") is
         // named with its type, which clang spells otherwise (a naming rule the judge does not model).
         "unseen: testing::internal::MatcherBaseImpl::operator ::testing::Matcher<F> at gmock-matchers.h(489) 399a0b46",
         "unseen: testing::internal::MatcherBaseImpl::operator ::testing::Matcher<T> at gmock-matchers.h(467) 399a0b46",
     }},
    {"spdlog",
     {
         // A member or variable initialised in braces ("std::atomic<int> ref{1};", "level_t level_{...};") is
         // documented as a function, as the README lists.
         "missing: spdlog::details::days at pattern_formatter-inl.h(170) 87ed8dfc",
         "missing: spdlog::details::full_days at pattern_formatter-inl.h(189) d7abf538",
         "missing: spdlog::details::full_months at pattern_formatter-inl.h(227) 5b9352f0",
         "missing: spdlog::details::log_msg::color_range_start at log_msg.h(26) ac7f1261",
         "missing: spdlog::details::months at pattern_formatter-inl.h(208) 0589f6e3",
         "missing: spdlog::sinks::sink::level_ at sink.h(27) fc5ff5de",
         "unseen: spdlog::details::days at pattern_formatter-inl.h(170) e48f1fd5",
         "unseen: spdlog::details::full_days at pattern_formatter-inl.h(189) eee5b52f",
         "unseen: spdlog::details::full_months at pattern_formatter-inl.h(227) f74c2e77",
         "unseen: spdlog::details::log_msg::color_range_end at log_msg.h(27) c84239dd",
         "unseen: spdlog::details::log_msg::color_range_start at log_msg.h(26) 5ebbb42e",
         "unseen: spdlog::details::log_msg::level at log_msg.h(21) c84239dd",
         "unseen: spdlog::details::log_msg::thread_id at log_msg.h(23) c84239dd",
         "unseen: spdlog::details::months at pattern_formatter-inl.h(208) e86cf6aa",
         "unseen: spdlog::logger::custom_err_handler_ at logger.h(351) c84239dd",
         "unseen: spdlog::logger::flush_level_ at logger.h(350) c84239dd",
         "unseen: spdlog::logger::level_ at logger.h(349) c84239dd",
         "unseen: spdlog::sinks::sink::level_ at sink.h(27) 2fc0e645",
         // A member whose class the header's syntax error left out (an alias declaration before it, "ERROR 11"
         // there: "using mutex_t = typename ConsoleMutex::mutex_t;") is documented by its definition in the
         // "-inl.h" file, as a function: clang's member has no unit of its own (the judge tells the unit, not
         // the member).
         "missing: spdlog::sinks::ansicolor_stderr_sink::ansicolor_stderr_sink at ansicolor_sink-inl.h(140) 614f5079",
         "missing: spdlog::sinks::ansicolor_stdout_sink::ansicolor_stdout_sink at ansicolor_sink-inl.h(134) 4f226a3c",
         "missing: spdlog::sinks::stderr_sink::stderr_sink at stdout_sinks-inl.h(109) 43afdd29",
         "missing: spdlog::sinks::stdout_sink::stdout_sink at stdout_sinks-inl.h(103) 0ef907ec",
     }},
};

// Where pending_key names a difference, without its line but with its texts' pin: how another
// version knows it.
std::string without_line(const std::string& key) {
    const std::size_t open = key.rfind('(');
    const std::size_t pin = key.rfind(") ");
    return open == std::string::npos ? key
                                     : key.substr(0, open) + (pin == std::string::npos ? "" : key.substr(pin + 1));
}

// The differences that no form tells and pending_differences does not list, and on the pinned
// version those it lists that are gone; "" when none. Elsewhere a listed one is known without
// its line.
std::string unlisted_differences(const std::map<std::string, std::string>& unexplained_at,
                                 const std::set<std::string>& pending, bool pinned_version) {
    std::set<std::string> pending_anywhere;
    for (const std::string& k : pending)
        pending_anywhere.insert(without_line(k));
    std::string new_ones, gone;
    for (const auto& [k, entry] : unexplained_at)
        if (pinned_version ? !pending.count(k) : !pending_anywhere.count(without_line(k)))
            new_ones += "  " + entry + "\n    pending key: " + k + "\n";
    if (pinned_version)
        for (const std::string& k : pending)
            if (!unexplained_at.count(k))
                gone += "  " + k + "\n";
    return (new_ones.empty() ? "" : "differences between clang's view and the master that no message tells as a form "
                                    "of reviewed_forms, and pending_differences does not list:\n" + new_ones) +
           (gone.empty() ? "" : "differences pending_differences lists that are gone:\n" + gone);
}

void check_set(const HeaderSet& set) {
    Figures figures;
    const realheaders::SetFiles of_set = realheaders::set_files(set);
    const std::vector<std::string>& files = of_set.files;
    const std::string& inputs = of_set.groups;
    figures.bytes = of_set.bytes;
    if (files.empty()) {
        const std::string why = std::string("the headers of ") + set.name +
                                " are not installed (Debian package " + set.package +
                                ", which scripts/deps installs)";
        // The test command installs every set: there a missing one is a guard switched off.
        if (headers_required())
            FAIL() << why;
        GTEST_SKIP() << why;
    }

    testsupport::TempDir dir;
    std::string qlp = wholerun::example_qlp();
    // A member's comment after it on its line ("/**<" or "///<") is a plain comment.
    ASSERT_TRUE(wholerun::edit_qlp(
        qlp, wholerun::qlp_edits(
                 {{{"gen_unit= 11;", "gen_unit= 511;"}},
                  wholerun::two_star_units,
                  wholerun::comment_after_ranked,
                  realheaders::every_documentation_comment,
                  {{"      \"0\"= {\n          path= src; \n          files= \"*.h;*.pas\"; \n      }; \n",
                    inputs},
                   {"  atc_title=", macro_table(set.macros) + "  atc_title="}}})));
    // Sources and files of inline definitions are C++ too.
    if (set.with_sources) {
        ASSERT_TRUE(wholerun::edit_qlp(qlp, {{"cpp_ext= \"c; cpp; cxx; h; hpp; hxx\";",
                                              "cpp_ext= \"c; cpp; cxx; h; hpp; hxx; cc; inl\";"}}));
    }
    const std::string project = wholerun::small_project(dir, qlp, {}, wholerun::starter_script());

    wholerun::QlRun run(dir);
    const auto started = std::chrono::steady_clock::now();
    run.start({project});
    const int status = run.finish_within(std::chrono::seconds(900));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_FALSE(run.timed_out) << run.log.substr(0, 4096);
    // Errors are allowed (a form the README lists is reported and left out); a crash is not.
    ASSERT_TRUE(status == 0 || status == 1) << status << "\n" << run.log.substr(0, 4096);
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    // QL_REAL_KEEP=folder keeps the project and its master there, with the log as run.log.
    if (const char* keep = std::getenv("QL_REAL_KEEP"); keep && *keep) {
        fs::remove_all(keep);
        fs::copy(dir.file("p"), keep, fs::copy_options::recursive);
        std::ofstream(std::string(keep) + "/run.log") << run.log;
    }
    ASSERT_FALSE(atc.empty()) << run.log.substr(0, 4096);
    const std::string flat_atc = wholerun::flat(atc);
    const std::vector<Unit> units = units_of(atc);

    Macros macros;
    std::map<std::string, std::string> analysed;
    std::vector<std::string> lost, missing, early;
    for (const std::string& f : files) {
        const std::string marked = analysed_text(f, testsupport::read_file(f), macros);
        const std::vector<Token> t = tokens(marked);
        // Elsewhere a "#define" line is a blank one, as the reader reads it.
        std::string& text = analysed[f] = marked;
        for (std::size_t at = 0; (at = text.find(define_mark, at)) != std::string::npos;)
            text.erase(at, define_mark.size());
        const int ended = ended_at(run.log, f);
        for (const Field& field : FieldFinder(t).run()) {
            const bool after = field.doc.empty();
            ++(after ? figures.fields_after : figures.fields_before);
            // A unit of the field's name that holds the text of its comment.
            const std::string marker = wholerun::flat(marker_text(after ? field.after : field.doc));
            bool found = false;
            for (const Unit& u : units)
                found = found || (u.name == field.name && u.text.find(marker) != std::string::npos);
            if (found) {
                ++(after ? figures.after_with_text : figures.before_with_text);
                continue;
            }
            const std::string place = f + "(" + std::to_string(field.line) + "): " + field.name;
            // Left out with an error at its line, or after the file's parse ended with one; or its
            // comment after it told at its line as not its text.
            const std::string at = f + "(" + std::to_string(field.line) + "): ";
            if (field.line >= ended || run.log.find(at + "ERROR") != std::string::npos ||
                run.log.find(at + "WARNING 437") != std::string::npos)
                lost.push_back(place);
            else
                missing.push_back(place);
        }
        // The last documented declaration: the last "/**" comment that code follows.
        for (std::size_t i = t.size(); i-- > 0;) {
            if (t[i].kind != Token::doc || i + 1 == t.size() || t[i + 1].kind == Token::doc ||
                t[i + 1].kind == Token::doc_after || t[i + 1].kind == Token::comment)
                continue;
            const std::string marker = wholerun::flat(marker_text(t[i].text));
            const int last_line =
                t[i].line + static_cast<int>(std::count(t[i].text.begin(), t[i].text.end(), '\n'));
            if (marker.size() >= 12 && flat_atc.find(marker) == std::string::npos &&
                t[i].line < ended && !message_names(run.log, f, t[i].line, last_line))
                early.push_back(f + "(" + std::to_string(t[i].line) + "): " + marker);
            break;
        }
    }
    // A macro counts where it may be in use: defined in another file, or before the unit's
    // line in its own, and for a macro with parameters called in the unit's declaration. A
    // name that its file declares and only later defines as a macro as well ("gzgetc",
    // "sqlite3_compileoption_get"), or a field named as a macro of another file is used
    // ("xmlMalloc"), is the declared one.
    std::vector<std::string> macro_named;
    for (const Unit& u : units) {
        const std::string name = last_part(u.name);
        const auto found = macros.find(name);
        if (found == macros.end())
            continue;
        // The declaration that ends on the unit's line, from the end of the one before it.
        const std::string& text = analysed[u.file];
        std::size_t end = 0;
        for (int l = 0; l < u.line && end != std::string::npos; ++l)
            end = text.find('\n', end + (l ? 1 : 0));
        std::string declaration = text.substr(0, end);
        if (const std::size_t last = declaration.find_last_of(";{"); last != std::string::npos)
            declaration.erase(last);
        if (const std::size_t prev = declaration.find_last_of(";{}"); prev != std::string::npos)
            declaration.erase(0, prev + 1);
        bool called = false;
        for (std::size_t at = declaration.find(name); at != std::string::npos && !called;
             at = declaration.find(name, at + 1)) {
            std::size_t next = at + name.size();
            while (next < declaration.size() && (declaration[next] == ' ' || declaration[next] == '\t' ||
                                                 declaration[next] == '\n'))
                ++next;
            called = (at == 0 || !identifier_char(declaration[at - 1])) &&
                     next < declaration.size() && declaration[next] == '(';
        }
        bool in_use = false;
        for (const Definition& d : found->second)
            in_use = in_use || ((d.file != u.file || d.line < u.line) && (!d.function_like || called));
        if (in_use)
            macro_named.push_back(u.file + "(" + std::to_string(u.line) + "): " + u.name);
    }
    // What clang finds documented, in the code the reader reads: each must be in the master
    // under its name with its comment's words.
    const OracleResult oracle = compare_with_clang(files, set, analysed, atc, run.log, keywords_of(qlp));
    figures.clang_documented = oracle.documented;
    figures.clang_same = oracle.same;
    figures.clang_differing = static_cast<int>(oracle.differing.size());
    figures.clang_ruled = oracle.ruled;
    figures.clang_units = oracle.units;
    figures.clang_seen = oracle.seen;
    figures.files = static_cast<int>(files.size());
    figures.units = static_cast<int>(units.size());
    figures.lost_with_message = static_cast<int>(lost.size());
    figures.missing_unseen = static_cast<int>(missing.size());
    figures.macro_named = static_cast<int>(macro_named.size());
    figures.ending_early = static_cast<int>(early.size());
    std::cout << "[ FIGURES  ] " << set.name << ": " << figures.files << " files, " << figures.units
              << " units; documented fields " << figures.fields_before << " before, "
              << figures.before_with_text << " with their text in the master, "
              << figures.fields_after << " after, " << figures.after_with_text << " with their text; "
              << figures.lost_with_message << " left out with a message, " << figures.missing_unseen
              << " missing unseen; macro-named elements " << figures.macro_named
              << "; files ending early unseen " << figures.ending_early << "; clang: "
              << figures.clang_documented << " documented, " << figures.clang_same << " same, "
              << figures.clang_differing << " differing (" << figures.clang_ruled
              << " of them by a rule the message tells: judged " << figures.clang_same + figures.clang_ruled << " of "
              << figures.clang_documented << "); " << figures.clang_units << " units judged, "
              << figures.clang_seen << " seen (left out: " << oracle.other_branch
              << " in branches the reader leaves out, " << oracle.shared
              << " whose comment clang gives another as well, " << oracle.apart << " whose comment stands apart, "
              << oracle.by_macro << " named by a macro, "
              << oracle.clang_errors << " clang errors); " << static_cast<int>(seconds + 0.5) << " s"
              << std::endl;
    auto listing = [](const char* what, const std::vector<std::string>& v) {
        std::string out = v.empty() ? "" : std::string(what) + ":\n";
        for (const std::string& s : v)
            out += "  " + s + "\n";
        return out;
    };
    // QL_PRINT_FIGURES=1 prints the row, and what clang finds otherwise than the master.
    if (const char* print = std::getenv("QL_PRINT_FIGURES"); print && *print)
        std::cout << figures.row(set.name) << "\n" << listing("clang differs", oracle.differing)
                  << listing("clang's errors", oracle.clang_error_texts) << std::endl;
    ASSERT_TRUE(oracle.error.empty()) << oracle.error;
    // What holds for every version of the headers: no element named after a macro, no file
    // ending early and no documented field lost without a message.
    const std::string version = package_version(set.package);
    EXPECT_EQ("", listing("elements named after a macro", macro_named) +
                      listing("documented fields missing unseen", missing) +
                      listing("files whose last documented declaration is missing, and no message "
                              "names them",
                              early))
        << set.name << " " << version;
    // The differences are checked on every version: there a pending one is known by its kind,
    // name and file, as its line may move; only on the pinned one (its headers' size tells)
    // one that pending_differences lists and that is gone fails as well.
    const auto pinned_row = pinned_figures.find(set.name);
    const bool pinned_version = pinned_row != pinned_figures.end() && figures.bytes == pinned_row->second.bytes;
    const auto pending_row = pending_differences.find(set.name);
    const std::set<std::string> none;
    std::string keys;
    for (const auto& [k, entry] : oracle.unexplained_at)
        keys += "      \"" + k + "\",\n";
    EXPECT_EQ("", unlisted_differences(oracle.unexplained_at,
                                       pending_row == pending_differences.end() ? none : pending_row->second,
                                       pinned_version))
        << set.name << " " << version << "; where today's are:\n" << keys;
    // The exact figures are those of one version of the headers: another version skips them,
    // naming itself.
    ASSERT_NE(pinned_row, pinned_figures.end())
        << "no row of " << set.name << " in pinned_figures; its row:\n" << figures.row(set.name);
    const Figures& pinned = pinned_row->second;
    if (!pinned_version)
        GTEST_SKIP() << set.package << " " << version << " is not the version pinned: its figures are "
                     << "not compared (" << figures.bytes << " bytes of headers, pinned " << pinned.bytes
                     << "); its row:\n" << figures.row(set.name);
    EXPECT_TRUE(figures == pinned)
        << "The figures of " << set.name
        << " moved. Once the change is understood, pin the new ones in pinned_figures:\n"
        << figures.row(set.name) << "\nwhere they were\n"
        << pinned.row(set.name) << "\n"
        << listing("elements named after a macro", macro_named)
        << listing("documented fields left out with a message", lost)
        << listing("documented fields missing unseen", missing)
        << listing("files whose last documented declaration is missing, and no message names them",
                   early)
        << listing("differences between clang's view and the master", oracle.differing);
}

// Each reviewed form is one of the README's: its words stand there, with its message soon after.
TEST(RealHeaders, ReviewedFormsAreListedInTheReadme) {
    const std::string readme = wholerun::flat(testsupport::read_file(QL_SOURCE_DIR "/README.md"));
    ASSERT_FALSE(readme.empty());
    for (const judge::Form& f : judge::reviewed_forms()) {
        const std::size_t at = readme.find(wholerun::flat(f.readme));
        ASSERT_NE(at, std::string::npos) << f.readme;
        if (*f.message) {
            EXPECT_NE(readme.substr(at, 700).find(std::string("`") + f.message), std::string::npos)
                << f.message << " after " << f.readme;
        }
    }
}

// A declaration as clang lists it, on one line and without a comment.
clangdocs::Declaration declared(const char* name, const char* kind, const char* file, int line) {
    clangdocs::Declaration d;
    d.name = name;
    d.kind = kind;
    d.file = file;
    d.line = d.end_line = line;
    return d;
}

// The judge reads each file apart: a declaration's comment put on an element of its name in
// another file holds nothing, and a unit's text is told only by a declaration of its own file;
// a unit with its own declaration's text holds.
TEST(RealHeaders, JudgeHoldsATextInItsOwnFileOnly) {
    clangdocs::Declaration f = declared("f", "FunctionDecl", "a.h", 2);
    f.comment_line = f.comment_end = 1;
    f.comment = "/** Doc of f. */";
    clangdocs::Declaration f_again = f;  // undocumented, in another file
    f_again.file = "b.h";
    f_again.comment.clear();
    f_again.comment_line = f_again.comment_end = 0;
    clangdocs::Declaration g = f;
    g.name = "g";
    g.comment = "/** Doc of g. */";
    clangdocs::Listing clang;
    clang.all = {f, f_again, g};
    clang.documented = {f, g};
    const std::vector<judge::Unit> units = {{"f", "function", "b.h", 2, "Doc of f."},
                                            {"g", "function", "a.h", 2, "Doc of g."}};
    const judge::Verdict v = judge::compare(clang, units, judge::Settings{});
    std::vector<std::string> told;
    for (const judge::Difference& d : v.differences)
        told.push_back(d.what + " " + d.name + " " + d.file);
    EXPECT_EQ(told, (std::vector<std::string>{"missing f a.h", "untold f b.h"}));
    EXPECT_EQ(v.same, 1);
}

// A plain comment keeps no unit above it from the element, across directives too (mbed TLS's
// platform_util.h): the element takes the unit and the comment it left is named at its own
// line (WARNING 438). With a directive between that comment and the declaration clang gives it
// none, so the difference is an untold text, and the judge looked for the message at the
// declaration alone. It is told there only by a 438 at the first line of that plain comment,
// and only where the text is a unit's above it.
TEST(RealHeaders, JudgeTellsAUnitTakenAcrossAPlainCommentAndDirectives) {
    // Five plain comments between the unit and the declaration: more than a comment that
    // reaches its declaration across directives has before it.
    const std::string across =
        "/** Group. */\n#define G 1\n/* One. */\n#define A 1\n/* Two. */\n#define B 2\n/* Three. */\n"
        "#define C 3\n/* Four. */\n#define D 4\n";
    struct Case {
        const char* why;
        std::string text;  // of x.h, whose last line declares t
        const char* master;
        const char* message;  // at its line, "" for none
        bool told;
    };
    const Case cases[] = {
        {"438 at the plain comment", across + "/* Banner\n   of t. */\n#define X 2\n\ntypedef int t;\n", "Group.",
         "11): WARNING 438", true},
        {"438 at the plain comments that join its block", across + "// Banner\n// of t.\n#define X 2\ntypedef int t;\n",
         "Group.", "11): WARNING 438", true},
        {"438 at its last line", across + "/* Banner\n   of t. */\n#define X 2\ntypedef int t;\n", "Group.",
         "12): WARNING 438", false},
        {"438 at the declaration", across + "/* Banner. */\n#define X 2\ntypedef int t;\n", "Group.", "13): WARNING 438",
         false},
        {"438 at the unit", across + "/* Banner. */\n#define X 2\ntypedef int t;\n", "Group.", "1): WARNING 438", false},
        {"another message", across + "/* Banner. */\n#define X 2\ntypedef int t;\n", "Group.", "11): WARNING 437",
         false},
        {"a plain comment's text", across + "/* Banner. */\n#define X 2\ntypedef int t;\n", "One.", "11): WARNING 438",
         false},
        {"no directive between: clang gives the comment", across + "#define X 2\n/* Banner. */\ntypedef int t;\n",
         "Group.", "12): WARNING 438", false},
        {"a unit before it", across + "/** Banner. */\n#define X 2\ntypedef int t;\n", "Group.", "11): WARNING 438",
         false},
        {"a banner, a unit, before it", across + "/*****\n * Banner.\n */\n#define X 2\ntypedef int t;\n", "Group.",
         "11): WARNING 438", false},
        {"a comment after code", across + "int u; /* Banner. */\n#define X 2\ntypedef int t;\n", "Group.",
         "11): WARNING 438", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const clangdocs::Declaration t = declared(
            "t", "TypedefDecl", "x.h", static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n')));
        clangdocs::Listing clang;
        clang.all = {t};
        const judge::Verdict v = judge::compare(clang, {{"t", "type", "x.h", t.line, c.master}}, judge::Settings{});
        ASSERT_EQ(v.differences.size(), 1u);
        const judge::Difference& d = v.differences[0];
        EXPECT_EQ(d.what, "untold");
        const std::vector<std::string> messages = {
            std::string("x.h(") + c.message + ": The comment before this element is not its text, which another comment gives: t"};
        const judge::Form* form = judge::form_of(d, messages, {}, c.text);
        EXPECT_EQ(form != nullptr, c.told) << (form ? form->readme : "");
    }
}

// A list of macro calls that a header includes where it defines them (FreeType's fterrdef.h)
// is, included alone, a syntax error whose recovery runs on to the next ";", past the end of
// the list into the next file: the declaration there is lost to clang, and its unit was told
// as no declaration clang sees. Read only through its header, the list loses nothing.
TEST(RealHeaders, ClangReadsAMacroListOnlyThroughItsHeader) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang (Debian's libclang-dev, which scripts/deps installs)";
    testsupport::TempDir dir;
    const std::vector<std::string> files = {
        dir.write("codes.h", "#define CODE(n, v) n = v,\nenum code {\n#include \"list.h\"\n};\n#undef CODE\n"),
        dir.write("list.h", "CODE(ok, 0)\nCODE(bad, 1)\n"),
        dir.write("f.h", "/** Doc of f. */\nint f(void);\n")};
    const std::vector<judge::Unit> units = {{"f", "function", files[2], 2, "Doc of f."}};
    auto judged = [&](const std::vector<std::string>& not_alone) {
        clangdocs::Options options;
        options.all_comments = true;
        options.with_common_headers = false;
        options.not_alone = not_alone;
        const judge::Verdict v = judge::compare(clangdocs::documented(files, {}, options), units, judge::Settings{});
        std::string out = std::to_string(v.same) + " same";
        for (const judge::Difference& d : v.differences)
            out += ", " + d.what + " " + d.name;
        return out;
    };
    EXPECT_EQ(judged({}), "0 same, unseen f");
    EXPECT_EQ(judged({files[1]}), "1 same");
}

// A member defined outside its class in one file, whose class a syntax error in another file
// left out, is a function of the master: the error that ended that file's parse before the
// class tells it, and no other message does (one at the unit, or one after the class).
TEST(RealHeaders, JudgeTellsAMemberOfAClassLeftOutByTheErrorBeforeTheClass) {
    const clangdocs::Declaration cls = declared("L", "ClassDecl", "a.h", 5);
    clangdocs::Declaration get = declared("L::get", "CXXMethod", "a.h", 6);
    get.in_class = true;
    clangdocs::Listing clang;
    clang.all = {cls, get};
    const std::vector<judge::Unit> units = {{"L::get", "function", "b.h", 3, ""}};
    const judge::Verdict v = judge::compare(clang, units, judge::Settings{});
    ASSERT_EQ(v.differences.size(), 1u);
    const judge::Difference& d = v.differences.front();
    EXPECT_EQ(d.what + " " + d.name, "unseen L::get");
    const std::string error = "): ERROR 11: Syntax error with token: #279 \"template\"";
    struct Case {
        std::vector<std::string> messages;
        bool told;
    };
    const Case cases[] = {
        {{"a.h(2" + error}, true},
        {{}, false},
        {{"b.h(3" + error}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.empty() ? "" : c.messages.front());
        const judge::Form* form = judge::form_of(d, c.messages, {}, "");
        EXPECT_EQ(form != nullptr, c.told);
    }
    // In the unit's own file, only an error before the class tells.
    const std::vector<judge::Unit> same_file = {{"L::get", "function", "a.h", 9, ""}};
    const judge::Verdict w = judge::compare(clang, same_file, judge::Settings{});
    ASSERT_EQ(w.differences.size(), 1u);
    EXPECT_NE(judge::form_of(w.differences.front(), {"a.h(2" + error}, {}, ""), nullptr);
    EXPECT_EQ(judge::form_of(w.differences.front(), {"a.h(7" + error}, {}, ""), nullptr);
}

// The judge matches a unit to its own declaration and accepts no difference without its
// message: each listing holds one fault that a judge by name, or one that excused differences
// without a message, passed as sound.
TEST(RealHeaders, JudgeReportsWhatMatchingByNameHid) {
    auto fn = [](const char* name, int line, const char* comment, int parameters,
                 std::vector<std::string> types = {}) {
        clangdocs::Declaration d = declared(name, "FunctionDecl", "x.h", line);
        d.first_line = line;
        d.parameters = parameters;
        d.parameter_types = std::move(types);
        if (*comment) {
            d.comment = comment;
            d.comment_line = d.comment_end = line - 1;
        }
        return d;
    };
    struct Case {
        const char* why;
        std::vector<clangdocs::Declaration> clang;
        std::vector<judge::Unit> units;
        std::string reported;  // the differences, "" for none
    };
    const Case cases[] = {
        {"overloads with their own texts",
         {fn("f", 2, "/** One. */", 1), fn("f", 4, "/** Two. */", 2)},
         {{"f", "function", "x.h", 2, "One.", "int f(int a);"}, {"f", "function", "x.h", 4, "Two.", "int f(int a, int b);"}},
         ""},
        {"overloads with swapped texts",
         {fn("f", 2, "/** One. */", 1), fn("f", 4, "/** Two. */", 2)},
         {{"f", "function", "x.h", 2, "Two.", "int f(int a);"}, {"f", "function", "x.h", 4, "One.", "int f(int a, int b);"}},
         "text f 2, text f 4"},
        {"an undocumented overload with its sibling's text",
         {fn("f", 2, "/** One. */", 1), fn("f", 3, "", 2)},
         {{"f", "function", "x.h", 2, "One.", "int f(int a);"}, {"f", "function", "x.h", 3, "One.", "int f(int a, int b);"}},
         "untold f 3"},
        {"a documented overload's unit missing, its sibling's unit there",
         {fn("f", 2, "/** One. */", 1), fn("f", 3, "", 2)},
         {{"f", "function", "x.h", 3, "", "int f(int a, int b);"}},
         "missing f 2"},
        {"overloads on one line told by their parameters",
         {fn("g", 2, "/** One. */", 1), fn("g", 2, "", 0)},
         {{"g", "function", "x.h", 2, "One.", "int g(int a);"}, {"g", "function", "x.h", 2, "One.", "int g(void);"}},
         "untold g 2"},
        {"a text with a word more, exactly compared",
         {fn("h", 2, "/** Opens it. */", 0)},
         {{"h", "function", "x.h", 2, "Opens it now.", "int h(void);"}},
         "text h 2"},
        {"a text that lost half a sentence",
         {fn("h", 2, "/** Opens it, then reads it. */", 0)},
         {{"h", "function", "x.h", 2, "Opens it,", "int h(void);"}},
         "text h 2"},
        // Every unit of a declaration is judged, not one for all.
        {"a second unit with its sibling's text",
         {fn("k", 2, "/** Kay. */", 1), fn("m", 4, "/** Em. */", 0)},
         {{"k", "function", "x.h", 2, "Kay.", "int k(int a);"}, {"k", "function", "x.h", 2, "Em.", "int k(int a);"},
          {"m", "function", "x.h", 4, "Em.", "int m(void);"}},
         "text k 2"},
        {"a second unit with no text",
         {fn("k", 2, "/** Kay. */", 1)},
         {{"k", "function", "x.h", 2, "Kay.", "int k(int a);"}, {"k", "function", "x.h", 2, "", "int k(int a);"}},
         "text k 2"},
        {"overloads on one line of one count with their own texts",
         {fn("p", 2, "/** Ints. */", 1, {"int"}), fn("p", 2, "/** Chars. */", 1, {"constchar*"})},
         {{"p", "function", "x.h", 2, "Ints.", "int p(int a);"}, {"p", "function", "x.h", 2, "Chars.", "int p(const char *s);"}},
         ""},
        {"a unit at a member's definition outside its class with another text",
         {[] {
             clangdocs::Declaration d = declared("C::f", "CXXMethod", "x.h", 2);
             d.first_line = 2;
             d.parameters = 0;
             d.comment = "/** Eff. */";
             d.comment_line = d.comment_end = 1;
             d.in_class = true;
             d.defined_at = {{"x.h", 6, 8}};
             return d;
         }()},
         {{"C::f", "method", "x.h", 2, "Eff.", "int f();"}, {"C::f", "method", "x.h", 6, "Wrong.", "int C::f() {"}},
         "text C::f 6"},
        {"overloads on one line of one count with swapped texts",
         {fn("p", 2, "/** Ints. */", 1, {"int"}), fn("p", 2, "/** Chars. */", 1, {"constchar*"})},
         {{"p", "function", "x.h", 2, "Chars.", "int p(int a);"}, {"p", "function", "x.h", 2, "Ints.", "int p(const char *s);"}},
         "text p 2, text p 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clangdocs::Listing clang;
        clang.all = c.clang;
        judge::Settings settings;
        settings.exact = true;
        const judge::Verdict v = judge::compare(clang, c.units, settings);
        std::string reported;
        for (const judge::Difference& d : v.differences)
            reported += (reported.empty() ? "" : ", ") + d.what + " " + d.name + " " + std::to_string(d.line);
        EXPECT_EQ(reported, c.reported);
    }
}

// No form tells a difference without the reader's message at its lines, and a syntax error
// (ERROR 11) tells a missing declaration only where it ended the reading of the declaration's
// file at or before it: the reader goes on with the next file then (the log says so), and a
// syntax error of a comment's text ends no reading.
TEST(RealHeaders, JudgeTellsNoDifferenceWithoutItsMessage) {
    const std::string text =
        "/** Banner. */\n#define X 1\nint a(void);\nstruct s { int m; /**< M. */\n"
        "int n; /* The n. */ };\n";
    // A unit that took a comment across a directive: "untold", no message.
    clangdocs::Declaration a = declared("a", "FunctionDecl", "x.h", 3);
    a.first_line = 3;
    const judge::Difference untold{"untold", "a", "x.h", 3, 0, 0, "(no comment)", "Banner.", &a};
    EXPECT_EQ(judge::form_of(untold, judge::messages_telling(untold, "", text), {}, text), nullptr);
    // A member's comment after it whose continuation went to the next member.
    clangdocs::Declaration m = declared("s::m", "FieldDecl", "x.h", 4);
    m.comment = "/**< M. */";
    m.comment_line = m.comment_end = 4;
    m.trailing = true;
    m.in_class = true;
    const judge::Difference half{"text", "s::m", "x.h", 4, 4, 4, "M.", "M", &m};
    EXPECT_EQ(judge::form_of(half, judge::messages_telling(half, "", text), {}, text), nullptr);

    clangdocs::Declaration late = declared("late", "FunctionDecl", "x.h", 40);
    late.comment = "/** Late. */";
    late.comment_line = late.comment_end = 39;
    const judge::Difference missing{"missing", "late", "x.h", 40, 39, 39, "Late.", "(no unit of its own)", &late};
    const std::string code = "STATUS: Analyzing program code...\n  x.h (C/C++)\n";
    const std::string ended = "ERROR 104: Error analyzing program code\n    Continuing analysis with next file.\n";
    struct Case {
        const char* why;
        std::string log;
        bool told;
    };
    const Case cases[] = {
        {"the error that ended the file's reading, far before it", code + "x.h(2): ERROR 11: Syntax error with token: #260 \"class\"\n" + ended, true},
        {"an error of a comment's text, far before it",
         "STATUS: Analyzing text units...\nx.h(2): ERROR 11: Syntax error with token: #0 \"end of comment\"\n"
         "ERROR 105: Error analyzing text units\n    Continuing analysis with next file.\n" + code,
         false},
        {"a syntax error after which the reading went on", code + "x.h(2): ERROR 11: Syntax error with token: #61 \"=\"\n", false},
        {"the error that ended another file's reading", code + "y.h(2): ERROR 11: Syntax error with token: #260 \"class\"\n" + ended, false},
        {"the error that ended the file's reading after it", code + "x.h(41): ERROR 11: Syntax error with token: #260 \"class\"\n" + ended, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::string> told = judge::messages_telling(missing, c.log, "");
        EXPECT_EQ(judge::form_of(missing, told, {}, "") != nullptr, c.told);
    }
    for (const judge::Form& f : judge::reviewed_forms())
        EXPECT_NE(*f.message, '\0') << f.readme;
}

// A message excuses a text the master does not hold, or the element's own other comment: never a
// text from another element's place (a unit past an empty line above the plain comment before
// the element) nor a text cut by a unit keyword inside the comment, whatever is said at its line.
TEST(RealHeaders, JudgeTellsNoTextOfAnotherPlaceOrCutByAMessage) {
    struct Case {
        const char* why;
        std::string text;  // of x.h, whose line 5 declares f
        const char* master;
        const char* message;
        bool told;
    };
    const Case cases[] = {
        {"a unit right above the plain comment", "int e(void);\n\n/** Opens. */\n/* plain */\nint f(void);\n", "Opens.",
         "4): WARNING 438: The comment before this element is not its text, which another comment gives: f", true},
        {"a unit past an empty line", "int e(void);\n/** Opens. */\n\n/* plain */\nint f(void);\n", "Opens.",
         "4): WARNING 438: The comment before this element is not its text, which another comment gives: f", false},
        {"a group's unit past an empty line", "int e(void);\n/** @addtogroup G @{ */\n\n/* plain */\nint f(void);\n",
         "@addtogroup G @{", "4): WARNING 438: The comment before this element is not its text, which another comment gives: f", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clangdocs::Declaration f = declared("f", "FunctionDecl", "x.h", 5);
        f.first_line = 5;
        f.comment = c.text.substr(c.text.find("/* plain */"), 11);
        f.comment_line = f.comment_end = 1 + static_cast<int>(std::count(c.text.begin(), c.text.begin() + c.text.find("/* plain */"), '\n'));
        f.before = f.comment;
        const judge::Difference d{"text", "f", "x.h", 5, f.comment_line, f.comment_end, "plain", c.master, &f};
        const judge::Form* form = judge::form_of(d, {std::string("x.h(") + c.message}, {}, c.text);
        EXPECT_EQ(form != nullptr, c.told) << (form ? form->readme : "");
    }
    // A unit keyword inside a "/**" comment that left the element the comment's end alone.
    const std::string text = "/**\n * s:\n * @type: the kind\n * The s.\n */\nstruct s { int type; };\n";
    clangdocs::Declaration st = declared("s", "StructDecl", "x.h", 6);
    st.comment = text.substr(0, text.find("*/") + 2);
    st.comment_line = 1;
    st.comment_end = 5;
    const std::vector<std::string> keys = {"@type"};
    const judge::Difference cut{"text", "s", "x.h", 6, 1, 5, "s: @type: the kind The s.", "the kind The s.", &st};
    const std::vector<std::string> messages = {"x.h(1): WARNING 430: There is no code element associated with this text unit: an unnamed unit"};
    EXPECT_EQ(judge::form_of(cut, messages, keys, text), nullptr);
    const judge::Difference unseen{"missing", "s", "x.h", 6, 1, 5, "s: @type: the kind The s.", "(no unit of its own)", &st};
    EXPECT_NE(judge::form_of(unseen, messages, keys, text), nullptr);
}

// The difference check runs on every version of the headers: a difference that no form tells
// and pending_differences does not list fails there too; one it lists is known there without
// its line, which may move; that one is gone fails only on the pinned version.
TEST(RealHeaders, DifferencesAreCheckedOnEveryVersion) {
    const std::map<std::string, std::string> today = {{"untold: g at x.h(12) 0badf00d", "untold: g ..."}};
    EXPECT_NE(unlisted_differences(today, {}, false), "");
    EXPECT_NE(unlisted_differences(today, {}, true), "");
    EXPECT_EQ(unlisted_differences(today, {"untold: g at x.h(9) 0badf00d"}, false), "");
    EXPECT_NE(unlisted_differences(today, {"untold: g at x.h(9) 0badf00d"}, true), "");
    EXPECT_EQ(unlisted_differences(today, {"untold: g at x.h(12) 0badf00d"}, true), "");
    EXPECT_EQ(unlisted_differences(today, {"untold: g at x.h(12) 0badf00d", "text: h at x.h(3) 12345678"}, false), "");
    EXPECT_NE(unlisted_differences(today, {"untold: g at x.h(12) 0badf00d", "text: h at x.h(3) 12345678"}, true), "");
    // Listed with other texts: a new loss at a listed declaration, on any version.
    EXPECT_NE(unlisted_differences(today, {"untold: g at x.h(12) 12345678"}, true), "");
    EXPECT_NE(unlisted_differences(today, {"untold: g at x.h(9) 12345678"}, false), "");
    // The pin covers both texts, and every character of them but runs of blanks.
    judge::Difference d{"text", "g", "x.h", 12, 10, 11, "Opens  the file.", "Opens the file.", nullptr};
    judge::Difference cut = d, other = d, blanks = d;
    cut.master = "Opens the";
    other.clang = "Opens the files.";
    blanks.clang = "Opens the file.";
    EXPECT_NE(pending_key(d), pending_key(cut));
    EXPECT_NE(pending_key(d), pending_key(other));
    EXPECT_EQ(pending_key(d), pending_key(blanks));
}

TEST(RealHeaders, Zlib) { check_set(realheaders::header_set("zlib")); }
TEST(RealHeaders, Sqlite3) { check_set(realheaders::header_set("sqlite3")); }
TEST(RealHeaders, Libxml2) { check_set(realheaders::header_set("libxml2")); }
TEST(RealHeaders, Libgit2) { check_set(realheaders::header_set("libgit2")); }
TEST(RealHeaders, Sdl2) { check_set(realheaders::header_set("SDL2")); }
TEST(RealHeaders, Libyaml) { check_set(realheaders::header_set("libyaml")); }
TEST(RealHeaders, PulseAudio) { check_set(realheaders::header_set("PulseAudio")); }
TEST(RealHeaders, MbedTls) { check_set(realheaders::header_set("mbed TLS")); }
TEST(RealHeaders, FreeType) { check_set(realheaders::header_set("FreeType")); }
TEST(RealHeaders, Liblzma) { check_set(realheaders::header_set("liblzma")); }
TEST(RealHeaders, Libusb) { check_set(realheaders::header_set("libusb")); }
TEST(RealHeaders, Zstd) { check_set(realheaders::header_set("zstd")); }
TEST(RealHeaders, JsonC) { check_set(realheaders::header_set("json-c")); }
TEST(RealHeaders, Vulkan) { check_set(realheaders::header_set("Vulkan")); }
TEST(RealHeaders, Libjpeg) { check_set(realheaders::header_set("libjpeg")); }
TEST(RealHeaders, Libxkbcommon) { check_set(realheaders::header_set("libxkbcommon")); }
TEST(RealHeaders, Libdrm) { check_set(realheaders::header_set("libdrm")); }
TEST(RealHeaders, Libpng) { check_set(realheaders::header_set("libpng")); }
TEST(RealHeaders, Libevent) { check_set(realheaders::header_set("libevent")); }
TEST(RealHeaders, Fmt) { check_set(realheaders::header_set("fmt")); }
TEST(RealHeaders, Tinyxml2) { check_set(realheaders::header_set("tinyxml2")); }
TEST(RealHeaders, Alsa) { check_set(realheaders::header_set("ALSA")); }
TEST(RealHeaders, Dbus) { check_set(realheaders::header_set("dbus")); }
TEST(RealHeaders, GObject) { check_set(realheaders::header_set("GObject")); }
// The C++ sets with their definitions: clang parses each source as well, so each is a ctest entry
// of its own (tests/realheaders/CMakeLists.txt).
TEST(RealHeaders, Googletest) { check_set(realheaders::header_set("googletest")); }
TEST(RealHeaders, Googlemock) { check_set(realheaders::header_set("googlemock")); }
TEST(RealHeaders, Spdlog) { check_set(realheaders::header_set("spdlog")); }
TEST(RealHeaders, Glm) { check_set(realheaders::header_set("glm")); }

}  // namespace

namespace {

// Clang's listing of one header, as the real sets' judge reads it.
clangdocs::Listing listed_header(const testsupport::TempDir& dir, const std::string& text, bool cplusplus) {
    clangdocs::Options options;
    options.cplusplus = cplusplus;
    options.all_comments = true;
    options.with_common_headers = false;
    return clangdocs::documented({dir.write("x.h", text)}, {}, options);
}

}  // namespace

// A rule of where a text goes excuses a difference only where the text went there: the comment
// after the code of the line before (a member's, a "#define"'s) is not the element's own comment
// before it, and a comment that documents nothing (an enumerator's, one before a namespace)
// excuses nothing once a unit holds its text.
TEST(RealHeaders, JudgeTellsARuleOnlyWhereTheTextWent) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    struct Case {
        const char* why;
        std::string text;
        bool cplusplus;
        const char* name;     // the declaration whose difference is judged
        const char* master;   // its unit's text, or "" for none of its own
        std::vector<judge::Unit> others;  // other units of the master
        const char* message;  // at the difference's lines
        bool told;
    };
    const std::string file = "x.h";
    const Case cases[] = {
        {"a member's comment after it, before the next member", "struct s {\n    int a; /**< The a's own text. */\n"
         "    int b; /**< The b's own text. */\n};\n",
         false, "s::b", "The a's own text.", {}, "x.h(3): WARNING 437: x", false},
        {"a #define's comment after it", "#define LIMIT 3 /* The limit of the define. */\nint f(void); /**< The f. */\n",
         false, "f", "The limit of the define.", {}, "x.h(2): WARNING 437: x", false},
        {"an enumerator's unit that no unit holds",
         "enum color {\n    /** Red is the first colour here. */\n    RED,\n    GREEN\n};\nint after(void);\n", false,
         "RED", "", {{"after", "function", "", 6, "Other words of after."}}, "x.h(2): WARNING 430: x", true},
        {"an enumerator's unit that the next element holds",
         "enum color {\n    /** Red is the first colour here. */\n    RED,\n    GREEN\n};\nint after(void);\n", false,
         "RED", "", {{"after", "function", "", 6, "Red is the first colour here."}}, "x.h(2): WARNING 430: x", false},
        {"a unit before a namespace that its first declaration holds",
         "/** The geometry of the shapes. */\nnamespace geo {\nint area(void);\n}\n", true, "geo", "",
         {{"geo::area", "function", "", 3, "The geometry of the shapes."}}, "x.h(1): WARNING 430: x", false},
        {"a unit before a namespace that no unit holds",
         "/** The geometry of the shapes. */\nnamespace geo {\nint area(void);\n}\n", true, "geo", "",
         {{"geo::area", "function", "", 3, ""}}, "x.h(1): WARNING 430: x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::TempDir dir;
        const clangdocs::Listing listing = listed_header(dir, c.text, c.cplusplus);
        const std::string path = dir.file(file);
        std::vector<judge::Unit> units = c.others;
        for (judge::Unit& u : units)
            u.file = path;
        const auto own = std::find_if(listing.all.begin(), listing.all.end(),
                                      [&](const clangdocs::Declaration& d) { return d.name == c.name; });
        ASSERT_NE(own, listing.all.end());
        if (*c.master)
            units.push_back({c.name, own->kind == "FieldDecl" ? "member" : "function", path, own->line, c.master});
        const judge::Verdict v = judge::compare(listing, units, {});
        const auto d = std::find_if(v.differences.begin(), v.differences.end(),
                                    [&](const judge::Difference& x) { return x.name == c.name && x.declaration; });
        ASSERT_NE(d, v.differences.end());
        const std::string message = path + std::string(c.message).substr(file.size());
        EXPECT_EQ(judge::form_of(*d, {message}, {}, c.text) != nullptr, c.told) << d->describe();
    }
}

namespace {

std::string merged_names(const clangdocs::Listing& listing, const std::vector<judge::Unit>& units,
                         const judge::Settings& settings) {
    std::string out;
    for (const judge::Difference& d : judge::compare(listing, units, settings).differences)
        if (d.what == "merged")
            out += d.name + "\n";
    return out;
}

}  // namespace

// An entity without a unit of its own counts as merged into a unit of its name only where the
// project could list it: a private member and an overload "static" without a comment, which the
// project lists none of, and a specialisation whose member a macro writes have no unit to miss.
TEST(RealHeaders, JudgeMergesNoEntityThatTheProjectCannotList) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    const std::string text =
        "#define GETTER(type) template <> struct G<type> { static type get() { return 0; } };\n"
        "template <class T> struct G {\n    /** Gets it. */\n    static T get() { return T(); }\n};\n"
        "GETTER(long)\n"
        "class L {\npublic:\n    /** Makes it. */\n    explicit L(int *os) {}\n"
        "private:\n    L(const L &) = delete;\n};\n"
        "/** Prints a char. */\nstatic int pr(char c) { return 0; }\nstatic int pr(long c) { return 1; }\n";
    testsupport::TempDir dir;
    const clangdocs::Listing listing = listed_header(dir, text, true);
    const std::string path = dir.file("x.h");
    const std::vector<judge::Unit> units = {{"G::get", "method", path, 4, "Gets it."},
                                            {"L::L", "method", path, 10, "Makes it."},
                                            {"pr", "function", path, 15, "Prints a char."}};
    EXPECT_EQ(merged_names(listing, units, {}), "");
    judge::Settings listing_private;
    listing_private.private_units = true;
    EXPECT_EQ(merged_names(listing, units, listing_private), "L::L\n");
    judge::Settings listing_static;
    listing_static.static_units = true;
    EXPECT_EQ(merged_names(listing, units, listing_static), "pr\n");
}

// Clang names a file as the last include that reached it ("sub/../b.h"), and parts a run of
// "///" lines at an empty one; the listing names the file as the set lists it and keeps the run
// whole, as the reader reads it.
TEST(RealHeaders, ClangListsAFileByItsOwnNameAndARunOfLineCommentsWhole) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    testsupport::TempDir dir;
    const std::string b = dir.write("b.h", "#pragma once\n/// Counts them.\n///\n/// More on it.\nint count(void);\n");
    const std::string x = dir.write("sub/x.h", "#include \"../b.h\"\nint other(void);\n");
    for (const char* line_end : {"\n", "\r\n"}) {
        SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
        std::string text = testsupport::read_file(b);
        if (line_end[0] == '\r')
            for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
                text.replace(at, 1, "\r\n");
        dir.write("b.h", text);
        clangdocs::Options options;
        options.all_comments = true;
        options.with_common_headers = false;
        const clangdocs::Listing listing = clangdocs::documented({b, x}, {}, options);
        const auto count = std::find_if(listing.documented.begin(), listing.documented.end(),
                                        [](const clangdocs::Declaration& d) { return d.name == "count"; });
        ASSERT_NE(count, listing.documented.end());
        EXPECT_EQ(count->file, b);
        EXPECT_EQ(count->comment_line, 2);
    }
}

// A syntax error ends the reading of its file's code: a declaration after it is not read, and a
// unit of it that holds another text is its definition's in a file read (googletest's helpers
// after an alias declaration). The form tells that only after the error.
TEST(RealHeaders, JudgeTellsATextOfADeclarationAfterTheSyntaxErrorOfItsFile) {
    clangdocs::Declaration f = declared("f", "FunctionDecl", "a.h", 5);
    f.comment_line = f.comment_end = 4;
    f.comment = "/** In the header. */";
    const judge::Difference d{"text", "f", "a.h", 5, 4, 4, "In the header.", "In the source.", &f};
    const std::string text = "int a;\nusing T = int;\nint b;\n/** In the header. */\nint f(void);\nint c;\n";
    const judge::Form* before = judge::form_of(d, {"a.h(2): ERROR 11: Syntax error with token: #61 \"=\""}, {}, text);
    ASSERT_NE(before, nullptr);
    EXPECT_STREQ(before->message, "ERROR 11");
    EXPECT_EQ(judge::form_of(d, {"a.h(6): ERROR 11: Syntax error with token: #61 \"=\""}, {}, text), nullptr);
}

// A function declared in two headers is one entity: the text of the one its element does not
// hold is told as a rule only at its own comment, where the element holds the other's and no
// other unit holds it.
TEST(RealHeaders, JudgeTellsARedeclarationsTextOnlyAtItsLine) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    struct Case {
        const char* why;
        const char* master;  // the text of the unit at the first header's declaration
        std::vector<judge::Unit> others;
        const char* message;  // in the second header
        bool told;
    };
    const Case cases[] = {
        {"told at its comment, the element holding the first's", "The first text of put.", {},
         "(1): WARNING 438: put", true},
        {"told at its declaration's line, not its comment's", "The first text of put.", {}, "(2): WARNING 438: put",
         false},
        {"gone to another element", "The first text of put.",
         {{"after", "function", "", 3, "The second text of put."}}, "(1): WARNING 438: put", false},
        {"the element holding none of its texts", "Other words of put.", {}, "(1): WARNING 438: put", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::TempDir dir;
        const std::string first = dir.write("a.h", "/** The first text of put. */\nint put(int v);\n");
        const std::string second =
            dir.write("b.h", "/** The second text of put. */\nint put(int v);\nint after(void);\n");
        clangdocs::Options options;
        options.all_comments = true;
        options.with_common_headers = false;
        const clangdocs::Listing listing = clangdocs::documented({first, second}, {}, options);
        std::vector<judge::Unit> units = c.others;
        for (judge::Unit& u : units)
            u.file = second;
        units.push_back({"put", "function", first, 2, c.master});
        const judge::Verdict v = judge::compare(listing, units, {});
        const auto d = std::find_if(v.differences.begin(), v.differences.end(), [&](const judge::Difference& x) {
            return x.name == "put" && x.file == second && x.declaration;
        });
        std::string all;
        for (const judge::Difference& x : v.differences)
            all += x.describe() + "\n";
        for (const clangdocs::Declaration& x : listing.all)
            all += x.file + " " + x.name + " " + std::to_string(x.line) + " " + x.comment + "\n";
        ASSERT_NE(d, v.differences.end()) << all;
        EXPECT_EQ(judge::form_of(*d, {second + c.message}, {}, testsupport::read_file(second)) != nullptr, c.told)
            << d->describe();
    }
}
