// Declarations composed from the grammar's forms, each documented (or not) by a comment of a
// kind and placement the settings read, run through qlrun: every element must be in the master
// under its name with exactly its text, no text may stand on another element, and nothing may
// be lost without a message. A seed makes one project (a C/C++ header, a Pascal unit and, at
// times, a header that ends in a form the reader refuses) and costs one run.
//
// CI runs the fixed seeds; QL_GEN_SEEDS=N runs seeds 0 to N-1, QL_GEN_SEEDS=A-B seeds A to B,
// spread over the shards (one ctest entry each, so `ctest -j` runs them side by side). A seed
// that fails is shrunk to the fewest elements that still fail the same way, and printed
// (QL_GEN_SHRINK=0 prints it whole, unshrunk; QL_GEN_KEEP=folder keeps the last project run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "judge.h"
#include "qlrunner.h"
#include "seeds.h"
#include "testsupport.h"

namespace {

using wholerun::count;
using wholerun::flat;

// ---- Choices ---------------------------------------------------------------------------------

class Rng : public testsupport::Rng {
public:
    explicit Rng(std::uint64_t seed) : testsupport::Rng(seed, 0x632be59bd9b4e019ULL) {}
};

// The settings of one project: how unit heads are read, the frame characters, the line ends,
// which comments are documentation of their own and whether a comment after its element on its
// line is ranked (with '<' and '!' then frame characters, so that "/**<", "///<" and "/*!<" leave
// no mark in the text).
struct Setting {
    int idspec = 0;
    std::string frame = "/*|";
    int eol = 0;  // 0 LF, 1 CR LF, 2 CR, 3 LF with lone CRs in it
    bool two_star = false, three_slash = false, trailing = false;
    bool macro_table = true;

    std::string describe() const {
        static const char* const eols[] = {"LF", "CR LF", "CR", "LF with lone CRs"};
        std::string d = "idspec " + std::to_string(idspec) + ", frame \"" + frame + "\", " + eols[eol];
        if (two_star)
            d += ", /** units";
        if (three_slash)
            d += ", /// units";
        if (trailing)
            d += ", comment after ranked";
        return d + (macro_table ? ", macro table" : "");
    }
};

// ---- The elements ----------------------------------------------------------------------------

enum class DocKind {
    none,
    keyword,        // "/* @kw head" and the text on the lines below
    keyword_line,   // "/* @kw head text */" on one line
    slash_keyword,  // "// @kw head" and "// text" lines
    two_star,       // "/** text */", "(** text *)"
    three_slash,    // "/// text"
    after,          // "/**< text */", "///< text" or "/*!< text */" after it on its line
};

struct Doc {
    DocKind kind = DocKind::none;
    std::string text;   // the text the unit must hold, lines parted by '\n'
    std::string head;   // the head after the keyword
    int variant = 0;    // which spelling of the kind
    bool plain_before = false;  // a plain comment over it, a blank line between
    bool plain_inside = false;  // a plain comment inside the declaration ("int x /*bool*/;")
    bool lone_cr_before = false;  // the line before ends in a lone CR, not a line end
    // Of a forward declaration without a comment of its own: a plain comment on the line
    // before it (1) or after it on its line (2, C/C++), left alone.
    int plain_near = 0;
    std::string stop_words;     // a declaration head the reader stops in: its words join the text
};

struct Node {
    std::string kw;        // the unit keyword ("function", "member", ...); "" for no element
    std::string name;      // the full name as the master writes it; "" for no element
    std::string head;      // the last part of the name as a head may write it
    bool simple_head = true;  // the head is one the identifier heads read
    std::vector<std::string> open, close;
    bool trail_ok = false;    // a comment after it on its line may document it
    bool one_line = false;    // written on one line: its fields are left out, with a warning each
    bool or_message = false;  // read, or left out with a message at its line
    // A forward declaration ("struct X;", "TShape = class;"): no element, and its comment
    // none's; unit_kw is the keyword its unit is written with.
    bool fwd = false;
    std::string unit_kw;
    // A typedef after a forward declaration on the line before: its comment after it stands
    // on the forward declaration's line, and documents nothing.
    bool after_on_first = false;
    std::string absent;  // the parameter of its template head, which no declaration may start with
    Doc doc;
    std::vector<Node> kids;
    std::vector<std::string> left_out;  // names a warning may leave out
};

// What a project must show.
struct Element {
    std::string file, name, kw, text, stop_words;
    int line = 0;  // the comment's line (0 without a comment)
    int code_line = 0;
    bool or_message = false;  // read, or left out with a message at its line
};
struct Message {
    std::string file;
    int line;       // 0: any line
    std::string text;
    bool required;
};
struct Project {
    Setting set;
    std::map<std::string, std::string> files;
    std::vector<Element> elements;
    std::vector<Message> messages;
    std::set<std::string> no_unit;   // names that must not be a unit
    // Units of no element that may stand in the master, by name and text: a unit before a
    // forward declaration, under its head or none.
    std::set<std::pair<std::string, std::string>> free_units;
    std::vector<std::string> absent;  // template parameters that no declaration may start with
    bool error_expected = false;
    // Per file, the lines (as written, from 1) that end in a lone CR of an LF file: an editor
    // may count such a line end or not, so a message may name either line.
    std::map<std::string, std::vector<std::size_t>> lone_cr_ends;

    bool names_line(const std::string& file, int reported, int line) const {
        if (reported == line)
            return true;
        const auto ends = lone_cr_ends.find(file);
        if (ends == lone_cr_ends.end())
            return false;
        const int merged = static_cast<int>(
            std::count_if(ends->second.begin(), ends->second.end(), [&](std::size_t e) { return e + 1 < static_cast<std::size_t>(line); }));
        return reported >= line - merged && reported <= line;
    }
};

// ---- The generator ---------------------------------------------------------------------------

const char* const plain_notes[] = {"/* plain note */", "// plain note", "/* TODO: keep */"};

class Generator {
public:
    Generator(std::uint64_t seed) : rng_(seed) {
        set_.idspec = rng_.pick(3);
        set_.eol = rng_.pick(4);
        set_.trailing = rng_.chance(40);
        set_.two_star = rng_.chance(50);
        set_.three_slash = rng_.chance(40);
        set_.macro_table = rng_.chance(80);
        static const std::vector<std::string> frames = {"/*|", "#", "/*|])"};
        set_.frame = rng_.of(frames);
        // After its element, "/**<" and "///<" lose their marks only where '*' and '/' are frame
        // characters as well.
        if (set_.trailing)
            set_.frame = (set_.frame == "#" ? "/*|" : set_.frame) + "<!";
    }
    const Setting& setting() const { return set_; }

    // The top-level elements of the C/C++ header, the Pascal unit and the refused form.
    std::vector<Node> c_nodes, pas_nodes;
    int c_tail = 0;       // 0 none, 1 "@m:" unnamed unit, 2 "/**" no element takes
    bool refused = false;  // files ending in forms the reader refuses

    void generate() {
        const int n = 6 + rng_.pick(8);
        for (int i = 0; i < n; ++i)
            c_nodes.push_back(top_c());
        const int p = 2 + rng_.pick(5);
        for (int i = 0; i < p; ++i) {
            pas_nodes.push_back(top_pas());
            // A forward declaration of a class, somewhere before it in the type section.
            const Node& last = pas_nodes.back();
            if (last.kw == "class" && rng_.chance(40)) {
                Node f;
                f.fwd = true;
                f.unit_kw = "class";
                f.name = last.name;
                f.head = last.head;
                f.trail_ok = true;
                f.open = {last.head + " = class;"};
                document(f, false);
                pas_nodes.insert(pas_nodes.begin() + rng_.pick(static_cast<int>(pas_nodes.size())), f);
            }
        }
        c_tail = rng_.pick(3);
        if (c_tail == 2 && !set_.two_star)
            c_tail = 0;
        refused = rng_.chance(15);
    }

private:
    Rng rng_;
    Setting set_;
    int id_ = 0;

