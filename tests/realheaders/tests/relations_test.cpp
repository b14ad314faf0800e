// Relations that must not change the manual: a project is run through qlrun to every output,
// its inputs are transformed in a way that must leave the master as it was (or change it in a
// known way), and the two runs are compared.
// - line ends: every input file (sources, script, project, templates and style files of the
//   outputs) in LF, CR LF, CR and a mix of LF and CR LF gives the same master and the same
//   outputs;
// - a comment as the first thing inside every function body ("{ /* x */", Pascal
//   "begin { x }") changes nothing in the master;
// - an attribute in every declarator place a compiler accepts (checked with the compiler on
//   every header it accepts untransformed) changes no element's name, kind or place;
// - every name and text a hundred times as long: the master is the same once each long word is
//   made short again, and each long name stands in every output.
// The projects: the bundled example, real header sets (tests/realheaders/headersets.h) and the
// Pascal sources of the acceptance cases. CI runs a fixed sample of them; QL_RELATIONS_ALL=1
// runs every set and case. Cases that fail by a known fault of the reader stand in
// known_faults, with the fault named, and are disabled (KnownFaultRelations):
// --gtest_also_run_disabled_tests runs them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "headersets.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

bool env_on(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

// ---- Projects ---------------------------------------------------------------------------------

enum class Kind { c, cpp, pascal, script, project, other };

struct File {
    std::string text;
    Kind kind;
};

// A project as its files, by their paths below the project's folder; "p.qlp" is the project.
// Paths in the project text are relative to its folder, but the templates', which name
// "@DIR@" for the folder.
struct Project {
    std::string name;
    std::map<std::string, File> files;
    std::set<std::string> keep_words;  // macro names of the project's table: never renamed
};

Kind kind_of(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".h" || ext == ".c")
        return Kind::c;
    if (ext == ".hpp" || ext == ".cpp")
        return Kind::cpp;
    if (ext == ".pas")
        return Kind::pascal;
    if (ext == ".qlk")
        return Kind::script;
    if (ext == ".qlp")
        return Kind::project;
    return Kind::other;
}

// The templates and style files of the three outputs, taken from the project's folder rather
// than the program's defaults, so that their line ends are the project's too.
void own_templates(Project& p) {
    const std::string ini = std::string(QL_SOURCE_DIR) + "/app/defaults/ini/";
    for (const char* name : {"htm.qlt", "rtf.qlt", "rtfstyle.rtf", "hlp.qlt", "hlpstyle.rtf", "hlp.hpj"})
        p.files["tpl/" + std::string(name)] = {testsupport::read_file(ini + name), Kind::other};
    std::string& qlp = p.files.at("p.qlp").text;
    const auto set = [&](const std::string& group, const std::string& keys) {
        const std::size_t at = qlp.find("  " + group + "= {\n");
        ASSERT_NE(at, std::string::npos) << group;
        qlp.insert(qlp.find('\n', at) + 1, keys);
    };
    set("hlp", "      qlt= \"@DIR@/tpl/hlp.qlt\"; \n      style= \"@DIR@/tpl/hlpstyle.rtf\"; \n"
               "      hpj= \"@DIR@/tpl/hlp.hpj\"; \n");
    set("htm", "      qlt= \"@DIR@/tpl/htm.qlt\"; \n");
    set("rtf", "      qlt= \"@DIR@/tpl/rtf.qlt\"; \n      style= \"@DIR@/tpl/rtfstyle.rtf\"; \n");
    for (std::size_t at = 0; (at = qlp.find("_default= true;", at)) != std::string::npos;) {
        const std::size_t key = qlp.rfind(' ', at) + 1;
        const std::string name = qlp.substr(key, at - key);
        if (name == "qlt" || name == "style" || name == "hpj")
            qlp.replace(at, 15, "_default= false;");
        at += 10;
    }
}

Project shapes_project() {
    Project p{"Shapes", {}, {}};
    const std::string ex = std::string(QL_SOURCE_DIR) + "/examples/shapes/";
    p.files["p.qlp"] = {testsupport::read_file(ex + "shapes.qlp"), Kind::project};
    p.files["manual.qlk"] = {testsupport::read_file(ex + "manual.qlk"), Kind::script};
    for (const char* name : {"src/shapes.h", "src/geometry.pas"})
        p.files[name] = {testsupport::read_file(ex + name), kind_of(name)};
    // Its header is C++.
    p.files["src/shapes.h"].kind = Kind::cpp;
    own_templates(p);
    return p;
}

// A C++ header of inline bodies (functions, methods in and out of their class, a constructor
// with an initialiser list, nested blocks), each element documented by a unit, under the
// settings of the real header sets (a plain comment right before an element, or after it on
// its line, is its text): a comment inside a body stands right before the next element, and
// some next elements have no comment of their own.
Project inline_project() {
    Project p{"Inline", {}, {}};
    std::string qlp = wholerun::example_qlp();
    EXPECT_TRUE(wholerun::edit_qlp(
        qlp, wholerun::qlp_edits({{{"gen_unit= 11;", "gen_unit= 511;"}},
                                  wholerun::two_star_units,
                                  wholerun::comment_after_ranked,
                                  {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}})));
    p.files["p.qlp"] = {qlp, Kind::project};
    p.files["manual.qlk"] = {wholerun::starter_script(), Kind::script};
    p.files["src/inline.h"] = {
        "/* @class\n   A counter. */\n"
        "class Counter {\n"
        "public:\n"
        "    /* @method\n       Starts at n. */\n"
        "    Counter(int n) : n_(n), step_(1) {\n        if (n < 0) {\n            n_ = 0;\n        }\n    }\n"
        "    /* @method\n       The count. */\n"
        "    int count() const { return n_; }\n"
        "    void reset();\n"
        "    /* @method\n       Adds one. */\n"
        "    void add() noexcept {\n        for (int i = 0; i < step_; ++i) {\n            ++n_;\n        }\n    }\n"
        "    /** Steps back. */\n"
        "    void back();\n"
        "    int n_; ///< The value.\n"
        "    int step_; ///< The step.\n"
        "};\n"
        "/* @method\n   Steps back, not below zero. */\n"
        "inline void Counter::back() {\n    if (n_ > 0)\n        --n_;\n}\n"
        "/* @function\n   Twice the value. */\n"
        "inline int twice(int v) {\n    return v * 2;\n}\n"
        "int thrice(int v);\n"
        "/** The largest of two. */\n"
        "template <class T> T largest(T a, T b) { return a < b ? b : a; }\n"
        "/* @var\n   The default. */\n"
        "extern int fallback;\n",
        Kind::cpp};
    own_templates(p);
    return p;
}

