// Whole runs of unit heads under the head settings: what names a unit (its keyword's head or
// its code element), an operator's name in a head, units that end up without a name or
// without an element, class blocks by a class's own name, and the syntax errors a head or a
// comment can give.
// QL_QLRUN names another qlrun to drive (to try the tests against an older build).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::folder_text;
using wholerun::TextSetting;


struct Outcome {
    int status = -1;
    std::string log, atc, pages;
};

// The example's settings under set, one source file ("a.h" or "a.pas") and a script, through
// the HTML output.
Outcome run_project(const testsupport::TempDir& dir, const TextSetting& set, const std::string& source,
                const std::string& script = "@document <output=manual>\n@outfilter\n") {
    const std::string project = wholerun::small_project(
        dir, set.project(wholerun::example_qlp()), {{set.file("a"), set.lines(source)}}, script);
    wholerun::QlRun run(dir);
    Outcome r;
    r.status = run.run({project, "htm"});
    r.log = run.log;
    r.atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    r.pages = folder_text(dir.file("p/out/htm"), ".htm");
    return r;
}

TextSetting c_with(int idspec, const char* frame = "/*|") { return {idspec, frame, false}; }
TextSetting pascal_with(int idspec) { return {idspec, "/*|", true}; }

// ---- Units without a name, units without an element ---------------------------------------

// A keyword that reads no name (the default of every pattern) leaves the name to the code
// element: its unit without one has no code element (430), and is no unit without a name
// (420). A keyword that reads a name but gets none gives an unnamed unit, reported once.
TEST(UnitHeads, UnitWithoutItsElementOrItsName) {
    // After the last routine of a unit the comment stands over nothing.
    const std::string pas_head = "unit a;\ninterface\nprocedure Run;\nimplementation\n"
                                 "procedure Run;\nbegin\nend;\n";
    struct Case {
        TextSetting set;
        std::string source;
        int line;
        const char* want;  // the one warning, at line
    };
    const Case cases[] = {
        // The preprocessor removes the element; nothing follows.
        {c_with(0), "/* @var\n   Gone text. */\n#define GONE 1\n", 1, "WARNING 430"},
        {c_with(0), "/* @function\n   Lone text. */\n", 1, "WARNING 430"},
        {pascal_with(0), pas_head + "{ @function\n  Lone text. }\nend.\n", 8, "WARNING 430"},
        {c_with(1), "/* @var : Gone text. */\n#define GONE 1\n", 1, "WARNING 420"},
        {c_with(2), "/* @var\n   Gone text. */\n#define GONE 1\n", 1, "WARNING 420"},
        {pascal_with(2), pas_head + "{ @function\n  Lone text. }\nend.\n", 8, "WARNING 420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.name() + "\n" + c.source);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, c.set, c.source);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(error_lines(r.log), "") << r.log;
        const std::string at = c.set.file("a") + "(" + std::to_string(c.line) + "): " + c.want;
        EXPECT_EQ(count(r.log, at), 1) << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), 1) << r.log;
    }
}

// A unit without a name that no element takes has no heading and no contents line, also where
// the template writes words around its name; its text stands in the manual all the same.
TEST(UnitHeads, UnnamedUnitHasNoHeadingOfItsTemplate) {
    const std::string script =
        "@bdef_unittpl<UN>\n  @hdline{Name $qname}\n  @description{Description}\n@edef\n"
        "@bdef_secttpl<SN>\n  @unittpl<function><UN>\n@edef\n"
        "@document <output=manual>\n@section<template=SN>\n@outfilter\n";
    for (const bool pascal : {false, true}) {
        const TextSetting set{0, "/*|", pascal};
        SCOPED_TRACE(set.name());
        const std::string source =
            pascal ? "unit a;\ninterface\nprocedure Run;\nimplementation\nprocedure Run;\nbegin\nend;\n"
                     "(* @function\n   Lone text. *)\nend.\n"
                   : "int run(void);\n/* @function\n   Lone text. */\n";
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, set, source, script);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.log, "WARNING 430"), 1) << r.log;
        EXPECT_EQ(count(r.atc, "Lone text."), 1) << r.atc;
        EXPECT_EQ(count(r.atc, "{Name }"), 0) << r.atc;
        EXPECT_EQ(count(r.atc, pascal ? "@hdline{Name a.Run}" : "@hdline{Name run}"), 1) << r.atc;
        EXPECT_EQ(count(r.pages, "Name <"), 0) << r.pages;
        EXPECT_EQ(count(r.pages, "Name \n"), 0) << r.pages;
    }
}