    std::string fresh(const std::string& stem) { return stem + std::to_string(++id_); }
    std::string text() {
        static const std::vector<std::string> words = {"Counts the items.", "Holds the state of it.",
                                                       "Names the buffer,\nwith a second line.",
                                                       "Tells whether 3 values differ.", "Is kept."};
        return "Qd" + std::to_string(++id_) + "x " + rng_.of(words);
    }

    // A comment for node n, of a kind the setting reads for it.
    void document(Node& n, bool c) {
        if (rng_.chance(20)) {
            if (n.fwd)
                n.doc.plain_near = rng_.pick(c ? 3 : 2);
            return;
        }
        // An identifier head must be there: else the next word, the text's first, is read as
        // the name.
        std::vector<DocKind> kinds;
        // A head on a Pascal forward class names the class, which such a unit documents by
        // that name as anywhere: left to the class's own comment.
        const bool class_head = n.fwd && !c && set_.idspec != 0;
        if (!class_head && (set_.idspec != 1 || n.simple_head)) {
            kinds = {DocKind::keyword};
            // Under declaration heads a head and a text on one line are one head.
            if (set_.idspec < 2)
                kinds.push_back(DocKind::keyword_line);
            if (c)
                kinds.push_back(DocKind::slash_keyword);
        }
        if (set_.two_star)
            kinds.push_back(DocKind::two_star);
        if (set_.three_slash)
            kinds.push_back(DocKind::three_slash);
        // After a forward class every comment is one that would document an element there; a
        // Pascal declaration takes one after its last line (a record's or class's "end;").
        if (set_.trailing && n.trail_ok)
            for (int i = 0; i < 2; ++i)
                kinds.push_back(DocKind::after);
        if (kinds.empty())
            return;
        Doc& d = n.doc;
        d.kind = rng_.of(kinds);
        d.text = text();
        d.variant = rng_.pick(3);
        if (d.kind == DocKind::keyword_line || d.kind == DocKind::three_slash || d.kind == DocKind::slash_keyword ||
            d.kind == DocKind::after)
            d.text = d.text.substr(0, d.text.find('\n'));
        if (d.kind == DocKind::keyword_line || d.kind == DocKind::after)
            d.text = d.text.substr(0, d.text.find(','));
        // The head, where the setting reads one.
        if (set_.idspec == 1 && n.simple_head)
            d.head = n.head;
        if (set_.idspec == 2) {
            d.head = rng_.chance(50) ? n.name.substr(c ? 0 : n.name.find('.') + 1) : n.head;
            // A head that the reader stops in keeps its words (before the text).
            if (d.kind == DocKind::keyword && !n.fwd && rng_.chance(10)) {
                static const std::vector<std::string> stops = {":: rest words one", "a::: more", "<T> words"};
                d.stop_words = d.head = rng_.of(stops);
            }
        }
        d.plain_before = rng_.chance(15);
        d.plain_inside = c && n.trail_ok && n.close.empty() && rng_.chance(20) &&
                         (!set_.trailing || d.kind == DocKind::after);
        d.lone_cr_before = set_.eol == 3 && !set_.trailing && d.kind != DocKind::after && rng_.chance(30);
        n.after_on_first = c && d.kind == DocKind::after && n.open.size() == 2 && rng_.chance(40);
    }

    // ---- C/C++ ----
    std::string cc() {
        static const std::vector<std::string> macros = {"QLCALL ", "QL_API ", "__qlcc "};
        return set_.macro_table && rng_.chance(30) ? rng_.of(macros) : "";
    }

    Node function(const std::string& scope, bool member) {
        Node n;
        n.kw = member ? "method" : "function";
        const std::string name = fresh("fn");
        n.head = name;
        n.trail_ok = true;
        const std::string a = cc(), b = cc(), p = cc();
        std::vector<std::string> forms = {
            a + "int " + b + name + "(int a);",
            a + "char *" + p + name + "(const char *s, unsigned n);",
            a + "const char * " + p + name + "(void);",
            "B &" + p + name + "(B &b);",
            "B && " + name + "(B && b);",
            "B &&" + name + "(B &&b, int &&k);",
            "int * const " + name + "(int * const p);",
            a + "void " + b + name + "(void (*cb)(int), int *out);",
            "int " + name + "(int arr[4], unsigned n);",
            "template<class T> T " + name + "(T a, T b);",
            "template <typename T, int N> " + a + "T *" + name + "(T (&v)[N]);",
        };
        if (set_.macro_table) {
            forms.push_back("QL_DEPRECATED(\"use " + name + "_new() instead\") int " + name + "(int a);");
            forms.push_back("QL_DEPRECATED(')') " + a + "int " + name + "(int a);");
            forms.push_back("int " + name + "(int a) QL_ATTR;");
        }
        if (member) {
            forms.push_back("virtual int " + name + "(int a) const;");
            forms.push_back("static " + a + "int " + b + name + "(void);");
            forms.push_back("int " + name + "() const;");
        }
        n.open = {rng_.of(forms)};
        n.name = scope + name;
        return n;
    }

    // An operator: its declaration, its name as the master writes it and as a head may write it.
    Node op(const std::string& scope, bool member) {
        struct Op {
            const char* decl;  // "@" stands for the operator's name as written in the code
            const char* name;
            std::vector<const char*> code, heads;
        };
        static const std::vector<Op> members = {
            {"B &@(const B &o);", "operator=", {"operator=", "operator ="}, {"operator=", "operator ="}},
            {"bool @(const B &o) const;", "operator==", {"operator==", "operator =="}, {"operator==", "operator =="}},
            {"B @(const B &o) const;", "operator+", {"operator+", "operator +"}, {"operator+", "operator +"}},
            {"B @(const B &o) const;", "operator*", {"operator*", "operator *"}, {"operator*", "operator *"}},
            {"B @(const B &o) const;", "operator/", {"operator/"}, {"operator/", "operator /"}},
            {"B @(const B &o) const;", "operator|", {"operator|"}, {"operator|", "operator |"}},
            {"bool @(const B &o) const;", "operator||", {"operator||"}, {"operator||", "operator ||"}},
            {"bool @(const B &o) const;", "operator&&", {"operator&&"}, {"operator&&", "operator &&"}},
            {"B &@(int n);", "operator<<", {"operator<<", "operator <<"}, {"operator<<", "operator <<"}},
            {"bool @(const B &o) const;", "operator<", {"operator<"}, {"operator<"}},
            {"bool @(const B &o) const;", "operator>=", {"operator>="}, {"operator>="}},
            {"int @(int i) const;", "operator[]", {"operator[]", "operator [ ]"}, {"operator[]", "operator [ ]", "operator [] "}},
            {"int @(int a, int b);", "operator()", {"operator()", "operator ( )"}, {"operator()", "operator( )", "operator ( )"}},
            {"void *@(unsigned long n);", "operator new[]", {"operator new[]", "operator new [ ]"},
             {"operator new[]", "operator new [ ]", "operator new []"}},
            {"void @(void *p);", "operator delete[]", {"operator delete[]", "operator delete [ ]"},
             {"operator delete[]", "operator delete [ ]"}},
            {"void *@(unsigned long n);", "operator new", {"operator new"}, {"operator new"}},
            {"void @(void *p);", "operator delete", {"operator delete"}, {"operator delete"}},
            {"@() const;", "operator int", {"operator int"}, {"operator int"}},
            {"@() const;", "operator char*", {"operator char *", "operator char*"}, {"operator char *", "operator char*"}},
            {"B *@() const;", "operator->", {"operator->"}, {"operator->"}},
            {"int @(int m);", "operator->*", {"operator->*"}, {"operator->*"}},
            {"B &@();", "operator++", {"operator++"}, {"operator++"}},
            {"bool @() const;", "operator!", {"operator!"}, {"operator!"}},
            {"B @() const;", "operator~", {"operator~"}, {"operator~"}},
            {"B &@(int k);", "operator%=", {"operator%="}, {"operator%="}},
        };
        static const std::vector<Op> free_ops = {
            {"long double @(long double v);", "operator\"\"_km", {"operator\"\"_km", "operator \"\" _km"},
             {"operator\"\"_km", "operator \"\" _km", "operator\"\" _km"}},
            {"B @(const B &a, const B &b);", "operator-", {"operator-", "operator -"}, {"operator-", "operator -"}},
            {"bool @(const B &a, const B &b);", "operator!=", {"operator!="}, {"operator!="}},
            {"B &@(B &a, int k);", "operator>>", {"operator>>"}, {"operator>>"}},
        };
        const Op& o = rng_.of(member ? members : free_ops);
        Node n;
        n.kw = member ? "method" : "function";
        n.name = scope + o.name;
        n.head = rng_.of(o.heads);
        // An identifier head reads an operator's name, not a conversion's type words.
        const std::string name = o.name;
        n.simple_head = name.find(' ') == std::string::npos || name.starts_with("operator new") ||
                        name.starts_with("operator delete");
        std::string decl = o.decl;
        decl.replace(decl.find('@'), 1, rng_.of(o.code));
        n.open = {decl};
        n.trail_ok = true;
        // An operator's name stands once a file: a head that writes its short name names every
        // element of that name, and the placements choose among them, not the head's place.
        if (!used_ops_.insert(o.name).second)
            return function(scope, member);
        return n;
    }
    std::set<std::string> used_ops_;

