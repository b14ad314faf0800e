/*
 * Feeds small C++ and Pascal sources through the preprocessor and the parser, runs associate_units
 * over the tables they fill, and compares which text unit or comment each code element ended up
 * with. Text units are put in by hand at given source lines, before the code is parsed. The tables
 * and settings outlive a single case, so the loops that associate reset the tables before each
 * row. The CppSignature tests stand apart: they call the functions that turn a declaration into a
 * comparable text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ana/cppdecl.h"
#include "ana/paskw.h"
#include "baslen/gexception.h"
#include "pas_parse.h"
#include "ppre_scan.h"
#include "stagetables.h"

namespace {

class AssociateUnits : public StageTables {
protected:
    // A Pascal source through the preprocessor: the file that the parser reads.
    gSrcFile preprocess_pascal(const std::string& name, const std::string& source) {
        if (gPasKeywords.size() == 0)
            gPasKeywords.init();
        dir.write(name, source);
        const std::string in = dir.file(name), out = in + ".pre";
        ppre_scan pre(1024);
        pre.set_infile(gSrcFile(gPathstring(in)));
        pre.set_outfile(gSrcFile(gPathstring(out)));
        pre.reset();
        EXPECT_EQ(pre.lex(), 0);
        // The output must be closed before the parser opens it, or the end of the text might still
        // be in a buffer.
        pre.close_outfile();
        return gSrcFile(gPathstring(out), gPathstring(in));
    }
    void parse_pascal(const gSrcFile& file) {
        pas_parse parser(150);
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(file);
        parser.clearin();
        EXPECT_EQ(parser.parse(), 0) << capture.got;
    }
};

// A text unit for the cases: at a line of the source, with a name ("" for unnamed).
struct Unit {
    int line;
    const char* name;
};

struct Case {
    const char* what;
    const char* source;
    std::vector<Unit> units;
    std::vector<int> order, prio;
    int gen_unit;
    const char* want;
};

TEST_F(AssociateUnits, Placements) {
    // As the cases show, placements come in pairs, above the element and then on its line or after
    // it: 1 and 2 for plain comments, 3 and 4 for unnamed units, 5 and 6 for named ones. 7 and 8
    // look for a named unit in another file, of the same folder and of another folder.
    const std::vector<int> defaults_order{5, 6, 3, 4, 7, 8, 1, 2};
    // The zeros at the end switch off placements 1 and 2, the plain comments, since a priority of
    // 0 ends the list.
    const std::vector<int> defaults_prio{4, 4, 3, 3, 2, 1, 0, 0};
    // The take-over rows work out as follows. With order {3, 4} and priorities {2, 1}, x finds
    // nothing above it and takes the unit on its own line at 1. y then finds the same unit above
    // it at 2, which beats 1, so x loses it and is tried again without success. With priorities
    // {1, 1} y cannot beat x, and x keeps the unit.
    const Case cases[] = {
        {"default settings: a plain comment above a function is not taken",
         "/* plain */\nvoid f();\n", {}, defaults_order, defaults_prio, 11, "2 f: gen/1"},
        {"default settings: a named unit of the unqualified name anywhere above is taken",
         "/** f */\nint a;\n/* plain */\nvoid f();\n", {{1, "f"}}, defaults_order, defaults_prio,
         11, "2 a: - | 4 f: named@1/4"},
        {"the declaration on the comment's own line does not stand between",
         "int x; /* c */\nint y;\n", {}, {1}, {1}, 0, "1 x: - | 2 y: cmt@1/1"},
        {"the element on the comment's line takes it first, the next cannot take it over",
         "int x; /* c */\nint y;\n", {}, {2, 1}, {2, 1}, 0, "1 x: cmt@1/2 | 2 y: -"},
        {"a comment on the line after the element is never taken after it",
         "int x;\n/* c */\n", {}, {2}, {8}, 0, "1 x: -"},
        {"an unnamed unit on the line after the element is never taken after it",
         "int x;\n/** u */\n", {{2, ""}}, {4}, {8}, 0, "1 x: -"},
        {"a named unit on a later line is taken after it",
         "int x;\n/** x */\n", {{2, "x"}}, {6}, {1}, 0, "1 x: named@2/1"},
        {"an element between a comment and the element stops placement 1",
         "/* c */\nint x;\nint y;\n", {}, {1}, {1}, 0, "2 x: cmt@1/1 | 3 y: -"},
        {"a text unit between an unnamed unit and the element stops placement 3",
         "/** u */\n/** t */\nint x;\n", {{1, ""}, {2, "t"}}, {3}, {1}, 0, "3 x: -"},
        {"equal priority: the element processed first keeps the unit",
         "int x; /** u */\nint y;\n", {{1, ""}}, {3, 4}, {1, 1}, 0,
         "1 x: unnamed@1/1 | 2 y: -"},
        {"higher priority: the second takes it over, the first is associated again",
         "int x; /** u */\nint y;\n", {{1, ""}}, {3, 4}, {2, 1}, 0, "1 x: - | 2 y: unnamed@1/2"},
        {"the loser of a take-over may get a generated unit",
         "int x; /** u */\nint y;\n", {{1, ""}}, {3, 4}, {2, 1}, 128,
         "1 x: gen/1 | 2 y: unnamed@1/2"},
        {"the ninth entry of the order list is ignored",
         "int x; /* c */\n", {}, {9, 9, 9, 9, 9, 9, 9, 9, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0,
         "1 x: -"},
        {"the eighth entry is read; placements outside 1 to 8 are skipped",
         "int x; /* c */\n", {}, {9, 0, -1, 9, 9, 9, 9, 2}, {1, 1, 1, 1, 1, 1, 1, 1}, 0,
         "1 x: cmt@1/1"},
        {"a priority of 0 ends the list",
         "int x; /* c */\n", {}, {2, 2}, {0, 1}, 0, "1 x: -"},
        {"no settings: nothing is tried", "int x; /* c */\n", {}, {}, {}, 0, "1 x: -"},
        {"named units match by qualified name and by its tails at the separator",
         "namespace A { namespace B {\n/** A::f */\n/** B::g */\n/** A::h */\nvoid f();\n"
         "void g();\nvoid h();\n} }\n",
         {{2, "A::f"}, {3, "B::g"}, {4, "A::h"}}, {5}, {1}, 0,
         "5 A::B::f: - | 6 A::B::g: named@3/1 | 7 A::B::h: -"},
        {"names compare exactly", "/** F */\nvoid f();\n", {{1, "F"}}, {5}, {1}, 0, "2 f: -"},
        {"the first matching unit in line order is taken",
         "/** f */\n/** f */\nvoid f();\nvoid f(int);\n", {{1, "f"}, {2, "f"}}, {5}, {1}, 0,
         "3 f: named@1/1 | 4 f: named@2/1"},
        {"generated units follow the generation filter",
         "static void s();\nvoid f();\nextern int e;\nint v;\nclass C {\n void p();\n};\n", {},
         {}, {}, 2 + 128 + 8,
         "1 s: - | 2 f: gen/1 | 3 e: - | 4 v: gen/1 | 5 C: - | 6 C::p: -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        alloc(c.order, c.prio, c.gen_unit);
        gSrcFile f = preprocess("a.h", c.source);
        for (const Unit& u : c.units) {
            std::string name(u.name);
            // A name is split at its first "::", so "A::f" becomes the parts A and f. The element
            // A::B::f has the tails B::f and f; that is why the unit A::f does not fit it while
            // B::g fits A::B::g.
            std::size_t sep = name.find("::");
            if (sep == std::string::npos)
                text_unit(f, u.line, u.name);
            else
                decl_unit(f, u.line, {name.substr(0, sep).c_str(), name.substr(sep + 2).c_str()});
        }
        parse_code(f);
        associate_units();
        EXPECT_EQ(dump(), c.want);
    }
}