// The README's own example under declaration heads, and under simple names: a gtk-doc
// parameter line is an unnamed unit, reported once, with its text.
TEST(UnitHeads, ParameterLineOfAnotherToolIsAnUnnamedUnit) {
    for (const int idspec : {1, 2}) {
        SCOPED_TRACE(idspec);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, c_with(idspec),
                                  "/*\n * validate:\n * @c: char to validate\n */\n");
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(error_lines(r.log), "") << r.log;
        EXPECT_EQ(count(r.log, "a.h(3): WARNING 420: Missing identifier of text unit."), 1) << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), 1) << r.log;
        EXPECT_NE(r.pages.find("char to validate"), std::string::npos) << r.pages;
        EXPECT_EQ(r.atc.find(": char to validate"), std::string::npos) << r.atc;
    }
}

// A separator right after a keyword that lists none is the keyword's: the text starts after
// it under every head setting, in both languages, and where the keyword reads a name the unit
// has none, reported once.
TEST(UnitHeads, SeparatorAfterAKeywordIsNoText) {
    for (const bool pascal : {false, true})
        for (const int idspec : {0, 1, 2}) {
            const TextSetting set{idspec, "/*|", pascal};
            SCOPED_TRACE(set.name());
            testsupport::TempDir dir;
            const std::string source =
                pascal ? "unit a;\ninterface\n" + set.comment("@v: Words of a variable") + "\nvar Level: Integer;\n"
                       + set.comment("@m : Words of a method") + "\nimplementation\nend.\n"
                       : set.comment("@v: Words of a variable") + "\nint level;\n" +
                             set.comment("@m : Words of a method") + "\n";
            const Outcome r = run_project(dir, set, source);
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(error_lines(r.log), "") << r.log;
            for (const char* words : {"Words of a variable", "Words of a method"}) {
                EXPECT_EQ(count(r.atc, words), 1) << words << "\n" << r.atc;
                EXPECT_EQ(count(r.atc, std::string(": ") + words), 0) << words << "\n" << r.atc;
            }
            EXPECT_EQ(count(r.log, "WARNING 420"), idspec == 0 ? 0 : 2) << r.log;
        }
}

// ---- Operators in heads --------------------------------------------------------------------

struct Operator {
    const char* head;  // as written after the keyword
    const char* decl;  // the declaration in the class
    const char* name;  // the unit's name as the master writes it
};

// The run is clean, each operator's text ("Text<n> of it.") reaches the pages once and each
// unit is named by its operator.
template <std::size_t N>
void expect_operators_named(const Outcome& r, const Operator (&ops)[N]) {
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(error_lines(r.log), "") << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    for (std::size_t i = 1; i <= N; ++i)
        EXPECT_EQ(count(r.pages, "Text" + std::to_string(i) + " of it."), 1) << i << "\n" << r.pages;
    for (const Operator& op : ops)
        EXPECT_NE(r.atc.find("><><" + std::string(op.name) + "><><><>"), std::string::npos)
            << op.head << "\n" << r.atc;
}