// A real header set, its files copied into the project: a folder of the set is "inK".
std::optional<Project> set_project(const realheaders::HeaderSet& set) {
    Project p{set.name, {}, {}};
    std::string groups;
    int k = 0;
    for (const auto& [folder, pattern] : set.inputs) {
        std::string names;
        for (const std::string& f : realheaders::matching_files(folder, pattern)) {
            const std::string name = fs::path(f).filename().string();
            if (std::any_of(set.left_out.begin(), set.left_out.end(),
                            [&](const std::string& pre) { return name.rfind(pre, 0) == 0; }))
                continue;
            p.files["in" + std::to_string(k) + "/" + name] = {testsupport::read_file(f), Kind::c};
            names += (names.empty() ? "" : ";") + name;
        }
        if (!names.empty())
            groups += "      \"" + std::to_string(k) + "\"= {\n          path= in" + std::to_string(k) +
                      "; \n          files= \"" + names + "\"; \n      }; \n";
        ++k;
    }
    if (groups.empty())
        return std::nullopt;
    std::string qlp = wholerun::example_qlp();
    if (!realheaders::make_set_project(qlp, set, groups).empty())
        return std::nullopt;
    p.files["p.qlp"] = {qlp, Kind::project};
    p.files["manual.qlk"] = {wholerun::starter_script(), Kind::script};
    std::istringstream macros(set.macros);
    for (std::string line; std::getline(macros, line);) {
        line = realheaders::trimmed(line);
        if (!line.empty())
            p.keep_words.insert(line.substr(0, line.find_first_of(" (")));
    }
    own_templates(p);
    return p;
}

// An acceptance case with Pascal sources, as run-case makes it: base.qlp edited by the case's
// "qlp" lines (sed expressions), the script probe.qlk and its sources.
Project acceptance_project(const std::string& dir) {
    Project p{fs::path(dir).filename().string(), {}, {}};
    const std::string base = std::string(QL_SOURCE_DIR) + "/tests/acceptance/base.qlp";
    testsupport::TempDir tmp;
    const std::string qlp = tmp.write("p.qlp", testsupport::read_file(base));
    std::istringstream check(testsupport::read_file(dir + "/check"));
    for (std::string line; std::getline(check, line);)
        if (line.rfind("qlp ", 0) == 0) {
            const std::string expr = tmp.write("expr.sed", line.substr(4) + "\n");
            EXPECT_EQ(std::system(("sed -i -f '" + expr + "' '" + qlp + "'").c_str()), 0) << line;
        }
    p.files["p.qlp"] = {testsupport::read_file(qlp), Kind::project};
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (!e.is_regular_file() || rel == "check")
            continue;
        std::string text = testsupport::read_file(e.path().string());
        // NAME.hex stands for the bytes of NAME.
        if (e.path().extension() == ".hex") {
            std::string bytes;
            std::string digits;
            for (char x : text)
                if (std::isxdigit(static_cast<unsigned char>(x)))
                    digits += x;
            for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
                bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
            p.files[rel.substr(0, rel.size() - 4)] = {bytes, kind_of(rel.substr(0, rel.size() - 4))};
            continue;
        }
        p.files[rel] = {text, kind_of(rel)};
    }
    own_templates(p);
    return p;
}

std::vector<std::string> pascal_cases() {
    std::vector<std::string> out;
    for (const auto& set : fs::directory_iterator(std::string(QL_SOURCE_DIR) + "/tests/acceptance"))
        if (fs::is_directory(set.path() / "cases"))
            for (const auto& c : fs::directory_iterator(set.path() / "cases"))
                for (const auto& f : fs::recursive_directory_iterator(c.path()))
                    if (f.path().extension() == ".pas") {
                        out.push_back(c.path().string());
                        break;
                    }
    std::sort(out.begin(), out.end());
    return out;
}

// ---- Runs --------------------------------------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string log;
    std::string master;  // manual.atc and its .atx sections, the project's folder as "@DIR@"
    std::string errors;  // the lines of the log that report an error, likewise
    std::map<std::string, std::string> outputs;  // htm, rtf, hlp: their files' text
};

std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

Outcome run(const Project& p) {
    testsupport::TempDir dir;
    const std::string root = dir.file("p");
    for (const auto& [path, f] : p.files) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        dir.write("p/" + path, replaced_all(f.text, "@DIR@", root));
    }
    wholerun::QlRun r(dir);
    r.cwd = dir.path();
    Outcome o;
    o.status = r.run({root + "/p.qlp", "htm", "rtf", "hlp"});
    o.log = replaced_all(r.log, root, "@DIR@");
    o.errors = wholerun::error_lines(o.log);
    // The master (manual.atc, or as the script names it) and then its sections.
    std::vector<fs::path> parts;
    if (fs::is_directory(root + "/out"))
        for (const auto& e : fs::directory_iterator(root + "/out"))
            if (e.path().extension() == ".atc" || e.path().extension() == ".atx")
                parts.push_back(e.path());
    std::sort(parts.begin(), parts.end(), [](const fs::path& a, const fs::path& b) {
        return std::make_pair(a.extension() != ".atc", a.filename()) < std::make_pair(b.extension() != ".atc", b.filename());
    });
    for (const fs::path& s : parts)
        o.master += (o.master.empty() ? "" : "\n@@section " + s.filename().string() + "\n") +
                    testsupport::read_file(s.string());
    o.master = replaced_all(o.master, root, "@DIR@");
    o.outputs["htm"] = replaced_all(wholerun::folder_text(root + "/out/htm", ".htm"), root, "@DIR@");
    o.outputs["rtf"] = replaced_all(wholerun::folder_text(root + "/out/rtf", ".rtf"), root, "@DIR@");
    o.outputs["hlp"] = replaced_all(wholerun::folder_text(root + "/out/hlp", ".rtf"), root, "@DIR@");
    return o;
}