TEST_F(AssociateUnits, GenerationOptions) {
    const char* source =
        "static void s();\nextern int e;\nclass C {\n void p();\n static int m;\n};\n";
    struct Option {
        const char* key;
        const char* want;
    };
    for (const Option& o : {Option{"gen_static", "1 s: gen/1 | 2 e: - | 3 C: - | 4 C::p: - | 5 C::m: -"},
                            Option{"gen_extern", "1 s: - | 2 e: gen/1 | 3 C: - | 4 C::p: - | 5 C::m: -"},
                            Option{"gen_private", "1 s: - | 2 e: - | 3 C: - | 4 C::p: gen/1 | 5 C::m: gen/1"}}) {
        SCOPED_TRACE(o.key);
        reset_tables();
        // Methods, members, functions and variables may get units, classes not, so C shows "-" in
        // all rows. With the options off, static, extern and private elements are left out; the
        // option of the row lets back in just its own group. C::p and C::m are private because a
        // class starts that way.
        alloc({}, {}, 2 + 4 + 8 + 128);
        Qapp::options.submap("ana").submap("alloc")[o.key] = cat::make_valobj(true);
        front_end("a.h", source);
        associate_units();
        EXPECT_EQ(dump(), o.want);
        Qapp::options.submap("ana").submap("alloc")[o.key] = cat::make_valobj(false);
    }
}