// Each head names its unit by the operator, white space in the operator left out, whether
// the head ends its line or its comment, whatever the frame characters.
TEST(UnitHeads, OperatorHeadsNameTheirUnits) {
    const Operator ops[] = {
        {"Vec::operator *", "Vec operator*(const Vec& o) const;", "Vec::operator*"},
        {"Vec::operator ||", "bool operator||(const Vec& o) const;", "Vec::operator||"},
        {"Vec::operator /", "Vec operator/(int k) const;", "Vec::operator/"},
        {"Vec::operator*", "Vec operator*(int k) const;", "Vec::operator*"},
        {"Vec::operator ()", "int operator()(int i) const;", "Vec::operator()"},
        {"Vec::operator []", "int operator[](int i) const;", "Vec::operator[]"},
        {"Vec::operator ->*", "int operator->*(int k) const;", "Vec::operator-\\>*"},
        {"Vec::operator ,", "Vec operator,(const Vec& o) const;", "Vec::operator\\,"},
        {"Vec::operator new []", "static void* operator new[](unsigned long n);",
         "Vec::operator new[]"},
        {"Vec::operator char *", "operator char*() const;", "Vec::operator char*"},
        // C++ allows blanks inside the brackets as well.
        {"Vec::operator( )", "int operator()(int i, int j) const;", "Vec::operator()"},
        {"Vec::operator delete [ ]", "static void operator delete[](void* p);",
         "Vec::operator delete[]"},
    };
    // Brackets as frame characters stay the operator's where they close one.
    for (const char* frame : {"/*|", "#", "/*|])"}) {
        for (const bool line_end : {true, false}) {
            SCOPED_TRACE(std::string(frame) + (line_end ? " at the line's end" : " at the comment's end"));
            std::string source = "class Vec {\npublic:\n";
            int n = 0;
            for (const Operator& op : ops) {
                const std::string text = "Text" + std::to_string(++n) + " of it.";
                // A comment on the next line joins the head's comment.
                source += line_end ? "  /* @method " + std::string(op.head) + "\n     " + text + " */\n"
                                   : "  /* @method " + std::string(op.head) + " */\n  /* " + text + " */\n";
                source += "  " + std::string(op.decl) + "\n";
            }
            source += "};\n";
            testsupport::TempDir dir;
            expect_operators_named(run_project(dir, c_with(2, frame), source), ops);
        }
    }
}

// A simple name may be an operator too: "operator" and its characters are one name there.
TEST(UnitHeads, OperatorsAsSimpleNames) {
    const Operator ops[] = {
        {"operator*", "Vec operator*(const Vec& a, const Vec& b);", "operator*"},
        {"operator *", "Vec operator*(const Vec& a, int k);", "operator*"},
        {"operator ||", "bool operator||(const Vec& a, const Vec& b);", "operator||"},
        {"operator /", "Vec operator/(const Vec& a, int k);", "operator/"},
        {"operator ,", "Vec operator,(const Vec& a, const Vec& b);", "operator\\,"},
        {"operator ->*", "int operator->*(const Vec& a, int k);", "operator-\\>*"},
        {"operator new[]", "void* operator new[](unsigned long n);", "operator new[]"},
        {"operator delete [ ]", "void operator delete[](void* p);", "operator delete[]"},
        {"operator\"\"_km", "long double operator\"\"_km(long double v);", "operator\"\"_km"},
        {"operator \"\" _mi", "long double operator\"\"_mi(long double v);", "operator\"\"_mi"},
        {"operator( )", "int operator()(const Vec& a);", "operator()"},
    };
    for (const char* frame : {"/*|", "#", "/*|])"}) {
        SCOPED_TRACE(frame);
        std::string source = "struct Vec { int x; };\n";
        int n = 0;
        for (const Operator& op : ops)
            source += "/* @function " + std::string(op.head) + "\n   Text" + std::to_string(++n) +
                      " of it. */\n" + op.decl + "\n";
        testsupport::TempDir dir;
        expect_operators_named(run_project(dir, c_with(1, frame), source), ops);
    }
}