// The units of a master, one a line from "@unit<" to the next: for naming the first that
// differs.
std::vector<std::string> unit_blocks(const std::string& master) {
    std::vector<std::string> out;
    std::size_t at = master.find("@unit<");
    if (at != 0)
        out.push_back(master.substr(0, std::min(at, master.size())));
    while (at != std::string::npos) {
        const std::size_t next = master.find("@unit<", at + 1);
        out.push_back(master.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return out;
}

std::string head_of(const std::string& block) {
    const std::size_t h = block.find("@hdline{");
    const std::string first = block.substr(0, block.find('\n'));
    return h == std::string::npos ? first : first + " " + block.substr(h, block.find('\n', h) - h);
}

// Where two masters first part: the element, and both texts from there.
std::string first_difference(const std::string& want, const std::string& got) {
    const std::vector<std::string> a = unit_blocks(want), b = unit_blocks(got);
    // The units first: the head of the master differs by their count alone when one is lost.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = k % n;
        const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
        if (x != y)
            return "the first element that differs: " + head_of(x) + "\n--- expected:\n" + x.substr(0, 1500) +
                   "\n--- got:\n" + y.substr(0, 1500);
    }
    return "(the same)";
}

// ---- Transforms ------------------------------------------------------------------------------

// Every line end of a text as eol; "mixed" cycles LF and CR LF line by line (a lone CR in a
// file of LF lines is white space, no line end).
std::string with_line_ends(const std::string& text, const std::string& eol) {
    std::string out;
    int line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        static const char* const cycle[] = {"\n", "\r\n"};
        out += eol == "mixed" ? cycle[line++ % 2] : eol;
    }
    return out;
}

// The code tokens of a C/C++ text: comments, preprocessor lines and the insides of literals
// are left out; each token has its place in the text.
struct Tok {
    std::string text;
    std::size_t at;
    bool literal = false;
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::vector<Tok> c_tokens(const std::string& s) {
    std::vector<Tok> out;
    bool line_start = true;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            line_start = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++i;
        } else if (line_start && c == '#') {
            while (i < s.size() && s[i] != '\n') {
                if (s.compare(i, 2, "/*") == 0) {
                    const std::size_t e = s.find("*/", i + 2);
                    i = e == std::string::npos ? s.size() : e + 2;
                    continue;
                }
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
            }
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n')
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else if (c == '"' || c == '\'') {
            std::size_t e = i + 1;
            while (e < s.size() && s[e] != c && s[e] != '\n')
                e += s[e] == '\\' ? 2 : 1;
            out.push_back({s.substr(i, e + 1 - i), i, true});
            i = e + 1;
            line_start = false;
        } else if (word_char(c)) {
            std::size_t e = i;
            while (e < s.size() && word_char(s[e]))
                ++e;
            out.push_back({s.substr(i, e - i), i});
            i = e;
            line_start = false;
        } else {
            // "::", "->", "[[" and "]]" stay one token: "[[" opens no bound.
            std::size_t n = 1;
            for (const char* two : {"::", "->", "[[", "]]", "&&"})
                if (s.compare(i, 2, two) == 0)
                    n = 2;
            out.push_back({s.substr(i, n), i});
            i += n;
            line_start = false;
        }
    }
    return out;
}

std::size_t matching_open(const std::vector<Tok>& t, std::size_t close) {
    int depth = 0;
    for (std::size_t k = close + 1; k-- > 0;) {
        if (t[k].text == ")")
            ++depth;
        else if (t[k].text == "(" && --depth == 0)
            return k;
    }
    return std::string::npos;
}

// The "{" that open function bodies (outside other bodies): after the ")" of a parameter list,
// or after what may follow it.
std::vector<std::size_t> body_opens(const std::vector<Tok>& t) {
    static const std::set<std::string> after_params = {"const", "noexcept", "override", "final", "volatile", "&", "&&"};
    static const std::set<std::string> not_params = {"__attribute__", "__declspec", "alignas", "(", "if", "while",
                                                     "for", "switch", "catch", "sizeof", "decltype"};
    std::vector<std::size_t> out;
    int body_depth = -1;  // the brace depth a body opened at, -1 outside bodies
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].literal)
            continue;
        if (t[i].text == "}") {
            --depth;
            if (depth == body_depth)
                body_depth = -1;
            continue;
        }
        if (t[i].text != "{")
            continue;
        if (body_depth < 0 && i > 0) {
            std::size_t k = i - 1;
            while (k > 0 && after_params.count(t[k].text))
                --k;
            if (t[k].text == ")") {
                const std::size_t open = matching_open(t, k);
                if (open != std::string::npos && open > 0 && !not_params.count(t[open - 1].text)) {
                    out.push_back(t[i].at);
                    body_depth = depth;
                }
            }
        }
        ++depth;
    }
    return out;
}

std::string insert_after(std::string text, std::vector<std::size_t> places, const std::string& what) {
    std::sort(places.rbegin(), places.rend());
    for (std::size_t at : places)
        text.insert(at + 1, what);
    return text;
}