// An element left out of its line is named only where the manual would have held it: a unit
// would be generated for it, or a named text unit documents it, and every class around it is
// in the manual (not a private nested struct while private members are not documented).
TEST_F(AssociateUnits, LeftOutElementsAreNamedWhereTheManualWouldHoldThem) {
    const char* source = "class C {\npublic:\n int a, b;\nprivate:\n double cx_, cy_, r_;\n"
                         " struct P {\n  int x, y;\n };\n};\n"
                         "int u, v;\nstatic int s, t;\nint n, m;\n\n";
    const std::string w = "WARNING: Only one declaration of a line is documented; left out: ";
    struct OCase {
        const char* what;
        int gen_unit;
        bool gen_private;
        std::vector<std::pair<int, const char*>> want;  // the elements named, at their lines
    } cases[] = {
        {"classes, members and variables generated, private ones not", 1 + 4 + 128, false,
         {{3, "C::a"}, {10, "u"}, {12, "n"}}},
        {"private members generated too", 1 + 4, true,
         {{3, "C::a"}, {5, "C::cx_"}, {5, "C::cy_"}, {7, "C::P::x"}, {12, "n"}}},
        {"classes not generated: their members are not in the manual", 4 + 128, false,
         {{10, "u"}, {12, "n"}}},
        {"nothing generated: only the element a named unit documents", 0, false, {{12, "n"}}},
    };
    for (const OCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        capture.got.clear();
        alloc({5}, {1}, c.gen_unit);
        Qapp::options.submap("ana").submap("alloc")["gen_private"] =
            cat::make_valobj(c.gen_private);
        gSrcFile f = preprocess("a.h", source);
        // This unit names n, which is not the documented name of its line; it makes n a warned
        // name even when gen_unit is 0.
        text_unit(f, 13, "n");
        parse_code(f);
        associate_units();
        std::string want;
        for (const auto& [line, name] : c.want)
            want += std::string(f.opath()) + "(" + std::to_string(line) + "): " + w + name + "\n";
        std::string got;
        // Cuts out each whole log line that holds the warning. For a hit in the first line rfind
        // gives npos, and adding 1 wraps it to 0, the start of the log. The step of one in the
        // loop keeps the search from finding the same hit again.
        for (std::size_t at = 0; (at = capture.got.find(w, at)) != std::string::npos; ++at) {
            const std::size_t from = capture.got.rfind('\n', at) + 1;
            got += capture.got.substr(from, capture.got.find('\n', at) + 1 - from);
        }
        EXPECT_EQ(got, want) << capture.got;
    }
    Qapp::options.submap("ana").submap("alloc")["gen_private"] = cat::make_valobj(false);
}