// A literal operator is one name under every head setting, in a head and in a reference,
// with or without blanks after "operator" and between the quotes and the suffix.
TEST(UnitHeads, LiteralOperatorIsOneName) {
    for (const int idspec : {0, 1, 2}) {
        for (const char* head : {"operator\"\"_km", "operator \"\" _km"}) {
            SCOPED_TRACE(std::to_string(idspec) + " " + head);
            const TextSetting set = c_with(idspec, "/*|])");
            const std::string source =
                "/* @function" + std::string(idspec == 0 ? "" : " ") + (idspec == 0 ? "" : head) +
                "\n   Kilometres text. */\nlong double operator\"\"_km(long double v);\n"
                "/* @function" + set.head("after_km") + "\n   See @cref<" + head +
                ">{the km}. */\nvoid after_km();\n";
            testsupport::TempDir dir;
            const Outcome r = run_project(dir, set, source);
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
            EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
            EXPECT_EQ(count(r.atc, "><><operator\"\"_km><><><>"), 1) << r.atc;
            EXPECT_EQ(count(r.pages, "Kilometres text."), 1) << r.pages;
            // The reference reaches the operator's unit (no DOC ERROR 320 above).
            EXPECT_EQ(count(r.atc, "><QL_AOPERATOR___KM_"), 2) << r.atc;
        }
    }
}

// Each head puts its text on its own element and on no other: a plain, a qualified and a
// template-qualified name, a constructor and a destructor, an operator and a conversion,
// under declaration heads and simple names, whatever the frame characters.
TEST(UnitHeads, EveryElementKindTakesItsOwnText) {
    struct Head {
        const char* decl;     // its declaration; "" for a line of the class
        const char* simple;   // the head as a simple name; "" where none names it alone
        const char* qualified;
        const char* element;  // the element's name as the master's headline writes it
    };
    const Head heads[] = {
        {"  Vec();", "", "Vec::Vec", "Vec::Vec"},
        {"  ~Vec();", "~Vec", "Vec::~Vec", "Vec::~Vec"},
        {"  int length() const;", "length", "Vec::length", "Vec::length"},
        {"  Vec operator~() const;", "operator~", "Vec::operator~", "Vec::operator~"},
        {"  operator char*() const;", "operator char*", "Vec::operator char *", "Vec::operator char*"},
        {"@Table", "", "", ""},
        {"  int size() const;", "size", "Table<T, N>::size", "Table::size"},
        {"  ~Table();", "~Table", "Table<T,N>::~Table", "Table::~Table"},
        {"  T get(std::pair<int,int> at) const;", "get", "Table<std::pair<T,T>>::get", "Table::get"},
        {"@end", "", "", ""},
        {"int plain(void);", "plain", "plain", "plain"},
    };
    for (const int idspec : {1, 2}) {
        for (const char* frame : {"/*|", "#", "/*|])"}) {
            SCOPED_TRACE(std::to_string(idspec) + " " + frame);
            std::string source = "class Vec {\npublic:\n";
            std::vector<std::pair<std::string, std::string>> want;  // element, text
            for (const Head& h : heads) {
                const std::string decl = h.decl;
                if (decl == "@Table") {
                    source += "};\ntemplate <class T, int N> class Table {\npublic:\n";
                    continue;
                }
                if (decl == "@end") {
                    source += "};\n";
                    continue;
                }
                const std::string head = idspec == 1 ? h.simple : h.qualified;
                if (head.empty())
                    continue;
                const std::string text = "Text" + std::to_string(want.size() + 1) + " of it.";
                const char* keyword = decl[0] == ' ' ? "@method " : "@function ";
                source += "/* " + std::string(keyword) + head + "\n   " + text + " */\n" + decl + "\n";
                want.emplace_back(h.element, text);
            }
            testsupport::TempDir dir;
            const Outcome r = run_project(dir, c_with(idspec, frame), source);
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
            EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
            for (const auto& [element, text] : want) {
                EXPECT_EQ(count(r.atc, text), 1) << text << "\n" << r.atc;
                const std::size_t at = r.atc.find("@hdline{" + element + "}");
                ASSERT_NE(at, std::string::npos) << element << "\n" << r.atc;
                const std::size_t next = r.atc.find("@hdline{", at + 1);
                EXPECT_NE(r.atc.substr(at, next - at).find(text), std::string::npos)
                    << element << "\n" << r.atc;
            }
        }
    }
}