    Node field(const std::string& scope) {
        Node n;
        n.kw = "member";
        const std::string name = fresh("m");
        n.head = name;
        n.name = scope + name;
        n.trail_ok = true;
        const std::vector<std::string> forms = {
            "int " + name + ";",
            "unsigned " + name + " : 3;",
            "unsigned int " + name + ":1;",
            "char " + name + "[16];",
            "int " + name + "[2][3];",
            "const char *" + name + ";",
            "char * const " + name + ";",
            "void (*" + name + ")(int a);",
            "int (*" + name + ")(void *data, unsigned n);",
            "unsigned char " + name + ";",
            "struct tm *" + name + ";",
            "B &" + name + ";",
        };
        n.open = {rng_.of(forms)};
        // A pointer to a function is documented as a function: a method in a class.
        if (n.open[0].find("(*") != std::string::npos)
            n.kw = "method";
        return n;
    }

    // A struct, union or class: named (a class of its own), unnamed with a declarator (a member
    // named by its path) or anonymous (its fields the outer struct's own).
    Node aggregate(const std::string& scope, int depth, bool top) {
        Node n;
        const std::string key = rng_.chance(25) ? "union" : "struct";
        // A struct with a name inside a struct without one is a class of the scope around them:
        // only where that scope is a class's.
        int shape = top ? rng_.pick(4) : rng_.pick(3);
        if (!top && shape == 0 && scope.ends_with("."))
            shape = 1;
        std::string kid_scope;
        if (shape == 0 || (top && shape == 3 && rng_.chance(50))) {  // named
            const std::string name = fresh(key == "union" ? "U" : "S");
            n.kw = "class";
            n.name = scope + name;
            n.head = name;
            const std::string macro = set_.macro_table && rng_.chance(20) ? "QL_API " : "";
            n.open = {key + " " + macro + name + " {"};
            n.close = {"};"};
            kid_scope = n.name + "::";
        } else if (shape == 1 && !top) {  // unnamed member with a declarator
            const std::string name = fresh("sub");
            n.kw = "member";
            n.name = scope.substr(0, scope.size() - (scope.ends_with("::") ? 2 : 1)) +
                     (scope.ends_with("::") ? "::" : ".") + name;
            n.head = name;
            n.open = {key + " {"};
            n.close = {"} " + name + ";"};
            n.trail_ok = true;
            kid_scope = n.name + ".";
        } else if (shape == 2 && !top) {  // anonymous
            n.open = {key + " {"};
            n.close = {"};"};
            kid_scope = scope;
        } else if (top && shape == 1) {  // typedef of a struct without a name
            const std::string name = fresh("t");
            n.kw = "class";
            n.name = scope + name;
            n.head = name;
            n.open = {"typedef " + key + " {"};
            n.close = {"} " + name + ";"};
            kid_scope = n.name + "::";
        } else {  // a variable of a struct without a name
            const std::string name = fresh("g");
            n.kw = "var";
            n.name = scope + name;
            n.head = name;
            if (rng_.chance(40)) {
                // On one line: the variable, its field left out with a warning.
                n.one_line = true;
                n.open = {key + " { int " + name + "f; } " + name + ";"};
                n.left_out.push_back(n.name + ".");
                n.trail_ok = true;
                return n;
            }
            n.open = {key + " {"};
            n.close = {"} " + name + ";"};
            n.trail_ok = true;
            kid_scope = n.name + ".";
        }
        const int kids = 1 + rng_.pick(3);
        for (int i = 0; i < kids; ++i) {
            if (n.kw == "class" && rng_.chance(8))
                n.kids.push_back(forward(kid_scope, true));
            else if (depth < 3 && rng_.chance(30))
                n.kids.push_back(aggregate(kid_scope, depth + 1, false));
            else if (depth < 3 && rng_.chance(8) && !kid_scope.ends_with("."))
                n.kids.push_back(enumeration(kid_scope));
            else
                n.kids.push_back(field(kid_scope));
        }
        // A macro that stands for several fields, removed by the table: no element.
        if (set_.macro_table && rng_.chance(20)) {
            Node m;
            m.open = {"QL_COMMON_FIELDS;"};
            m.left_out.push_back("QL_COMMON_FIELDS");
            n.kids.insert(n.kids.begin() + rng_.pick(static_cast<int>(n.kids.size()) + 1), m);
        }
        for (Node& k : n.kids)
            if (!k.kw.empty() || k.fwd)
                document(k, true);
        return n;
    }

    Node enumeration(const std::string& scope) {
        Node n;
        const std::string name = fresh("E");
        n.kw = "type";
        n.name = scope + name;
        n.head = name;
        n.open = {"enum " + name + " {", "    " + name + "_a,", "    " + name + "_b = 2", "};"};
        return n;
    }

    // A forward declaration of a type that the header never defines: no element.
    Node forward(const std::string& scope, bool in_class) {
        Node n;
        n.fwd = true;
        const std::string name = fresh("Fw");
        n.head = name;
        n.name = scope + name;
        n.trail_ok = true;
        n.unit_kw = "class";
        const std::string param = "Tq" + std::to_string(id_);
        std::vector<std::string> forms = {"struct " + name + ";", "union " + name + ";", "class " + name + ";",
                                          "template <class " + param + "> class " + name + ";"};
        if (in_class) {
            forms.push_back("friend class " + name + ";");
            forms.push_back("friend struct " + name + ";");
        } else {
            forms.push_back("enum " + name + ";");
        }
        n.open = {rng_.of(forms)};
        if (n.open[0].starts_with("template"))
            n.absent = param;
        if (n.open[0].starts_with("enum"))
            n.unit_kw = "type";
        return n;
    }