// Pascal: the places right after each "begin" of the code (a word, outside comments and
// strings), of any letter case.
std::vector<std::size_t> pascal_begins(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '{') {
            const std::size_t e = s.find('}', i);
            i = e == std::string::npos ? s.size() : e + 1;
        } else if (s.compare(i, 2, "(*") == 0) {
            const std::size_t e = s.find("*)", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else if (s.compare(i, 2, "//") == 0) {
            const std::size_t e = s.find('\n', i);
            i = e == std::string::npos ? s.size() : e;
        } else if (c == '\'') {
            const std::size_t e = s.find_first_of("'\n", i + 1);
            i = e == std::string::npos ? s.size() : e + 1;
        } else if (word_char(c)) {
            std::size_t e = i;
            while (e < s.size() && word_char(s[e]))
                ++e;
            std::string w = s.substr(i, e - i);
            std::transform(w.begin(), w.end(), w.begin(), [](unsigned char x) { return std::tolower(x); });
            if (w == "begin")
                out.push_back(e - 1);
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

// An attribute and where it goes.
enum class Attr { gnu_after, std_before, declspec_before };

const char* attr_text(Attr a) {
    switch (a) {
    case Attr::gnu_after: return " __attribute__((unused))";
    case Attr::std_before: return "[[maybe_unused]] ";
    case Attr::declspec_before: return "__declspec(dllexport) ";
    }
    return "";
}

// The places of an attribute in the declarations outside bodies (of namespaces, extern "C"
// blocks and classes, not of enums or initialisers):
// - gnu_after: after each declarator, before its "," "=" or ";", and after each parameter;
// - std_before: before each declaration and each parameter;
// - declspec_before: before each declaration of a function that is no typedef.
std::string with_attributes(const std::string& s, Attr a) {
    const std::vector<Tok> t = c_tokens(s);
    std::vector<std::pair<std::size_t, std::string>> inserts;  // place in s, text
    const std::string attr = attr_text(a);
    enum class Scope { decls, other };
    std::vector<Scope> scopes;
    auto in_decls = [&]() { return scopes.empty() || scopes.back() == Scope::decls; };
    static const std::set<std::string> no_start = {"template", "namespace", "using", "friend", "static_assert",
                                                   "public", "private", "protected", "extern", "typedef",
                                                   "__extension__", "}", ";", ")", "]]", "enum", "struct",
                                                   "union", "class", "operator", "~", "[["};
    std::size_t i = 0;
    while (i < t.size()) {
        if (!in_decls()) {
            if (t[i].text == "{")
                scopes.push_back(Scope::other);
            else if (t[i].text == "}")
                scopes.pop_back();
            ++i;
            continue;
        }
        if (t[i].text == "}") {
            if (!scopes.empty())
                scopes.pop_back();
            ++i;
            continue;
        }
        if (t[i].text == ";" || t[i].text == "{") {
            if (t[i].text == "{")
                scopes.push_back(Scope::decls);
            ++i;
            continue;
        }
        if ((t[i].text == "public" || t[i].text == "private" || t[i].text == "protected") && i + 1 < t.size() &&
            t[i + 1].text == ":") {
            i += 2;
            continue;
        }
        // extern "C" { ... }: a block of declarations.
        if (t[i].text == "extern" && i + 2 < t.size() && t[i + 1].literal && t[i + 2].text == "{") {
            scopes.push_back(Scope::decls);
            i += 3;
            continue;
        }
        // One declaration, from i to its ";" or to the body or braces it opens.
        const std::size_t start = i;
        bool is_typedef = false, has_params = false, class_body = false;
        int paren = 0;
        std::size_t k = i;
        std::vector<std::size_t> declarator_ends;  // tokens before which a gnu attribute goes
        std::size_t params_open = std::string::npos;
        bool in_init = false;
        bool pointer_group = false;
        for (; k < t.size(); ++k) {
            const std::string& x = t[k].text;
            if (t[k].literal)
                continue;
            if (x == "typedef")
                is_typedef = true;
            if (x == "(") {
                // "(*name)" is a declarator, not the parameter list after it.
                const bool pointer = k + 1 < t.size() && (t[k + 1].text == "*" || t[k + 1].text == "&" ||
                                                          t[k + 1].text == "^");
                if (paren == 0 && pointer)
                    pointer_group = true;
                if (paren == 0 && !has_params && k > 0 && t[k - 1].text != "__attribute__" &&
                    t[k - 1].text != "__declspec" && t[k - 1].text != "alignas" && !pointer &&
                    (word_char(t[k - 1].text[0]) || (t[k - 1].text == ")" && pointer_group))) {
                    has_params = true;
                    params_open = k;
                }
                ++paren;
            } else if (x == ")") {
                --paren;
            } else if (paren == 0 && (x == "=" || x == ":") && !in_init) {
                // A bit-field's width or an initialiser: the declarator ends here.
                if (x == "=" || !has_params)
                    declarator_ends.push_back(k);
                in_init = true;
            } else if (paren == 0 && x == ",") {
                if (!in_init)
                    declarator_ends.push_back(k);
                in_init = false;
            } else if (paren == 0 && x == ";") {
                if (!in_init)
                    declarator_ends.push_back(k);
                break;
            } else if (paren == 0 && x == "{") {
                break;
            }
        }
        if (k >= t.size())
            break;
        const bool body = t[k].text == "{";
        const std::string& first = t[start].text;
        const bool aggregate = first == "struct" || first == "union" || first == "class" || first == "enum" ||
                               (first == "typedef" && start + 1 < t.size() &&
                                (t[start + 1].text == "struct" || t[start + 1].text == "union" ||
                                 t[start + 1].text == "enum"));
        if (body && !has_params)
            class_body = true;
        const bool is_enum = first == "enum" || (first == "typedef" && start + 1 < t.size() && t[start + 1].text == "enum");
        // Parameters: each ends before a "," or the closing ")" at the list's depth.
        std::vector<std::size_t> param_starts, param_ends;
        if (has_params && !class_body) {
            int d = 0;
            std::size_t from = params_open + 1;
            for (std::size_t q = params_open; q < k; ++q) {
                if (t[q].text == "(")
                    ++d;
                else if (t[q].text == ")" && --d == 0) {
                    param_starts.push_back(from);
                    param_ends.push_back(q);
                    break;
                } else if (d == 1 && t[q].text == ",") {
                    param_starts.push_back(from);
                    param_ends.push_back(q);
                    from = q + 1;
                }
            }
            for (std::size_t n = 0; n < param_starts.size(); ++n) {
                const std::size_t b = param_starts[n], e = param_ends[n];
                if (e == b || (e == b + 1 && t[b].text == "void") || t[b].text == "." || t[e - 1].text == "." ||
                    t[b].text == "(")
                    continue;
                if (a == Attr::gnu_after)
                    inserts.push_back({t[e].at, attr});
                else if (a == Attr::std_before)
                    inserts.push_back({t[b].at, attr});
            }
        }
        const bool plain_start = !no_start.count(first) && word_char(first[0]);
        if (a == Attr::std_before && !aggregate && plain_start && !(body && !has_params))
            inserts.push_back({t[start].at, attr});
        if (a == Attr::declspec_before && has_params && !is_typedef && !class_body && plain_start)
            inserts.push_back({t[start].at, attr});
        if (a == Attr::gnu_after && !class_body && !body)
            for (std::size_t e : declarator_ends)
                if (e > start && t[e - 1].text != "}")
                    inserts.push_back({t[e].at, attr});
        if (body) {
            // A function body, an initialiser's braces or an enum's: no declarations inside.
            scopes.push_back(class_body && !is_enum && !(k > 0 && t[k - 1].text == "=") ? Scope::decls : Scope::other);
            // After a class body the declaration goes on to its ";": its declarators are left.
            i = k + 1;
            continue;
        }
        i = k + 1;
    }
    std::sort(inserts.rbegin(), inserts.rend());
    std::string out = s;
    for (const auto& [at, what] : inserts)
        out.insert(at, what);
    return out;
}

// Every name and every word of a text made a hundred times as long (the word written a hundred
// times): the keywords of the language, the macros of the project's table, the unit keywords
// and markup of comments ("@member", "@tt") and numbers stay.
const std::set<std::string> c_keywords = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t",
    "class", "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr",
    "operator", "private", "protected", "public", "register", "reinterpret_cast", "restrict", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "override", "final", "_Bool", "_Complex", "__attribute__", "__declspec",
    "__extension__", "__inline", "__inline__", "__restrict", "__restrict__", "__const", "std", "string",
    "size_t", "__cdecl", "__stdcall"};
const std::set<std::string> pascal_keywords = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor", "dispinterface",
    "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization", "finally", "for",
    "function", "goto", "if", "implementation", "in", "inherited", "initialization", "inline", "interface", "is",
    "label", "library", "mod", "nil", "not", "object", "of", "or", "out", "packed", "procedure", "program",
    "property", "raise", "record", "repeat", "resourcestring", "set", "shl", "shr", "string", "then",
    "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "while", "with", "xor", "private",
    "protected", "public", "published", "strict", "virtual", "override", "abstract", "overload", "reintroduce",
    "read", "write", "default", "stored", "static", "dynamic", "message", "cdecl", "stdcall", "pascal",
    "register", "safecall", "forward", "external", "deprecated", "platform", "index", "name", "nodefault",
    "implements", "readonly", "writeonly", "helper", "sealed", "operator", "true", "false", "result", "self"};

constexpr int long_factor = 100;

std::string lengthened(const std::string& w) {
    std::string out;
    out.reserve(w.size() * long_factor);
    for (int n = 0; n < long_factor; ++n)
        out += w;
    return out;
}

std::string lengthened_text(const std::string& s, bool pascal, const std::set<std::string>& keep) {
    std::string out;
    out.reserve(s.size() * 8);
    bool line_start = true;
    bool directive = false;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            line_start = true;
            // A directive goes on over an escaped line end.
            directive = directive && i > 0 && s[i - 1] == '\\';
            out += c;
            ++i;
            continue;
        }
        if (!pascal && line_start && c == '#')
            directive = true;
        if (c != ' ' && c != '\t' && c != '\r')
            line_start = false;
        // Pascal's compiler directives ("{$...}") stay.
        if (pascal && s.compare(i, 2, "{$") == 0) {
            const std::size_t e = s.find('}', i);
            const std::size_t n = (e == std::string::npos ? s.size() : e + 1) - i;
            out += s.substr(i, n);
            i += n;
            continue;
        }
        if (!word_char(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < s.size() && word_char(s[e]))
            ++e;
        const std::string w = s.substr(i, e - i);
        std::string lower = w;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char x) { return std::tolower(x); });
        const bool markup = i > 0 && (s[i - 1] == '@' || s[i - 1] == '\\' || s[i - 1] == '$');
        const bool keyword = pascal ? pascal_keywords.count(lower) > 0 : c_keywords.count(w) > 0;
        if (directive || markup || keyword || keep.count(w) || std::isdigit(static_cast<unsigned char>(c)))
            out += w;
        else
            out += lengthened(w);
        i = e;
    }
    return out;
}