// A definition in the old style of C and a name declared with a typedef of a function type
// read before are functions: a unit that names one documents it under every head setting,
// with no kind of another element (340) and no unit left over (430); a comment among the
// old-style parameter declarations is no element's, and what follows keeps its own unit.
TEST(UnitHeads, OldStyleDefinitionsAndFunctionTypedefsAreFunctions) {
    for (const int idspec : {0, 1, 2}) {
        const TextSetting set = c_with(idspec);
        SCOPED_TRACE(set.name());
        const std::string source =
            "typedef int handler_fn(int code);\n" +
            set.comment("@function" + set.head("my_handler") + "\nText of my handler.") +
            "handler_fn my_handler;\n" +
            set.comment("@function" + set.head("add") + "\nText of add.") +
            "static int add(a, b)\n    int a; /* Text of a parameter. */\n    char *b;\n{\n    return a;\n}\n" +
            set.comment("@var" + set.head("after") + "\nText of after.") + "int after;\n";
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, set, source);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(error_lines(r.log), "") << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        EXPECT_EQ(count(r.atc, "Text of a parameter."), 0) << r.atc;
        const std::pair<const char*, const char*> units[] = {
            {"my_handler", "Text of my handler."}, {"add", "Text of add."}, {"after", "Text of after."}};
        for (const auto& [name, text] : units) {
            const std::size_t at = r.atc.find("@hdline{" + std::string(name) + "}");
            ASSERT_NE(at, std::string::npos) << name << "\n" << r.atc;
            const std::size_t unit = r.atc.rfind("@unit<", at);
            const std::string kind = std::string(name) == "after" ? "<var>" : "<function>";
            EXPECT_NE(r.atc.substr(unit, at - unit).find(kind), std::string::npos) << name << "\n" << r.atc;
            const std::size_t next = r.atc.find("@hdline{", at + 1);
            EXPECT_NE(r.atc.substr(at, next - at).find(text), std::string::npos) << name << "\n" << r.atc;
            EXPECT_EQ(count(r.atc, text), 1) << text << "\n" << r.atc;
        }
    }
}