TEST_F(AssociateUnits, BodyOfADeclaredRoutineGetsNoGeneratedUnit) {
    default_alloc();
    front_end("a.h", "void f();\nvoid g();\n");
    g_code_elems.begin()->value->rbegin()->second->set_declared_elsewhere();
    associate_units();
    EXPECT_EQ(dump(), "1 f: gen/1 | 2 g: -");
}

// A member defined outside its class, in a source read before or after the header: the
// definition makes no second element. Where it holds the text and the declaration does not,
// it is the one element; overloads are told apart by their parameter types and qualifiers;
// a definition of a member the class does not declare and a free function stay as they were.
TEST_F(AssociateUnits, MemberDefinedOutsideItsClassIsOneElement) {
    const char* header =
        "namespace ns {\nclass Cache {\npublic:\n/** u */\n bool put(int key, const char *v = 0);\n"
        " bool put(int key, double v);\n int get(int k) const;\n int get(int k);\n Cache();\n"
        " ~Cache();\n bool operator==(const Cache &o) const;\n};\n}\n";
    const char* source =
        "bool ns::Cache::put(int k, const char *value) { return true; }\n/** u */\n"
        "bool ns::Cache::put(int k, double) { return true; }\nnamespace ns {\n"
        "int Cache::get(int) const { return 0; }\n/** u */\nint Cache::get(int k) { return k; }\n"
        "Cache::Cache() { }\nCache::~Cache() { }\n"
        "bool Cache::operator==(const Cache &) const { return true; }\nvoid Cache::other() { }\n}\n"
        "int free_fn(int a) { return a; }\n";
    for (const bool source_first : {false, true}) {
        SCOPED_TRACE(source_first ? "source first" : "header first");
        reset_tables();
        default_alloc();
        const auto read = [&](const char* name, const char* text, std::vector<int> units) {
            gSrcFile f = preprocess(name, text);
            for (const int line : units)
                text_unit(f, line, "");
            parse_code(f);
        };
        if (source_first)
            read("a.cpp", source, {2, 6});
        read("a.h", header, {4});
        if (!source_first)
            read("a.cpp", source, {2, 6});
        associate_units();
        std::vector<std::string> lines;
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f)
            for (const auto& [line, e] : *f->value)
                lines.push_back(std::string(e->loc().file().opath().file_name()) + ":" +
                                (line < 10 ? "0" : "") + std::to_string(line) + " " +
                                std::string(e->qualified_name()) + ": " + StageTables::got(e) + "\n");
        // Sorting makes the list independent of the order in which the files were read, and the 0
        // put before one-digit lines keeps 09 ahead of 10.
        std::sort(lines.begin(), lines.end());
        std::string got;
        for (const std::string& l : lines)
            got += l;
        // Of each pair of declaration and definition exactly one line has a unit. Cache::other is
        // not declared in the class and free_fn belongs to none, so both stand alone and get
        // generated units.
        EXPECT_EQ(got,
                  "a.cpp:01 ns::Cache::put: -\n"
                  "a.cpp:03 ns::Cache::put: unnamed@2/3\n"
                  "a.cpp:05 ns::Cache::get: -\n"
                  "a.cpp:07 ns::Cache::get: unnamed@6/3\n"
                  "a.cpp:08 ns::Cache::Cache: -\n"
                  "a.cpp:09 ns::Cache::~Cache: -\n"
                  "a.cpp:10 ns::Cache::operator==: -\n"
                  "a.cpp:11 ns::Cache::other: gen/1\n"
                  "a.cpp:13 free_fn: gen/1\n"
                  "a.h:02 ns::Cache: gen/1\n"
                  "a.h:05 ns::Cache::put: unnamed@4/3\n"
                  "a.h:06 ns::Cache::put: -\n"
                  "a.h:07 ns::Cache::get: gen/1\n"
                  "a.h:08 ns::Cache::get: -\n"
                  "a.h:09 ns::Cache::Cache: gen/1\n"
                  "a.h:10 ns::Cache::~Cache: gen/1\n"
                  "a.h:11 ns::Cache::operator==: gen/1\n");
    }
}