// The words of a master that are some word written a hundred times, short again; the marks of
// the units (made of their names) as their number alone.
std::string shortened(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (!word_char(s[i])) {
            out += s[i++];
            continue;
        }
        std::size_t e = i;
        while (e < s.size() && word_char(s[e]))
            ++e;
        std::string w = s.substr(i, e - i);
        const std::size_t n = w.size() / long_factor;
        if (w.size() % long_factor == 0 && n > 0 && w == lengthened(w.substr(0, n)))
            w = w.substr(0, n);
        out += w;
        i = e;
    }
    return std::regex_replace(out, std::regex("QL_A[A-Z0-9_]*?_([0-9]+)"), "QL_A_$1");
}

// ---- The relations ---------------------------------------------------------------------------

enum class Relation { crlf, cr, mixed, body_comment, attr_gnu, attr_std, attr_declspec, long_words };

const char* relation_name(Relation r) {
    switch (r) {
    case Relation::crlf: return "LineEndsCRLF";
    case Relation::cr: return "LineEndsCR";
    case Relation::mixed: return "LineEndsMixed";
    case Relation::body_comment: return "CommentInEveryBody";
    case Relation::attr_gnu: return "GnuAttributeAfterDeclarators";
    case Relation::attr_std: return "StdAttributeBeforeDeclarations";
    case Relation::attr_declspec: return "DeclspecBeforeFunctions";
    case Relation::long_words: return "NamesAndTextsHundredfold";
    }
    return "";
}