    // A forward declaration and the typedef of its type right after it: the typedef is the
    // element, and takes the comment before both.
    Node forward_typedef(const std::string& scope) {
        Node n;
        const std::string name = fresh("tf");
        n.kw = "type";
        n.name = scope + name;
        n.head = name;
        n.trail_ok = true;
        static const std::vector<std::string> keys = {"struct", "union", "enum", "class"};
        const std::string key = rng_.of(keys), tag = key + " tag_" + name;
        n.open = {tag + ";", "typedef " + tag + " " + name + ";"};
        if (rng_.chance(25))
            n.open = {n.open[0] + " " + n.open[1]};
        return n;
    }

    Node klass(const std::string& scope) {
        Node n;
        const std::string name = fresh("C");
        n.kw = "class";
        n.name = scope + name;
        n.head = name;
        const std::string macro = set_.macro_table && rng_.chance(30) ? "QL_API " : "";
        static const std::vector<std::string> bases = {"", " : public B", " : B", " : public Base<int>"};
        const bool templ = rng_.chance(25);
        n.open = {(templ ? "template<class T> " : std::string()) + (rng_.chance(50) ? "class " : "struct ") + macro + name +
                      rng_.of(bases) + " {",
                  "public:"};
        n.close = {"};"};
        const std::string kid_scope = n.name + "::";
        const int kids = 1 + rng_.pick(4);
        for (int i = 0; i < kids; ++i) {
            const int k = rng_.pick(11);
            if (k == 10)
                n.kids.push_back(forward(kid_scope, true));
            else if (k < 4)
                n.kids.push_back(op(kid_scope, true));
            else if (k < 7)
                n.kids.push_back(function(kid_scope, true));
            else if (k < 8)
                n.kids.push_back(aggregate(kid_scope, 2, false));
            else
                n.kids.push_back(field(kid_scope));
        }
        for (Node& k : n.kids)
            if (!k.kw.empty() || k.fwd)
                document(k, true);
        return n;
    }

    Node type(const std::string& scope) {
        Node n;
        const std::string name = fresh("ty");
        n.kw = "type";
        n.name = scope + name;
        n.head = name;
        n.trail_ok = true;
        const std::string m = cc();
        const std::vector<std::string> forms = {
            "typedef unsigned long " + name + ";",
            "typedef int (*" + name + ")(int a);",
            "typedef int (" + m + "*" + name + ")(int a, char *b);",
            "typedef void " + name + "(void *data);",
            "typedef void (" + name + ")(void *data);",
            "typedef int (" + name + ")(int a, int b);",
            "typedef struct tag_" + name + " " + name + ";",
            "typedef char " + name + "[8];",
            "typedef const char * const " + name + ";",
        };
        n.open = {rng_.of(forms)};
        return n;
    }

    Node variable(const std::string& scope) {
        Node n;
        const std::string name = fresh("v");
        n.kw = "var";
        n.name = scope + name;
        n.head = name;
        n.trail_ok = true;
        const std::vector<std::string> forms = {"extern int " + name + ";", "extern const char *" + name + ";",
                                                "extern int " + name + "[8];", "extern char * const " + name + ";",
                                                "extern " + cc() + "int " + name + ";"};
        n.open = {rng_.of(forms)};
        return n;
    }

    Node top_c(const std::string& scope = "", int depth = 0) {
        Node n;
        const int k = rng_.pick(18);
        if (k == 16)
            n = forward(scope, false);
        else if (k == 17)
            n = forward_typedef(scope);
        else if (k < 3)
            n = function(scope, false);
        else if (k < 4)
            n = op(scope, false);
        else if (k < 7)
            n = aggregate(scope, 1, true);
        else if (k < 9)
            n = klass(scope);
        else if (k < 11)
            n = type(scope);
        else if (k < 12)
            n = variable(scope);
        else if (k < 13)
            n = enumeration(scope);
        else if (k < 14 && depth == 0) {  // a namespace: no element of its own
            const std::string name = fresh("ns");
            n.open = {"namespace " + name + " {"};
            n.close = {"}"};
            for (int i = 0, m = 1 + rng_.pick(3); i < m; ++i)
                n.kids.push_back(top_c(name + "::", depth + 1));
            return n;
        } else if (k < 15 && depth == 0) {  // a conditional section: its first branch
            const std::string name = fresh("QLX");
            n.open = {"#ifdef " + name + " /* a " + name + " build */"};
            n.close = {"#else", "int " + name + "_gone;", "#endif /* " + name + " */"};
            n.kids.push_back(top_c(scope, depth + 1));
            return n;
        } else
            n = function(scope, false);
        document(n, true);
        return n;
    }

    // ---- Pascal ----
    Node top_pas() {
        Node n;
        n.trail_ok = true;
        const int k = rng_.pick(7);
        if (k == 0 || k == 1) {
            const std::string name = fresh(k == 0 ? "F" : "P");
            n.kw = "function";
            n.name = "b." + name;
            n.head = name;
            n.open = {k == 0 ? "function " + name + "(X: Integer; const S: string): Integer;"
                             : "procedure " + name + "(var N: Integer; A, B: Byte);"};
        } else if (k == 2 || k == 3) {
            const bool rec = k == 2;
            const std::string name = fresh(rec ? "TR" : "TC");
            n.kw = rec ? "type" : "class";
            n.name = "b." + name;
            n.head = name;
            n.open = {name + (rec ? " = record" : rng_.chance(50) ? " = class" : " = class(TObject)")};
            if (!rec)
                n.open.push_back("public");
            n.close = {"end;"};
            for (int i = 0, m = 1 + rng_.pick(3); i < m; ++i) {
                // A record's fields stand in its declaration: no elements of their own.
                Node f;
                f.trail_ok = true;
                const std::string fname = fresh("F");
                f.kw = rec ? "" : "member";
                f.name = rec ? "" : n.name + "." + fname;
                f.head = fname;
                static const std::vector<std::string> types = {"Integer;", "array[0..3] of Byte;", "string;", "^TObject;"};
                f.open = {fname + ": " + rng_.of(types)};
                n.kids.push_back(f);
            }
            if (!rec) {
                for (int i = 0, m = rng_.pick(3); i < m; ++i) {
                    Node f;
                    f.trail_ok = true;
                    const std::string fname = fresh("M");
                    f.kw = "method";
                    f.name = n.name + "." + fname;
                    f.head = fname;
                    f.open = {rng_.chance(50) ? "procedure " + fname + ";" : "function " + fname + "(I: Integer): Integer;"};
                    n.kids.push_back(f);
                }
                if (rng_.chance(40)) {
                    Node f;
                    f.trail_ok = true;
                    const std::string fname = fresh("Prop");
                    f.kw = "property";
                    f.name = n.name + "." + fname;
                    f.head = fname;
                    f.open = {"property " + fname + ": Integer read " + n.kids.front().head + ";"};
                    n.kids.push_back(f);
                }
            } else if (rng_.chance(40)) {
                // Delphi's operator of a record, by name or by symbol; each name once a unit.
                static const std::vector<std::pair<std::string, std::string>> ops = {
                    {"Add", "Add"}, {"Subtract", "Subtract"}, {"Equal", "Equal"}, {"-", "operator-"}, {"<=", "operator<="}};
                const auto& [written, op_name] = rng_.of(ops);
                if (used_ops_.insert("b." + op_name).second) {
                    Node f;
                    f.trail_ok = true;
                    f.kw = "method";
                    f.name = n.name + "." + op_name;
                    f.head = op_name;
                    f.simple_head = written == op_name;
                    f.open = {"class operator " + written + "(const A, B: " + name + "): " + name + ";"};
                    n.kids.push_back(f);
                }
            }
            for (Node& f : n.kids)
                if (!f.kw.empty())
                    document(f, false);
        } else if (k == 4) {
            const std::string name = fresh("TP");
            n.kw = "type";
            n.name = "b." + name;
            n.head = name;
            n.open = {rng_.chance(50) ? name + " = procedure(X: Integer);"
                                      : name + " = function(X: Integer): Integer of object;"};
        } else if (k == 5) {
            const std::string name = fresh("G");
            n.kw = "var";
            n.name = "b." + name;
            n.head = name;
            n.open = {name + ": Integer;"};
        } else {
            // Free Pascal's operator, a routine of the unit.
            n.kw = "function";
            n.name = "b.operator+";
            n.head = "operator+";
            n.simple_head = false;
            n.open = {"operator + (const A, B: TR0): TR0;"};
            if (!used_ops_.insert(n.name).second)
                return top_pas();
        }
        document(n, false);
        return n;
    }
};

// ---- Writing the project ---------------------------------------------------------------------

class Writer {
public:
    Writer(const Setting& set, bool pascal, const std::string& file) : set_(set), pascal_(pascal), file_(file) {}