// The parameter types and qualifiers that tell overloads apart, whatever the names, defaults
// and blanks.
TEST(CppSignature, ParameterTypesAndQualifiers) {
    struct Signature {
        const char* text;
        const char* name;
        const char* want;
    };
    // The first two rows give the same text although they differ in the default value, the
    // parameter name, the blanks and the class before the name. (void) equals an empty list, a
    // constructor's initializers and override are dropped, and a text without a parameter list
    // gives "?".
    const Signature cases[] = {
        {"bool put(int key, const char *v = 0) const;", "put", "(int,const char*) const"},
        {"bool Cache::put(int k, const char* value) const;", "put", "(int,const char*) const"},
        {"int get(void);", "get", "()"},
        {"int get() &&;", "get", "() &&"},
        {"std::map<int, T> m(const std::string &s, unsigned long, struct tm *t) volatile;", "m",
         "(const std::string&,unsigned long,tm*) volatile"},
        {"Cache::Cache(int n) : x(n);", "Cache", "(int)"},
        {"Cache::~Cache();", "~Cache", "()"},
        {"bool operator==(const Cache &o) const;", "operator==", "(const Cache&) const"},
        {"void operator()(int a) const;", "operator()", "(int) const"},
        {"virtual int f(Foo) override;", "f", "(Foo)"},
        {"int count;", "count", "?"},
        // Qualifiers as a set on their level, the parameter's own left out.
        {"int f(V const &v, const volatile int *const p, int volatile const x);", "f",
         "(const V&,const volatile int*,int)"},
        {"int m(char *const names[], char const *const *list);", "m", "(char*const*,const char*const*)"},
        // Elaborating keywords and a leading "::" left out, names at every depth too.
        {"int g(struct ::n::W *w, enum E e, typename T::type t);", "g", "(n::W*,E,T::type)"},
        {"int cb(void (*fn)(int item, void (*inner)(char *const c)), int (&a)[4]);", "cb",
         "(void(*)(int,void(*)(char*)),int(&)[4])"},
    };
    for (const Signature& c : cases)
        EXPECT_EQ(cpp_signature(c.text, c.name), c.want) << c.text;
}

// With a resolver, names are what it finds (a typedef its type, a name found through the
// scopes), and a parameter with a name it does not find is not certain.
TEST(CppSignature, NamesAsTheResolverFindsThem) {
    // Stands in for a scope look-up. A known name returns its resolved type and leaves sure as it
    // was; an unknown one sets sure to false and returns its last part, so std::string comes out
    // as string.
    const gCppNameResolver resolve = [](const std::string& name, bool& sure) -> std::string {
        if (name == "tick_t")
            return "unsigned int";
        if (name == "Cap" || name == "Canvas::Cap")
            return "Canvas::Cap";
        if (name == "cb_t")
            return "void(*)(int)";
        if (name == "length_type")
            return "int";
        sure = false;
        const std::size_t last = name.rfind("::");
        return last == std::string::npos ? name : name.substr(last + 2);
    };
    struct Resolved {
        const char* text;
        const char* want;
        // One flag for each parameter, in order; false when some name inside it was not found, so
        // a std::vector<tick_t> is uncertain although tick_t is known.
        std::vector<bool> certain;
    };
    const Resolved cases[] = {
        {"int f(tick_t t, const Cap &c);", "(unsigned int,const Canvas::Cap&)", {true, true}},
        {"int f(unsigned t, Canvas::Cap const &);", "(unsigned int,const Canvas::Cap&)", {true, true}},
        {"int f(const std::vector<tick_t> &v, std::string s);", "(const vector<unsigned int>&,string)",
         {false, false}},
        {"int f(const cb_t fn, void (*const other)(int x));", "(void(*)(int),void(*)(int))", {true, true}},
        // A member type named through the qualifier of the name, or its innermost parts, is the
        // class's own; through another template-id it is not found.
        {"T &vec<2, T, Q>::f(typename vec<2, T, Q>::length_type i);", "(int)", {true}},
        {"void n::A<T>::B<U>::f(typename n::A<T>::B<U>::length_type i, const typename B<U>::length_type *j);",
         "(int,const int*)", {true, true}},
        {"void vec<2, T, Q>::f(typename vec<3, T, Q>::length_type i, typename x::vec<2, T, Q>::length_type j);",
         "(vec<3,T,Q>::length_type,x::vec<2,T,Q>::length_type)", {false, false}},
    };
    for (const Resolved& c : cases) {
        const gCppSignature sig = cpp_parameters(c.text, "f", &resolve);
        EXPECT_EQ(sig.text(), c.want) << c.text;
        EXPECT_EQ(sig.certain, c.certain) << c.text;
    }
}