bool is_source(Kind k) { return k == Kind::c || k == Kind::cpp || k == Kind::pascal; }

// Whether the compiler takes the header path of a project's files (as C++ or as C, with
// attributes as they are written), the headers it includes taken from beside it first.
bool compiles(const std::map<std::string, File>& files, const std::string& path, const std::string& folder,
              std::string& message) {
    testsupport::TempDir dir;
    for (const auto& [p, f] : files)
        if (f.kind == Kind::c || f.kind == Kind::cpp) {
            fs::create_directories(fs::path(dir.file(p)).parent_path());
            dir.write(p, f.text);
        }
    const bool cpp = files.at(path).kind == Kind::cpp;
    const std::string cmd = std::string(cpp ? "g++ -x c++ -std=gnu++17" : "gcc -x c -std=gnu2x") +
                            " -fsyntax-only -w '-D__declspec(x)=__attribute__((x))' -I'" +
                            fs::path(dir.file(path)).parent_path().string() + "' -I'" + folder + "' '" +
                            dir.file(path) + "' >'" + dir.file("log") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    message = testsupport::read_file(dir.file("log"));
    return status == 0;
}

// The files a line-end relation changes: one group of the project's files at a time, so that
// a failure names the kind of file that the reader takes amiss.
enum class Group { all, sources, script, project, templates };

const char* group_name(Group g) {
    switch (g) {
    case Group::all: return "";
    case Group::sources: return "Sources";
    case Group::script: return "Script";
    case Group::project: return "Project";
    case Group::templates: return "Templates";
    }
    return "";
}

bool in_group(const std::string& path, Kind k, Group g) {
    switch (g) {
    case Group::all: return true;
    case Group::sources: return is_source(k);
    case Group::script: return k == Kind::script;
    case Group::project: return k == Kind::project;
    case Group::templates: return path.rfind("tpl/", 0) == 0;
    }
    return false;
}

testing::AssertionResult transformed(const Project& from, Relation r, Group g, Project& to,
                                     const std::string& set_dir) {
    to = from;
    for (auto& [path, f] : to.files) {
        if (!in_group(path, f.kind, g))
            continue;
        switch (r) {
        case Relation::crlf: f.text = with_line_ends(f.text, "\r\n"); break;
        case Relation::cr: f.text = with_line_ends(f.text, "\r"); break;
        case Relation::mixed: f.text = with_line_ends(f.text, "mixed"); break;
        case Relation::body_comment:
            if (f.kind == Kind::pascal)
                f.text = insert_after(f.text, pascal_begins(f.text), " { x }");
            else if (is_source(f.kind))
                f.text = insert_after(f.text, body_opens(c_tokens(f.text)), " /* x */");
            break;
        case Relation::attr_gnu:
        case Relation::attr_std:
        case Relation::attr_declspec:
            if (f.kind == Kind::c || f.kind == Kind::cpp) {
                const Attr a = r == Relation::attr_gnu ? Attr::gnu_after
                               : r == Relation::attr_std ? Attr::std_before
                                                         : Attr::declspec_before;
                f.text = with_attributes(f.text, a);
            }
            break;
        case Relation::long_words:
            if (is_source(f.kind))
                f.text = lengthened_text(f.text, f.kind == Kind::pascal, from.keep_words);
            break;
        }
    }
    // Each header with attributes that the compiler took without them must still be taken.
    for (const auto& [path, f] : to.files) {
        if (f.text == from.files.at(path).text || (f.kind != Kind::c && f.kind != Kind::cpp))
            continue;
        std::string before, after;
        const std::string folder = set_dir.empty() ? "/nonexistent" : set_dir;
        if (compiles(from.files, path, folder, before) && !compiles(to.files, path, folder, after))
            return testing::AssertionFailure() << "the compiler does not take " << path << " with the attributes:\n"
                                               << after.substr(0, 3000);
    }
    return testing::AssertionSuccess();
}

// The units of a master as kind, name and place, one a line.
std::vector<std::string> element_list(const std::string& master) {
    std::vector<std::string> out;
    for (const std::string& b : unit_blocks(master))
        if (b.rfind("@unit<", 0) == 0) {
            std::string first = b.substr(0, b.find('\n'));
            first = std::regex_replace(first, std::regex("<QL_A[A-Z0-9_]*>$"), "");
            out.push_back(head_of(first + b.substr(b.find('\n') == std::string::npos ? b.size() : b.find('\n'))));
        }
    return out;
}

// The names of the elements as their units' head lines give them.
std::vector<std::string> head_names(const std::string& master) {
    std::vector<std::string> out;
    const std::regex hd("@hdline\\{([^}\n]*)\\}");
    for (std::sregex_iterator m(master.begin(), master.end(), hd), end; m != end; ++m)
        out.push_back((*m)[1]);
    return out;
}

// ---- The cases -------------------------------------------------------------------------------

// Cases that fail by a fault of the reader: project ("*" any, "pascal" the acceptance cases),
// relation and group, and the fault. Delete a line once its fault is mended.
struct KnownFault {
    const char* project;
    Relation relation;
    Group group;
    const char* fault;
};
const std::vector<KnownFault> known_faults = {};

struct Case {
    std::string project;  // "Shapes", a header set's name, or "pascal:" and an acceptance case
    Relation relation;
    Group group = Group::all;
};