    std::vector<std::string> lines;
    std::vector<Element> elements;
    std::vector<Message> messages;
    std::set<std::string> no_unit;
    std::set<std::pair<std::string, std::string>> free_units;
    std::vector<std::string> absent;
    std::vector<std::size_t> lone_cr_after;  // lines that end in a lone CR in an LF file

    void add(const std::string& line) { lines.push_back(line); }
    // A line that opens a section and declares nothing. A comment after "namespace ns {" on
    // its line is the namespace's, as one before it is.
    static bool opens_only(const std::string& line) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos)
            return false;
        const std::string t = line.substr(at);
        return t == "public:" || t == "public";
    }
    int line_no() const { return static_cast<int>(lines.size()) + 1; }

    // A framed comment of the language: "/* first" and the lines below behind the frame.
    void block(const std::string& first, const std::string& body) {
        const bool hash = set_.frame[0] == '#';
        const std::string mark = hash ? " # " : set_.frame.find('*') != std::string::npos ? " * " : "   ";
        add(std::string(pascal_ ? "{ " : "/* ") + first);
        std::istringstream in(body);
        for (std::string l; std::getline(in, l);)
            add(mark + l);
        add(pascal_ ? "}" : " */");
    }

    void node(const Node& n, const std::string& indent) {
        const Doc& d = n.doc;
        int comment_line = 0;
        // A comment on the line after another comment's end joins its block: a plain comment
        // stands apart, blank lines around it.
        if (d.kind != DocKind::none && d.plain_before) {
            add("");
            add(indent + (pascal_ ? "{ plain note }" : plain_notes[d.variant % 3]));
            add("");
        }
        // A lone CR is white space: the comment goes on the line before, where it must stand
        // apart from any element or directive ("public:"): after "struct S {" on its line it
        // would be the struct's. A "//" comment after code parts from the next line's, so a
        // unit of "//" lines stays on lines of its own.
        if (d.lone_cr_before && !lines.empty() && opens_only(lines.back()) && d.kind != DocKind::slash_keyword)
            lone_cr_after.push_back(lines.size() - 1);
        const std::string head = d.head.empty() ? "" : " " + d.head;
        const std::string kw =
            "@" + (d.variant == 1 && n.kw == "method" ? std::string("m") : n.kw.empty() ? n.unit_kw : n.kw);
        switch (d.kind) {
        case DocKind::none:
        case DocKind::after: break;
        case DocKind::keyword:
            comment_line = line_no();
            block(kw + head, d.text);
            break;
        case DocKind::keyword_line:
            comment_line = line_no();
            add(indent + (pascal_ ? "{ " : "/* ") + kw + head + " " + d.text + (pascal_ ? " }" : " */"));
            break;
        case DocKind::slash_keyword: {
            comment_line = line_no();
            add(indent + "// " + kw + head);
            add(indent + "// " + d.text);
            break;
        }
        case DocKind::two_star: {
            comment_line = line_no();
            const std::string open = pascal_ ? "(** " : "/** ", close = pascal_ ? " *)" : " */";
            if (d.variant == 0 || d.text.find('\n') == std::string::npos) {
                std::string t = d.text;
                std::replace(t.begin(), t.end(), '\n', ' ');
                add(indent + open + t + close);
            } else {
                add(indent + (pascal_ ? "(**" : "/**"));
                std::istringstream in(d.text);
                for (std::string l; std::getline(in, l);)
                    add(indent + (set_.frame.find('*') != std::string::npos ? " * " : "   ") + l);
                add(indent + (pascal_ ? " *)" : " */"));
            }
            break;
        }
        case DocKind::three_slash:
            comment_line = line_no();
            add(indent + "/// " + d.text);
            break;
        }
        if (d.plain_near == 1)
            add(indent + plain_notes[n.open[0].size() % 3]);
        const int code_line = line_no();
        for (std::size_t i = 0; i < n.open.size(); ++i)
            add(indent + n.open[i]);
        if (d.plain_near == 2) {
            lines.back() += std::string(" ") + plain_notes[n.open[0].size() % 3];
            add("");
        }
        const bool simple = n.close.empty();
        for (const Node& k : n.kids)
            node(k, indent + "    ");
        for (const std::string& c : n.close)
            add(indent + c);
        if (d.kind == DocKind::after) {
            // Pascal has no form of its own for it: every comment after its element is one.
            comment_line = n.after_on_first ? code_line : static_cast<int>(lines.size());
            static const char* const opens[] = {" /**< ", " ///< ", " /*!< "};
            static const char* const closes[] = {" */", "", " */"};
            static const char* const pas_opens[] = {" { ", " (* ", " // "};
            static const char* const pas_closes[] = {" }", " *)", ""};
            std::string& l = lines[static_cast<std::size_t>(comment_line - 1)];
            if (d.plain_inside && simple)
                l.insert(l.rfind(';'), " /*bool*/");
            l += std::string(pascal_ ? pas_opens[d.variant] : opens[d.variant]) + d.text +
                 (pascal_ ? pas_closes[d.variant] : closes[d.variant]);
            // The next element's comment would join this one's block.
            add("");
        } else if (d.plain_inside && simple) {
            std::string& l = lines[static_cast<std::size_t>(code_line - 1)];
            l.insert(l.rfind(';'), " /*bool*/");
        }
        // A forward declaration's comment documents nothing: a unit before it is said to have
        // no element (and may stand in the master as no element's), a comment after it is said
        // to document nothing; so is one after a typedef's forward declaration.
        if (n.fwd && d.kind != DocKind::none) {
            if (d.kind == DocKind::after) {
                messages.push_back({file_, comment_line, "WARNING 436", true});
            } else {
                messages.push_back({file_, comment_line, "WARNING 430", true});
                for (const std::string& name : {std::string(), d.head})
                    free_units.insert({name, d.text});
            }
        }
        if (n.after_on_first)
            messages.push_back({file_, comment_line, "WARNING 436", true});
        if (!n.absent.empty())
            absent.push_back(n.absent);
        if (!n.kw.empty()) {
            const bool documents = d.kind != DocKind::none && !n.after_on_first;
            Element e{file_, n.name, n.kw, documents ? d.text : "", d.stop_words, comment_line,
                      code_line, n.or_message};
            elements.push_back(e);
            if (!d.stop_words.empty()) {
                // The reader stops in the head and keeps its words: a warning says so, and a
                // syntax error may name the place.
                messages.push_back({file_, comment_line, "WARNING 421", true});
                messages.push_back({file_, comment_line, "ERROR 11", false});
            }
        }
        for (const std::string& l : n.left_out) {
            messages.push_back({file_, 0, "left out: " + l, false});
            no_unit.insert(l);
        }
        if (n.one_line)
            for (const Node& k : n.kids)
                messages.push_back({file_, 0, "left out: " + k.name, false});
    }

    // The text of the file under the setting's line ends.
    std::string text() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            const bool lone = std::find(lone_cr_after.begin(), lone_cr_after.end(), i) != lone_cr_after.end();
            out += set_.eol == 1 ? "\r\n" : set_.eol == 2 ? "\r" : lone ? "\r" : "\n";
        }
        if (set_.eol == 3) {
            // Lone CRs in code, too: the first blank of some declaration lines.
            std::size_t at = 0;
            for (int i = 0; (at = out.find("int ", at)) != std::string::npos; ++i, at += 4)
                if (i % 3 == 1)
                    out[at + 3] = '\r';
        }
        return out;
    }