// A head that the reader stops in keeps every word it holds, those after the stop too, as
// the unit's text before the text that follows it.
TEST(UnitHeads, UnreadHeadKeepsAllItsWords) {
    struct Case {
        const char* head;
        const char* text;  // the unit's text on its page
    };
    const Case cases[] = {
        {":: rest words one", ":: rest words one Body."},
        {"a::: more", "a::: more Body."},
        {"<T> words", "<T> words Body."},
        // A "<" left open ends with the head's line or comment, and reads no further.
        {"lt< words", "lt< words Body."},
        {"less x < y", "less x < y Body."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        for (const bool same_line : {false, true}) {
            const std::string source = "/* @function " + std::string(c.head) +
                                       (same_line ? " Body. */\n" : "\n   Body. */\n") +
                                       "int f(void);\n/* @function ok_a\n   Ok > text. */\nint ok_a(void);\n";
            testsupport::TempDir dir;
            const Outcome r = run_project(dir, c_with(2), source);
            EXPECT_EQ(count(r.log, "a.h(1): WARNING 421"), 1) << r.log;
            const std::string want = c.text;
            std::string page;
            for (const char ch : want)
                page += ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
            EXPECT_EQ(count(r.pages, page), 1) << r.pages;
            EXPECT_EQ(count(r.pages, "Ok &gt; text."), 1) << r.pages;
            EXPECT_EQ(count(r.log, "WARNING"), 1) << r.log;
        }
    }
}

// A declaration head never reads past its declaration into the words after it on its line:
// a parameter list is left out of the name as "()" is, only a trailer ("const", a Pascal
// result or variable type, qualified or an array's) follows it, and the words after them are
// the unit's text. A head of plain
// words (more than a type and a name), template arguments of no word ("<&>") and a list
// left open at the line's end cannot be read: their words stay the unit's text (421). A lone
// CR ends the head's line. In both languages, under every frame setting.
TEST(UnitHeads, HeadAndTextOnOneLine) {
    struct Case {
        bool pascal;
        const char* head;  // the head and its text, on the line of the keyword
        const char* element;
        const char* name;  // the element the unit documents
        const char* text;  // its text there
        bool unread;       // WARNING 421 at the head
    };
    const Case cases[] = {
        {false, "@function count T3 counts words", "int count(void);", "count", "count T3 counts words", true},
        {false, "@function int scale(int a) Scales it.", "int scale(int a);", "scale", "Scales it.", false},
        {false, "@function int scale(int a, int (*f)(int))\nScales it.", "int scale(int a, int (*f)(int));",
         "scale", "Scales it.", false},
        {false, "@function const char *name(void) const NAME_ATTR Names it", "const char *name(void);", "name",
         "Names it", false},
        {false, "@function lt<&> words", "int lt(void);", "lt", "lt<&\\> words", true},
        {false, "@function crf\r   Cee text.", "int crf(void);", "crf", "Cee text.", false},
        {false, "@function half(int a\r   Half text.", "int half(int a);", "half", "half(int a Half text.", true},
        {false, "@var unsigned long total", "unsigned long total;", "total", "", false},
        {true, "@function Scale(A: Integer): Integer Scales it.", "function Scale(A: Integer): Integer;", "a.Scale",
         "Scales it.", false},
        {true, "@function Count T3 counts words", "function Count: Integer;", "a.Count", "Count T3 counts words", true},
        {true, "@function Twice(A: Integer)\r   Twice text.", "function Twice(A: Integer): Integer;", "a.Twice",
         "Twice text.", false},
        {true, "@var Level: Integer Text", "var Level: Integer;", "a.Level", "Text", false},
        {true, "@var Depth: System.Integer Its depth.", "var Depth: Integer;", "a.Depth", "Its depth.", false},
        {true, "@var Cells: packed array [0..2] of a.TCell Its cells.", "var Cells: packed array [0..2] of Integer;",
         "a.Cells", "Its cells.", false},
        {true, "@function Total(A: Integer): System.Integer Sums it.", "function Total(A: Integer): Integer;",
         "a.Total", "Sums it.", false},
    };
    for (const Case& c : cases) {
        for (const char* frame : {"/*|", ""}) {
            const TextSetting set{2, frame, c.pascal};
            SCOPED_TRACE(set.name() + " " + c.head);
            std::string unit = set.comment(c.head);
            const std::string source =
                c.pascal ? "unit a;\ninterface\n" + unit + c.element + "\nimplementation\nend.\n"
                         : "int before;\n" + unit + c.element + "\n";
            testsupport::TempDir dir;
            const Outcome r = run_project(dir, set, source);
            // A list left open is a syntax error as well.
            const bool open = c.unread && std::string(c.head).find_first_of("<(") != std::string::npos;
            EXPECT_EQ(r.status, open ? 1 : 0) << r.log;
            EXPECT_EQ(count(r.log, "ERROR 11"), open ? 1 : 0) << r.log;
            const std::size_t at = r.atc.find("@hdline{" + std::string(c.name) + "}");
            ASSERT_NE(at, std::string::npos) << r.atc;
            EXPECT_NE(r.atc.substr(at, r.atc.find("@end", at) - at).find(c.text), std::string::npos) << r.atc;
            EXPECT_EQ(count(r.log, "): WARNING 421"), c.unread ? 1 : 0) << r.log;
            EXPECT_EQ(count(r.log, "WARNING 430"), 0) << r.log;
            if (*c.text) {
                EXPECT_EQ(count(r.atc, c.text), 1) << r.atc;
            }
        }
    }
}

// A field of a struct without a name is reached by its own name, as a plain member is, and by
// every tail of its path: in a class and in a variable, at depth, under both head settings.
TEST(UnitHeads, FieldOfAnUnnamedStructByItsOwnName) {
    struct Case {
        int idspec;
        const char* m3;    // the heads of the three fields
        const char* deep;
        const char* g;
    };
    const Case cases[] = {
        {1, "m3", "deep", "m1"},
        {2, "m3", "deep", "m1"},
        {2, "sub2.m3", "in.deep", "g4.m1"},
        {2, "S1::sub2.m3", "sub2.in.deep", "N::g4.m1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.idspec) + " " + c.m3);
        const std::string source =
            "struct S1 {\n struct {\n /* @member " + std::string(c.m3) + "\n Field text. */\n int m3;\n"
            " union {\n /* @member " + c.deep + "\n Deep text. */\n int deep;\n } in;\n } sub2;\n};\n"
            "namespace N {\nstruct {\n /* @member " + c.g + "\n Var field text. */\n int m1;\n} g4;\n}\n";
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, c_with(c.idspec), source);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
        for (const auto& [name, text] : {std::pair{"S1::sub2.m3", "Field text."},
                                         std::pair{"S1::sub2.in.deep", "Deep text."},
                                         std::pair{"N::g4.m1", "Var field text."}}) {
            const std::size_t at = r.atc.find("@hdline{" + std::string(name) + "}");
            ASSERT_NE(at, std::string::npos) << name << r.atc;
            EXPECT_NE(r.atc.substr(at, r.atc.find("@hdline{", at + 1) - at).find(text), std::string::npos)
                << name << r.atc;
        }
    }
}

// ---- Class blocks --------------------------------------------------------------------------

// The class filter is the class's own name: a block of it lists the members of every class
// of that name, the one documented by its own name in its namespace and an undocumented one
// with documented members; a full name lists that class's members only.
TEST(UnitHeads, ClassBlockByOwnNameListsEveryClassOfTheName) {
    struct Case {
        const char* cls;
        bool turn, spin;
    };
    const Case cases[] = {{"Gear", true, true}, {"b::Gear", false, true}};
    for (const int idspec : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(idspec) + " " + c.cls);
            const TextSetting set = c_with(idspec);
            const std::string source =
                "namespace a {\n/* @class" + set.head("Gear") + "\n   Gear a text. */\n"
                "class Gear {\npublic:\n  /* @method" + set.head("Gear::turn") + "\n     Turn text. */\n"
                "  void turn();\n};\n}\n"
                "namespace b {\nclass Gear {\npublic:\n  /* @method" + set.head("b::Gear::spin") +
                "\n     Spin text. */\n  void spin();\n};\n}\n";
            testsupport::TempDir dir;
            const Outcome r = run_project(dir, set,
                                      source, "@document <output=manual>\n@b_outclass<" +
                                                  std::string(c.cls) + ">\n@outfilter\n@e_outclass\n");
            EXPECT_EQ(error_lines(r.log).find("ERROR 1"), std::string::npos) << r.log;
            EXPECT_EQ(r.pages.find("Turn text.") != std::string::npos, c.turn) << r.pages;
            EXPECT_EQ(r.pages.find("Spin text.") != std::string::npos, c.spin) << r.pages;
        }
    }
    // The same in Pascal, each class in a unit of its own.
    const Case pascal_cases[] = {{"TGear", true, true}, {"b.TGear", false, true}};
    for (const int idspec : {0, 2}) {
        for (const Case& c : pascal_cases) {
            SCOPED_TRACE(std::string("Pascal ") + std::to_string(idspec) + " " + c.cls);
            const TextSetting set = pascal_with(idspec);
            const auto unit = [&](const std::string& name, const std::string& doc_class,
                                  const std::string& method, const std::string& text) {
                return "unit " + name + ";\ninterface\ntype\n" + doc_class + "  TGear = class\n  public\n" +
                       "    { @method" + set.head(name + ".TGear." + method) + "\n      " + text +
                       " }\n    procedure " + method + ";\n  end;\nimplementation\nprocedure TGear." +
                       method + ";\nbegin\nend;\nend.\n";
            };
            testsupport::TempDir dir;
            fs::create_directories(dir.file("p/src"));
            dir.write("p/src/b.pas", unit("b", "", "Spin", "Spin text."));
            const Outcome r = run_project(
                dir, set,
                unit("a", "  { @class" + set.head("TGear") + "\n    Gear a text. }\n", "Turn", "Turn text."),
                "@document <output=manual>\n@b_outclass<" + std::string(c.cls) +
                    ">\n@outfilter\n@e_outclass\n");
            EXPECT_EQ(error_lines(r.log).find("ERROR 1"), std::string::npos) << r.log;
            EXPECT_EQ(r.pages.find("Turn text.") != std::string::npos, c.turn) << r.pages;
            EXPECT_EQ(r.pages.find("Spin text.") != std::string::npos, c.spin) << r.pages;
        }
    }
}