// The known fault a case fails by, or null.
const char* known_fault(const Case& c) {
    for (const KnownFault& k : known_faults)
        if ((std::string(k.project) == "*" || c.project == k.project ||
             (std::string(k.project) == "pascal" && c.project.rfind("pascal:", 0) == 0)) &&
            k.relation == c.relation && k.group == c.group)
            return k.fault;
    return nullptr;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.project << " " << relation_name(c.relation) << group_name(c.group);
    if (const char* fault = known_fault(c))
        *os << ", disabled: " << fault;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string n = info.param.project.rfind("pascal:", 0) == 0
                        ? "Pascal_" + fs::path(info.param.project.substr(7)).filename().string().substr(0, 2)
                        : info.param.project;
    n += std::string("_") + relation_name(info.param.relation) + group_name(info.param.group);
    for (char& c : n)
        if (!word_char(c))
            c = '_';
    return n;
}

// In CI: the example, a small header set and two Pascal cases; QL_RELATIONS_ALL=1 every set and
// every Pascal case.
std::vector<Case> cases() {
    const bool all = env_on("QL_RELATIONS_ALL");
    std::vector<std::string> projects = {"Shapes", "Inline"};
    for (const auto& s : realheaders::header_sets())
        if (all || std::string(s.name) == "zlib")
            projects.push_back(s.name);
    const std::set<std::string> sample = {"04-pas-constructor-destructor", "39-pascal-records-sets-properties"};
    for (const std::string& c : pascal_cases())
        if (all || sample.count(fs::path(c).filename().string()))
            projects.push_back("pascal:" + c);
    std::vector<Case> out;
    for (const std::string& p : projects)
        for (Relation r : {Relation::crlf, Relation::cr, Relation::mixed, Relation::body_comment,
                           Relation::attr_gnu, Relation::attr_std, Relation::attr_declspec, Relation::long_words}) {
            const bool pascal_only = p.rfind("pascal:", 0) == 0;
            const bool attr = r == Relation::attr_gnu || r == Relation::attr_std || r == Relation::attr_declspec;
            // The acceptance cases are read for their Pascal sources; attributes are C/C++'s.
            if (pascal_only && attr)
                continue;
            // A hundredfold real header set is some megabytes: not in CI.
            if (r == Relation::long_words && !all && p != "Shapes" && p != "Inline" && !pascal_only)
                continue;
            if (r == Relation::crlf || r == Relation::cr || r == Relation::mixed)
                for (Group g : {Group::sources, Group::script, Group::project, Group::templates})
                    out.push_back({p, r, g});
            else
                out.push_back({p, r});
        }
    return out;
}

void check_case(const Case& c) {
    Project p;
    std::string set_dir;
    if (c.project == "Shapes") {
        p = shapes_project();
    } else if (c.project == "Inline") {
        p = inline_project();
    } else if (c.project.rfind("pascal:", 0) == 0) {
        p = acceptance_project(c.project.substr(7));
    } else {
        const realheaders::HeaderSet& set = realheaders::header_set(c.project);
        std::optional<Project> sp = set_project(set);
        if (!sp)
            GTEST_SKIP() << "the headers of " << set.name << " are not installed (Debian package " << set.package
                         << ")";
        p = *sp;
        set_dir = set.inputs.front().first;
    }
    if (testing::Test::HasFatalFailure())
        return;
    Project q;
    const std::string what =
        std::string(relation_name(c.relation)) + group_name(c.group) + " on " + c.project;
    ASSERT_TRUE(transformed(p, c.relation, c.group, q, set_dir)) << what;
    const Outcome want = run(p);
    ASSERT_FALSE(want.master.empty()) << "no master of the untransformed project\n" << want.log.substr(0, 4000);
    const Outcome got = run(q);
    ASSERT_FALSE(got.master.empty()) << what << ": no master\n" << got.log.substr(0, 4000);
    EXPECT_EQ(got.status, want.status) << what << "\n" << got.log.substr(0, 4000);
    switch (c.relation) {
    case Relation::crlf:
    case Relation::cr:
    case Relation::mixed:
    case Relation::body_comment:
        EXPECT_EQ(got.errors, want.errors) << what;
        if (got.master != want.master) {
            // The elements lost or gained, then where the texts first part.
            const std::vector<std::string> a = element_list(want.master), b = element_list(got.master);
            const std::multiset<std::string> sa(a.begin(), a.end()), sb(b.begin(), b.end());
            std::string moved;
            for (const std::string& e : sa)
                if (sb.count(e) < sa.count(e))
                    moved += "\n  lost: " + e;
            for (const std::string& e : sb)
                if (sa.count(e) < sb.count(e))
                    moved += "\n  gained: " + e;
            ADD_FAILURE() << what << ": the master differs;" << moved << "\n"
                          << first_difference(want.master, got.master);
        }
        // The outputs' own line ends follow their templates': blanks and line ends as one.
        for (const char* out : {"htm", "rtf", "hlp"})
            EXPECT_TRUE(wholerun::flat(got.outputs.at(out)) == wholerun::flat(want.outputs.at(out)))
                << what << ": the " << out << " output differs";
        break;
    case Relation::attr_gnu:
    case Relation::attr_std:
    case Relation::attr_declspec: {
        EXPECT_EQ(got.errors, want.errors) << what;
        const std::vector<std::string> a = element_list(want.master), b = element_list(got.master);
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i]) {
                ADD_FAILURE() << what << ": the elements differ; the first: expected "
                              << (i < a.size() ? a[i] : "(none)") << "\n got " << (i < b.size() ? b[i] : "(none)");
                break;
            }
        for (const std::string& n : head_names(got.master))
            EXPECT_EQ(n.find("__attribute__"), std::string::npos) << what << ": an element named " << n;
        break;
    }
    case Relation::long_words: {
        EXPECT_EQ(shortened(got.errors), want.errors) << what;
        const std::string short_master = shortened(got.master);
        EXPECT_TRUE(short_master == shortened(want.master))
            << what << ": the master differs once its words are short again; "
            << first_difference(shortened(want.master), short_master);
        // Each name's last part, long, in every output.
        std::set<std::string> names;
        for (const std::string& n : head_names(want.master)) {
            std::size_t from = n.size();
            while (from > 0 && word_char(n[from - 1]))
                --from;
            const std::string last = n.substr(from);
            if (last.size() > 1 && n.find(' ') == std::string::npos &&
                !std::isdigit(static_cast<unsigned char>(last[0])) &&
                got.master.find(lengthened(last)) != std::string::npos)
                names.insert(lengthened(last));
        }
        for (const char* out : {"htm", "rtf", "hlp"}) {
            EXPECT_FALSE(got.outputs.at(out).empty()) << what << ": no " << out << " output";
            for (const std::string& n : names)
                if (got.outputs.at(out).find(n) == std::string::npos) {
                    ADD_FAILURE() << what << ": the " << out << " output lacks the long name "
                                  << n.substr(0, n.size() / long_factor) << " (written " << long_factor << " times)";
                    break;
                }
        }
        break;
    }
    }
    for (const std::string& e : {std::string("Token buffer overflow"), std::string("FATAL")})
        EXPECT_EQ(got.log.find(e), std::string::npos) << what << ": " << e << "\n" << got.log.substr(0, 4000);
    // The files to blame: of a few changed files, each changed alone.
    std::vector<std::string> changed;
    for (const auto& [path, f] : q.files)
        if (f.text != p.files.at(path).text)
            changed.push_back(path);
    if (testing::Test::HasFailure() && changed.size() > 1 && changed.size() <= 8) {
        std::string blamed;
        for (const std::string& path : changed) {
            Project one = p;
            one.files[path] = q.files.at(path);
            const Outcome o = run(one);
            if (o.master != want.master || o.errors != want.errors || o.status != want.status)
                blamed += " " + path;
        }
        ADD_FAILURE() << what << ": the files that change the manual alone:" << (blamed.empty() ? " none" : blamed);
    } else if (testing::Test::HasFailure() && changed.size() == 1) {
        ADD_FAILURE() << what << ": the file changed: " << changed.front();
    }
}