private:
    const Setting& set_;
    bool pascal_;
    std::string file_;
};

// The project of the generator's elements (all of them, or those that shrinking left).
Project write_project(const Generator& g, const std::vector<Node>& c_nodes, const std::vector<Node>& pas_nodes,
                      int c_tail, bool refused) {
    Project p;
    p.set = g.setting();
    Writer c(p.set, false, "a.h");
    c.add("/* Generated declarations. */");
    c.add("");
    c.add("class B;");
    for (const Node& n : c_nodes) {
        c.add("");
        c.node(n, "");
    }
    c.add("");
    if (c_tail == 1) {
        // A gtk-doc parameter line whose keyword is a unit keyword: an unnamed unit, kept.
        const int line = c.line_no();
        // A '*' that is no frame character would be the text of the comment's own unit.
        const std::string mark = p.set.frame.find('*') != std::string::npos ? " * " : "   ";
        c.add("/**");
        c.add(mark + "@m: Qd9001x a method");
        c.add(mark + "@member: Qd9002x a member");
        c.add(" */");
        if (p.set.idspec == 0) {
            c.messages.push_back({"a.h", line + 1, "WARNING 430", true});
            c.messages.push_back({"a.h", line + 2, "WARNING 430", true});
        } else {
            c.messages.push_back({"a.h", line + 1, "WARNING 420", true});
            c.messages.push_back({"a.h", line + 2, "WARNING 420", true});
        }
        c.elements.push_back({"a.h", "", "", "Qd9001x a method", "", line});
        c.elements.push_back({"a.h", "", "", "Qd9002x a member", "", line});
    } else if (c_tail == 2) {
        // A documentation comment that no element takes: one message at its line.
        const int line = c.line_no();
        c.add("/** Qd9003x stands over nothing. */");
        c.messages.push_back({"a.h", line, "WARNING", true});
        p.no_unit.insert("");
    }
    p.files["a.h"] = c.text();

    Writer pas(p.set, true, "b.pas");
    pas.add("unit b;");
    pas.add("");
    pas.add("interface");
    pas.add("");
    std::vector<const Node*> types, vars, routines;
    for (const Node& n : pas_nodes)
        (n.fwd || n.kw == "class" || n.kw == "type" ? types : n.kw == "var" ? vars : routines).push_back(&n);
    // An operator that may stay unread ends the routines: a syntax error loses what follows.
    std::stable_partition(routines.begin(), routines.end(), [](const Node* n) { return !n->or_message; });
    // The record that Free Pascal's operator takes.
    pas.add("type");
    pas.add("  TR0 = record");
    pas.add("    Z: Integer;");
    pas.add("  end;");
    for (const Node* n : types) {
        pas.add("");
        pas.node(*n, "  ");
    }
    if (!vars.empty()) {
        pas.add("");
        pas.add("var");
        for (const Node* n : vars) {
            pas.add("");
            pas.node(*n, "  ");
        }
    }
    for (const Node* n : routines) {
        pas.add("");
        pas.add("{$IFDEF QLPAS}");
        pas.add("");
        pas.node(*n, "");
        pas.add("");
        pas.add("{$ENDIF}");
    }
    pas.add("");
    pas.add("implementation");
    pas.add("");
    pas.add("end.");
    p.files["b.pas"] = pas.text();

    for (Writer* w : {&c, &pas}) {
        for (const std::size_t i : w->lone_cr_after)
            p.lone_cr_ends[w == &c ? "a.h" : "b.pas"].push_back(i);
        p.elements.insert(p.elements.end(), w->elements.begin(), w->elements.end());
        p.messages.insert(p.messages.end(), w->messages.begin(), w->messages.end());
        p.no_unit.insert(w->no_unit.begin(), w->no_unit.end());
        p.free_units.insert(w->free_units.begin(), w->free_units.end());
        p.absent.insert(p.absent.end(), w->absent.begin(), w->absent.end());
    }
    p.elements.push_back({"b.pas", "b", "unit", "", "", 0, 1 << 30});
    p.elements.push_back({"b.pas", "b.TR0", "type", "", "", 0});

    if (refused) {
        // A non-ASCII letter in code: a syntax error naming the whole character; what stands
        // before it is read.
        const std::string head = p.set.idspec ? " before_letter" : "";
        p.files["z.h"] = "/* @function" + head + "\n   Qd9004x before the letter.\n*/\nint before_letter(int x);\n\nint caf\xc3\xa9;\n";
        p.elements.push_back({"z.h", "before_letter", "function", "Qd9004x before the letter.", "", 1});
        p.messages.push_back({"z.h", 6, "ERROR 11: Syntax error with token: #", true});
        p.messages.push_back({"z.h", 6, "\xc3\xa9\"", true});
        // A nested type in a Pascal class, which the README lists as not read: a syntax error
        // at it, what stands before it read.
        p.files["y.pas"] = "unit y;\ninterface\n{ @function" + std::string(p.set.idspec ? " Before" : "") +
                           "\n  Qd9005x before the nested type. }\nfunction Before(X: Integer): Integer;\ntype\n"
                           "  TOuter = class\n  type\n    TInner = Integer;\n  end;\nimplementation\nend.\n";
        p.elements.push_back({"y.pas", "y.Before", "function", "Qd9005x before the nested type.", "", 3, 5});
        p.messages.push_back({"y.pas", 8, "ERROR 11: Syntax error", true});
        // The unit and the class may go with the rest of the file.
        p.elements.push_back({"y.pas", "y", "unit", "", "", 0, 8, true});
        p.elements.push_back({"y.pas", "y.TOuter", "class", "", "", 0, 8, true});
        p.error_expected = true;
    }
    return p;
}

// The project file: the example's, every kind of element generated, with the setting.
std::string project_text(const Setting& set) {
    std::string qlp = wholerun::example_qlp();
    // The unit keywords' heads; the patterns of "/**" and "///" comments read none.
    for (std::size_t at = 0; (at = qlp.find("idspec= 0;", at)) != std::string::npos; at += 9)
        qlp[at + 8] = static_cast<char>('0' + set.idspec);
    wholerun::QlpEdits edits = {{"gen_unit= 11;", "gen_unit= 511;"},
                                {"gen_static= false;", "gen_static= true;"},
                                {"gen_extern= false;", "gen_extern= true;"},
                                {"files= \"*.h;*.pas\";", "files= \"*\";"}};
    if (set.two_star)
        edits = wholerun::qlp_edits({edits, wholerun::two_star_units});
    if (set.three_slash)
        edits = wholerun::qlp_edits({edits, wholerun::three_slash_units});
    if (set.trailing)
        edits = wholerun::qlp_edits({edits,
                                     {{"order= [5, 6, 3, 4, 7, 8, 1, 2, ];", "order= [5, 6, 3, 4, 7, 8, 2, 1, ];"},
                                      {"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 0, ];"}}});
    if (set.macro_table) {
        std::string table = "  cppmacros= {\n";
        for (const char* name : {"QLCALL", "QL_API", "__qlcc", "QL_ATTR", "QL_COMMON_FIELDS"})
            table += std::string("      ") + name + "= cppmacro(" + name + " 0 1 0); \n";
        table += "      QL_DEPRECATED= cppmacro(QL_DEPRECATED 1 1 0); \n";
        edits.push_back({"  atc_title=", table + "  }; \n  atc_title="});
    }
    EXPECT_TRUE(wholerun::edit_qlp(qlp, edits));
    // The frame characters, in both languages.
    for (const char* key : {"cpp_frame= ", "pas_frame= "}) {
        const std::size_t at = qlp.find(key);
        const std::size_t end = qlp.find(';', at);
        std::string quoted;
        for (char c : set.frame)
            quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        qlp.replace(at, end - at, key + std::string("\"") + quoted + "\"");
    }
    return qlp;
}