// A template's parameters by their place and kind: the heads in the form a compiler compares
// them (a type, a pack, a template, a value by its type, which may name a parameter before it),
// each name standing for its place, the heads counted down to the innermost.
TEST(CppSignature, TemplateParametersByPlaceAndKind) {
    const gCppNameResolver resolve = [](const std::string& name, bool& sure) -> std::string {
        if (name == "length_t")
            return "int";
        sure = false;
        return name;
    };
    struct Heads {
        const char* text;
        // The number given to the outermost head; each further head inward counts one less. With 2
        // and two heads, Ts gets __tparm_2_0 and C gets __tparm_1_0.
        std::size_t first_head;
        const char* form;
        std::vector<std::pair<std::string, std::string>> names;
        bool certain;
    };
    // In the third row T is place 0, so v, whose type is T, appears as __tparm_0_0 and w as
    // __tparm_0_0::type. L loses its own const and length_t turns into int. The default 3 in the
    // first row leaves no trace in the form.
    const Heads cases[] = {
        {"template<class T, int N = 3> void f(T a);", 0, "template<typename,int>",
         {{"T", "__tparm_0_0"}, {"N", "__tparm_0_1"}}, true},
        {"template <typename... Ts> template <template <class> class C, class> void g();", 2,
         "template<typename...>template<template<typename>class,typename>",
         {{"Ts", "__tparm_2_0"}, {"C", "__tparm_1_0"}}, true},
        {"template<class T, T v, typename T::type w, const length_t L> int h();", 0,
         "template<typename,__tparm_0_0,__tparm_0_0::type,int>",
         {{"T", "__tparm_0_0"}, {"v", "__tparm_0_1"}, {"w", "__tparm_0_2"}, {"L", "__tparm_0_3"}}, true},
        {"template<std::size_t N> int h();", 0, "template<std::size_t>", {{"N", "__tparm_0_0"}}, false},
        {"template<> int h<char>();", 0, "template<>", {}, true},
        {"int h();", 0, "", {}, true},
    };
    for (const Heads& c : cases) {
        const gCppTemplateParams params = cpp_template_params(c.text, c.first_head, &resolve);
        EXPECT_EQ(params.form, c.form) << c.text;
        EXPECT_EQ(params.names, c.names) << c.text;
        EXPECT_EQ(params.certain, c.certain) << c.text;
    }
}

TEST_F(AssociateUnits, PascalRoutinesGetOneGeneratedUnitEachAndPrivateOnesNone) {
    default_alloc();
    parse_pascal(preprocess_pascal("u.pas",
                                   "unit U;\ninterface\ntype T = class\nprivate\n procedure Hidden;\npublic\n"
                                   " procedure Shown;\nend;\nprocedure P;\nimplementation\n"
                                   "procedure T.Hidden;\nbegin end;\nprocedure T.Shown;\nbegin end;\n"
                                   "procedure P;\nbegin end;\nend.\n"));
    associate_units();
    EXPECT_EQ(dump(), "1 U: - | 3 U.T: gen/1 | 5 U.T.Hidden: - | 7 U.T.Shown: gen/1 | "
                      "9 U.P: gen/1 | 11 U.T.Hidden: - | 13 U.T.Shown: - | 15 U.P: -");
}