// ---- Syntax errors -------------------------------------------------------------------------

// A syntax error names what the source holds there after the token's number, never an empty
// text.
void expect_no_empty_token_texts(const std::string& log) {
    static const std::regex empty("Syntax error with token: #[0-9]+ \"\"");
    EXPECT_FALSE(std::regex_search(log, empty)) << log;
    EXPECT_EQ(count(log, "Syntax error with token: \n"), 0) << log;
}

TEST(UnitHeads, SyntaxErrorsNameTheSourceText) {
    struct Case {
        TextSetting set;
        std::string source;
        const char* want;  // a line of the log
        int syntax_errors;
        int failed_codes;  // files whose code was given up on (ERROR 104)
    };
    const std::string pas_head = "unit a;\ninterface\n";
    const Case cases[] = {
        // A comment left open to the file's end is reported where it began, and only there:
        // the code it swallowed gives no error of its own.
        {pascal_with(2), pas_head + "procedure Run;\n{ @function Run\n  Runs.\nimplementation\n",
         "a.pas(4): ERROR: Comment not closed", 0, 0},
        {pascal_with(0), pas_head + "(* @function\n  Runs.\nprocedure Run;\n",
         "a.pas(3): ERROR: Comment not closed", 0, 0},
        {c_with(0), "int a;\n/* @function\n   Runs.\n", "a.h(2): ERROR: Comment not closed", 0, 0},
        {c_with(0), "namespace n {\n#define X /* open\n", "a.h(2): ERROR: Comment not closed", 0, 0},
        // Code the reader does not accept.
        {c_with(0), "int f(int a));\n", "a.h(1): ERROR 11: Syntax error with token: #41 \")\"", 1, 1},
        {pascal_with(0), pas_head + "var 5: Integer;\nimplementation\nend.\n",
         "a.pas(3): ERROR 11: Syntax error with token: #312 \"5\"", 1, 1},
        // A head the grammar cannot read: the error names where the head ends.
        {c_with(2), "/* @method A::\n   Text. */\nint x;\n",
         "ERROR 11: Syntax error with token: #358 \"end of the unit head\"", 1, 0},
        {c_with(2), "/* @method count Counts. */\nint count;\n",
         "a.h(1): ERROR 11: Syntax error with token: #342 \"end of comment\"", 1, 0},
        // A base list where none is read, and template arguments left open.
        {c_with(2), "/* @function a::: more\n   Text. */\nint a(void);\n",
         "a.h(1): ERROR 11: Syntax error with token: #353 \": more\"", 1, 0},
        {c_with(2), "/* @function lt< words\n   Text. */\nint lt(void);\n",
         "a.h(1): ERROR 11: Syntax error with token: #364 \"< words\"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.name() + "\n" + c.source);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir, c.set, c.source);
        expect_no_empty_token_texts(r.log);
        EXPECT_EQ(count(r.log, c.want), 1) << r.log;
        EXPECT_EQ(count(r.log, "ERROR 11:"), c.syntax_errors) << r.log;
        EXPECT_EQ(count(r.log, "ERROR 104"), c.failed_codes) << r.log;
        EXPECT_EQ(r.status, 1) << r.log;
    }
    // The text of a head that cannot be read is kept as the unit's text.
    testsupport::TempDir dir;
    const Outcome r = run_project(dir, c_with(2), "/* @method count Counts the words. */\nint count;\n");
    EXPECT_NE(r.pages.find("count Counts the words."), std::string::npos) << r.pages;
}

}  // namespace