// ---- Reading the master ----------------------------------------------------------------------

using judge::unescaped;

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s.empty() || s[0] != ' ' ? s : s.substr(1);
}

struct Unit {
    std::string name, file, text;  // text: what the unit says, its declaration and markup left out
    int line = 0;
};

// Whether l holds a generated text's mark "Qd<number>x".
bool holds_text_mark(const std::string& l) {
    for (std::size_t at = l.find("Qd"); at != std::string::npos; at = l.find("Qd", at + 1)) {
        std::size_t end = at + 2;
        while (end < l.size() && std::isdigit(static_cast<unsigned char>(l[end])))
            ++end;
        if (end > at + 2 && end < l.size() && l[end] == 'x')
            return true;
    }
    return false;
}

// The text of a unit's part of the master: the words of its sections, not its declaration,
// its head line or the markup around them.
std::string unit_words(std::string part) {
    const std::size_t decl = part.find("@subtitle{Declaration}");
    if (decl != std::string::npos) {
        const std::size_t end = part.find("@e_verbatim", decl);
        part.erase(decl, end == std::string::npos ? std::string::npos : end + 11 - decl);
    }
    std::string out;
    std::istringstream in(part);
    for (std::string l; std::getline(in, l);) {
        // Markup lines of the unit ("@subtitle{...}", "@index<...>", a source link whose path
        // may hold "Qd") hold no text of its.
        if (l.starts_with("@") && !holds_text_mark(l))
            continue;
        out += l + "\n";
    }
    return trimmed(flat(unescaped(out)));
}

std::vector<Unit> units_of(const std::string& atc) {
    std::vector<Unit> out;
    const std::string pos = "><pos><", head = "\n@hdline{";
    for (std::size_t at = atc.find("@unit<"); at != std::string::npos;) {
        const std::size_t next = atc.find("@unit<", at + 1);
        const std::string part = atc.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        const std::size_t p = part.find(pos), h = part.find(head);
        if (p == std::string::npos || h == std::string::npos)
            continue;
        Unit u;
        const std::size_t file_end = part.find("><", p + pos.size());
        u.file = part.substr(p + pos.size(), file_end - p - pos.size());
        u.file = u.file.substr(u.file.find_last_of("/\\") + 1);
        u.line = std::atoi(part.c_str() + file_end + 2);
        const std::size_t h_end = part.find("}\n", h);
        u.name = unescaped(part.substr(h + head.size(), h_end - h - head.size()));
        u.text = unit_words(part.substr(h_end + 2));
        out.push_back(u);
    }
    return out;
}

// ---- Checking --------------------------------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string log, atc;
    bool timed_out = false;
};

Outcome run(const Project& p) {
    testsupport::TempDir dir;
    const std::string qlp = project_text(p.set);
    const std::string proj = wholerun::small_project(dir, qlp, p.files, wholerun::starter_script());
    wholerun::QlRun r(dir);
    r.start({proj});
    Outcome o;
    o.status = r.finish_within(std::chrono::seconds(300));
    o.timed_out = r.timed_out;
    o.log = r.log;
    for (const std::string& from : {dir.file("p/src/"), dir.file("p/")})
        for (std::size_t at = 0; (at = o.log.find(from, at)) != std::string::npos;)
            o.log.erase(at, from.size());
    o.atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    // QL_GEN_KEEP=folder keeps the last project run there, to run qlrun on it by hand.
    if (const char* keep = std::getenv("QL_GEN_KEEP"); keep && *keep) {
        std::filesystem::remove_all(keep);
        std::filesystem::copy(dir.file("p"), keep, std::filesystem::copy_options::recursive);
    }
    return o;
}