// A Pascal body whose declaration has no text of its own, where a unit documents the body (in
// a class or in the interface part): the body is the one element, with no textless unit for
// the declaration.
TEST_F(AssociateUnits, PascalBodyWithTheTextIsTheOneElement) {
    default_alloc();
    const gSrcFile file = preprocess_pascal(
        "u.pas", "unit U;\ninterface\ntype T = class\npublic\n procedure Shown;\n procedure Plain;\nend;\n"
                 "function F(X: Integer): Integer;\nimplementation\n{ x }\nprocedure T.Shown;\nbegin end;\n"
                 "procedure T.Plain;\nbegin end;\n{ x }\nfunction F(X: Integer): Integer;\nbegin end;\nend.\n");
    text_unit(file, 10, "");
    text_unit(file, 15, "");
    parse_pascal(file);
    associate_units();
    EXPECT_EQ(dump(), "1 U: - | 3 U.T: gen/1 | 5 U.T.Shown: - | 6 U.T.Plain: gen/1 | 8 U.F: - | "
                      "11 U.T.Shown: unnamed@10/3 | 13 U.T.Plain: - | 16 U.F: unnamed@15/3");
}

TEST_F(AssociateUnits, FunctionOfAKnownClassBecomesAMethod) {
    alloc({}, {}, 2);
    front_end("a.h", "class C {\npublic:\n void f();\n int v;\n};\nvoid C::f() {}\nint C::v;\n"
                     "void D::g() {}\n");
    associate_units();
    // Only D::g stays a function, so it alone gets a unit under gen_unit = 2.
    EXPECT_EQ(dump(), "1 C: - | 3 C::f: - | 4 C::v: - | 6 C::f: - | 7 C::v: - | 8 D::g: gen/1");
    std::string kinds;
    for (const auto& [line, e] : *g_code_elems.begin()->value)
        kinds += std::to_string(e->kind()) + " ";
    EXPECT_EQ(kinds, "1 8 4 8 4 2 ");
}

TEST_F(AssociateUnits, QualifiedNameInAnotherFileOrFolder) {
    struct QCase {
        const char* what;
        int placement;
        const char* unit_file;
        const char* want;
    };
    // File names are case-sensitive: a path that differs only in case is another file.
    const QCase cases[] = {
        {"7: a unit of the element's own file is skipped", 7, "src/a.h", "2 N::f: -"},
        {"7: a file whose name differs only in case is another file", 7, "src/A.h",
         "2 N::f: other@A.h:4/1"},
        {"7: another file of the same folder", 7, "src/b.h", "2 N::f: other@b.h:4/1"},
        {"8: another file of the same folder is skipped", 8, "src/b.h", "2 N::f: -"},
        {"8: a folder whose name differs only in case is another folder", 8, "Src/a.h",
         "2 N::f: other@a.h:4/1"},
        {"8: another folder", 8, "doc/f.txt", "2 N::f: other@f.txt:4/1"},
    };
    for (const QCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_tables();
        alloc({c.placement}, {1});
        gSrcFile f = preprocess("src/a.h", "namespace N {\nvoid f();\n}\n");
        std::string other = dir.file(c.unit_file);
        gSrcFile g = other == std::string(f.opath()) ? f : preprocess(c.unit_file, "\n\n\n/** */\n");
        decl_unit(g, 4, {"N", "f"});
        parse_code(f);
        associate_units();
        EXPECT_EQ(dump(), c.want);
    }
}

TEST_F(AssociateUnits, TheUnitsOfANameAreTriedInOrder) {
    alloc({7}, {1});
    gSrcFile f = preprocess("a.h", "void f();\nvoid f(int);\nvoid f(char);\n");
    gSrcFile g = preprocess("b.h", "/** */\n/** */\n");
    decl_unit(g, 1, {"f"});
    decl_unit(g, 2, {"f"});
    parse_code(f);
    associate_units();
    // Each f takes the first unit still free: at equal priority 1 a later element cannot take one
    // away, so the third finds both units gone.
    EXPECT_EQ(dump(), "1 f: other@b.h:1/1 | 2 f: other@b.h:2/1 | 3 f: -");
}