std::vector<Case> cases_of(bool known) {
    std::vector<Case> out;
    for (const Case& c : cases())
        if ((known_fault(c) != nullptr) == known)
            out.push_back(c);
    return out;
}

class Relations : public testing::TestWithParam<Case> {};
TEST_P(Relations, LeaveTheManualAsItWas) { check_case(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Projects, Relations, testing::ValuesIn(cases_of(false)), case_name);

// The cases of known_faults: disabled, run by --gtest_also_run_disabled_tests.
class KnownFaultRelations : public testing::TestWithParam<Case> {};
TEST_P(KnownFaultRelations, DISABLED_LeaveTheManualAsItWas) { check_case(GetParam()); }
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownFaultRelations);
INSTANTIATE_TEST_SUITE_P(Projects, KnownFaultRelations, testing::ValuesIn(cases_of(true)), case_name);

// The transforms themselves, on small texts: each puts its change where the relation says.
TEST(RelationTransforms, BodiesGetTheirComment) {
    const std::string src = "struct S { int f() const { if (x) { y(); } return 1; } };\n"
                            "int g(int a) { return a; }\nstruct __attribute__((packed)) T { int z; };\n";
    EXPECT_EQ(insert_after(src, body_opens(c_tokens(src)), " /* x */"),
              "struct S { int f() const { /* x */ if (x) { y(); } return 1; } };\n"
              "int g(int a) { /* x */ return a; }\nstruct __attribute__((packed)) T { int z; };\n");
    const std::string pas = "procedure P; begin { begin } Begin end; end;\n";
    EXPECT_EQ(insert_after(pas, pascal_begins(pas), " { x }"),
              "procedure P; begin { x } { begin } Begin { x } end; end;\n");
}

TEST(RelationTransforms, AttributesGoToDeclaratorPlaces) {
    const std::string src = "int f(int a, char *b);\nstruct S { int x, y; int g(void) const; };\n"
                            "typedef int (*cb)(int n);\n";
    EXPECT_EQ(with_attributes(src, Attr::gnu_after),
              "int f(int a __attribute__((unused)), char *b __attribute__((unused))) __attribute__((unused));\n"
              "struct S { int x __attribute__((unused)), y __attribute__((unused)); "
              "int g(void) const __attribute__((unused)); };\n"
              "typedef int (*cb)(int n __attribute__((unused))) __attribute__((unused));\n");
    EXPECT_EQ(with_attributes(src, Attr::std_before),
              "[[maybe_unused]] int f([[maybe_unused]] int a, [[maybe_unused]] char *b);\n"
              "struct S { [[maybe_unused]] int x, y; [[maybe_unused]] int g(void) const; };\n"
              "typedef int (*cb)([[maybe_unused]] int n);\n");
    EXPECT_EQ(with_attributes(src, Attr::declspec_before),
              "__declspec(dllexport) int f(int a, char *b);\n"
              "struct S { int x, y; __declspec(dllexport) int g(void) const; };\n"
              "typedef int (*cb)(int n);\n");
}

TEST(RelationTransforms, LongWordsComeBackShort) {
    const std::string src = "/* @function Adds @tt{two} numbers. */\nint add(int a, int b);\n#define X 1\n";
    const std::string long_src = lengthened_text(src, false, {});
    EXPECT_NE(long_src.find(lengthened("add") + "(int " + lengthened("a")), std::string::npos);
    EXPECT_NE(long_src.find("@function " + lengthened("Adds") + " @tt{" + lengthened("two") + "}"),
              std::string::npos);
    EXPECT_NE(long_src.find("#define X 1"), std::string::npos);
    EXPECT_EQ(shortened(long_src), src);
    EXPECT_EQ(with_line_ends("a\nb\r\nc\nd\n", "mixed"), "a\nb\r\nc\nd\r\n");
}

}  // namespace