// What is wrong with an outcome, one line a fault; the first word of each is its kind.
std::vector<std::string> faults(const Project& p, const Outcome& o) {
    std::vector<std::string> out;
    if (o.timed_out)
        out.push_back("hang: qlrun did not end");
    const std::vector<Unit> units = units_of(o.atc);
    std::map<std::string, std::vector<const Unit*>> by_name;
    for (const Unit& u : units)
        by_name[u.name].push_back(&u);
    std::set<std::string> names;
    // A form that may stay unread: its message at its line is allowed, and answers for it.
    std::vector<Message> messages = p.messages;
    for (const Element& e : p.elements)
        if (e.or_message) {
            messages.push_back({e.file, e.code_line, "ERROR", false});
            messages.push_back({e.file, e.code_line, "WARNING", false});
            if (e.line)
                messages.push_back({e.file, e.line, "WARNING 430", false});
        }
    auto has_message_at = [&](const std::string& file, int line) {
        std::istringstream log(o.log);
        for (std::string l; std::getline(log, l);)
            if (l.starts_with(file + "(") && p.names_line(file, std::atoi(l.c_str() + file.size() + 1), line))
                return true;
        return false;
    };
    // A form left unread with an error: the rest of its file goes with it, as the README says of
    // a syntax error; the file's later messages and units belong to that error.
    std::map<std::string, int> cut;
    for (const Element& e : p.elements)
        if (e.or_message && !by_name.count(e.name) && has_message_at(e.file, e.code_line) &&
            (!cut.count(e.file) || cut[e.file] > e.code_line))
            cut[e.file] = e.code_line;
    auto after_cut = [&](const std::string& file, int line) { return cut.count(file) && line > cut[file]; };
    for (const auto& [file, line] : cut)
        messages.push_back({file, 0, "", false});
    for (const Element& e : p.elements) {
        if (after_cut(e.file, std::max(e.line, e.code_line)))
            continue;
        if (e.name.empty()) {  // an unnamed unit: its text kept
            if (count(flat(unescaped(o.atc)), e.text) != 1)
                out.push_back("lost: the text \"" + e.text + "\" of an unnamed unit (" + e.file + ":" +
                              std::to_string(e.line) + ") is not in the master once");
            continue;
        }
        names.insert(e.name);
        const auto found = by_name.find(e.name);
        if (found == by_name.end() && e.or_message && has_message_at(e.file, e.code_line))
            continue;
        if (found == by_name.end()) {
            out.push_back("missing: " + e.name + " (" + e.kw + ", " + e.file + ") is not in the master");
            continue;
        }
        // The script places a nested class among its outer class's members and among the
        // classes: one element at two places, the same text at each.
        std::string want = trimmed(flat(e.text));
        if (!e.stop_words.empty())
            want = trimmed(flat(e.stop_words + " " + e.text));
        for (const Unit* u : found->second) {
            if (u->file != found->second.front()->file || u->line != found->second.front()->line) {
                out.push_back("doubled: " + e.name + " is in the master at " + u->file + ":" + std::to_string(u->line) +
                              " and at " + std::to_string(found->second.front()->line));
                break;
            }
            if (u->text != want) {
                out.push_back("text: " + e.name + " holds \"" + u->text + "\", not \"" + want + "\"");
                break;
            }
        }
    }
    // A unit of no element that the project allows there, with its text.
    auto free_unit = [&](const Unit& u) {
        return std::any_of(p.free_units.begin(), p.free_units.end(), [&](const auto& f) {
            return f.first == u.name && trimmed(flat(f.second)) == u.text;
        });
    };
    for (const Unit& u : units) {
        if (!p.files.count(u.file) || names.count(u.name) || u.name.empty() || after_cut(u.file, u.line) ||
            free_unit(u))
            continue;
        // A unit of the sources that no element is: a name made of a macro, a part of an
        // operator's name, a field the line leaves out.
        bool left = p.no_unit.count(u.name) > 0;
        for (const std::string& n : p.no_unit)
            left = left || (!n.empty() && n.back() == '.' && u.name.starts_with(n));
        out.push_back(std::string(left ? "stray" : "unexpected") + ": a unit " + u.name + " (" + u.file + ":" +
                      std::to_string(u.line) + ") is no element" + (u.text.empty() ? "" : ", text \"" + u.text + "\""));
    }
    if (p.no_unit.count("") &&
        count(o.atc, "@hdline{}") >
            std::count_if(units.begin(), units.end(), [&](const Unit& u) { return u.name.empty() && free_unit(u); }))
        out.push_back("empty: a unit with an empty heading");
    // A template head of a forward declaration is no later element's: no declaration starts
    // with it (the body of a typedef'd struct around it shows it, in its place).
    for (const std::string& a : p.absent)
        for (std::size_t at = o.atc.find(a); at != std::string::npos; at = o.atc.find(a, at + 1)) {
            const std::size_t line = o.atc.rfind('\n', at) + 1;
            if (o.atc.compare(line, 8, "template") == 0) {
                out.push_back("shown: " + o.atc.substr(line, o.atc.find('\n', at) - line) +
                              ", a template head of a forward declaration on another declaration");
                break;
            }
        }
    // Every message of the log is one the project allows at its place, and every required one
    // is there.
    std::vector<bool> seen(messages.size());
    bool errors = false;
    std::istringstream in(o.log);
    for (std::string l; std::getline(in, l);) {
        if (l.find("WARNING") == std::string::npos && l.find("ERROR") == std::string::npos)
            continue;
        bool allowed = errors && l.starts_with("ERROR 104:");
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const Message& m = messages[i];
            const int reported = std::atoi(l.c_str() + m.file.size() + 1);
            bool line_ok = l.starts_with(m.file + "(") && (m.line == 0 || p.names_line(m.file, reported, m.line));
            if (m.text.empty())
                line_ok = line_ok && after_cut(m.file, std::atoi(l.c_str() + m.file.size() + 1) + 1);
            if (line_ok && l.find(m.text) != std::string::npos) {
                seen[i] = true;
                allowed = true;
            }
        }
        errors = errors || (allowed && l.find("ERROR") != std::string::npos);
        // "Declaration not read" and the like: what follows the message belongs to it.
        if (!allowed)
            out.push_back("message: " + l);
    }
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (messages[i].required && !seen[i])
            out.push_back("silent: no \"" + messages[i].text + "\" at " + messages[i].file + "(" +
                          std::to_string(messages[i].line) + ")");
    if (o.status != 0 && !(o.status == 1 && (errors || p.error_expected)))
        out.push_back("status: qlrun exited with " + std::to_string(o.status));
    return out;
}

std::string kind_of(const std::string& fault) { return fault.substr(0, fault.find(':')); }

// ---- Seeds -----------------------------------------------------------------------------------

constexpr int shards = 8;
constexpr int fixed_seeds = 32;

// The seeds of one shard: the fixed ones, or those QL_GEN_SEEDS names ("N" or "A-B").
std::vector<std::uint64_t> seeds_of(int shard) {
    return testsupport::seeds_of(shard, shards, fixed_seeds, "QL_GEN_SEEDS");
}

std::string show(const Project& p) {
    std::string out = "settings: " + p.set.describe() + "\n";
    for (const auto& [name, text] : p.files) {
        std::string shown;
        for (char c : text)
            shown += c == '\r' ? std::string("\\r") : std::string(1, c);
        if (p.set.eol == 2)
            for (std::size_t at = 0; (at = shown.find("\\r", at)) != std::string::npos; at += 3)
                shown.insert(at + 2, "\n");
        out += "---- " + name + "\n" + shown;
    }
    return out;
}

// Drops the elements of a failing seed, one at a time at every depth, while a fault of the first
// one's kind stays; answers the smallest project and its faults.
std::pair<Project, std::vector<std::string>> shrink(const Generator& g, std::vector<std::string> found) {
    const std::string kind = kind_of(found.front());
    std::vector<Node> c = g.c_nodes, pas = g.pas_nodes;
    int tail = g.c_tail;
    bool refused = g.refused;
    auto fails = [&](const std::vector<Node>& cn, const std::vector<Node>& pn, int t, bool r) {
        const Project p = write_project(g, cn, pn, t, r);
        std::vector<std::string> f = faults(p, run(p));
        const bool same = std::any_of(f.begin(), f.end(), [&](const std::string& x) { return kind_of(x) == kind; });
        if (same)
            found = f;
        return same;
    };
    // Every list of nodes in the tree, each tried without one of its nodes.
    std::function<void(std::vector<Node>&, std::vector<Node>&, std::vector<Node>&)> walk =
        [&](std::vector<Node>& list, std::vector<Node>& cn, std::vector<Node>& pn) {
            for (std::size_t i = 0; i < list.size();) {
                Node removed = list[i];
                list.erase(list.begin() + static_cast<long>(i));
                if (fails(cn, pn, tail, refused))
                    continue;
                list.insert(list.begin() + static_cast<long>(i), removed);
                if (list[i].doc.kind != DocKind::none) {
                    const Doc kept = list[i].doc;
                    list[i].doc = Doc{};
                    if (!fails(cn, pn, tail, refused))
                        list[i].doc = kept;
                }
                walk(list[i].kids, cn, pn);
                ++i;
            }
        };
    if (tail && fails(c, pas, 0, refused))
        tail = 0;
    if (refused && fails(c, pas, tail, false))
        refused = false;
    walk(pas, c, pas);
    walk(c, c, pas);
    return {write_project(g, c, pas, tail, refused), found};
}

class Generated : public ::testing::TestWithParam<int> {};

TEST_P(Generated, EveryElementKeepsItsOwnText) {
    const std::vector<std::uint64_t> seeds = seeds_of(GetParam());
    for (const std::uint64_t seed : seeds) {
        Generator g(seed);
        g.generate();
        const Project p = write_project(g, g.c_nodes, g.pas_nodes, g.c_tail, g.refused);
        const Outcome o = run(p);
        const std::vector<std::string> found = faults(p, o);
        if (found.empty())
            continue;
        std::string first;
        for (const std::string& f : found)
            first += "  " + f + "\n";
        if (const char* no = std::getenv("QL_GEN_SHRINK"); no && std::string(no) == "0") {
            ADD_FAILURE() << "seed " << seed << "\n" << first << show(p);
            continue;
        }
        const auto [small, small_faults] = shrink(g, found);
        std::string faults_small;
        for (const std::string& f : small_faults)
            faults_small += "  " + f + "\n";
        ADD_FAILURE() << "seed " << seed << " (QL_GEN_SEEDS=" << seed << "-" << seed << ")\n"
                      << first << "smallest source that fails so:\n"
                      << faults_small << show(small);
    }
}

std::string shard_name(const ::testing::TestParamInfo<int>& info) { return "shard" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Seeds, Generated, ::testing::Range(0, shards), shard_name);

}  // namespace