// Look-ups far apart in one file and then in another: the nearest unit is found wherever the
// look-up before it left off.
TEST_F(AssociateUnits, NearestUnitAfterLongGapsAndAcrossFiles) {
    alloc({3, 4}, {1, 1});
    gSrcFile f = preprocess("a.h", "int x;\n" + std::string(40, '\n') + "int y;\n");
    gSrcFile g = preprocess("b.h", "int z; /** u */\n");
    for (int line = 2; line <= 41; ++line)
        text_unit(f, line, "");
    text_unit(g, 1, "");
    parse_code(f);
    parse_code(g);
    associate_units();
    EXPECT_EQ(dump(), "1 x: - | 42 y: unnamed@41/1 | 1 z: unnamed@1/1");
}

TEST_F(AssociateUnits, ProgressText) {
    default_alloc();
    front_end("a.h", "int a;\nint b;\nint c;\nint d;\nint e;\n");
    associate_units();
    const std::string text = "Associating code elements and text units...";
    // Five elements make steps of 20%. The percentages go to the status output alone; the log gets
    // the message once.
    EXPECT_EQ(statuses, (std::vector<std::string>{text, text + " 20%", text + " 40%",
                                                  text + " 60%", text + " 80%",
                                                  text + " 100%"}));
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n");
}

TEST_F(AssociateUnits, NoCodeElementsOnlyTheStatusMessage) {
    default_alloc();
    associate_units();
    const std::string text = "Associating code elements and text units...";
    EXPECT_EQ(statuses, std::vector<std::string>{text});
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n");
}

TEST_F(AssociateUnits, UserBreakEndsTheStage) {
    default_alloc();
    gSrcFile f = preprocess("a.h", "/** */\nint a;\n");
    text_unit(f, 1, "a");
    parse_code(f);
    // The flag is process-wide and must be cleared before later tests run. EXPECT_THROW lets the
    // test go on after a failure, so the reset is reached in that case as well.
    Qapp::user_break = true;
    EXPECT_THROW(associate_units(), gExcUserBreak);
    Qapp::user_break = false;
    EXPECT_EQ(dump(), "2 a: -");
}

// Every element takes over the unit of the element before it, whose new association takes
// over the unit of the one before it, and so on down to the first element: a chain as long
// as the file, which must not need a stack as deep.
TEST_F(AssociateUnits, LongTakeOverChain) {
    const int n = 50000;
    std::string source;
    for (int i = 1; i <= n; ++i)
        source += "int x" + std::to_string(i) + "; /** */\n";
    source += "int z;\n";
    // Placement 4 goes first at priority 1, so x1 to x50000 at first hold the unit on their own
    // line. z has none there and takes unit 50000 through placement 3 at priority 2; x50000 loses
    // it and takes 49999 from the element before, and so on until x2 holds unit 1 and x1 is left
    // with nothing.
    alloc({4, 3}, {1, 2});
    gSrcFile f = preprocess("a.h", source);
    for (int i = 1; i <= n; ++i)
        text_unit(f, i, "");
    parse_code(f);
    associate_units();
    auto lines = g_code_elems.file_map(gString(f.opath()));
    // ASSERT stops the test here, since the lines below would use a null map or look up lines it
    // does not hold.
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), std::size_t(n + 1));
    EXPECT_EQ(got(lines->at(1)), "-");
    EXPECT_EQ(got(lines->at(2)), "unnamed@1/2");
    EXPECT_EQ(got(lines->at(n)), "unnamed@" + std::to_string(n - 1) + "/2");
    EXPECT_EQ(got(lines->at(n + 1)), "unnamed@" + std::to_string(n) + "/2");
}

}  // namespace
