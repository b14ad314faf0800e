// Whole runs over declarations as real code writes them: each member documented under its own
// class, and every declaration that one line leaves out of the manual named in a warning.
// QL_QLRUN names another qlrun to drive (to try the tests against an older build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;


struct Analysis {
    int status = -1;
    std::string log;
    std::string atc;
    std::string src;  // the source folder
};

// An analysis of the given sources with the example's settings, every kind of declaration
// generated (private members as gen_private says) and the starter script of a new project;
// with doc_2star, "/**" comments are text units of their own as well, with doc_3slash "///".
Analysis analyse(const testsupport::TempDir& dir, const std::map<std::string, std::string>& sources,
            bool gen_private = false, bool miss_warn = true, bool doc_2star = false,
            bool comment_after = false, bool doc_3slash = false,
            const wholerun::QlpEdits& extra = {}) {
    std::string qlp = wholerun::example_qlp();
    wholerun::QlpEdits edits = {{"gen_unit= 11;", "gen_unit= 511;"},
                                {"files= \"*.h;*.pas\";", "files= \"*\";"}};
    if (gen_private)
        edits.push_back({"gen_private= false;", "gen_private= true;"});
    if (!miss_warn)
        edits.push_back({"miss_warn= true;", "miss_warn= false;"});
    if (doc_2star)
        edits = wholerun::qlp_edits({edits, wholerun::two_star_units});
    if (comment_after)
        edits = wholerun::qlp_edits({edits, wholerun::comment_after_ranked});
    if (doc_3slash)
        edits = wholerun::qlp_edits({edits, wholerun::three_slash_units});
    edits = wholerun::qlp_edits({edits, extra});
    Analysis r;
    EXPECT_TRUE(wholerun::edit_qlp(qlp, edits));
    const std::string project =
        wholerun::small_project(dir, qlp, sources, wholerun::starter_script());
    wholerun::QlRun run(dir);
    r.status = run.run({project});
    r.log = run.log;
    r.atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    r.src = dir.file("p/src");
    return r;
}

// The text of the master from the heading of unit `from` to the next heading of a class
// in `classes` (or the end).
std::string class_part(const std::string& atc, const std::string& from,
                       std::initializer_list<const char*> classes) {
    const std::size_t at = atc.find("@hdline{" + from + "}");
    if (at == std::string::npos)
        return std::string();
    std::size_t end = atc.size();
    for (const char* c : classes) {
        const std::size_t next = atc.find("@hdline{" + std::string(c) + "}", at + 1);
        if (next != std::string::npos && next < end)
            end = next;
    }
    return atc.substr(at, end - at);
}

// A whole run that told nothing: each of texts once in the master, no warning and no error.
void expect_each_once_and_quiet(const Analysis& r, const std::vector<const char*>& texts) {
    EXPECT_EQ(r.status, 0) << r.log;
    for (const char* text : texts)
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
}

// Two classes of one short name in different scopes each list their own members only.
TEST(DeclPlace, SameNamedClassesListTheirOwnMembers) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"a.h",
               "namespace A {\nclass C {\npublic:\n    void f();\n};\n}\n"
               "namespace B {\nclass C {\npublic:\n    void g();\n};\n}\n"},
              {"one.pas",
               "unit One;\ninterface\ntype\n  TItem = class\n    procedure Load;\n  end;\n"
               "implementation\nprocedure TItem.Load;\nbegin end;\nend.\n"},
              {"two.pas",
               "unit Two;\ninterface\ntype\n  TItem = class\n    procedure Save;\n  end;\n"
               "implementation\nprocedure TItem.Save;\nbegin end;\nend.\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    for (const char* member :
         {"@hdline{A::C::f}", "@hdline{B::C::g}", "@hdline{One.TItem.Load}",
          "@hdline{Two.TItem.Save}"})
        EXPECT_EQ(count(r.atc, member), 1) << member << "\n" << r.atc;
    const auto classes = {"A::C", "B::C", "One.TItem", "Two.TItem"};
    EXPECT_EQ(count(class_part(r.atc, "B::C", classes), "@hdline{B::C::g}"), 1) << r.atc;
    EXPECT_EQ(count(class_part(r.atc, "B::C", classes), "A::C::f"), 0) << r.atc;
    EXPECT_EQ(count(class_part(r.atc, "Two.TItem", classes), "@hdline{Two.TItem.Save}"), 1)
        << r.atc;
    EXPECT_EQ(count(class_part(r.atc, "Two.TItem", classes), "One.TItem.Load"), 0) << r.atc;
}

const std::string left_out = ": WARNING: Only one declaration of a line is documented; left out: ";

// A struct written on one line is documented as the struct; its members, left out, are named.
TEST(DeclPlace, StructOnOneLineKeepsTheStructAndNamesItsMembers) {
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"p.h", "struct P { int x; int y; };\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.atc, "@hdline{P}"), 1) << r.atc;
    const std::string at = r.src + "/p.h(1)";
    EXPECT_EQ(count(r.log, at + left_out + "P::x\n"), 1) << r.log;
    EXPECT_EQ(count(r.log, at + left_out + "P::y\n"), 1) << r.log;
    EXPECT_EQ(count(r.log, left_out), 2) << r.log;
}

// Only a declaration that would be in the manual is named when its line leaves it out: a
// private member is not while private members are not documented. Names of a Pascal list
// that stand on lines of their own are each documented.
TEST(DeclPlace, LeftOutDeclarationsAreNamedWhereTheManualWouldHoldThem) {
    const std::map<std::string, std::string> sources{
        {"c.h",
         "class Circle {\npublic:\n    double x, y;\nprivate:\n    double cx_, cy_, r_;\n};\n"},
        {"units.pas",
         "unit Units;\ninterface\nvar\n  Metre,\n  Inch,\n  Foot: Integer;\n"
         "  Gram, Ounce: Integer;\nimplementation\nend.\n"}};
    for (bool gen_private : {false, true}) {
        SCOPED_TRACE(gen_private ? "private members documented" : "private members left out");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, sources, gen_private);
        EXPECT_EQ(r.status, 0) << r.log;
        const std::string header = r.src + "/c.h(", unit = r.src + "/units.pas(";
        EXPECT_EQ(count(r.log, header + "3)" + left_out + "Circle::x\n"), 1) << r.log;
        EXPECT_EQ(count(r.log, header + "5)" + left_out + "Circle::cx_\n"), gen_private ? 1 : 0)
            << r.log;
        EXPECT_EQ(count(r.log, unit + "7)" + left_out + "Units.Gram\n"), 1) << r.log;
        EXPECT_EQ(count(r.log, left_out), gen_private ? 4 : 2) << r.log;
        for (const char* name : {"Units.Metre", "Units.Inch", "Units.Foot", "Units.Ounce"})
            EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name) + "}"), 1) << name;
    }
}

}  // namespace

// gtk-doc comments whose parameter lines start with a unit keyword of the project ("@c: char
// to validate", "@c" the example's class keyword, which reads no name): a unit that no code
// element names is reported once at its place as a unit without one and keeps its text as an
// unnamed unit; a class of an empty name lists nothing. The report does not hang on the
// warnings about units without code element.
TEST(DeclPlace, UnitsWithoutANameKeepTheirTextAndListNothing) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"chars.h",
               "/**\n * xmlIsChar:\n * @c: char to validate\n *\n * Returns true if valid.\n */\n"
               "int xmlIsChar(int c);\n\n"
               "/**\n * xmlIsBlank:\n * @c: char to test\n */\n/**\n * @c: another\n */\n"
               "int xmlIsBlank(int c);\n\nint plain(int x);\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    const std::string no_element = ": WARNING 430: There is no code element associated with "
                                   "this text unit: an unnamed class unit\n";
    EXPECT_EQ(count(r.log, r.src + "/chars.h(11)" + no_element), 1) << r.log;
    EXPECT_EQ(count(r.log, "WARNING 430"), 1) << r.log;
    EXPECT_EQ(count(r.log, "WARNING 420"), 0) << r.log;
    // The unnamed class with its text and without a heading, and no member under it.
    EXPECT_EQ(count(r.atc, "@hdline{}"), 0) << r.atc;
    const std::size_t at = r.atc.find("char to test");
    ASSERT_NE(at, std::string::npos) << r.atc;
    const std::size_t head = r.atc.rfind("\n@unit<", at);
    ASSERT_NE(head, std::string::npos) << r.atc;
    EXPECT_EQ(r.atc.substr(head, at - head).find("@hdline"), std::string::npos) << r.atc;
    EXPECT_EQ(r.atc.find("@unit<3>"), std::string::npos) << r.atc;
    for (const char* name : {"xmlIsChar", "xmlIsBlank", "plain"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name) + "}"), 1) << name << r.atc;
    testsupport::TempDir quiet;
    const Analysis q = analyse(quiet, {{"chars.h", "/**\n * @c: char to validate\n */\n"}},
                               false, false);
    // Without warnings for units without code element the unit is kept all the same.
    EXPECT_NE(q.atc.find("char to validate"), std::string::npos) << q.atc;
    EXPECT_EQ(count(q.log, "WARNING"), 0) << q.log;
}

// A method's and a member's unit that nothing names belong to no class: they keep their text
// with the free functions and variables, one message each, and the "/**" that opens their
// comment on a line of its own is no unit of its own.
TEST(DeclPlace, MethodAndMemberUnitsWithoutANameKeepTheirText) {
    for (const bool doc_2star : {false, true}) {
        SCOPED_TRACE(doc_2star ? "/** units" : "keyword units");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"m.h", "int f(void);\n\n/**\n * @m: Words of a method\n"
                                                 " * @member: Words of a member\n */\n"}},
                                   false, true, doc_2star);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.atc, "Words of a method"), 1) << r.atc;
        EXPECT_EQ(count(r.atc, "Words of a member"), 1) << r.atc;
        const std::string no_element =
            ": WARNING 430: There is no code element associated with this text unit: an unnamed ";
        EXPECT_EQ(count(r.log, r.src + "/m.h(4)" + no_element + "method unit\n"), 1) << r.log;
        EXPECT_EQ(count(r.log, r.src + "/m.h(5)" + no_element + "member unit\n"), 1) << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), 2) << r.log;
    }
}

// Delphi's operators of a record are its members, documented as a class's are; the record,
// documented as a type, keeps its unit.
TEST(DeclPlace, OperatorsOfARecordAreItsMembers) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"v.pas", "unit v;\ninterface\ntype\n"
                        "{ @type TVec\n  A vector. }\n"
                        "  TVec = record\n    X, Y: Integer;\n"
                        "    { @method Add\n      Adds two vectors. }\n"
                        "    class operator Add(const A, B: TVec): TVec;\n"
                        "    { @method operator=\n      Compares two vectors. }\n"
                        "    class operator =(const A, B: TVec): Boolean;\n"
                        "  end;\nimplementation\nend.\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    for (const auto& [name, text] : std::map<std::string, std::string>{
             {"v.TVec", "A vector."}, {"v.TVec.Add", "Adds two vectors."}, {"v.TVec.operator=", "Compares two vectors."}}) {
        const std::size_t at = r.atc.find("@hdline{" + name + "}");
        ASSERT_NE(at, std::string::npos) << name << r.atc;
        EXPECT_NE(r.atc.substr(at, r.atc.find("@end", at) - at).find(text), std::string::npos) << name << r.atc;
    }
}

// The forms of real C headers: zlib's prototype macro and libxml2's format attribute keep the
// function's name, and the members of a struct in an extern "C" block get no linkage.
TEST(DeclPlace, MacrosAfterDeclaratorsAndLinkageBlocksOfCHeaders) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"z.h",
               "#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
               "ZEXTERN int ZEXPORT deflate OF((z_streamp strm, int flush));\n"
               "int gzprintf Z_ARG((gzFile file, const char *format, ...));\n"
               "XMLPUBFUN int xmlStrPrintf(char *buf, const char *msg, ...) "
               "LIBXML_ATTR_FORMAT(2,3);\n"
               "struct node {\n    int type;\n};\n"
               "#ifdef __cplusplus\n}\n#endif\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    for (const char* name : {"deflate", "gzprintf", "xmlStrPrintf", "node", "node::type"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name) + "}"), 1) << name << r.atc;
    for (const char* macro : {"@hdline{OF}", "@hdline{Z_ARG}", "@hdline{LIBXML_ATTR_FORMAT}",
                              "extern \"C\" int type"})
        EXPECT_EQ(count(r.atc, macro), 0) << macro << r.atc;
}

// The C header forms of real libraries: a calling convention between "*" and the name (SDL,
// libxml2), a macro around a pointer declarator (libgit2), a macro without a semicolon before
// a forward declaration, a literal operator; each declared name documented under its own name
// and none under a macro's, and the file read to its end.
TEST(DeclPlace, MacrosAroundNamesOfRealHeaders) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"api.h",
               "/* @function\n   Error text. */\n"
               "extern DECLSPEC const char *SDLCALL SDL_GetError(void);\n"
               "/* @function\n   Copy text. */\n"
               "XMLPUBFUN xmlChar * XMLCALL xmlStrdup(const xmlChar *cur);\n"
               "/* @function\n   Ref text. */\n"
               "int & API_CONV ref_of(int k);\n"
               "struct alloc {\n    /* @method\n       Free text. */\n"
               "    void (*GIT_CALLBACK(gfree))(void *p);\n};\n"
               "MY_BEGIN_DECLS\n/* @class\n   Time text. */\nstruct timeval;\n"
               "/* @function\n   Km text. */\nlong double operator\"\"_km(long double v);\n"
               "/* @function\n   Last text. */\nint last_of(void);\n"}});
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    for (const char* name : {"SDL_GetError}", "xmlStrdup}", "ref_of}", "alloc::gfree}",
                             "operator\"\"_km}", "last_of}"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name)), 1) << name << r.atc;
    for (const char* text : {"Error text.", "Copy text.", "Ref text.", "Free text.", "Km text.",
                             "Last text."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    for (const char* macro : {"SDLCALL}", "XMLCALL}", "API_CONV}", "GIT_CALLBACK}", "MY_BEGIN_DECLS}"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(macro)), 0) << macro << r.atc;
}

// A comment before "typedef struct {" documents the struct, as one before a struct with a
// name does, also where its fields have comments of their own (libgit2's form); the fields of
// an unnamed struct inside another are told apart by their path.
TEST(DeclPlace, CommentBeforeATypedefStructDocumentsTheStruct) {
    for (const bool doc_2star : {false, true}) {
        SCOPED_TRACE(doc_2star ? "/** comments" : "/* @class");
        testsupport::TempDir dir;
        const std::string head = doc_2star ? "/** " : "/* @class\n   ";
        const std::string field = doc_2star ? "    /** " : "    /* @member\n       ";
        const Analysis r = analyse(
            dir,
            {{"point.h", head + "A point. */\ntypedef struct {\n" + field + "Across. */\n"
                             "    int x;\n" + field + "Down. */\n    int y;\n} point_t;\n"
                             "struct parser {\n    struct {\n" + field + "Buffer start. */\n"
                             "        char *start;\n    } buffer;\n    struct {\n" + field +
                             "Raw start. */\n        char *start;\n    } raw;\n};\n"}},
            false, true, doc_2star);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const char* bad : {"DOC ERROR", "WARNING 420", "WARNING 430", "ERROR"})
            EXPECT_EQ(count(r.log, bad), 0) << bad << r.log;
        EXPECT_NE(class_part(r.atc, "point_t", {"point_t::x"}).find("A point."), std::string::npos)
            << r.atc;
        for (const char* name : {"point_t::x}", "point_t::y}", "parser::buffer.start}",
                                 "parser::raw.start}"})
            EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name)), 1) << name << r.atc;
        for (const char* text : {"Across.", "Down.", "Buffer start.", "Raw start."})
            EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
        EXPECT_EQ(count(r.atc, "@hdline{parser::start}"), 0) << r.atc;
    }
}

namespace {

// Each unit named once in the master, holding its text, which stands in no other unit.
void expect_own_texts(const std::string& atc,
                      std::initializer_list<std::pair<const char*, const char*>> units) {
    for (const auto& [name, text] : units) {
        const std::string head = "@hdline{" + std::string(name) + "}";
        EXPECT_EQ(count(atc, head), 1) << name << atc;
        const std::size_t at = atc.find(head);
        if (at == std::string::npos)
            continue;
        EXPECT_NE(atc.substr(at, atc.find("@hdline{", at + 1) - at).find(text), std::string::npos)
            << name << atc;
        EXPECT_EQ(count(atc, text), 1) << text << atc;
    }
}

}  // namespace

// A member whose type is a struct or union without a name is a member of the class around it,
// named by its path and documented by the comment before it, at any depth; the fields of an
// anonymous struct (no declarator) stay the outer class's own.
TEST(DeclPlace, CommentBeforeAnUnnamedStructMemberDocumentsTheMember) {
    for (const bool doc_2star : {false, true}) {
        SCOPED_TRACE(doc_2star ? "/** comments" : "/* @member");
        testsupport::TempDir dir;
        const std::string doc = doc_2star ? "/** " : "/* @member\n   ";
        const Analysis r = analyse(
            dir,
            {{"parser.h", "/** The parser. */\nstruct parser {\n" + doc + "The buffer. */\n"
                          "    struct {\n" + doc + "Its start. */\n        char *start;\n"
                          "    } buffer;\n" + doc + "The data. */\n    union {\n\n        int i;\n\n" +
                          doc + "A pair. */\n        struct {\n" + doc + "Its a. */\n"
                          "            int a;\n        } pair;\n    } data;\n    struct {\n" + doc + "Loose. */\n"
                          "        int loose;\n    };\n};\n"}},
            false, true, doc_2star);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const char* bad : {"DOC ERROR", "WARNING", "ERROR"})
            EXPECT_EQ(count(r.log, bad), 0) << bad << r.log;
        expect_own_texts(r.atc, {{"parser::buffer", "The buffer."},
                                 {"parser::buffer.start", "Its start."},
                                 {"parser::data", "The data."},
                                 {"parser::data.pair", "A pair."},
                                 {"parser::data.pair.a", "Its a."},
                                 {"parser::loose", "Loose."}});
    }
}

// The fields of a variable of a struct or union without a name are in the manual by their path
// from the variable ("g.m"), at any depth and inside a namespace, each with the comment before
// it; a member or method head over one documents it without a message.
TEST(DeclPlace, FieldsOfAVariableOfAnUnnamedStructAreDocumented) {
    for (const bool doc_2star : {false, true}) {
        SCOPED_TRACE(doc_2star ? "/** comments" : "/* @member");
        testsupport::TempDir dir;
        const std::string member = doc_2star ? "/** " : "/* @member\n   ";
        const std::string method = doc_2star ? "/** " : "/* @method\n   ";
        const Analysis r = analyse(
            dir,
            {{"g.h", "union {\n    int m33[2][3];\n} g31;\n\nstruct {\n" + member + "The field. */\n"
                     "    int m1;\n} g4;\n\nnamespace N {\nstruct {\n    struct {\n" + method +
                     "The pointer. */\n        void (*cb)(int a);\n        union {\n" + member +
                     "Deep. */\n            char deep[4];\n        } in;\n    } out;\n} v;\n}\n"}},
            false, true, doc_2star);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const char* bad : {"DOC ERROR", "WARNING", "ERROR"})
            EXPECT_EQ(count(r.log, bad), 0) << bad << r.log;
        for (const char* name : {"g31}", "g31.m33}", "g4}", "N::v}", "N::v.out}", "N::v.out.in}"})
            EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name)), 1) << name << r.atc;
        expect_own_texts(r.atc, {{"g4.m1", "The field."},
                                 {"N::v.out.cb", "The pointer."},
                                 {"N::v.out.in.deep", "Deep."}});
    }
}

// The name of a typedef or variable of an enum without a name stands where the enum begins:
// the comment before "typedef enum {" is its own, and a comment of an enumerator inside (which
// is no element) goes to no element after it, whatever its form.
TEST(DeclPlace, CommentBeforeAnUnnamedEnumDocumentsItsName) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"e.h", "/** Flags. */\ntypedef enum {\n    /** First flag. */\n    F_ONE = 1,\n"
                 "    /** Second flag. */\n    F_TWO = 2\n} flags_t;\n\n"
                 "/** Named. */\ntypedef enum named {\n    N_ONE, /**< One. */\n    N_TWO  /**< Two. */\n"
                 "} named_t;\nint after_named;\n\n"
                 "/** The mode. */\nenum {\n    M_A,\n    M_B /**< B. */\n} mode;\n\n"
                 "struct S {\n    /** The kind. */\n    enum {\n        K_A, /**< KA. */\n        K_B\n"
                 "    } kind;\n    int last;\n};\n\nenum {\n    Q_A\n} q; /**< The q. */\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "DOC ERROR"), 0) << r.log;
    EXPECT_EQ(count(r.log, "WARNING 430"), 2) << r.log;
    EXPECT_EQ(count(r.log, "e.h(3): WARNING 430"), 1) << r.log;
    EXPECT_EQ(count(r.log, "e.h(5): WARNING 430"), 1) << r.log;
    expect_own_texts(r.atc, {{"flags_t", "Flags."},
                             {"named", "Named."},
                             {"mode", "The mode."},
                             {"S::kind", "The kind."},
                             {"q", "The q."}});
    for (const char* name : {"named_t}", "after_named}", "S::last}"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name)), 1) << name << r.atc;
    for (const char* text : {"First flag.", "Second flag.", "One.", "Two.", " B.", "KA."})
        EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
}

// An enumerator is no element: each comment after one in the form that documents its element
// after it is said once at its line where such comments are read, and stands in no unit, the
// enum's on the same line neither; a comment after the enum's closing brace is the element's.
TEST(DeclPlace, CommentAfterAnEnumeratorIsToldAtItsLine) {
    const std::string source =
        "enum colour { RED, /**< Red. */ GREEN /**< Green. */ };\n"
        "enum shade {\n    DARK, ///< Dark.\n    LIGHT /*!< Light. */\n};\n"
        "enum { Q_A, Q_B /**< QB. */ } q; /**< The q. */\n"
        "int after; /**< After. */\n";
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "not read");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"c.h", source}}, false, true, false, read);
        EXPECT_EQ(r.status, 0) << r.log;
        const std::string at = r.src + "/c.h(";
        EXPECT_EQ(count(r.log, "WARNING 436"), read ? 5 : 0) << r.log;
        if (read) {
            for (const char* line : {"1", "3", "4", "6"})
                EXPECT_EQ(count(r.log, at + line + "): WARNING 436"), std::string(line) == "1" ? 2 : 1)
                    << line << r.log;
            expect_own_texts(r.atc, {{"q", "The q."}, {"after", "After."}});
        } else {
            EXPECT_EQ(count(r.log, at + "1): WARNING 435"), 1) << r.log;
        }
        for (const char* text : {"Red.", "Green.", "Dark.", "Light.", "QB."})
            EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
    }
}

// Declarators of one declaration that a comma ends on lines of their own are each documented,
// each with the comment after it on its line; a "/**" comment after a member on its line opens
// the unit of the member after it, and a name after the struct's closing brace takes no
// comment from inside the body.
TEST(DeclPlace, EachDeclaratorLineAndEachLeadingCommentFindsItsOwnElement) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"m.h", "typedef struct pa_module_info {\n    int index;          /**< Index of it. */\n"
                 "    const char*name,    /**< Name of it. */\n        *argument;      /**< Argument of it. */\n"
                 "    int w, h;           /**< Height of it. */\n} pa_module_info;\n\n"
                 "/** The context. */\ntypedef struct ctx {\n    unsigned r[4];      /** Text of s. */\n"
                 "    unsigned s[4];      /** Text of acc. */\n    unsigned acc[5];    /** Text of nothing. */\n"
                 "} ctx_t;\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "DOC ERROR"), 0) << r.log;
    const std::string at = r.src + "/m.h(";
    EXPECT_EQ(count(r.log, at + "5): WARNING: Only one declaration of a line is documented; left out: "
                                "pa_module_info::w"),
              1)
        << r.log;
    EXPECT_EQ(count(r.log, at + "12): WARNING 430"), 1) << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 2) << r.log;
    expect_own_texts(r.atc, {{"pa_module_info::index", "Index of it."},
                             {"pa_module_info::name", "Name of it."},
                             {"pa_module_info::argument", "Argument of it."},
                             {"pa_module_info::h", "Height of it."},
                             {"ctx", "The context."},
                             {"ctx::s", "Text of s."},
                             {"ctx::acc", "Text of acc."}});
    EXPECT_EQ(count(r.atc, "Text of nothing."), 0) << r.atc;
    EXPECT_EQ(count(r.atc, "@hdline{ctx::r}"), 1) << r.atc;
    EXPECT_EQ(count(r.atc, "@hdline{ctx_t}"), 1) << r.atc;
}

// A name declared with a typedef of a function type that a file read later declares is a
// function, a method in a class; a name of another type stays a variable.
TEST(DeclPlace, FunctionTypedefOfALaterFileMakesFunctions) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"a.h", "/* The free. */\nextern del_fn free_it;\nstruct s {\n    /* The deleter. */\n    del_fn on_del;\n"
                 "    /* The count. */\n    count_t n;\n};\n/* The plain. */\nother_t plain;\n"},
         {"b.h", "typedef void (del_fn)(void *p);\ntypedef int count_t;\n"}},
        false, true, false, false, false,
        {{"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 0, ];"}});
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"free_it", "The free."}, {"s::on_del", "The deleter."}, {"s::n", "The count."},
                             {"plain", "The plain."}});
    for (const auto& [name, kind] : {std::pair<const char*, const char*>{"free_it", "<function>"},
                                     {"s::on_del", "<method>"}, {"s::n", "<member>"}, {"plain", "<var>"}}) {
        const std::size_t at = r.atc.find("@hdline{" + std::string(name) + "}");
        ASSERT_NE(at, std::string::npos) << name << r.atc;
        const std::size_t unit = r.atc.rfind("@unit<", at);
        EXPECT_NE(r.atc.substr(unit, at - unit).find(kind), std::string::npos) << name << "\n" << r.atc;
    }
}

// A bit-field after a comma is a member of the first one's type, on the first one's line or a
// line of its own; a width alone after the type declares nothing.
TEST(DeclPlace, BitFieldsAfterACommaAreMembers) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"b.h", "struct flags {\n    unsigned chunked:1,  /**< Chunked. */\n        userdone:1;      /**< Done. */\n"
                 "    int e,\n        f : 3;           /**< The f. */\n    unsigned : 4;\n    int g;\n};\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"flags::chunked", "Chunked."}, {"flags::userdone", "Done."}, {"flags::f", "The f."}});
    for (const char* name : {"flags::e}", "flags::g}"})
        EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name)), 1) << name << r.atc;
    EXPECT_EQ(count(r.atc, "@hdline{flags::unsigned}"), 0) << r.atc;
}

// A comment that opens a text unit of its own ("/**" or "///") starts a block of its own on
// the line after a plain comment or a comment after its element: it documents the element after
// it, and the comment before keeps its place. Documentation comments one after the other stay
// one unit, and a plain comment on the next line still joins the block before it.
TEST(DeclPlace, DocumentationCommentRightAfterAnotherOpensItsOwnUnit) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"j.h", "/* Options */\n/** The options. */\nint options;\n\n"
                 "/// One.\n/// Two.\nint two;\n\n"
                 "// plain\n/// Three.\nint three;\n\n"
                 "struct ctx {\n    unsigned char nr; /**< Rounds. */\n    /** Keys. */\n    int rk;\n};\n\n"
                 "/** Plain after. */\n/* Goes on. */\nint joined;\n\n"
                 "/** Group. */\n/** Brief of f. */\nint f(void);\n\n"
                 "struct info {\n    int n_used; /**< Usage counter. */\n/** cond marker */\n"
                 "    int auto_unload; /**< Deprecated flag. */\n};\n"}},
        false, true, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "DOC ERROR"), 0) << r.log;
    expect_own_texts(r.atc, {{"options", "The options."},
                             {"two", "One. Two."},
                             {"three", "Three."},
                             {"ctx::nr", "Rounds."},
                             {"ctx::rk", "Keys."},
                             {"joined", "Goes on."},
                             {"f", "Group. Brief of f."}});
    EXPECT_EQ(count(r.atc, "Options"), 0) << r.atc;
    // The unit before auto_unload ranks above the comment after it, which is told, not dropped.
    expect_own_texts(r.atc, {{"info::n_used", "Usage counter."}, {"info::auto_unload", "cond marker"}});
    EXPECT_EQ(count(r.log, r.src + "/j.h(30): WARNING 437: The comment after this element is not its "
                                  "text, which another comment gives: info::auto_unload"),
              1)
        << r.log;
}

// A comment after the closing line of such a member ("} buffer; /**<") is the member's, not
// that of a field inside it without a comment of its own.
TEST(DeclPlace, CommentAfterAnUnnamedStructMemberDocumentsTheMember) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"parser.h", "/** The parser. */\nstruct parser {\n    struct {\n        char *start;\n"
                      "    } buffer; /**< The buffer. */\n    union {\n        /** Its end. */\n"
                      "        char *end;\n    } raw; /**< The raw. */\n    int after; /**< After. */\n"
                      "};\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    expect_own_texts(r.atc, {{"parser::buffer", "The buffer."},
                             {"parser::raw", "The raw."},
                             {"parser::raw.end", "Its end."},
                             {"parser::after", "After."}});
}

// A comment on a line after the closing line of such a member stands before the next element
// and documents it; one on the closing line documents the member. So for a variable of an
// unnamed struct before a function. Under every comment kind the example reads.
TEST(DeclPlace, CommentAfterTheClosingLineOfAnUnnamedStructDocumentsTheNextElement) {
    struct Kind {
        const char* name;
        std::string doc;  // opens a comment that documents what follows it
        bool doc_2star;
    };
    const Kind kinds[] = {{"/* @member", "/* @member\n   ", false}, {"/**", "/** ", true}};
    for (const Kind& k : kinds) {
        for (const char* key : {"struct", "union"}) {
            SCOPED_TRACE(std::string(k.name) + " " + key);
            const std::string fn_doc = k.doc_2star ? "/** " : "/* @function\n   ";
            testsupport::TempDir dir;
            const Analysis r = analyse(
                dir,
                // A comment on the line after another's end joins it: blank lines part them.
                {{"s8.h", "/** S8. */\nstruct s8 {\n    " + std::string(key) + " {\n        int fd;\n"
                          "    } sock;\n" + k.doc + "The state. */\n    int state;\n"
                          "    struct {\n        struct {\n            int deep;\n        } in; /**< The in. */\n\n"
                          "        int mid;\n    } out; /**< The out. */\n\n" +
                          k.doc + "The last. */\n    int last;\n};\n"
                          "struct {\n    int a;\n} g;\n" + fn_doc + "The function. */\nint f(void);\n"}},
                false, true, k.doc_2star, true);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const char* bad : {"DOC ERROR", "ERROR"})
                EXPECT_EQ(count(r.log, bad), 0) << bad << r.log;
            expect_own_texts(r.atc, {{"s8::state", "The state."},
                                     {"s8::out.in", "The in."},
                                     {"s8::out", "The out."},
                                     {"s8::last", "The last."},
                                     {"f", "The function."}});
        }
    }
}

// A plain comment inside a member's declaration gives way to the comment after the member
// on its line, of any kind: the member is documented by that one.
TEST(DeclPlace, LaterCommentOnAMemberLineIsItsText) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"cfg.h", "/** Config. */\nstruct cfg {\n    int endpoint /*bool*/; /**< 0: client, 1: server */\n"
                   "    int other /*a*/ /*b*/; ///< Other text.\n"
                   "    int third /*x*/ = 0; /**< Third text. */\n};\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"cfg::endpoint", "0: client"},
                             {"cfg::other", "Other text."},
                             {"cfg::third", "Third text."}});
    for (const char* plain : {"bool", "a b"})
        EXPECT_EQ(r.atc.find(std::string("\n") + plain + "\n"), std::string::npos) << plain << r.atc;
}

// "/**" comments that no element takes (a file's licence, a group's title) are each told
// once with their place and stand in no manual: no page without a heading, no message about a
// section the comment never wrote.
TEST(DeclPlace, DocumentationCommentOfNothingIsToldOnce) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"lone.h", "/** Licence words. */\n\n#define LONE_H 1\n\n/** Starts a run. */\n"
                    "int run_start(void);\n\n/** Group title. */\n"}},
        false, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    const std::string no_element = ": WARNING 430: There is no code element associated with "
                                   "this text unit: an unnamed unit\n";
    EXPECT_EQ(count(r.log, r.src + "/lone.h(1)" + no_element), 1) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/lone.h(8)" + no_element), 1) << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 2) << r.log;
    EXPECT_EQ(count(r.log, "DOC ERROR"), 0) << r.log;
    EXPECT_EQ(count(r.atc, "@hdline{}"), 0) << r.atc;
    EXPECT_EQ(count(r.atc, "@hdltoc{}"), 0) << r.atc;
    EXPECT_EQ(count(r.atc, "Licence words."), 0) << r.atc;
    expect_own_texts(r.atc, {{"run_start", "Starts a run."}});
}

// A source of old Macintosh line ends (a lone CR) is read line by line, as one of CR LF or LF
// ends: every unit keeps its text, and messages name the lines as an editor counts them.
TEST(DeclPlace, LoneCarriageReturnsEndLines) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir, {{"mac.h", "/* @function\r   One text. */\rint one(void);\r"
                        "#define TWO 2 /* a\r b */\r/* @function\r   Two text. */\rint two(void);\r"
                        "/* @function\r   Three text. */\rint three(void);\r/* @function\r   none */\r"},
              {"mac.pas", "{ @unit mac\r  Unit text. }\runit mac;\rinterface\r{ @function\r"
                          "  Four text. }\rfunction Four: Integer;\rimplementation\rend.\r"}});
    EXPECT_EQ(r.status, 0) << r.log;
    for (const char* text : {"One text.", "Two text.", "Three text.", "Four text.", "Unit text."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    EXPECT_EQ(count(r.log, r.src + "/mac.h(12): WARNING 4"), 1) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
}

// Every text unit that documents nothing is named in the log, however many there are: with
// keywords that read no name, as units without a code element.
TEST(DeclPlace, EveryWarningIsShown) {
    std::string header;
    for (int i = 0; i < 1100; ++i)
        header += "/* @function\n   nothing */\n\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"many.h", header}});
    EXPECT_EQ(r.status, 0) << r.log.substr(0, 4096);
    EXPECT_EQ(count(r.log, "): WARNING 430: There is no code element associated with this text "
                           "unit: an unnamed function unit\n"),
              1100)
        << r.log.substr(0, 4096);
    EXPECT_EQ(count(r.log, "WARNING 420"), 0);
    EXPECT_EQ(count(r.log, " left out\n"), 0);
}

// A class documented by its own name inside a namespace or a Pascal unit: a class block finds
// it by that name and by its full name, without an error, and lists its members either way;
// a unit of the class is found by its full name, and the class filter lists its members.
TEST(DeclPlace, ClassBlocksFindAClassByItsOwnNameOrItsFullName) {
    for (const int idspec : {1, 2}) {
        SCOPED_TRACE(idspec);
        const bool decl = idspec == 2;
        testsupport::TempDir dir;
        std::string qlp = wholerun::example_qlp();
        for (std::size_t at = 0; (at = qlp.find("idspec= 0;", at)) != std::string::npos; ++at)
            qlp[at + 8] = static_cast<char>('0' + idspec);
        const std::string header =
            std::string("namespace ns {\n/* @class CFoo\n   A foo. */\nclass CFoo {\npublic:\n") +
            "    /* @method " + (decl ? "CFoo::bar" : "bar") +
            "\n       Bars. */\n    void bar();\n};\n}\n";
        const std::string unit =
            std::string("{ @unit shapes\n  Shapes. }\nunit shapes;\ninterface\ntype\n  { @class TPath\n") +
            "    A path. }\n  TPath = class(TObject)\n  public\n    { @method " +
            (decl ? "TPath.Walk" : "Walk") +
            "\n      Walks. }\n    procedure Walk;\n  end;\nimplementation\nend.\n";
        std::string script = "@document<output=manual>\n";
        for (const char* name : {"CFoo", "ns::CFoo", "TPath", "shapes.TPath"})
            script += "@b_outclass<" + std::string(name) + ">\n@outfilter\n@e_outclass\n";
        script += "@outunit<ns::CFoo::bar>\n@outunit<shapes.TPath.Walk>\n";
        script += "@b_outclassfilter\n@outfilter\n@e_outclassfilter\n";
        const std::string project =
            wholerun::small_project(dir, qlp, {{"a.h", header}, {"shapes.pas", unit}}, script);
        wholerun::QlRun run(dir);
        EXPECT_EQ(run.run({project}), 0) << run.log;
        EXPECT_EQ(count(run.log, "ERROR"), 0) << run.log;
        const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
        EXPECT_EQ(count(atc, "@hdline{ns::CFoo}"), 3) << atc;
        EXPECT_EQ(count(atc, "@hdline{ns::CFoo::bar}"), 4) << atc;
        EXPECT_EQ(count(atc, "@hdline{shapes.TPath}"), 3) << atc;
        EXPECT_EQ(count(atc, "@hdline{shapes.TPath.Walk}"), 4) << atc;
    }
}

namespace {

// The placement of a plain comment right before its element ranked, last.
const wholerun::QlpEdits comment_before_ranked = {
    {"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 0, ];"}};

// The comment forms of the body fixtures: how a comment of the text opens and closes, and the
// settings under which it is an element's text (a plain comment) or a text unit.
struct BodyForm {
    const char* name;
    const char* open;
    const char* close;
    bool unit;
    bool doc_2star;
    bool doc_3slash;
};

// No unit of the elements named holds any of the texts; where the form opens no unit of a
// keyword (which stands in the manual on its own), no unit at all does.
void expect_texts_in_no_unit(const std::string& atc, const BodyForm& f,
                             std::initializer_list<const char*> elements,
                             std::initializer_list<const char*> texts) {
    for (const char* name : elements) {
        const std::string head = "@hdline{" + std::string(name) + "}";
        const std::size_t at = atc.find(head);
        EXPECT_NE(at, std::string::npos) << name << atc;
        if (at == std::string::npos)
            continue;
        const std::string part = atc.substr(at, atc.find("@hdline{", at + 1) - at);
        for (const char* text : texts)
            EXPECT_EQ(count(part, text), 0) << name << ": " << text << "\n" << part;
    }
    const bool keyword_unit = std::string(f.open).find('@') != std::string::npos;
    if (keyword_unit)
        return;
    for (const char* text : texts)
        EXPECT_EQ(count(atc, text), 0) << text << atc;
}

// The fixture with each "<" made the comment's opener and each ">" its closer.
std::string commented(const std::string& fixture, const char* open, const char* close) {
    std::string out;
    for (char c : fixture) {
        if (c == '<')
            out += open;
        else if (c == '>')
            out += close;
        else
            out += c;
    }
    return out;
}

// Every form of a C/C++ comment: plain, a unit opened by its opener, and a keyword unit.
const BodyForm c_comment_forms[] = {
    {"/* */", "/* ", " */", false, false, false},
    {"//", "// ", "", false, false, false},
    {"/** */", "/** ", " */", true, true, false},
    {"///", "/// ", "", true, false, true},
    {"/* @function */", "/* @function ", " */", true, false, false},
};

std::string body_source(const std::string& fixture, const BodyForm& f) {
    return commented(fixture, f.open, f.close);
}

}  // namespace

// Analyses the fixture in each comment form, with plain comments before their elements ranked,
// and checks each analysis; a keyword unit names its own element, so its forms may be left out.
template <class Check>
void in_each_form(const std::string& file, const std::string& fixture, bool keyword_units, Check check) {
    for (const BodyForm& f : c_comment_forms) {
        SCOPED_TRACE(f.name);
        if (!keyword_units && std::string(f.open).find('@') != std::string::npos)
            continue;
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{file, body_source(fixture, f)}}, false, true, f.doc_2star,
                                   false, f.doc_3slash, comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        check(f, r);
    }
}

// A comment inside a body (a function's or an inline method's, a constructor's after its
// initialisers, nested braces, an initialiser's braces) is the body's: no later element takes it,
// whatever its form; a text unit there documents nothing and is told as such.
TEST(DeclPlace, CommentInsideABodyIsNoLaterElements) {
    // "<" opens a comment, ">" closes it; the comment before sixth is its own.
    const std::string fixture =
        "static inline int twice(int k) { <double it>\n    return k * 2; }\n"
        "int other(int k);\n"
        "class Vec {\npublic:\n    Vec() : n_(0) {\n        <start empty>\n    }\n"
        "    void grow(int n) {\n        <copy old items>\n        if (n > 0) { <nested text>\n        }\n"
        "    }\n    int n_;\n};\n"
        "int third(int k)\n{\n    return k; <last step>\n}\n"
        "int fourth(int k);\n"
        "int table[2] = { <first item>\n    1, 2 };\n"
        "int fifth(int k);\n"
        "<The sixth.>\nint sixth(int k);\n";
    in_each_form("b.h", fixture, true, [](const BodyForm& f, const Analysis& r) {
        expect_texts_in_no_unit(r.atc, f,
                                {"other", "Vec", "Vec::Vec", "Vec::grow", "Vec::n_", "third",
                                 "fourth", "table", "fifth", "sixth"},
                                {"double it", "start empty", "copy old items", "nested text", "last step",
                                 "first item"});
        expect_own_texts(r.atc, {{"sixth", "The sixth."}});
        const std::string at = r.src + "/b.h(";
        EXPECT_EQ(count(r.log, "WARNING 430"), f.unit ? 6 : 0) << r.log;
        if (f.unit) {
            for (const char* line : {"1", "7", "10", "11", "18", "21"})
                EXPECT_EQ(count(r.log, at + line + "): WARNING 430"), 1) << line << r.log;
        }
    });
}

// The smallest form: a block comment inside a body on one line is not the text of the element
// after it, also where a comment after its element is read.
TEST(DeclPlace, CommentInsideAOneLineBodyIsNoElementsText) {
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "comment after ranked" : "comment before ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(
            dir, {{"t.h", "static inline int twice(int k) { /* double it */ return k * 2; }\nint other(int k);\n"}},
            false, true, false, after, false, after ? wholerun::QlpEdits{} : comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.atc, "double it"), 0) << r.atc;
    }
}

// A comment at the end of a class's or a namespace's body, before its closing brace, is the
// body's: the element after the brace does not take it, at any depth, whatever its form; a text
// unit there documents nothing and is told as such. So is one before the brace on its line.
TEST(DeclPlace, CommentAtTheEndOfABodyIsNoLaterElements) {
    // "<" opens a comment, ">" closes it; the comment before w is its own.
    const std::string fixture =
        "struct r {\n    int x;\n    <end of r>\n};\ntypedef struct r *r_ptr;\n"
        "namespace n {\nstruct o {\n    struct i {\n        int a;\n        <end of i>\n    };\n"
        "    int b;\n};\n<end of n>\n}\nint v;\n<The w.>\nint w;\n";
    in_each_form("e.hpp", fixture, true, [](const BodyForm& f, const Analysis& r) {
        expect_texts_in_no_unit(r.atc, f, {"r", "r::x", "r_ptr", "n::o", "n::o::b", "v", "w"},
                                {"end of r", "end of i", "end of n"});
        expect_own_texts(r.atc, {{"w", "The w."}});
        EXPECT_EQ(count(r.log, "WARNING 430"), f.unit ? 3 : 0) << r.log;
        if (f.unit) {
            for (const char* line : {"3", "10", "14"})
                EXPECT_EQ(count(r.log, r.src + "/e.hpp(" + line + "): WARNING 430"), 1) << line << r.log;
        }
    });
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "comment after ranked" : "comment before ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"t.h", "struct q { int x; /* in q */ };\ntypedef struct q *q_ptr;\n"}},
                                   false, true, false, after, false,
                                   after ? wholerun::QlpEdits{} : comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(class_part(r.atc, "q_ptr", {}), "in q"), 0) << r.atc;
    }
}

// A comment before an anonymous union or struct is its own, which is no element: its first
// field does not take it, and a text unit there is told.
TEST(DeclPlace, CommentBeforeAnAnonymousUnionIsNoFieldsText) {
    // "<" opens a comment, ">" closes it.
    const std::string fixture =
        "struct h {\n    <The kind.>\n    int kind;\n    <The union.>\n    union {\n        int as_int;\n"
        "        <The float.>\n        float as_float;\n    };\n    <The next.>\n    int next;\n};\n";
    in_each_form("u.h", fixture, false, [](const BodyForm& f, const Analysis& r) {
        expect_own_texts(r.atc, {{"h::kind", "The kind."}, {"h::as_float", "The float."}, {"h::next", "The next."}});
        expect_texts_in_no_unit(r.atc, f, {"h", "h::as_int"}, {"The union."});
        EXPECT_EQ(count(r.log, r.src + "/u.h(4): WARNING 430"), f.unit ? 1 : 0) << r.log;
    });
}

// A comment after a declaration's name and its parameter list, before its ";" or its body, is
// inside the declaration: the comment before the declaration stays its text, for a function, a
// definition and a method, whatever the comment's form.
TEST(DeclPlace, CommentAfterTheParametersIsNoElementsText) {
    // "<" opens a comment, ">" closes it.
    const std::string fixture =
        "<The f.>\nint f(int a)\n<inside f>\n;\n"
        "<The g.>\nint g(int a,\n      int b)\n<inside g>\n{\n    return a;\n}\n"
        "class C {\npublic:\n    <The m.>\n    void m(int a)\n        <inside m>\n        ;\n};\n";
    in_each_form("d.h", fixture, false, [](const BodyForm& f, const Analysis& r) {
        expect_own_texts(r.atc, {{"f", "The f."}, {"g", "The g."}, {"C::m", "The m."}});
        expect_texts_in_no_unit(r.atc, f, {"f", "g", "C", "C::m"}, {"inside f", "inside g", "inside m"});
    });
}

// A comment inside a declaration (between its parameters, in a bound, before the body of a
// definition in the old style of C among its parameter declarations) is the declaration's: no
// element takes it, neither the declaration's own nor a later one, whatever its form; a text
// unit there documents nothing and is told as such.
TEST(DeclPlace, CommentInsideADeclarationIsNoElementsText) {
    // "<" opens a comment, ">" closes it; the comments before f, old and last are their own.
    const std::string fixture =
        "<The f.>\nint f(int a,\n      <the b>\n      int b);\n"
        "int g(int a, <first>\n      int b,\n      int c <second>\n      );\n"
        "int k(int a <param k>\n);\n"
        "int r[4 <four>\n];\n"
        "int m(int a, <in definition>\n      int b) { return a; }\n"
        "<The old.>\nint old(a, b)\n    int a; <the a>\n    char *b;\n<before the body>\n{ return a; }\n"
        "<The last.>\nint last(int k);\n";
    in_each_form("d.h", fixture, true, [](const BodyForm& f, const Analysis& r) {
        expect_texts_in_no_unit(r.atc, f, {"f", "g", "k", "r", "m", "old", "last"},
                                {"the b", "first", "second", "param k", "four", "in definition",
                                 "the a", "before the body"});
        expect_own_texts(r.atc, {{"f", "The f."}, {"old", "The old."}, {"last", "The last."}});
        const std::string at = r.src + "/d.h(";
        EXPECT_EQ(count(r.log, "WARNING 430"), f.unit ? 8 : 0) << r.log;
        if (f.unit) {
            for (const char* line : {"3", "5", "7", "9", "11", "13", "17", "19"})
                EXPECT_EQ(count(r.log, at + line + "): WARNING 430"), 1) << line << r.log;
        }
    });
}

// A comment in the form that documents its element after it, after a parameter ("int a,
// /**< The a. */"), documents no element: not the function, and not the one after it.
TEST(DeclPlace, CommentAfterAParameterIsNoElementsText) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"p.h", "int h(int a, /**< param a */\n      int b);\nint k(int a /**< param k */);\n"
                 "int old(a)\n    int a; /**< old a */\n{ return a; }\nint after(void); /**< The after. */\n"}},
        false, true, false, true);
    EXPECT_EQ(r.status, 0) << r.log;
    for (const char* text : {"param a", "param k", "old a"})
        EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
    expect_own_texts(r.atc, {{"after", "The after."}});
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
}

// A comment inside a routine's statements ("begin" to "end", "asm" to "end", a nested routine's,
// the main block's) is the routine's: no later element takes it, whatever its form, and a
// compiler directive there ("{$endif}") neither.
TEST(DeclPlace, CommentInsideAPascalRoutineIsNoLaterElements) {
    const std::string unit_fixture =
        "unit U;\ninterface\nprocedure A;\nprocedure B;\nfunction C(k: Integer): Integer;\n"
        "implementation\n"
        "procedure A;\n  procedure Inner;\n  begin\n    <inner text>\n  end;\n"
        "begin\n{$ifdef X}\n  Inner;\n{$endif}\n"
        "  case 1 of\n    1: Inner; <in case>\n  end;\n  <after case>\nend;\n"
        "procedure B; assembler;\nasm\n  nop <in asm>\nend;\n"
        "<The C.>\nfunction C(k: Integer): Integer;\nbegin\n  Result := k; <last step>\nend;\n"
        "end.\n";
    const std::string program_fixture =
        "program P;\nprocedure A;\nbegin\n  <body of a>\nend;\n<The B.>\nprocedure B;\nbegin\nend;\n"
        "procedure D;\nbegin\nend;\nbegin\n  <main block>\nend.\n";
    const BodyForm forms[] = {
        {"{ }", "{ ", " }", false, false, false},
        {"(* *)", "(* ", " *)", false, false, false},
        {"//", "// ", "", false, false, false},
        {"(** *)", "(** ", " *)", true, true, false},
        {"{ @function }", "{ @function ", " }", true, false, false},
    };
    for (const BodyForm& f : forms) {
        SCOPED_TRACE(f.name);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"u.pas", body_source(unit_fixture, f)}, {"p.pas", body_source(program_fixture, f)}},
                                   false, true, f.doc_2star, false, f.doc_3slash, comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_texts_in_no_unit(r.atc, f, {"U.A", "U.B", "U.C", "A", "B", "D"},
                                {"inner text", "$ifdef", "$endif", "in case", "after case", "in asm",
                                 "last step", "body of a", "main block"});
        EXPECT_EQ(count(r.atc, "The C."), 1) << r.atc;
        EXPECT_EQ(count(r.atc, "The B."), 1) << r.atc;
        EXPECT_EQ(count(r.log, "WARNING 430"), f.unit ? 7 : 0) << r.log;
    }
}

// A comment before a linkage block ("extern "C" {") is the block's, which is no element: the
// file's opening comment there documents nothing (a unit of it is told), and the first
// declaration inside keeps the comment after it. Without the block the file's opening comment,
// before its first directive, is the file's in the same way.
TEST(DeclPlace, CommentBeforeALinkageBlockIsTheBlocks) {
    testsupport::TempDir dir;
    const Analysis r = analyse(
        dir,
        {{"demo.h", "/** \\file demo.h\n * The demo header.\n */\n/* Licence: MIT */\n"
                    "#ifdef __cplusplus\nextern \"C\" {\n#endif\n#define DEMO_MAX 4\n\n"
                    "int demo_open(int k); /**< Opens the demo. */\n"
                    "int demo_close(int k); /**< Closes the demo. */\n\n"
                    "#ifdef __cplusplus\n}\n#endif\n"},
         {"plain.h", "/** \\file plain.h\n * The plain header.\n */\n#define PLAIN_MAX 4\n\n"
                     "int plain_open(int k); /**< Opens plain. */\n"}},
        false, true, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"demo_open", "Opens the demo."},
                             {"demo_close", "Closes the demo."},
                             {"plain_open", "Opens plain."}});
    EXPECT_EQ(count(r.atc, "The demo header."), 0) << r.atc;
    EXPECT_EQ(count(r.atc, "The plain header."), 0) << r.atc;
    EXPECT_EQ(count(r.log, r.src + "/demo.h(1): WARNING 430"), 1) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/plain.h(1): WARNING 430"), 1) << r.log;
    EXPECT_EQ(count(r.log, "WARNING"), 2) << r.log;

    // A plain comment before the block is no declaration's text either.
    testsupport::TempDir plain_dir;
    const Analysis q = analyse(
        plain_dir, {{"c.h", "/* The C part. */\nextern \"C\" {\nint c_open(int k);\n}\n/* Not C. */\nint d(int k);\n"}},
        false, true, false, false, false, comment_before_ranked);
    EXPECT_EQ(q.status, 0) << q.log;
    EXPECT_EQ(count(q.atc, "The C part."), 0) << q.atc;
    expect_own_texts(q.atc, {{"d", "Not C."}});
}

// A comment before a namespace is the namespace's, which is no element, as one before a linkage
// block is: it documents no declaration inside, named or unnamed namespace, brace on the
// name's line or the next, a text unit (told) or a plain comment before it; the first
// declaration inside keeps its own.
TEST(DeclPlace, CommentBeforeANamespaceIsTheNamespaces) {
    struct Case {
        const char* comment;
        const char* head;
        int warnings;  // WARNING 430 at the comment
    };
    for (const Case& c : {Case{"/** The geo part. */", "namespace geo {", 1}, Case{"/// The geo part.", "namespace geo\n{", 1},
                          Case{"/* The geo part. */", "namespace geo {", 0}, Case{"// The geo part.", "namespace {", 0},
                          Case{"/** The geo part. */", "namespace {", 1}}) {
        SCOPED_TRACE(std::string(c.comment) + " " + c.head);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir,
                                   {{"g.hpp", std::string(c.comment) + "\n" + c.head + "\nint area(int w);\n"
                                                  "/** Scales. */\nint scale(int a);\n}\n/** Total. */\nint total(int a);\n"}},
                                   false, true, true, false, true, comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.atc, "The geo part."), 0) << r.atc;
        EXPECT_EQ(count(r.atc, "Scales."), 1) << r.atc;
        expect_own_texts(r.atc, {{"total", "Total."}});
        EXPECT_EQ(count(r.log, r.src + "/g.hpp(1): WARNING 430"), c.warnings) << r.log;
    }
}

namespace {

// Attributes in every place of real headers (SDL2, libdrm), a bit-field width without a name,
// a static assertion and a macro call for a member's type (libevent); "@" stands for the
// attribute.
const char* const attributed_header =
    "/** Checked. */\nint @ checked_fn(int);\n"
    "/** Inline. */\nstatic __inline__ void @ inl(void *p) { }\n"
    "/** Packed. */\nstruct @ pk {\n    /** The a. */\n    int a @;\n"
    "    /** Padding. */\n    unsigned int : 4;\n    /** The next. */\n    TAILQ_ENTRY(event) next;\n"
    "} @;\n/** Asserted. */\n_Static_assert(sizeof(struct pk) == 4, \"size\");\n"
    "/** Last. */\n@ int last_fn(void) @;\n";

}  // namespace

// Each comment documents its element whatever attribute stands in it, and none is named after
// the attribute; a static assertion and a bit-field width without a name declare nothing, so
// a text unit before one documents nothing (WARNING 430) and no element after it.
TEST(DeclPlace, AttributesAssertionsAndMacroTypesKeepEachCommentWithItsElement) {
    for (const char* attribute : {"__attribute__((unused))", "[[maybe_unused]]",
                                  "__declspec(dllexport)", "alignas(8)"}) {
        SCOPED_TRACE(attribute);
        std::string src = attributed_header;
        for (std::size_t at; (at = src.find('@')) != std::string::npos;)
            src.replace(at, 1, attribute);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"attr.h", src}}, false, true, true);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
        EXPECT_EQ(count(r.log, "WARNING 430"), 2) << r.log;
        EXPECT_EQ(count(r.log, "attr.h(9): WARNING 430"), 1) << r.log;
        EXPECT_EQ(count(r.log, "attr.h(14): WARNING 430"), 1) << r.log;
        expect_own_texts(r.atc, {{"checked_fn", "Checked."},
                                 {"inl", "Inline."},
                                 {"pk", "Packed."},
                                 {"pk::a", "The a."},
                                 {"pk::next", "The next."},
                                 {"last_fn", "Last."}});
        for (const char* text : {"Padding.", "Asserted.", "@hdline{__", "@hdline{alignas",
                                 "@hdline{_Static_assert", "@hdline{TAILQ_ENTRY"})
            EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
    }
}

namespace {

// A comment form: how a comment opens and closes.
struct CommentForm {
    const char* open;
    const char* close;
    bool trailing;  // the form of a comment after its element ("/**<")
};

const CommentForm after_forms[] = {
    {"// ", "", false},        {"/* ", " */", false},    {"//!< ", "", true},
    {"/**< ", " */", true},    {"///< ", "", true},      {"/*!< ", " */", true},
};

std::string with_comments(const std::string& fixture, const CommentForm& f) {
    return commented(fixture, f.open, f.close);
}

}  // namespace

// A comment after an element on its line is that element's: where a unit before the element
// wins, it is told at its line (WARNING 437) and never the text of the element after it, for
// every kind of element and every form of such a comment; an element without a unit takes it.
TEST(DeclPlace, CommentAfterAnElementIsNeverTheNextElements) {
    const std::string fixture =
        "/** Doc g. */\nint g(void); <Own g.>\nint h(void);\n"
        "/** Doc v. */\nint v; <Own v.>\nint w;\n"
        "struct S {\n    /** Doc a. */\n    int a; <Own a.>\n    int b;\n};\n"
        "class K {\npublic:\n    /** Doc m. */\n    void m(); <Own m.>\n    void n();\n};\n"
        "int z; <Zed.>\nint after_z;\n";
    for (const CommentForm& f : after_forms) {
        for (const bool ranked : {true, false}) {
            SCOPED_TRACE(std::string(f.open) + (ranked ? " ranked" : " not ranked"));
            // Unranked, a plain comment is the next element's (the placement of one before it).
            if (!ranked && !f.trailing)
                continue;
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, {{"t.h", with_comments(fixture, f)}}, false, true, true,
                                       ranked, false, ranked ? wholerun::QlpEdits{} : comment_before_ranked);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const char* text : {"Own g.", "Own v.", "Own a.", "Own m."})
                EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
            expect_own_texts(r.atc, {{"g", "Doc g."}, {"v", "Doc v."}, {"S::a", "Doc a."}, {"K::m", "Doc m."}});
            if (ranked)
                expect_own_texts(r.atc, {{"z", "Zed."}});
            else
                EXPECT_EQ(count(r.atc, "Zed."), 0) << r.atc;
            const std::string at = r.src + "/t.h(";
            const std::string told = "): WARNING 437: The comment after this element is not its text, "
                                     "which another comment gives: ";
            EXPECT_EQ(count(r.log, "WARNING 437"), ranked ? 4 : 0) << r.log;
            if (ranked) {
                for (const auto& [line, name] : {std::pair{"2", "g"}, {"5", "v"}, {"9", "S::a"}, {"15", "K::m"}})
                    EXPECT_EQ(count(r.log, at + line + told + name), 1) << name << r.log;
            }
        }
    }
}

// A definition ends where its body closes: a comment after the body on that line is the
// definition's, whatever its kind (constructor, destructor, operator, method with a body on
// lines of its own or on one line, function try block, static inline C function, old-style C
// definition, template) and form, and never the next element's text.
TEST(DeclPlace, CommentAfterABodyIsTheDefinitions) {
    // "@" opens a comment, "$" closes it.
    const std::string fixture =
        "struct S {\n    S(int a) : a_(a) {\n    } @Ctor.$\n    ~S() {\n    } @Dtor.$\n"
        "    S& operator+=(const S& o) {\n        return *this;\n    } @Plus.$\n"
        "    int get() const\n    {\n        return a_;\n    } @Get.$\n"
        "    int attempt() try {\n        return 1;\n    } catch (...) {\n        return 0;\n    } @Attempt.$\n"
        "    int one() { return 1; } @One.$\n    int a_;\n};\n"
        "static inline int c_fn(int x) {\n    return x;\n} @C fn.$\nint next_one(void);\n"
        "int old(a)\n    int a;\n{\n    return a;\n} @Old.$\nint after_old(void);\n"
        "template <class T> T tf(T x) {\n    return x;\n} @Tf.$\nint last(void);\n";
    const std::pair<const char*, const char*> texts[] = {
        {"S::S", "Ctor."}, {"S::~S", "Dtor."}, {"S::operator+=", "Plus."}, {"S::get", "Get."},
        {"S::attempt", "Attempt."}, {"S::one", "One."}, {"c_fn", "C fn."}, {"old", "Old."}, {"tf", "Tf."}};
    for (const CommentForm& f : after_forms) {
        for (const bool ranked : {true, false}) {
            SCOPED_TRACE(std::string(f.open) + (ranked ? " ranked" : " not ranked"));
            // Unranked, a plain comment is the next element's (the placement of one before it).
            if (!ranked && !f.trailing)
                continue;
            std::string src;
            for (char c : fixture)
                src += c == '@' ? std::string(f.open) : c == '$' ? std::string(f.close) : std::string(1, c);
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, {{"d.h", src}}, false, true, false, ranked, false,
                                       ranked ? wholerun::QlpEdits{} : comment_before_ranked);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const auto& [name, text] : texts) {
                if (!ranked) {
                    EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
                    continue;
                }
                const std::string head = "@hdline{" + std::string(name) + "}";
                const std::size_t at = r.atc.find(head);
                EXPECT_NE(at, std::string::npos) << name << r.atc;
                if (at == std::string::npos)
                    continue;
                EXPECT_NE(r.atc.substr(at, r.atc.find("@hdline{", at + 1) - at).find(text), std::string::npos)
                    << name << r.atc;
                EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
            }
            EXPECT_EQ(count(r.log, "WARNING 437"), 0) << r.log;
        }
    }
}

// A comment after an element on its line is that element's with its own text, also where a
// comment inside the element's body, parameter list or initialiser stands before it on that line
// (googletest's "IgnoredValue(const T& /* ignored */) {}  // NOLINT"): the inner one is no text.
TEST(DeclPlace, CommentAfterOneInsideTheElementKeepsItsOwnText) {
    // "@" opens the comment after the element, "$" closes it.
    const std::string fixture =
        "struct S {\n    S(const int& /* unused ctor */) {} @Ctor.$\n"
        "    int one() { return 1; /* in one */ } @One.$\n"
        "    int two(int /* unnamed two */); @Two.$\n"
        "    int v[2] = { /* first v */ 1, 2 }; @V.$\n"
        "    /* Before five. */\n    int five(int /* unnamed five */) { return 5; } @Five.$\n};\n"
        "int three(int a /* the a */, int b /* the b */); @Three.$\n"
        "template <typename T,\n          int N = 0>\nvoid four(const T& /* unused four */) {} @Four.$\n";
    const std::pair<const char*, const char*> texts[] = {{"S::S", "Ctor."}, {"S::one", "One."},
                                                         {"S::two", "Two."}, {"S::v", "V."},
                                                         {"S::five", "Five."}, {"three", "Three."},
                                                         {"four", "Four."}};
    for (const CommentForm& f : after_forms) {
        for (const bool ranked : {true, false}) {
            SCOPED_TRACE(std::string(f.open) + (ranked ? " ranked" : " not ranked"));
            if (!ranked && !f.trailing)
                continue;
            std::string src;
            for (char c : fixture)
                src += c == '@' ? std::string(f.open) : c == '$' ? std::string(f.close) : std::string(1, c);
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, {{"d.h", src}}, false, true, false, ranked, false,
                                       ranked ? wholerun::QlpEdits{} : comment_before_ranked);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const char* inner : {"unused ctor", "in one", "unnamed two", "first v", "unnamed five",
                                      "the a", "the b", "unused four"})
                EXPECT_EQ(count(r.atc, inner), 0) << inner << r.atc;
            if (ranked) {
                for (const auto& [name, text] : texts)
                    expect_own_texts(r.atc, {{name, text}});
                EXPECT_EQ(count(r.atc, "Before five."), 0) << r.atc;
            } else {
                expect_own_texts(r.atc, {{"S::five", "Before five."}});
                for (const auto& [name, text] : texts)
                    EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
            }
        }
    }
}

// The same in Pascal: a routine's body on its line, or its parameter list, with a comment inside
// before the comment after it; a comment inside the parameter list is never the routine's text.
TEST(DeclPlace, PascalCommentAfterOneInsideTheRoutineKeepsItsOwnText) {
    const std::string unit =
        "unit U;\ninterface\ntype\n  TShape = class\n"
        "    procedure Move(DX { the dx }, DY: Integer); // After move.\n"
        "    constructor Create(AOwner: TObject (* the owner *)); { After create. }\n"
        "    function Area(Scale: Integer; // the scale\n      Round: Boolean): Integer; // After area.\n"
        "    procedure Hide(Fast: Boolean (* the fast *));\n  end;\n"
        "procedure P;\nfunction F(X: Integer): Integer;\n"
        "procedure Q(A: Integer { the count }; B: Integer); // After q.\n"
        "function G(X: Integer (* the x *)): Integer; { After g. }\n"
        "procedure R(A: Integer { the r }; B: Integer);\nimplementation\n"
        "procedure TShape.Move(DX, DY: Integer); begin end;\n"
        "constructor TShape.Create(AOwner: TObject); begin end;\n"
        "function TShape.Area(Scale: Integer; Round: Boolean): Integer; begin Result := 0; end;\n"
        "procedure TShape.Hide(Fast: Boolean); begin end;\n"
        "procedure P; begin { in p } end; // After p.\n"
        "function F(X: Integer): Integer; begin (* in f *) Result := X; end; { After f. }\n"
        "procedure Q(A: Integer; B: Integer); begin end;\n"
        "function G(X: Integer): Integer; begin Result := X; end;\n"
        "procedure R(A: Integer; B: Integer); begin end;\nend.\n";
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        std::string src = unit;
        if (crlf)
            for (std::size_t at = 0; (at = src.find('\n', at)) != std::string::npos; at += 2)
                src.insert(at, "\r");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"u.pas", src}}, false, true, false, true);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"U.TShape.Move", "After move."}, {"U.TShape.Create", "After create."},
                                 {"U.TShape.Area", "After area."}, {"U.P", "After p."}, {"U.F", "After f."},
                                 {"U.Q", "After q."}, {"U.G", "After g."}});
        // Without a comment after it, a routine has no text from inside its parameters.
        for (const char* inner :
             {"the dx", "the owner", "the scale", "the fast", "the count", "the x", "the r", "in p", "in f"})
            EXPECT_EQ(count(r.atc, inner), 0) << inner << r.atc;
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    }
}

// A plain comment after an element on its line and one on the next line stay apart: the
// first is that element's, the second stands before the next element (both placements of a
// plain comment ranked).
TEST(DeclPlace, PlainCommentAfterAnElementLeavesTheNextLinesCommentAlone) {
    const std::string fixture =
        "struct P {\n    int a; <Alpha.>\n    <Beta.>\n    int b;\n};\n"
        "int x; <Gamma.>\n<Delta.>\nint y;\n"
        "class Q {\npublic:\n    void f(); <Eps.>\n    <Zeta.>\n    void g();\n};\n";
    for (const CommentForm& f : {CommentForm{"// ", "", false}, CommentForm{"/* ", " */", false}}) {
        SCOPED_TRACE(f.open);
        std::string src = with_comments(fixture, f);
        // A block comment after code that goes on to later lines is one comment still.
        src += f.close[0] == 0 ? "int m; // Eta.\n// Theta.\nint n;\n"
                               : "int m; /* Eta\n   more. */\n/* Theta. */\nint n;\n";
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"p.h", src}}, false, true, true, true, false,
                                   {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}});
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"P::a", "Alpha."}, {"P::b", "Beta."}, {"x", "Gamma."}, {"y", "Delta."},
                                 {"Q::f", "Eps."}, {"Q::g", "Zeta."}, {"m", "Eta"}, {"n", "Theta."}});
        EXPECT_EQ(count(r.log, "WARNING 437"), 0) << r.log;
    }
}

// The analysis of one file with "/**" and "///" units, under both settings of a plain comment
// right before its element: read as its text, or not.
std::vector<std::pair<std::string, Analysis>> under_both_rankings(const std::string& file,
                                                                  const std::string& src) {
    std::vector<std::pair<std::string, Analysis>> runs;
    for (const bool before_read : {true, false}) {
        testsupport::TempDir dir;
        const wholerun::QlpEdits ranked = {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}};
        runs.emplace_back(before_read ? "plain comment before its element read" : "not read",
                          analyse(dir, {{file, src}}, false, true, true, true, true,
                                  before_read ? ranked : wholerun::QlpEdits{}));
    }
    return runs;
}

// A plain comment after a unit's comment ends the unit: a "/**" or "///" comment after it opens
// a unit of its own, and the first unit, no element's, is told.
TEST(DeclPlace, PlainCommentAfterAUnitEndsIt) {
    const std::string src =
        "/** Group. */\n/**@{*/\n/** Brief of f. */\nint f(void);\n\n"
        "/// Lines.\n// plain\n/// Brief of g.\nint g(void);\n";
    for (const auto& [setting, r] : under_both_rankings("u.h", src)) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"f", "Brief of f."}, {"g", "Brief of g."}});
        const std::string lone = ": WARNING 430: There is no code element associated with this text unit";
        for (const int line : {1, 6})
            EXPECT_EQ(count(r.log, r.src + "/u.h(" + std::to_string(line) + ")" + lone), 1) << line << r.log;
        EXPECT_EQ(count(r.atc, "Group."), 0) << r.atc;
    }
}

// A plain comment inside a class head (before its base clause, under a directive) is no
// comment before the class: the unit before the head stays the class's text, whether plain
// comments before their element are read or not.
TEST(DeclPlace, CommentInsideAClassHeadLeavesTheClassItsUnit) {
    const std::string src =
        "/** Doc of the store. */\ntemplate <typename C>\nclass store\n#if X\n"
        "    // Workaround a bug.\n    : public base<C>\n#endif\n{\npublic:\n    int x;\n};\n";
    for (const auto& [setting, r] : under_both_rankings("s.hpp", src)) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"store", "Doc of the store."}});
        EXPECT_EQ(count(r.atc, "Workaround"), 0) << r.atc;
    }
}

// A unit above a plain comment right before its element is still the element's (a comment does
// not block a unit); where that comment is read as an element's text too, it is told at its line
// (WARNING 438), naming the element, once, and not where it joins the unit's block or stands
// above the unit.
TEST(DeclPlace, PlainCommentBetweenAUnitAndItsElementIsTold) {
    struct Case {
        const char* file;
        const char* src;
        const char* element;
        const char* text;
        int told;  // the line of the 438, or 0
        const char* left;  // the plain comment that no element takes, or null
    };
    const Case cases[] = {
        {"a.h", "/** Group a. */\n\n/* ==== Banner a ==== */\nint fa(int a);\n", "fa", "Group a.", 3, "Banner a"},
        {"b.h", "/// Group b.\n\n// ==== Banner b ====\nint fb(int a);\n", "fb", "Group b.", 3, "Banner b"},
        {"c.h", "/* @function\n   Group c. */\n\n/* Banner c */\nint fc(int a);\n", "fc", "Group c.", 4, "Banner c"},
        {"d.h", "/* @function int fd(int a)\n   Group d. */\nint gd(void);\n\n/* Banner d */\nint fd(int a);\n", "fd",
         "Group d.", 5, "Banner d"},
        {"e.h", "int e0(void);\n/** Group e. */\n#include <e1.h>\n\n/* Banner e */\n#pragma pack(1)\nint fe(int a);\n",
         "fe", "Group e.", 5, "Banner e"},
        {"f.h", "/** Group f. */\n/* Banner f */\nint ff(int a);\n", "ff", "Group f. Banner f", 0, nullptr},
        {"g.h", "/* Banner g */\n\n/** Group g. */\nint fg(int a);\n", "fg", "Group g.", 0, "Banner g"},
    };
    std::map<std::string, std::string> sources;
    for (const Case& c : cases)
        sources[c.file] = c.src;
    const wholerun::QlpEdits both_ranked = {
        {"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}};
    struct Setting {
        const char* name;
        bool comment_after;
        wholerun::QlpEdits edits;
        bool before_read;
    };
    const Setting settings[] = {
        {"plain comment before its element read", false, comment_before_ranked, true},
        {"both plain comments read", true, both_ranked, true},
        {"plain comment before its element not read", true, {}, false},
    };
    // Function units named by their declaration head.
    const wholerun::QlpEdits heads = {{"UNITTYPE= function; \n              }; \n              idspec= 0;",
                                       "UNITTYPE= function; \n              }; \n              idspec= 2;"}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, sources, false, true, true, s.comment_after, true,
                                   wholerun::qlp_edits({s.edits, heads}));
        EXPECT_EQ(r.status, 0) << r.log;
        int told = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            expect_own_texts(r.atc, {{c.element, c.text}});
            if (c.left) {
                EXPECT_EQ(count(r.atc, c.left), 0) << r.atc;
            }
            const std::string at = r.src + "/" + c.file + "(";
            const int here = s.before_read ? c.told : 0;
            told += here > 0;
            if (here > 0) {
                EXPECT_EQ(count(r.log, at + std::to_string(here) +
                                           "): WARNING 438: The comment before this element is not its "
                                           "text, which another comment gives: " + c.element + "\n"),
                          1)
                    << r.log;
            }
        }
        EXPECT_EQ(count(r.log, "WARNING 438"), told) << r.log;
    }
}

// As in C/C++, a Pascal comment after code on its line and one on the next line stay apart,
// for each comment form: in a class's fields and methods, constants, variables and routines
// of an interface, and where a block comment after code goes on to later lines it is one comment.
TEST(DeclPlace, PascalCommentAfterCodeLeavesTheNextLinesCommentAlone) {
    const std::string fixture =
        "unit P;\ninterface\ntype\n  TK = class\n  public\n    A: Integer; <Alpha.>\n    <Beta.>\n"
        "    B: Integer;\n    procedure F; <Eps.>\n    <Zeta.>\n"
        "    procedure G;\n  end;\nconst\n  C1 = 1; <Gamma.>\n  <Delta.>\n  C2 = 2;\n"
        "var\n  X: Integer; <Iota.>\n  <Kappa.>\n  Y: Integer;\n"
        "procedure M; <Lambda.>\n<Mu.>\nprocedure N;\n";
    struct Form {
        const char *open, *close, *wrapped;  // a comment after code that goes on to a later line
    };
    const Form forms[] = {{"// ", "", "  Z: Integer; // Eta.\n// Theta.\n  Z2: Integer;\n"},
                          {"{ ", " }", "  Z: Integer; { Eta\n    more. }\n  { Theta. }\n  Z2: Integer;\n"},
                          {"(* ", " *)", "  Z: Integer; (* Eta\n    more. *)\n  (* Theta. *)\n  Z2: Integer;\n"}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.open);
        std::string src = commented(fixture, f.open, f.close);
        src.insert(src.find("procedure M;"), std::string("var\n") + f.wrapped);
        src += "implementation\nprocedure TK.F;\nbegin\nend;\nprocedure TK.G;\nbegin\nend;\n"
               "procedure M;\nbegin\nend;\nprocedure N;\nbegin\nend;\nend.\n";
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"p.pas", src}}, false, true, false, true, false,
                                   {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}});
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"P.TK.A", "Alpha."}, {"P.TK.B", "Beta."}, {"P.TK.F", "Eps."},
                                 {"P.TK.G", "Zeta."}, {"P.C1", "Gamma."}, {"P.C2", "Delta."},
                                 {"P.X", "Iota."}, {"P.Y", "Kappa."}, {"P.M", "Lambda."}, {"P.N", "Mu."},
                                 {"P.Z", "Eta"}, {"P.Z2", "Theta."}});
        EXPECT_EQ(count(r.log, "WARNING 437"), 0) << r.log;
    }
}

// A Pascal declaration written over lines ends with its last ';': a comment after that on its
// line is its own, never the next declaration's (types of every form, constants, variables,
// routine and method headings, properties), and one after the code of its first line is its own
// too, none of a member inside. Under both rankings of a plain comment before its element, in
// each comment form.
TEST(DeclPlace, PascalCommentAfterADeclarationOverLinesIsItsOwn) {
    const std::string fixture =
        "unit P;\ninterface\ntype\n"
        "  TRec = record\n    X, Y: Integer;\n  end; <Alpha.>\n  TAfterRec = Integer;\n"
        "  TCls = class(TObject)\n    A: Integer;\n  end; <Beta.>\n  TAfterCls = Integer;\n"
        "  TEnum = (eA,\n    eB); <Gamma.>\n  TAfterEnum = Integer;\n"
        "  TSet = set of (sA,\n    sB); <Delta.>\n  TAfterSet = Integer;\n"
        "  TFirst = record <Eps.>\n    Z: Integer;\n  end;\n  TAfterFirst = Integer;\n"
        "  TK = class <Zeta.>\n    F: Integer;\n    procedure M(A: Integer;\n      B: Integer); <Eta.>\n"
        "    procedure AfterMeth;\n    property Q: Integer\n      read F; <Theta.>\n"
        "    property AfterProp: Integer read F;\n  end;\n"
        "const\n  C1 = (1 +\n    2); <Iota.>\n  CAfter = 3;\n"
        "var\n  V1: record\n    R: Integer;\n  end; <Kappa.>\n  VAfter: Integer;\n"
        "procedure H(A: Integer;\n  B: Integer); <Lambda.>\nprocedure HAfter;\n"
        "implementation\nprocedure TK.M(A: Integer; B: Integer);\nbegin\nend;\n"
        "procedure TK.AfterMeth;\nbegin\nend;\nprocedure H(A: Integer; B: Integer);\nbegin\nend;\n"
        "procedure HAfter; <Nu.>\nbegin\nend;\nprocedure Impl(A: Integer;\n  B: Integer); <Mu.>\nbegin\nend;\n"
        "procedure ImplAfter;\nbegin\nend;\nend.\n";
    const char* const forms[][2] = {{"// ", ""}, {"{ ", " }"}, {"(* ", " *)"}};
    for (const auto& [open, close] : forms) {
        SCOPED_TRACE(open);
        for (const auto& [setting, r] : under_both_rankings("p.pas", commented(fixture, open, close))) {
            SCOPED_TRACE(setting);
            EXPECT_EQ(r.status, 0) << r.log;
            expect_own_texts(r.atc, {{"P.TRec", "Alpha."}, {"P.TCls", "Beta."}, {"P.TEnum", "Gamma."},
                                     {"P.TSet", "Delta."}, {"P.TFirst", "Eps."}, {"P.TK", "Zeta."},
                                     {"P.TK.M", "Eta."}, {"P.TK.Q", "Theta."}, {"P.C1", "Iota."},
                                     {"P.V1", "Kappa."}, {"P.H", "Lambda."}, {"P.Impl", "Mu."}});
            for (const char* name : {"P.TAfterRec", "P.TAfterCls", "P.TAfterEnum", "P.TAfterSet", "P.TAfterFirst",
                                     "P.TK.F", "P.TK.AfterMeth", "P.TK.AfterProp", "P.CAfter", "P.VAfter",
                                     "P.ImplAfter"}) {
                const std::string head = "@hdline{" + std::string(name) + "}";
                const std::size_t at = r.atc.find(head);
                ASSERT_NE(at, std::string::npos) << name << r.atc;
                const std::string part = r.atc.substr(at, r.atc.find("@hdline{", at + 1) - at);
                EXPECT_EQ(count(part, "Description"), 0) << name << "\n" << part;
            }
            // The body of a routine declared before takes a comment as one before it does.
            EXPECT_EQ(count(r.atc, "Nu."), 1) << r.atc;
            EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        }
    }
}

// The text of every unit of the master headed name (a routine's heading and its body may
// each have one), one after the other.
std::string parts_headed(const std::string& atc, const std::string& name) {
    std::string all;
    const std::string head = "@hdline{" + name + "}";
    for (std::size_t at = atc.find(head); at != std::string::npos; at = atc.find(head, at + 1))
        all += atc.substr(at, atc.find("@hdline{", at + 1) - at);
    return all;
}

// A comment after a routine's body on the line it ends on is the routine's, where comments
// after their element are read, and never the next element's: with the body on its heading's
// line or over lines, with local declarations and routines (whose comments are the body's), a
// method's body, in a unit's implementation part and in a program. One after the heading is
// still the routine's first; the one after its body is then told. For each comment form,
// whether a comment before its element is read or not.
TEST(DeclPlace, PascalCommentAfterARoutineBodyIsTheRoutines) {
    struct Case {
        const char* file;
        const char* fixture;
        std::vector<std::pair<const char*, const char*>> taken;  // element and its text
        std::vector<const char*> bare;  // elements after those, with no text
    };
    const Case cases[] = {
        {"p.pas",
         "unit P;\ninterface\ntype\n  TK = class\n    procedure M;\n    procedure MAfter;\n  end;\n"
         "implementation\nprocedure TK.M;\nbegin\nend; <Alpha.>\nprocedure TK.MAfter;\nbegin\nend;\n"
         "procedure A; begin end; <Beta.>\nprocedure AAfter;\nbegin\nend;\n"
         "procedure H; <Head.>\nbegin\nend; <Tail.>\nprocedure HAfter;\nbegin\nend;\n"
         "procedure S;\nbegin\nend; procedure SNext; <Sigma.>\nbegin\nend;\nend.\n",
         {{"P.TK.M", "Alpha."}, {"P.A", "Beta."}, {"P.H", "Head."}, {"P.SNext", "Sigma."}},
         {"P.TK.MAfter", "P.AAfter", "P.HAfter", "P.S"}},
        {"q.pas",
         "program Q;\nfunction F(X: Integer;\n  Y: Integer): Integer;\nvar\n  L: Integer; <Local.>\n"
         "  procedure Inner; <Inner.>\n  begin\n  end; <Inner end.>\n  <Before inner two.>\n"
         "  procedure Inner2;\n  begin\n  end;\nbegin\n  Result := X;\nend; <Gamma.>\n"
         "function FAfter: Integer;\nbegin\n  Result := 0;\nend;\n"
         "procedure G;\nvar\n  V: Integer; <Local two.>\nbegin\nend;\nprocedure GAfter;\nbegin\nend;\n"
         "begin\nend.\n",
         {{"F", "Gamma."}},
         {"FAfter", "G", "GAfter"}}};
    const char* const forms[][2] = {{"// ", ""}, {"{ ", " }"}, {"(* ", " *)"}};
    for (const auto& [open, close] : forms) {
        SCOPED_TRACE(open);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            for (const auto& [setting, r] : under_both_rankings(c.file, commented(c.fixture, open, close))) {
                SCOPED_TRACE(setting);
                EXPECT_EQ(r.status, 0) << r.log;
                for (const auto& [name, text] : c.taken) {
                    EXPECT_NE(parts_headed(r.atc, name).find(text), std::string::npos) << name << r.atc;
                    EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
                }
                for (const char* name : c.bare) {
                    const std::string parts = parts_headed(r.atc, name);
                    EXPECT_NE(parts, "") << name << r.atc;
                    EXPECT_EQ(count(parts, "Description"), 0) << name << "\n" << parts;
                }
                for (const char* text : {"Tail.", "Local.", "Inner.", "Inner end.", "Before inner two.", "Local two."})
                    EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
                // The comment after a body whose routine took the one after its heading is told.
                const int told = c.file == std::string("p.pas");
                EXPECT_EQ(count(r.log, "/p.pas(21): WARNING 437: The comment after this element is not its text, "
                                       "which another comment gives: P.H\n"),
                          told)
                    << r.log;
                EXPECT_EQ(count(r.log, "WARNING"), told) << r.log;
            }
        }
    }
}

// A comment after the closing brace of a namespace or a linkage block on its line is the
// block's, no later element's, at any depth and in either comment form; a comment on a line of
// its own after it stands before the next element.
TEST(DeclPlace, CommentAfterANamespacesClosingBraceIsNoElements) {
    const std::string fixture =
        "namespace a {\nnamespace b {\nint x;\n}  <End of b.>\n}  <End of a.>\n\nint after_a;\n"
        "extern \"C\" {\nint y;\n}  <End of the block.>\nint after_block;\n"
        "namespace c {\nint z;\n}  <End of c.>\n<Doc of next.>\nint next;\n";
    const char* const forms[][2] = {{"// ", ""}, {"/* ", " */"}};
    for (const auto& [open, close] : forms) {
        SCOPED_TRACE(open);
        for (const auto& [setting, r] : under_both_rankings("n.hpp", commented(fixture, open, close))) {
            SCOPED_TRACE(setting);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const char* text : {"End of b.", "End of a.", "End of the block.", "End of c."})
                EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
            for (const char* name : {"after_a", "after_block"}) {
                const std::string parts = parts_headed(r.atc, name);
                EXPECT_NE(parts, "") << name << r.atc;
                EXPECT_EQ(count(parts, "Description"), 0) << name << "\n" << parts;
            }
            if (setting == "plain comment before its element read") {
                EXPECT_NE(parts_headed(r.atc, "next").find("Doc of next."), std::string::npos) << r.atc;
            }
            EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        }
    }
}

// A macro statement and a declaration not read are no element, but the comments on their line
// and before them are theirs: none is the text of the element after them.
TEST(DeclPlace, CommentOfAMacroStatementStaysOnItsLine) {
    const std::string src =
        "DECLARE_HANDLE(H3); /**< Handle three. */\nint after3(void);\n"
        "/** Doc four. */ DECLARE_HANDLE(H4);\nint after4(void);\n"
        "/** Doc five. */\nDECLARE_HANDLE(H5);\nint after5(void);\n"
        "int *p MACRO; /**< Pee. */\nint after6(void);\n"
        "/** Doc seven. */\nint *q MACRO;\nint after7(void);\n";
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "ranked" : "not ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"m.h", src}}, false, true, true, ranked);
        EXPECT_EQ(r.status, 1) << r.log;
        for (const char* name : {"after3", "after4", "after5", "after6", "after7"}) {
            const std::string part = class_part(r.atc, name, {"after3", "after4", "after5", "after6", "after7"});
            EXPECT_NE(part, "") << name << r.atc;
            for (const char* text : {"Handle three.", "Doc four.", "Doc five.", "Pee.", "Doc seven."})
                EXPECT_EQ(count(part, text), 0) << name << ": " << text << "\n" << part;
        }
        for (const char* line : {"3", "5", "10"})
            EXPECT_EQ(count(r.log, r.src + "/m.h(" + line + "): WARNING 430"), 1) << line << r.log;
    }
}

// A macro statement and a declaration not read that go on over lines keep the comments on
// their last line, and the one before them, as the one-line forms do: none is the text of the
// element after them, in any form of a comment after its element.
TEST(DeclPlace, CommentOfAMacroStatementOverLinesStaysWithIt) {
    const std::string src =
        "DECLARE_HANDLE(H1,\n    x); /**< Handle one. */\nint after1(void);\n"
        "/** Doc two. */ DECLARE_HANDLE(H2,\n  y);\nint after2(void);\n"
        "int *p MACRO(a,\n   b); /**< Pee. */\nint after3(void);\n"
        "/** Doc four. */\nint *q MACRO(c,\n   d);\nint after4(void);\n"
        "DECLARE_HANDLE(H5,\n    z); ///< Handle five.\nint after5(void);\n"
        "DECLARE_HANDLE(H6,\n    w); //!< Handle six.\nint after6(void);\n"
        "DECLARE_HANDLE(H7,\n  v\n  ); /*!< Handle seven. */\nint after7(void);\n"
        "struct S {\n    int a;\n};\nDECLARE_MEMBERS(S,\n    a); /**< Members. */\nint after8(void);\n";
    const auto names = {"after1", "after2", "after3", "after4", "after5", "after6", "after7", "after8"};
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "ranked" : "not ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"m.h", src}}, false, true, true, ranked, true);
        EXPECT_EQ(r.status, 1) << r.log;
        for (const char* name : names) {
            const std::string part = class_part(r.atc, name, names);
            EXPECT_NE(part, "") << name << r.atc;
            for (const char* text : {"Handle one.", "Doc two.", "Pee.", "Doc four.", "Handle five.",
                                     "Handle six.", "Handle seven.", "Members."})
                EXPECT_EQ(count(part, text), 0) << name << ": " << text << "\n" << part;
        }
        for (const char* line : {"4", "10"})
            EXPECT_EQ(count(r.log, r.src + "/m.h(" + line + "): WARNING 430"), 1) << line << r.log;
        EXPECT_EQ(count(r.log, "WARNING 430"), 2) << r.log;
    }
}

// A text unit after code on its line keeps the comment lines after it as its text, wherever it
// starts: after a declaration, a class's "};", a body's "}", a namespace's "{", a Pascal
// declaration or routine, in each comment form and line end, whether "///" opens units or not
// and where plain comments on either side of their element are read. Named by its head, the
// unit is the named element's; without a head, the element's on its line, and after a block's
// opening brace the next element's. None of its lines is another element's text.
TEST(DeclPlace, UnitAfterCodeKeepsTheCommentLinesAfterIt) {
    const std::string c_src =
        "int g1(void);  // @function h1\n// Text one.\nvoid h1(void);\n"
        "struct S {\n    int a;\n};  // @function h2\n// Text two.\nvoid h2(void);\n"
        "int g3(void) { return 0; }  // @function h3\n// Text three.\nvoid h3(void);\n"
        "namespace a {  // @function h4\n// Text four.\nvoid h4(void);\n}\n"
        "int g5(void);  /* @function h5 */\n// Text five.\nvoid h5(void);\n"
        "int g6(void);  /// @function h6\n/// Text six.\nvoid h6(void);\n"
        "int g7(void);  // @function\n// Text seven.\nint after7(void);\n"
        "int g8(void);  //! see @function h8\n// Text eleven.\nvoid h8(void);\n";
    const std::string pas_src =
        "unit P;\ninterface\nvar\n  X1: Integer;  // @var Y1\n  // Text eight.\n  Y1: Integer;\n"
        "  X2: Integer;  { @var Y2 }\n  { Text nine. }\n  Y2: Integer;\n"
        "procedure A;  // @function B\n// Text ten.\nprocedure B;\n"
        "implementation\nprocedure A; begin end;\nprocedure B; begin end;\nend.\n";
    const auto with_line_ends = [](std::string s, const char* end) {
        for (std::size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + std::strlen(end)))
            s.replace(at, 1, end);
        return s;
    };
    struct Setting {
        const char* name;
        bool comment_after, doc_3slash;
        wholerun::QlpEdits edits;
    };
    const Setting settings[] = {
        {"defaults", false, false, {}},
        {"\"///\" units", false, true, {}},
        {"plain comments read", true, false, {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}},
    };
    const wholerun::QlpEdits heads = {
        {"UNITTYPE= function; \n              }; \n              idspec= 0;",
         "UNITTYPE= function; \n              }; \n              idspec= 2;"},
        {"UNITTYPE= var; \n              }; \n              idspec= 0;", "UNITTYPE= var; \n              }; \n              idspec= 2;"}};
    for (const bool named : {true, false}) {
        for (const Setting& s : settings) {
            for (const char* end : {"\n", "\r\n", "\r"}) {
                SCOPED_TRACE(std::string(named ? "declaration heads, " : "no heads, ") + s.name +
                             (end[0] == '\n' ? ", LF" : end[1] ? ", CR LF" : ", CR"));
                testsupport::TempDir dir;
                const Analysis r =
                    analyse(dir, {{"a.h", with_line_ends(c_src, end)}, {"p.pas", with_line_ends(pas_src, end)}}, false,
                            true, false, s.comment_after, s.doc_3slash, named ? wholerun::qlp_edits({s.edits, heads}) : s.edits);
                EXPECT_EQ(r.status, 0) << r.log;
                if (named) {
                    expect_own_texts(r.atc, {{"h1", "Text one."}, {"h2", "Text two."}, {"h3", "Text three."},
                                             {"a::h4", "Text four."}, {"h5", "Text five."}, {"h6", "Text six."},
                                             {"g7", "Text seven."}, {"P.Y1", "Text eight."}, {"P.Y2", "Text nine."},
                                             {"P.B", "Text ten."}, {"h8", "Text eleven."}});
                } else {
                    expect_own_texts(r.atc, {{"g1", "h1 Text one."}, {"g3", "h3 Text three."}, {"a::h4", "h4 Text four."},
                                             {"g5", "h5 Text five."}, {"g6", "h6 Text six."}, {"g7", "Text seven."},
                                             {"P.X1", "Y1 Text eight."}, {"P.X2", "Y2 Text nine."}, {"P.A", "B Text ten."},
                                             {"g8", "h8 Text eleven."}});
                    EXPECT_EQ(count(r.atc, "Text two."), 1) << r.atc;
                }
                EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
                EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
            }
        }
    }
}

namespace {

// Every unit kind's identifier read from a declaration head: a unit names its element.
wholerun::QlpEdits named_heads() {
    wholerun::QlpEdits edits;
    for (int i = 0; i < 10; ++i)
        edits.push_back({"idspec= 0;", "idspec= 2;"});
    return edits;
}

// The line of the first log line that holds both texts, as "(N)", or "" where none does.
std::string told_at(const std::string& log, const std::string& file, const std::string& what) {
    for (std::size_t at = log.find(file + "("); at != std::string::npos; at = log.find(file + "(", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find(what) != std::string::npos)
            return line.substr(file.size(), line.find(')') - file.size() + 1);
    }
    return std::string();
}

}  // namespace

// A unit that a keyword of the project opens documents the element after it across any
// directive, an include guard's "#define" and a macro's too; only a comment without such a
// keyword there is the macro's or the file's (430 for a "/**" unit).
TEST(DeclPlace, AKeywordUnitReachesItsElementAcrossDirectives) {
    struct Case {
        const char* what;
        const char* source;
        const char* name;  // the element, or "" where the unit is no element's
        const char* text;
    };
    const Case cases[] = {
        {"an include guard", "/* @function\n   Initialises. */\n#ifndef FMT_H\n#define FMT_H\nint fmt_init(void);\n#endif\n",
         "fmt_init", "Initialises."},
        {"a guarded macro", "int g(void);\n/* @function\n   Effs. */\n#ifndef BUFSZ\n#define BUFSZ 512\n#endif\nint f(void);\n",
         "f", "Effs."},
        {"a variable under two macros", "/* @var\n   The level. */\n#define A 1\n#define B(x) ((x) + A)\nextern int level;\n",
         "level", "The level."},
        {"a type after an include", "// @type\n// The size.\n#include <stddef.h>\n#define SZ 4\ntypedef unsigned sz_t;\n",
         "sz_t", "The size."},
        {"a struct", "/* @class\n   The box. */\n#define BOX_MAX 3\nstruct box { int w; };\n", "box", "The box."},
        {"a \"/**\" unit before a macro is the macro's", "int g(void);\n/** The macro. */\n#define M 1\nint f(void);\n",
         "", "The macro."},
        {"a unit of another kind than the element's before a macro is the macro's",
         "int g(void);\n/* @var\n   The macro var. */\n#define M 1\nint f(void);\n", "", "The macro var."},
    };
    for (const Case& c : cases) {
        for (const char* end : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.what) + (end[0] == '\r' ? " CR LF" : " LF"));
            std::string src;
            for (char ch : std::string(c.source))
                src += ch == '\n' ? std::string(end) : std::string(1, ch);
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, {{"m.h", src}}, false, true, true);
            EXPECT_EQ(r.status, 0) << r.log;
            if (*c.name) {
                expect_own_texts(r.atc, {{c.name, c.text}});
                EXPECT_EQ(count(r.log, "WARNING 430"), 0) << r.log;
            } else {
                // A unit of a keyword stands in the manual on its own; a "/**" one in none.
                if (std::string(c.source).find("/**") != std::string::npos) {
                    EXPECT_EQ(count(r.atc, c.text), 0) << r.atc;
                }
                const std::size_t f = r.atc.find("@hdline{f}");
                ASSERT_NE(f, std::string::npos) << r.atc;
                EXPECT_EQ(r.atc.substr(f, r.atc.find("@end", f) - f).find(c.text), std::string::npos) << r.atc;
                EXPECT_EQ(told_at(r.log, r.src + "/m.h", "WARNING 430"), "(2)") << r.log;
            }
        }
    }
}

// A file's opening comment is its licence or its title where a directive or an empty line parts
// it from the first declaration: no declaration's text, told at its line (436), in either comment
// form and with either line end. One that touches the declaration is its text, over lines too,
// and the comments after the opening one are read.
TEST(DeclPlace, AFilesOpeningCommentIsNoDeclarationsText) {
    struct Case {
        const char* what;
        const char* source;
        bool told;
    };
    const Case cases[] = {
        {"a block licence", "/* demo - a small demo library\n * Copyright words.\n */\n\nint demo_open(const char *path);\n"
                            "/* Closes. */\nint demo_close(void);\n", true},
        {"a line-comment licence", "// demo - a small demo library\n// Copyright words.\n\nint demo_open(const char *path);\n"
                                   "// Closes.\nint demo_close(void);\n", true},
        {"a licence of a line", "// Copyright words.\n\nint demo_open(const char *path);\n"
                                "// Closes.\nint demo_close(void);\n", true},
        {"a licence over a class", "/* demo - a small demo library\n   Copyright words. */\n  \nclass demo_open {};\n"
                                   "/* Closes. */\nint demo_close(void);\n", true},
        {"a licence before a directive", "/* Copyright words. */\n#include <stdio.h>\nint demo_open(const char *path);\n"
                                         "/* Closes. */\nint demo_close(void);\n", true},
        {"one line right above", "/* Opens it. */\nint demo_open(const char *path);\n/* Closes. */\nint demo_close(void);\n",
         false},
        {"lines right above", "/* Opens the device named by path.\n   Returns 0: Opens it. */\nint demo_open(const char *path);\n"
                              "/* Closes. */\nint demo_close(void);\n", false},
        {"line comments right above", "// Opens the device.\n// Opens it.\nstatic int\ndemo_open(const char *path);\n"
                                      "// Closes.\nint demo_close(void);\n", false},
        {"a licence, then the declaration's own", "/* Copyright words. */\n\n/* Opens it. */\nint demo_open(const char *path);\n"
                                                  "/* Closes. */\nint demo_close(void);\n", false},
    };
    for (const bool crlf : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (crlf ? ", CR LF" : ""));
            const wholerun::TextSetting lines{0, "", false, crlf};
            testsupport::TempDir dir;
            // A file read before, whose head an empty line ends, leaves the next file's head alone.
            const Analysis r = analyse(dir, {{"a0.h", "// Licence of a0.\n\nint a0(void);\n"},
                                             {"demo.h", lines.lines(c.source)}},
                                       false, true, false, false, false, comment_before_ranked);
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(count(r.atc, "Copyright"), 0) << r.atc;
            EXPECT_EQ(count(r.atc, "Licence of a0."), 0) << r.atc;
            expect_own_texts(r.atc, {{"demo_close", "Closes."}});
            if (c.told) {
                EXPECT_EQ(told_at(r.log, r.src + "/demo.h", "WARNING 436: The comment that opens the file"), "(1)") << r.log;
            } else {
                expect_own_texts(r.atc, {{"demo_open", "Opens it."}});
                EXPECT_EQ(told_at(r.log, r.src + "/demo.h", "WARNING"), "") << r.log;
            }
        }
}

// A comment after a member goes on in the comments below it that start in its column, alone on
// their lines, however the columns are made (blanks or tabs, to every eighth column): every line
// stays with its member, and the next member keeps its own. A mark before the comment's end,
// apart from the text, on a line without a frame at its start is text; a box's frame is not.
TEST(DeclPlace, AMembersCommentGoesOnInItsColumn) {
    const std::string src =
        "struct entity {\n"
        "    int\t\t\t checked;\t/* was it checked */\n"
        "\t\t\t\t\t/* also counts the\n"
        "\t\t\t\t\t * references */\n"
        "    int type;      /* XML_ATTRIBUTE_NODE, must be second ! */\n"
        "    char bits[17];     // the bits of\n"
        "                       // each length\n"
        "                       // and more\n"
        "    char vals[256];    // the values\n"
        "    int apart;  /* Apart text. */\n"
        "    /* the next one's */\n"
        "    int next;\n"
        "    int boxed;  /* boxed text **/\n"
        "};\n";
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "after ranked first" : "before ranked first");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"e.h", src}}, false, true, false, false, false,
                                   {{"order= [5, 6, 3, 4, 7, 8, 1, 2, ];", ranked ? "order= [5, 6, 3, 4, 7, 8, 2, 1, ];"
                                                                                   : "order= [5, 6, 3, 4, 7, 8, 1, 2, ];"},
                                    {"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"},
                                    {"cpp_frame= \"/*|\";", "cpp_frame= \"/*|!\";"}});
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"entity::checked", "was it checked also counts the references"},
                                 {"entity::type", "XML_ATTRIBUTE_NODE, must be second !"},
                                 {"entity::bits", "the bits of each length and more"},
                                 {"entity::vals", "the values"},
                                 {"entity::apart", "Apart text."},
                                 {"entity::next", "the next one's"}});
        const std::string boxed = class_part(r.atc, "entity::boxed", {"entity::next"});
        EXPECT_NE(boxed.find("boxed text\n"), std::string::npos) << r.atc;
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    }
}

// A member's comment on a "#define" line documents nothing, as one after an enumerator: told at
// its line, in each form, also on a continued definition's later line; without the settings that
// read such comments, the run says nothing of it.
TEST(DeclPlace, AMembersCommentOnADefineIsTold) {
    const std::string src =
        "#define RB_VERSION 3 /**< The version. */\n"
        "#define RB_A 1 ///< Mode a.\n"
        "#define RB_B(x) \\\n    ((x) + 1) //!< Mode b.\n"
        "#define RB_S \"/**< not one */\" /*!< Mode s. */\n"
        "#define RB_C 2 /* plain */\n"
        "int rb_open(void); /**< Opens. */\n";
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "ranked" : "not ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"rb.h", src}}, false, true, false, ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const char* text : {"The version.", "Mode a.", "Mode b.", "Mode s.", "plain"})
            EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
        const std::string at = r.src + "/rb.h(";
        const std::string told = "): WARNING 436: A macro is no code element: its comment after it documents nothing.";
        EXPECT_EQ(count(r.log, told), ranked ? 4 : 0) << r.log;
        if (ranked) {
            for (const char* line : {"1", "2", "4", "5"})
                EXPECT_EQ(count(r.log, at + line + told), 1) << line << r.log;
            expect_own_texts(r.atc, {{"rb_open", "Opens."}});
        }
    }
}

// A unit that a keyword opens on the line of a block's opening brace ("namespace a {  //
// @function") documents the element after it, as one after a closing brace does, in each comment
// form and kind of block; a "/**" unit there stays the block's (430).
TEST(DeclPlace, AKeywordUnitAfterABlocksOpeningBraceDocumentsTheNextElement) {
    const std::string src =
        "namespace a {  // @function\n// The g.\nint g(void);\n}\n"
        "namespace b { /* @function The h. */\nint h(void);\nnamespace c { /* @var\n   The v. */\nextern int v;\n} }\n"
        "extern \"C\" { /* @function The k. */\nint k(void);\n}\n"
        "namespace d { /** The namespace. */\nint q(void);\n}\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"n.hpp", src}}, false, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"a::g", "The g."}, {"b::h", "The h."}, {"b::c::v", "The v."}, {"k", "The k."}});
    EXPECT_EQ(count(r.atc, "The namespace."), 0) << r.atc;
    EXPECT_EQ(count(r.log, "WARNING 430"), 1) << r.log;
    EXPECT_EQ(told_at(r.log, r.src + "/n.hpp", "WARNING 430"), "(14)") << r.log;
}

// A unit that names an overloaded element documents the one it stands before, in a class and at
// the top level, before or after the other; where it stands before none of that name it documents
// the first, which is said at the unit (439), and a definition of a member is no other overload.
TEST(DeclPlace, ANamedUnitDocumentsTheOverloadItStandsBefore) {
    const std::string src =
        "class C {\npublic:\n  int f(int a);\n  /* @method f\n     The double one. */\n  int f(double d);\n"
        "  /* @method g\n     The int one. */\n  int g(int a);\n  int g(double d);\n};\n"
        "int h(int a);\nint h(char *s); /* @function h\n   The last h. */\nint h(double d);\n"
        "int k(int a);\nint k(double d);\n/* @function k\n   The k. */\n"
        "inline int C::g(int a) { return a; }\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"c.hpp", src}}, false, true, false, false, false, named_heads());
    EXPECT_EQ(r.status, 0) << r.log;
    const auto text_at = [&](const char* line) {
        const std::size_t at = r.atc.find("><" + std::string(line) + "><");
        return at == std::string::npos ? std::string() : r.atc.substr(at, r.atc.find("@end", at) - at);
    };
    EXPECT_NE(text_at("6").find("The double one."), std::string::npos) << r.atc;
    EXPECT_NE(text_at("9").find("The int one."), std::string::npos) << r.atc;
    EXPECT_NE(text_at("15").find("The last h."), std::string::npos) << r.atc;
    EXPECT_NE(text_at("16").find("The k."), std::string::npos) << r.atc;
    for (const char* text : {"The double one.", "The int one.", "The last h.", "The k."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    EXPECT_EQ(count(r.log, "WARNING 439"), 1) << r.log;
    EXPECT_EQ(told_at(r.log, r.src + "/c.hpp", "WARNING 439"), "(18)") << r.log;
}

// A Pascal record or class with a comment after its first line and one after its "end;" takes
// the first, as a C struct takes the one after its head, and the other is told at its line
// (437); with one of them alone it takes that one, in each comment form.
TEST(DeclPlace, APascalRecordTakesTheCommentAfterItsHead) {
    const std::pair<const char*, const char*> forms[] = {{"// ", ""}, {"{ ", " }"}, {"(* ", " *)"}};
    for (const auto& [open, close] : forms) {
        SCOPED_TRACE(open);
        std::string src =
            "unit sz;\ninterface\ntype\n"
            "  TSize = record <Head size.>\n    W: Integer;\n  end; <Tail size.>\n"
            "  TPoint = record <Head point.>\n    X: Integer;\n  end;\n"
            "  TArea = record\n    A: Integer;\n  end; <Tail area.>\n"
            "  TBox = class <Head box.>\n    B: Integer;\n  end; <Tail box.>\n"
            "implementation\nend.\n";
        src = commented(src, open, close);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"sz.pas", src}}, false, true, false, false, false,
                                   {{"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}});
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"sz.TSize", "Head size."}, {"sz.TPoint", "Head point."},
                                 {"sz.TArea", "Tail area."}, {"sz.TBox", "Head box."}});
        for (const char* text : {"Tail size.", "Tail box."})
            EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
        const std::string told = "): WARNING 437: The comment after this element is not its text, which another comment gives: ";
        EXPECT_EQ(count(r.log, "WARNING"), 2) << r.log;
        EXPECT_EQ(count(r.log, r.src + "/sz.pas(6" + told + "sz.TSize"), 1) << r.log;
        EXPECT_EQ(count(r.log, r.src + "/sz.pas(15" + told + "sz.TBox"), 1) << r.log;
    }
}

// A function declared in a header and defined in a source is one element, as a member is: paired
// by the parameter types a compiler compares (a type spelt otherwise, a parameter's own "const",
// a pointer's name in its parentheses, an array), never across another count of parameters or
// other qualifiers; ref-qualified members are read. Where both have a text, the declaration's
// documents it and the definition's is told at its place.
TEST(DeclPlace, AFunctionAndItsDefinitionAreOneElement) {
    const std::string header =
        "namespace internal {\n/** In a child. */\nbool InChild();\n}\n"
        "/** Scales. */\nvoid scale(unsigned a, const long int b);\n"
        "/** Calls back. */\nvoid cb(int (*fn)(int), char *const name, int v[4]);\n"
        "/** Counts. */\nint count(int a);\n"
        "class Conn {\npublic:\n  /** Sends, by declaration. */\n  int send(const char *buf);\n  /** Gets. */\n  int get() const &;\n"
        "  /** Takes. */\n  int get() &&;\n};\n";
    const std::string source =
        "#include \"q.hpp\"\nnamespace internal {\nbool InChild() { return true; }\n}\n"
        "void scale(unsigned int x, long y) {}\n"
        "void cb(int (*f)(int), char *n, int *w) {}\n"
        "/** Another count. */\nint count(int a, int b) { return a + b; }\n"
        "/** Sends, by definition. */\nint Conn::send(const char *data) { return 0; }\n"
        "int Conn::get() const & { return 1; }\n"
        "int Conn::get() && { return 2; }\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"q.hpp", header}, {"q.cpp", source}}, false, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"internal::InChild", "In a child."}, {"scale", "Scales."}, {"cb", "Calls back."},
                             {"Conn::send", "Sends, by declaration."}});
    EXPECT_EQ(count(r.atc, "@hdline{Conn::get}"), 2) << r.atc;
    for (const char* text : {"Gets.", "Takes."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    // Two counts of parameters: two functions, each with its own text.
    EXPECT_EQ(count(r.atc, "@hdline{count}"), 2) << r.atc;
    EXPECT_EQ(count(r.atc, "Another count."), 1) << r.atc;
    EXPECT_EQ(count(r.atc, "Sends, by definition."), 0) << r.atc;
    EXPECT_EQ(count(r.log, "WARNING"), 1) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/q.cpp(9): WARNING 438: The comment before this element is not its text, "
                                   "which another comment gives: Conn::send"), 1) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
}

// A definition stands at the line of its name, wherever its body's brace stands, whatever its
// return type ("T &", "T *", "T &&"), its name (an operator, a qualified one) and its line ends.
TEST(DeclPlace, ADefinitionStandsAtItsName) {
    const std::string header =
        "/** The f. */\nint & f(int i)\n{\n  return i;\n}\n"                       // 1-5
        "/** The g. */\nint * g(int i) { return 0; }\n"                          // 6-7
        "/** The h. */\nint && h(int i)\n{ return 0; }\n"                        // 8-10
        "/** The plus. */\nS & operator+(S & a, int b)\n{\n  return a;\n}\n"     // 11-15
        "/** The at. */\ntemplate <class T>\nT & V<T>::at(int i)\n{\n  return x;\n}\n"  // 16-21
        "/** The k. */\nint k(int a,\n      int b)\n{\n  return a;\n}\n"         // 22-27
        "class C {\npublic:\n  /** The m. */\n  int & m(int i)\n  {\n    return i;\n  }\n};\n";  // 28-35
    for (const char* eol : {"\n", "\r\n"}) {
        std::string text;
        for (const char c : header)
            text += c == '\n' ? std::string(eol) : std::string(1, c);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"d.h", text}}, false, true, true);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"f", "The f."}, {"g", "The g."}, {"h", "The h."}, {"operator+", "The plus."},
                                 {"V::at", "The at."}, {"k", "The k."}, {"C::m", "The m."}});
        const std::string at = "<pos><" + r.src + "/d.h><";
        std::vector<int> lines;
        for (std::size_t i = r.atc.find(at); i != std::string::npos; i = r.atc.find(at, i + 1))
            lines.push_back(std::atoi(r.atc.c_str() + i + at.size()));
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<int>{2, 7, 9, 12, 18, 23, 28, 31})) << r.atc;
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    }
}

namespace {

// The kinds ("method", "function", ...) of the master's units headed name, in order.
std::vector<std::string> kinds_headed(const std::string& atc, const std::string& name) {
    std::vector<std::string> out;
    const std::string head = "@hdline{" + name + "}";
    for (std::size_t at = atc.find(head); at != std::string::npos; at = atc.find(head, at + 1)) {
        // "@unit<level><window><kind>"
        const std::size_t kind = atc.find("><", atc.find("><", atc.rfind("@unit<", at)) + 2) + 2;
        out.push_back(atc.substr(kind, atc.find('>', kind) - kind));
    }
    return out;
}

// Text with each "\n" made "\r\n" where crlf.
std::string with_ends(std::string text, bool crlf) {
    if (crlf)
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.insert(at, "\r");
    return text;
}

}  // namespace

// A member declared in its class and documented only at its definition outside the class is one
// unit of that class, a method (or a member): whatever the class (plain, a template, a partial or
// explicit specialisation of a template only declared, one defined outside its enclosing class),
// for a plain name, an operator, a constructor and a static data member, LF and CR LF.
TEST(DeclPlace, AMemberDocumentedAtItsDefinitionIsAMethodOfItsClass) {
    struct Case {
        const char* name;
        const char* head;       // the class head, and what comes before it
        const char* qualifier;  // the class as its members' definitions name it
        const char* tmpl;       // their template head
        const char* scope;      // the class's qualified name
    };
    const Case cases[] = {
        {"plain class", "class C", "C", "", "n::C"},
        {"class template", "template <class T> class C", "C<T>", "template <class T> ", "n::C"},
        {"partial specialisation of a declared template",
         "template <int L, class T> class C;\ntemplate <class T> class C<2, T>", "C<2, T>", "template <class T> ", "n::C"},
        {"explicit specialisation of a declared template", "template <class T> class C;\ntemplate <> class C<int>",
         "C<int>", "", "n::C"},
        {"class defined outside its class", "class O {\npublic:\n  class C;\n};\nclass O::C", "O::C", "", "n::O::C"},
    };
    for (const Case& c : cases)
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (crlf ? ", CR LF" : ", LF"));
            const std::string header = std::string("namespace n {\n") + c.head +
                                       " {\npublic:\n  int f(int i);\n  int &operator[](int i);\n  C(int i);\n"
                                       "  static int count;\n};\n}\n";
            const std::string head = c.tmpl, q = c.qualifier;
            const std::string source = "#include \"x.hpp\"\nnamespace n {\n"
                                       "/** Gets one. */\n" + head + "int " + q + "::f(int i)\n{\n  return i;\n}\n"
                                       "/** Indexes. */\n" + head + "int &" + q + "::operator[](int i)\n{\n  return i;\n}\n"
                                       "/** Makes one. */\n" + head + q + "::C(int i)\n{\n}\n"
                                       "/** Counts. */\n" + head + "int " + q + "::count = 0;\n}\n";
            testsupport::TempDir dir;
            const Analysis r =
                analyse(dir, {{"x.hpp", with_ends(header, crlf)}, {"x.cpp", with_ends(source, crlf)}}, false, true, true);
            expect_each_once_and_quiet(r, {"Gets one.", "Indexes.", "Makes one.", "Counts."});
            const std::string scope = c.scope;
            for (const auto& [name, kind] : {std::pair<std::string, const char*>{scope + "::f", "method"},
                                             {scope + "::operator[]", "method"},
                                             {scope + "::C", "method"},
                                             {scope + "::count", "member"}})
                EXPECT_EQ(kinds_headed(r.atc, name), std::vector<std::string>{kind}) << name << r.atc;
        }
}

// A comment in the form of one after its element that follows no element on its line (after an
// anonymous union's closing brace over lines, on a line of its own) documents nothing: told at
// its line where such comments are read, never dropped unseen; one after a union on one line is
// its field's.
TEST(DeclPlace, ACommentAfterNoElementIsTold) {
    const std::string src =
        "struct S {\n  union { int j; }; ///< S payload.\n  union {\n    int k;\n  }; ///< Multi payload.\n"
        "  struct {\n    int m;\n  }; /**< Multi point. */\n  int after;\n  /**< Below after. */\n};\n";
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "ranked" : "not ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"s.h", src}}, false, true, false, ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        const std::string told = "): WARNING 436: This comment in the form of one after its element follows no element "
                                 "on its line: it documents nothing.";
        EXPECT_EQ(count(r.log, told), ranked ? 3 : 0) << r.log;
        if (!ranked)
            continue;
        expect_own_texts(r.atc, {{"S::j", "S payload."}});
        for (const char* line : {"5", "8", "10"})
            EXPECT_EQ(count(r.log, r.src + "/s.h(" + line + told), 1) << line << r.log;
    }
}

// Pascal overloads ("overload;" in the interface part, in a class and at a body) are read, and
// each body is paired with the declaration of its parameter types: every routine once, with the
// text of its declaration.
TEST(DeclPlace, PascalOverloadsArePairedByTheirParameters) {
    const std::string src =
        "unit o;\ninterface\ntype\n  TBox = class\n  public\n    { Sizes by a number. }\n"
        "    procedure Size(A: Integer); overload;\n    { Sizes by a name. }\n    procedure Size(const S: string); overload;\n  end;\n"
        "{ Twice an integer. }\nfunction Twice(A: Integer): Integer; overload;\n"
        "{ Twice a real. }\nfunction Twice(A: Double): Double; overload;\nimplementation\n"
        "procedure TBox.Size(A: Integer);\nbegin\nend;\nprocedure TBox.Size(const S: string);\nbegin\nend;\n"
        "function Twice(A: Integer): Integer; overload;\nbegin\n  Result := A * 2;\nend;\n"
        "function Twice(A: Double): Double;\nbegin\n  Result := A * 2;\nend;\nend.\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"o.pas", src}}, false, true, false, false, false, comment_before_ranked);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(count(r.atc, "@hdline{o.TBox.Size}"), 2) << r.atc;
    EXPECT_EQ(count(r.atc, "@hdline{o.Twice}"), 2) << r.atc;
    for (const char* text : {"Sizes by a number.", "Sizes by a name.", "Twice an integer.", "Twice a real."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
}

// A definition whose parameter types are spelt otherwise than its declaration's, as a compiler
// still reads the same types, is the declared element: qualifiers on either side of the type,
// an elaborating keyword, a name qualified or found from the enclosing scopes or through a
// using-directive, a typedef of the project, names inside a pointer to a function; methods and
// free functions alike.
TEST(DeclPlace, ADefinitionSpeltOtherwiseIsItsDeclaration) {
    const std::string header =
        "namespace n {\nstruct W {\n  int w;\n};\n}\nstruct V {\n  int v;\n};\nenum E { E1 };\n"
        "typedef unsigned int tick_t;\n"
        "class Canvas {\npublic:\n  enum Cap { round };\n"
        "  /** Takes v. */\n  int f(const V &v);\n"
        "  /** Takes p. */\n  int g(struct V *p);\n"
        "  /** Takes e. */\n  int h(enum E e);\n"
        "  /** Takes a cap. */\n  int cap(Cap c) const;\n"
        "  /** Takes a tick. */\n  int tick(tick_t t);\n"
        "  /** Takes a callback. */\n  int cb(void (*fn)(int item, void (*inner)(char *c)));\n"
        "  /** Takes a string. */\n  int str(const std::string &s);\n"
        "  /** Takes a vector. */\n  int vec(const std::vector<int> &v, char *const *names);\n"
        "};\n"
        "namespace n {\n/** Takes w. */\nint fw(n::W *w);\n/** Takes w too. */\nint fw2(::n::W *w);\n}\n"
        "/** Free v. */\nint ff(V const &v);\n/** Free tick. */\nint ftick(tick_t t);\n";
    const std::string source =
        "#include \"c.hpp\"\nusing namespace std;\n"
        "int Canvas::f(V const &v) { return 0; }\n"
        "int Canvas::g(V *p) { return 0; }\n"
        "int Canvas::h(E e) { return 0; }\n"
        "int Canvas::cap(Canvas::Cap c) const { return 0; }\n"
        "int Canvas::tick(unsigned t) { return 0; }\n"
        "int Canvas::cb(void (*)(int, void (*)(char *))) { return 0; }\n"
        "int Canvas::str(string const &s) { return 0; }\n"
        "int Canvas::vec(vector<int> const &v, char *const names[]) { return 0; }\n"
        "namespace n {\nint fw(W *w) { return 0; }\nint fw2(n::W *w) { return 0; }\n}\n"
        "int ff(const V &v) { return 0; }\n"
        "int ftick(const unsigned int t) { return 0; }\n";
    for (const bool source_first : {false, true}) {
        SCOPED_TRACE(source_first ? "source read first" : "header read first");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{source_first ? "b.hpp" : "c.hpp", header},
                                         {source_first ? "a.cpp" : "d.cpp", source}},
                                   false, true, true);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"Canvas::f", "Takes v."},
                                 {"Canvas::g", "Takes p."},
                                 {"Canvas::h", "Takes e."},
                                 {"Canvas::cap", "Takes a cap."},
                                 {"Canvas::tick", "Takes a tick."},
                                 {"Canvas::cb", "Takes a callback."},
                                 {"Canvas::str", "Takes a string."},
                                 {"Canvas::vec", "Takes a vector."},
                                 {"n::fw", "Takes w."},
                                 {"n::fw2", "Takes w too."},
                                 {"ff", "Free v."},
                                 {"ftick", "Free tick."}});
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    }
}

// Each definition of an overload set documents its own overload only: a definition that no
// overload declares, as a compiler reads the types, is an element of its own, and so is an
// overload that nothing defines. Where the types are ones the run does not declare (of a header
// it does not read, or a macro), a lone declaration and a lone definition of the name and the
// parameter count are still one; types it can tell apart keep them two.
TEST(DeclPlace, OverloadsPairOnlyWithTheirOwnDefinitions) {
    const std::string header =
        "struct Box {\n  int b;\n};\n"
        "class K {\npublic:\n  /** Picks a number. */\n  int pick(int a);\n"
        "  /** Picks a box. */\n  int pick(const Box &b);\n"
        "  /** Picks a name. */\n  int pick(const char *name);\n"
        "  /** Loads. */\n  int load(FILE_T f);\n};\n"
        "/** Converts. */\nint conv(int a);\n"
        "/** Opens. */\nint open_it(HANDLE h, int mode);\n";
    const std::string source =
        "#include \"k.hpp\"\n"
        "int K::pick(Box const &b) { return 1; }\n"
        "/** Picks a real. */\nint K::pick(double d) { return 2; }\n"
        "int K::pick(int a) { return 3; }\n"
        "int K::load(std::FILE *f) { return 0; }\n"
        "/** Converts a real. */\nint conv(double a) { return 0; }\n"
        "int open_it(void *h, int mode) { return 0; }\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"k.hpp", header}, {"k.cpp", source}}, false, true, true);
    EXPECT_EQ(count(r.atc, "@hdline{K::pick}"), 4) << r.atc;
    for (const char* text : {"Picks a number.", "Picks a box.", "Picks a name.", "Picks a real."})
        EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
    expect_own_texts(r.atc, {{"K::load", "Loads."}, {"open_it", "Opens."}});
    EXPECT_EQ(count(r.atc, "@hdline{conv}"), 2) << r.atc;
    expect_each_once_and_quiet(r, {"Converts.", "Converts a real."});
}

// C has no overloads: a declaration without a prototype ("int f();") that C reads declares the
// function a C source defines with parameters. C++ reads "()" as no parameters, and a prototype
// is the function's parameters in both, so those stay apart.
TEST(DeclPlace, ACDeclarationWithoutPrototypeIsItsSourcesFunction) {
    struct Case {
        const char* header;
        const char* source;
        int elements;
    };
    const Case cases[] = {
        {"a.h", "a.c", 1},
        {"a.h", "a.cpp", 2},
        {"a.hpp", "a.c", 2},
    };
    for (const Case& c : cases) {
        const std::string header = "/** Counts. */\nint count();\n/** Sums. */\nint sum(void);\n";
        const std::string source = std::string("#include \"") + c.header +
                                   "\"\n/** Counts from a start. */\nint count(int from) { return from; }\n"
                                   "/** Sums from a start. */\nint sum(int from) { return from; }\n";
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{c.header, header}, {c.source, source}}, false, true, true);
        SCOPED_TRACE(std::string(c.header) + " " + c.source);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.atc, "@hdline{count}"), c.elements) << r.atc;
        EXPECT_EQ(count(r.atc, "Counts."), 1) << r.atc;
        EXPECT_EQ(count(r.atc, "Counts from a start."), c.elements - 1) << r.atc;
        EXPECT_EQ(count(r.log, "WARNING 438"), 2 - c.elements) << r.log;
        EXPECT_EQ(count(r.atc, "@hdline{sum}"), 2) << r.atc;
    }
}

// Overloads that only a source declares are each an element of their own, whatever their
// linkage: "static" ones (also where the project lists those without a text), those in a
// namespace without a name or with one, plain ones; and a "static" helper of one name in two C
// files is two (C has no overloads).
TEST(DeclPlace, OverloadsOfASourceAloneAreEachTheirOwn) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        const char* element;  // the heading's name
        int elements;
        std::vector<const char*> texts;  // each once
    };
    const std::string printers =
        "/** Prints a wide one. */\n{S}int pr(char32_t c, int *os) {\n  return 0;\n}\n"
        "/** Prints a char. */\n{S}int pr(char c, int *os) {\n  return pr(static_cast<char32_t>(c), os);\n}\n"
        "{S}int pr(char16_t c, int *os) {\n  return 0;\n}\n{S}int pr(wchar_t c, int *os) {\n  return 0;\n}\n"
        "/** Prints a number. */\n{S}int pr(const char *s, long *v);\n{S}int pr(const char *s, long *v) { return 1; }\n";
    const auto with = [&](const char* lead) {
        std::string out = printers;
        for (std::size_t at; (at = out.find("{S}")) != std::string::npos;)
            out.replace(at, 3, lead);
        return out;
    };
    const std::vector<const char*> texts = {"Prints a wide one.", "Prints a char.", "Prints a number."};
    const std::vector<Case> cases = {
        {"static", {{"printers.cpp", with("static ")}}, "pr", 5, texts},
        {"in a namespace without a name", {{"printers.cpp", "namespace {\n" + with("") + "}\n"}}, "pr", 5, texts},
        {"plain", {{"printers.cpp", with("")}}, "pr", 5, texts},
        {"static, in a namespace", {{"printers.cpp", "namespace io {\n" + with("static ") + "}\n"}}, "io::pr", 5, texts},
        {"static in two C files",
         {{"disk.c", "/** Helps the disk. */\nstatic int help(int a) { return a; }\n"},
          {"net.c", "/** Helps the net. */\nstatic int help(int a);\nstatic int help(int a) { return -a; }\n"}},
         "help", 2, {"Helps the disk.", "Helps the net."}},
    };
    for (const Case& c : cases)
        for (const bool listed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (listed ? ", undocumented static ones listed" : ""));
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, c.files, false, true, true, false, false,
                                       listed ? wholerun::QlpEdits{{"gen_static= false;", "gen_static= true;"}}
                                              : wholerun::QlpEdits{});
            // Without a text, a static one is left out where the project lists none.
            const bool static_left_out = !listed && std::string(c.name).starts_with("static") && c.elements == 5;
            EXPECT_EQ(count(r.atc, "@hdline{" + std::string(c.element) + "}"), static_left_out ? 3 : c.elements) << r.atc;
            expect_each_once_and_quiet(r, c.texts);
        }
}

// A template's parameters count by their place and kind, as a compiler compares two
// declarations of one template: renamed between a declaration and its definition (a function
// template, a member of a class template or a member template defined outside its class,
// declared in two headers) it is one element; with another number or kind of parameters, or
// other types made of them, it is another; an explicit specialisation is one of its own.
TEST(DeclPlace, TemplateParametersCountByPlaceAndKind) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::pair<const char*, int>> elements;  // heading's name, how many
        std::vector<const char*> texts;                      // each once
        int told;                                            // WARNING 438
    };
    const std::vector<Case> cases = {
        {"renamed, beside an overload and an explicit specialisation",
         {{"common.hpp", "namespace glm {\n/** Absolute. */\ntemplate<typename genType>\ngenType abs(genType x);\n"
                         "/** Absolute of a vector. */\ntemplate<int L, typename T>\nvec<L, T> abs(vec<L, T> const &x);\n}\n"},
          {"common.cpp", "namespace glm {\n/** Of an int. */\ntemplate<>\nint abs(int x) { return x; }\n"
                         "template<typename genFIType>\ngenFIType abs(genFIType x) { return x; }\n"
                         "template<int M, typename U>\nvec<M, U> abs(vec<M, U> const &v) { return v; }\n}\n"}},
         {{"glm::abs", 3}}, {"Absolute.", "Absolute of a vector.", "Of an int."}, 0},
        {"another number of parameters",
         {{"f.hpp", "/** Two of them. */\ntemplate<class T, class U> void f(T a);\n"},
          {"f.cpp", "/** One of them. */\ntemplate<class T> void f(T a) {}\n"}},
         {{"f", 2}}, {"Two of them.", "One of them."}, 0},
        {"a value for a type",
         {{"g.hpp", "/** By a count. */\ntemplate<int N> void g(int a);\n"},
          {"g.cpp", "/** By a type. */\ntemplate<class T> void g(int a) {}\n"}},
         {{"g", 2}}, {"By a count.", "By a type."}, 0},
        {"a pointer to the parameter",
         {{"h.hpp", "/** Takes one. */\ntemplate<class T> void h(T a);\n"},
          {"h.cpp", "/** Takes a pointer. */\ntemplate<class X> void h(X *a) {}\n"}},
         {{"h", 2}}, {"Takes one.", "Takes a pointer."}, 0},
        {"a pack and a template's parameter, renamed",
         {{"k.hpp", "/** Takes them. */\ntemplate<class... Ts> void k(Ts... a);\n"
                    "/** Takes a holder. */\ntemplate<template<class> class C, class T> void tt(C<T> c);\n"},
          {"k.cpp", "template<typename... Us> void k(Us... a) {}\n"
                    "template<template<typename> class D, typename X> void tt(D<X> c) {}\n"}},
         {{"k", 1}, {"tt", 1}}, {"Takes them.", "Takes a holder."}, 0},
        {"members of a class template and a member template, renamed",
         {{"point.hpp", "/** A point. */\ntemplate <class T> class Point {\npublic:\n  /** Its x. */\n  const T &getX() const;\n"
                        "  /** Sets from its type. */\n  void set(const T &v);\n  /** Sets from an int. */\n  void set(int v);\n"
                        "  /** Scales. */\n  template <class V> V as(V scale) const;\n"
                        "  T x;\n};\n/** A box. */\nstruct Box {\n  /** Puts any. */\n  template <class T> void put(const T &v);\n"
                        "  /** Puts an int. */\n  void put(int v);\n};\n"},
          {"point.cpp", "template <class U> const U &Point<U>::getX() const { return x; }\n"
                        "template <class U> void Point<U>::set(U const &v) { x = v; }\n"
                        "template <class U> void Point<U>::set(int v) {}\n"
                        "template <class U> template <class W> W Point<U>::as(W scale) const { return scale; }\n"
                        "template <typename V> void Box::put(V const &v) {}\nvoid Box::put(int v) {}\n"}},
         {{"Point::getX", 1}, {"Point::set", 2}, {"Point::as", 1}, {"Box::put", 2}},
         {"Its x.", "Sets from its type.", "Sets from an int.", "Scales.", "Puts any.", "Puts an int."}, 0},
        {"declared in two headers, renamed",
         {{"api.hpp", "/** Reads it. */\ntemplate<class T> T read(const T *p);\n"},
          {"zinternal.hpp", "/** Reads it, internal. */\ntemplate<typename U> U read(U const *q);\n"}},
         {{"read", 1}}, {"Reads it."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, c.files, false, true, true);
        EXPECT_EQ(r.status, 0) << r.log;
        for (const auto& [name, n] : c.elements)
            EXPECT_EQ(count(r.atc, "@hdline{" + std::string(name) + "}"), n) << name << r.atc;
        for (const char* text : c.texts)
            EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
        EXPECT_EQ(count(r.log, "WARNING 438"), c.told) << r.log;
        EXPECT_EQ(count(r.log, "WARNING"), c.told) << r.log;
        EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
    }
}

namespace {

// The descriptions of the master's units headed name, in order.
std::vector<std::string> units_headed(const std::string& atc, const std::string& name) {
    std::vector<std::string> out;
    const std::string head = "@hdline{" + name + "}";
    for (std::size_t at = atc.find(head); at != std::string::npos; at = atc.find(head, at + 1))
        out.push_back(atc.substr(at, atc.find("@hdline{", at + 1) - at));
    return out;
}

}  // namespace

// A member declared inside a class body is that class's alone: the primary template and each of
// its specialisations (partial or explicit, and the classes nested in them) are classes of their
// own, documented under the template's name, so a member one body declares or defines never joins
// another body's. Only a definition outside every class joins a declaration, of the class that it
// names: "X<T>" the primary's, "X<int>" that specialisation's.
TEST(DeclPlace, MembersOfASpecialisationAreItsOwn) {
    struct Case {
        const char* name;
        const char* header;
        const char* source;  // "" for none
        // The members' names, each with the texts of its elements, one each.
        std::vector<std::pair<const char*, std::vector<const char*>>> members;
    };
    const std::vector<Case> cases = {
        {"defined in each body",
         "/** Primary. */\ntemplate <class T> class X {\npublic:\n  /** Primary has. */\n  static bool has() { return true; }\n"
         "  /** Primary gets. */\n  static T get() { return T(); }\n};\n"
         "/** Of const. */\ntemplate <class T> class X<const T> {\npublic:\n  /** Const has. */\n"
         "  static bool has() { return X<T>::has(); }\n  /** Const gets. */\n  static T get() { return X<T>::get(); }\n};\n"
         "/** Of int. */\ntemplate <> class X<int> {\npublic:\n  /** Int has. */\n  static bool has() { return true; }\n"
         "  /** Int gets. */\n  static int get() { return 0; }\n};\n",
         "",
         {{"X::has", {"Primary has.", "Const has.", "Int has."}},
          {"X::get", {"Primary gets.", "Const gets.", "Int gets."}}}},
        {"declared in the primary, defined in two specialisations",
         "/** Primary. */\ntemplate <typename T, bool B> struct G {\n  /** Primary call. */\n  static T call(T const &x);\n};\n"
         "template <typename T> struct G<T, false> {\n  /** False call. */\n  static T call(T const &x) { return x; }\n};\n"
         "template <typename T> struct G<T *, true> {\n  /** Pointer call. */\n  static T call(T const &x) { return x; }\n};\n",
         "#include \"x.hpp\"\ntemplate <typename T, bool B> T G<T, B>::call(T const &x) { return x; }\n",
         {{"G::call", {"Primary call.", "False call.", "Pointer call."}}}},
        {"defined outside, of the body it names",
         "template <class T> class X {\npublic:\n  /** Primary gets. */\n  T get();\n  int size() const;\n};\n"
         "template <class T> class X<T *> {\npublic:\n  /** Pointer gets. */\n  T *get() { return 0; }\n"
         "  /** Pointer size. */\n  int size() const;\n};\n"
         "template <> class X<int> {\npublic:\n  /** Int gets. */\n  int get();\n};\n",
         "#include \"x.hpp\"\ntemplate <class T> T X<T>::get() { return T(); }\n"
         "/** Primary size. */\ntemplate <class U> int X<U>::size() const { return 1; }\n"
         "template <class T> int X<T *>::size() const { return 2; }\n"
         "int X<int>::get() { return 3; }\n",
         {{"X::get", {"Primary gets.", "Pointer gets.", "Int gets."}},
          {"X::size", {"Primary size.", "Pointer size."}}}},
        {"in classes nested in specialisations",
         "namespace n {\ntemplate <class T> struct P {\n  struct In {\n    /** Primary runs. */\n    int run(int a) { return a; }\n  };\n};\n"
         "template <class T> struct P<const T> {\n  struct In {\n    /** Const runs. */\n    int run(int a) { return a; }\n"
         "    void stop();\n  };\n};\n"
         "template <> struct P<char> {\n  struct In {\n    /** Char runs. */\n    int run(int a);\n  };\n};\n}\n",
         "#include \"x.hpp\"\nnamespace n {\nint P<char>::In::run(int a) { return a; }\n"
         "/** Const stops. */\ntemplate <class T> void P<const T>::In::stop() {}\n}\n",
         {{"n::P::In::run", {"Primary runs.", "Const runs.", "Char runs."}}, {"n::P::In::stop", {"Const stops."}}}},
        {"named by a qualifier of pointers, references and function types",
         "namespace n {\ntemplate <class T> struct R {};\ntemplate <class T> struct Q {};\n"
         "template <class T> struct P {\n  struct In {\n    /** Primary runs. */\n    int run(int a) { return a; }\n  };\n};\n"
         "template <class T> struct P<T &> {\n  struct In {\n    void stop();\n  };\n  P();\n  ~P();\n};\n"
         "template <class T> struct P<T *> {\n  struct In {\n    void stop();\n  };\n};\n"
         "template <class T> struct P<T &&> {\n  struct In {\n    void stop();\n  };\n};\n"
         "template <class T> struct P<const T *> {\n  struct In {\n    void stop();\n  };\n};\n"
         "template <class T> struct P<T *const> {\n  struct In {\n    void stop();\n  };\n};\n"
         "template <class T> struct P<Q<R<T *>>> {\n  struct In {\n    void stop();\n  };\n};\n"
         "template <> struct P<void(int &)> {\n  struct In {\n    void stop();\n  };\n};\n}\n",
         "#include \"x.hpp\"\nnamespace n {\n/** Ref stops. */\ntemplate <class T> void P<T &>::In::stop() {}\n"
         "/** Ptr stops. */\ntemplate <class T> void P<T *>::In::stop() {}\n"
         "/** Rvalue stops. */\ntemplate <class T> void P<T&&>::In::stop() {}\n"
         "/** Const ptr stops. */\ntemplate <class T> void P<const T*>::In::stop() {}\n"
         "/** Ptr const stops. */\ntemplate <class T> void P<T* const>::In::stop() {}\n"
         "/** Nested stops. */\ntemplate <class T> void P<Q<R<T*>>>::In::stop() {}\n"
         "/** Function stops. */\nvoid P<void(int&)>::In::stop() {}\n"
         "/** Ref makes. */\ntemplate <class T> P<T &>::P() {}\n/** Ref ends. */\ntemplate <class T> P<T &>::~P() {}\n}\n",
         {{"n::P::In::run", {"Primary runs."}},
          {"n::P::In::stop", {"Ref stops.", "Ptr stops.", "Rvalue stops.", "Const ptr stops.", "Ptr const stops.",
                              "Nested stops.", "Function stops."}},
          {"n::P::P", {"Ref makes."}},
          {"n::P::~P", {"Ref ends."}}}},
        {"constructors of an explicit specialisation for a reference",
         "namespace t {\ntemplate <typename T> class M {\npublic:\n  /** Primary makes. */\n  explicit M(T v);\n};\n"
         "template <> class M<const std::string &> {\npublic:\n  M(const std::string &s);\n  M(const char *s);\n};\n}\n",
         "#include \"x.hpp\"\nnamespace t {\n/** From a string. */\nM<const std::string&>::M(const std::string& s) {}\n"
         "/** From a literal. */\nM<const std::string&>::M(const char* s) {\n}\n}\n",
         {{"t::M::M", {"Primary makes.", "From a string.", "From a literal."}}}},
    };
    for (const Case& c : cases)
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (crlf ? ", CR LF" : ", LF"));
            auto ends = [&](std::string t) {
                if (crlf)
                    for (std::size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2)
                        t.insert(at, "\r");
                return t;
            };
            std::map<std::string, std::string> files = {{"x.hpp", ends(c.header)}};
            if (*c.source)
                files["x.cpp"] = ends(c.source);
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, files, false, true, true);
            EXPECT_EQ(r.status, 0) << r.log;
            for (const auto& [name, texts] : c.members) {
                const std::vector<std::string> units = units_headed(r.atc, name);
                EXPECT_EQ(units.size(), texts.size()) << name << r.atc;
                for (const char* text : texts) {
                    int holding = 0;
                    for (const std::string& u : units)
                        holding += u.find(text) != std::string::npos;
                    EXPECT_EQ(holding, 1) << text << r.atc;
                    EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
                }
            }
            EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
            EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
        }
}

// A class defined outside the class around it ("struct A::B", "template <class T> struct
// A<T>::B", "template <class T> template <class U> struct A<T>::B") is that nested class with
// its members, each with its own text: those declared in it and those defined outside it (beside
// the members of a specialisation's class of that name), LF and CR LF.
TEST(DeclPlace, AClassDefinedOutsideItsClassIsTheNestedClass) {
    struct Case {
        const char* name;
        const char* outer;      // the class around, and what follows it
        const char* head;       // the nested class's head
        const char* parameter;  // the type of h's parameter
        const char* tmpl;       // the template head of h's definition
        const char* qualifier;  // the class as h's definition names it
    };
    const char* const int_b = "template <> struct A<int> {\n  struct B {\n    /** Int h. */\n    int h(int u);\n  };\n};\n";
    const Case cases[] = {
        {"plain class", "struct A {\n  struct B;\n};\n", "struct A::B", "int", "", "A::B"},
        {"class of a class template", "template <class T> struct A {\n  struct B;\n};\n",
         "template <class T> struct A<T>::B", "T", "template <class T> ", "A<T>::B"},
        {"class template of a class template", "template <class T> struct A {\n  template <class U> struct B;\n};\n",
         "template <class T> template <class U> struct A<T>::B", "U", "template <class T> template <class U> ",
         "A<T>::B<U>"},
        {"class of a class template beside a specialisation's", "template <class T> struct A {\n  struct B;\n};\n",
         "template <class T> struct A<T>::B", "T", "template <class T> ", "A<T>::B"},
    };
    for (const Case& c : cases)
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (crlf ? ", CR LF" : ", LF"));
            const bool beside = std::strstr(c.name, "beside") != nullptr;
            const std::string p = c.parameter;
            const std::string header = std::string(c.outer) + (beside ? int_b : "") + "/** The B. */\n" + c.head +
                                       " {\n  /** B f. */\n  int f();\n  int h(" + p + " u);\n};\n";
            const std::string source = "#include \"x.hpp\"\n/** B h. */\n" + std::string(c.tmpl) + "int " + c.qualifier +
                                       "::h(" + p + " u)\n{\n  return 0;\n}\n";
            testsupport::TempDir dir;
            const Analysis r =
                analyse(dir, {{"x.hpp", with_ends(header, crlf)}, {"x.cpp", with_ends(source, crlf)}}, false, true, true);
            expect_each_once_and_quiet(r, {"B f.", "B h."});
            // The class in the list of classes and under A (under A<int> as well, as a class of
            // that name defined inside A is).
            auto holding = [&](const char* name, const char* text) {
                const std::vector<std::string> units = units_headed(r.atc, name);
                return std::count_if(units.begin(), units.end(),
                                     [&](const std::string& u) { return u.find(text) != std::string::npos; });
            };
            EXPECT_EQ(holding("A::B", "The B."), beside ? 3 : 2) << r.atc;
            EXPECT_EQ(count(r.atc, "The B."), beside ? 3 : 2) << r.atc;
            for (const std::string& kind : kinds_headed(r.atc, "A::B"))
                EXPECT_EQ(kind, "class") << r.atc;
            EXPECT_EQ(kinds_headed(r.atc, "A::B::f"), std::vector<std::string>{"method"}) << r.atc;
            EXPECT_EQ(kinds_headed(r.atc, "A::B::h"), std::vector<std::string>(beside ? 2 : 1, "method")) << r.atc;
            EXPECT_EQ(holding("A::B::h", "B h."), 1) << r.atc;
            EXPECT_EQ(holding("A::B::h", "Int h."), beside ? 1 : 0) << r.atc;
            EXPECT_EQ(count(r.atc, "><function><"), 0) << r.atc;
        }
}

// A member template of a class template defined outside its class under both heads ("template
// <class T, int N> template <class U> V<T, N> &V<T, N>::add(U s)") is its declaration, of the
// primary and of a specialisation alike, also among overloads of the member.
TEST(DeclPlace, AMemberTemplateDefinedUnderTwoHeadsIsItsDeclaration) {
    struct Case {
        const char* body;
        const char* outer;
        const char* self;
    };
    const Case cases[] = {
        {"template <class T, int N> struct V {", "template <class T, int N>", "V<T, N>"},
        {"template <class T> struct V<T, 2> {", "template <class T>", "V<T, 2>"},
    };
    for (const Case& c : cases) {
        const std::string header = std::string("template <class T, int N> struct V;\n/** A vector. */\n") + c.body +
                                   "\n  /** Adds one. */\n  template <class U> V &add(U s);\n"
                                   "  /** Adds another. */\n  template <class U> V &add(const U *p);\n"
                                   "  /** Adds two. */\n  template <class U> V &add(U s, int n);\n};\n";
        const std::string head = std::string(c.outer) + " template <class U> " + c.self + " &" + c.self;
        const std::string source = "#include \"v.hpp\"\n"
                                   "/** From one. */\n" + head + "::add(U s) { return *this; }\n"
                                   "/** From another. */\n" + head + "::add(const U *p) { return *this; }\n"
                                   "/** From two. */\n" + head + "::add(U s, int n) { return *this; }\n";
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"v.hpp", header}, {"v.cpp", source}}, false, true, true);
        SCOPED_TRACE(c.body);
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(count(r.atc, "@hdline{V::add}"), 3) << r.atc;
        for (const char* text : {"Adds one.", "Adds another.", "Adds two."})
            EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
        EXPECT_EQ(count(r.log, "WARNING 438"), 3) << r.log;
    }
}

// A member template defined outside its class templates writes every head, the classes' first:
// it is its declaration where each head matches the declaration's by place and kind (its outer
// parameters renamed, named in its parameters and result), among overloads of the member, in a
// class template nested in another and in a partial specialisation; a head of another shape or
// count, heads in another order, other parameters or a function of the namespace stay apart.
TEST(DeclPlace, AMemberTemplatePairsByEveryHead) {
    struct Case {
        const char* name;
        const char* header;
        const char* source;
        const char* heading;
        int headings;                  // how many units it heads
        int joined;                    // definitions joined to a declaration (WARNING 438)
        std::vector<const char*> texts;  // each once
    };
    const std::vector<Case> cases = {
        {"renamed outer parameters in the parameters and the result",
         "/** A vector. */\ntemplate <class T, int N> struct V {\n"
         "  /** Adds one. */\n  template <class U> V<U, N> &add(const V<U, N> &o, T s);\n"
         "  /** Adds a pointer. */\n  template <class U> V<U, N> &add(const U *p, T s);\n};\n",
         "/** From one. */\ntemplate <class A, int M>\ntemplate <class B>\n"
         "V<B, M> &V<A, M>::add(const V<B, M> &o, A s) { return o; }\n"
         "/** From a pointer. */\ntemplate <class A, int M> template <class B> V<B, M> &V<A, M>::add(const B *p, A s) {\n"
         "  return *p;\n}\n",
         "V::add", 2, 2, {"Adds one.", "Adds a pointer."}},
        {"a class template nested in a class template",
         "/** An outer. */\ntemplate <class T> struct A {\n  /** An inner. */\n  template <class U> struct B {\n"
         "    /** Puts one. */\n    template <class V> void put(V v, T t, U u);\n"
         "    /** Puts a count. */\n    template <class V> void put(V v, T t, int n);\n  };\n};\n",
         "/** Put one. */\ntemplate <class X> template <class Y> template <class Z> void A<X>::B<Y>::put(Z v, X t, Y u) {}\n"
         "/** Put a count. */\ntemplate <class X> template <class Y> template <class Z> void A<X>::B<Y>::put(Z v, X t, int n) {}\n",
         "A::B::put", 2, 2, {"Puts one.", "Puts a count."}},
        {"a partial specialisation",
         "template <class T, int N> struct V;\n/** A pair. */\ntemplate <class T> struct V<T, 2> {\n"
         "  /** Adds one. */\n  template <class U> V &add(U s, T t);\n"
         "  /** Adds a pointer. */\n  template <class U> V &add(const U *p, T t);\n};\n",
         "/** From one. */\ntemplate <class T> template <class U> V<T, 2> &V<T, 2>::add(U s, T t) { return *this; }\n"
         "/** From a pointer. */\ntemplate <class T> template <class U> V<T, 2> &V<T, 2>::add(const U *p, T t) { return *this; }\n",
         "V::add", 2, 2, {"Adds one.", "Adds a pointer."}},
        {"a head of another shape",
         "/** A vector. */\ntemplate <class T, int N> struct V {\n  /** Adds a count. */\n  template <class U> V &add(int s, T t);\n};\n",
         "/** From a count. */\ntemplate <class A, int M> template <int K> V<A, M> &V<A, M>::add(int s, A t) { return *this; }\n",
         "V::add", 2, 0, {"Adds a count.", "From a count."}},
        {"a head of another count",
         "/** A vector. */\ntemplate <class T, int N> struct V {\n  /** Adds a count. */\n  template <class U> V &add(int s, T t);\n};\n",
         "/** From a count. */\ntemplate <class A, int M> V<A, M> &V<A, M>::add(int s, A t) { return *this; }\n",
         "V::add", 2, 0, {"Adds a count.", "From a count."}},
        {"the heads in another order",
         "/** A holder. */\ntemplate <class T> struct W {\n  /** Puts one. */\n  template <int N> void put(T t);\n};\n",
         "/** Put one. */\ntemplate <class U> template <class T> void W<U>::put(U t) {}\n",
         "W::put", 2, 0, {"Puts one.", "Put one."}},
        {"another overload",
         "/** A vector. */\ntemplate <class T, int N> struct V {\n  /** Adds one. */\n  template <class U> V &add(U s, T t);\n};\n",
         "/** From a pointer. */\ntemplate <class A, int M> template <class B> V<A, M> &V<A, M>::add(B s, A *t) { return *this; }\n",
         "V::add", 2, 0, {"Adds one.", "From a pointer."}},
        {"a function template of the namespace",
         "/** A vector. */\ntemplate <class T, int N> struct V {\n  /** Adds one. */\n  template <class U> V &add(U s, T t);\n};\n",
         "/** Adds freely. */\ntemplate <class U> V<U, 2> &add(U s, U t) { return s; }\n",
         "V::add", 1, 0, {"Adds one.", "Adds freely."}},
    };
    // Each also in a namespace with "typename" for "class", and with CR LF line ends.
    const auto typenames = [](std::string t) {
        for (const char* from : {"<class ", ", class "})
            for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + 1))
                t.replace(at + std::strlen(from) - 6, 5, "typename");
        return t;
    };
    const auto crlf = [](const std::string& t) {
        std::string out;
        for (char ch : t)
            out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    for (const Case& c : cases)
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::string(c.name) + (variant == 1 ? ", in a namespace" : variant == 2 ? ", CR LF" : ""));
            std::string header = c.header, source = c.source, heading = c.heading;
            if (variant == 1) {
                header = "namespace n {\n" + typenames(header) + "}\n";
                source = "namespace n {\n" + typenames(source) + "}\n";
                heading = "n::" + heading;
            }
            source = "#include \"v.hpp\"\n" + source;
            if (variant == 2) {
                header = crlf(header);
                source = crlf(source);
            }
            testsupport::TempDir dir;
            const Analysis r = analyse(dir, {{"v.hpp", header}, {"v.cpp", source}}, false, true, true);
            EXPECT_EQ(r.status, 0) << r.log;
            EXPECT_EQ(count(r.atc, "@hdline{" + heading + "}"), c.headings) << r.atc;
            for (const char* text : c.texts)
                EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
            EXPECT_EQ(count(r.log, "WARNING 438"), c.joined) << r.log;
            EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
        }
}

// One function whatever declares or defines it: a destructor or constructor defaulted or
// deleted outside its class, a function declared in a public and in an internal header and
// defined once, a friend function declared in a class (a function of the namespace around the
// class), and a member of a class template defined outside it with a reference for its result.
TEST(DeclPlace, OneFunctionIsOneElement) {
    const std::string shape =
        "/** A shape. */\nclass Shape {\npublic:\n  /** Makes one. */\n  Shape();\n"
        "  /** Copies. */\n  Shape(const Shape &o);\n  /** Ends it. */\n  ~Shape();\n"
        "  /** Prints it. */\n  friend std::ostream &operator<<(std::ostream &os, const Shape &s);\n};\n"
        "namespace geo {\nclass Dot {\n  /** Compares. */\n  friend bool operator==(const Dot &a, const Dot &b);\n};\n}\n"
        "/** A point. */\ntemplate <class T> class Point {\npublic:\n  /** Its x. */\n  const T &getX() const;\n  T x;\n};\n";
    const std::string shape_cpp =
        "#include \"shape.hpp\"\nShape::Shape() = default;\nShape::Shape(const Shape &) = delete;\n"
        "Shape::~Shape() = default;\n"
        "std::ostream &operator<<(std::ostream &os, const Shape &s) { return os; }\n"
        "namespace geo {\nbool operator==(const Dot &a, const Dot &b) { return true; }\n}\n"
        "template <class T> const T &Point<T>::getX() const { return x; }\n";
    const std::string pub = "/** Shares it. */\nint shared(int a);\n";
    const std::string internal = "int shared(int a);\n";
    const std::string shared_c = "#include \"pub.h\"\nint shared(int a) { return a; }\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"shape.hpp", shape}, {"shape.cpp", shape_cpp}, {"pub.h", pub},
                                     {"internal.h", internal}, {"shared.c", shared_c}},
                               false, true, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"Shape::~Shape", "Ends it."},
                             {"operator<<", "Prints it."},
                             {"geo::operator==", "Compares."},
                             {"Point::getX", "Its x."},
                             {"shared", "Shares it."}});
    EXPECT_EQ(count(r.atc, "@hdline{Shape::Shape}"), 2) << r.atc;
    EXPECT_EQ(count(r.atc, "Shape::operator"), 0) << r.atc;
    EXPECT_EQ(count(r.atc, "Dot::operator"), 0) << r.atc;
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
}

// A definition with internal linkage ("static", or in a namespace without a name) defines no
// declaration of another file: a helper named like a header's function is an element of its
// own with its own text, in C and C++, while one declared and defined in its own file is one.
TEST(DeclPlace, AFunctionOfInternalLinkageIsNoOtherFilesFunction) {
    const std::string net = "/** Starts the net. */\nint init(void);\n/** Stops the net. */\nint stop(int how);\n";
    struct Case {
        const char* file;
        const char* source;
    };
    const Case cases[] = {
        {"disk.c", "/** Starts the disk. */\nstatic int init(void) { return 1; }\n"
                   "/** Stops the disk. */\nstatic int stop(int how);\nstatic int stop(int how) { return how; }\n"},
        {"disk.cpp", "namespace {\n/** Starts the disk. */\nint init() { return 1; }\n"
                     "/** Stops the disk. */\nint stop(int how);\nint stop(int how) { return how; }\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"net.h", net}, {c.file, c.source}}, false, true, true);
        EXPECT_EQ(count(r.atc, "@hdline{init}"), 2) << r.atc;
        EXPECT_EQ(count(r.atc, "@hdline{stop}"), 2) << r.atc;
        expect_each_once_and_quiet(r, {"Starts the net.", "Starts the disk.", "Stops the net.", "Stops the disk."});
    }
}
// A function that two headers declare alike (a public one and an internal one) is one element,
// defined nowhere or once: of its declarations' texts the one of the first file by path keeps it
// (a declaration's before a definition's), whatever order the files are listed in, and every
// other is told at its line. A function of internal linkage in another file, an overload, and
// a C++ header's beside one that C may read (without C linkage) stay elements of their own. C
// and C++, LF and CR LF.
TEST(DeclPlace, AFunctionDeclaredTwiceIsOneElement) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        int elements;                // of the name "put"
        const char* text;            // the text of the one element, where there is one
        std::vector<std::string> told;  // "file(line)" of each text told with 438
        std::vector<const char*> own;   // texts of elements of their own
    };
    const std::string pub_c = "/** Puts v. */\nint put(int v);\n";
    const std::string internal_c = "/** Puts v, internal. */\nint put(int v);\n";
    const std::vector<Case> cases = {
        {"both with text, defined nowhere", {{"api.h", pub_c}, {"zinternal.h", internal_c}}, 1, "Puts v.",
         {"zinternal.h(1)"}, {}},
        {"only the later with text", {{"api.h", "int put(int v);\n"}, {"zinternal.h", internal_c}}, 1,
         "Puts v, internal.", {}, {}},
        {"only the first with text", {{"api.h", pub_c}, {"zinternal.h", "int put(int v);\n"}}, 1, "Puts v.", {}, {}},
        {"neither with text", {{"api.h", "int put(int v);\n"}, {"zinternal.h", "int put(int v);\n"}}, 1, "", {}, {}},
        {"both and a definition with text",
         {{"api.h", pub_c}, {"zinternal.h", internal_c},
          {"aput.c", "#include \"api.h\"\n/** Puts it here. */\nint put(int v) { return v; }\n"}},
         1, "Puts v.", {"zinternal.h(1)", "aput.c(2)"}, {}},
        {"only the definition with text",
         {{"api.h", "int put(int v);\n"}, {"zinternal.h", "int put(int v);\n"},
          {"aput.c", "#include \"api.h\"\n/** Puts it here. */\nint put(int v) { return v; }\n"}},
         1, "Puts it here.", {}, {}},
        {"a static of another file named alike",
         {{"api.h", pub_c}, {"zinternal.h", internal_c},
          {"disk.c", "/** Puts on disk. */\nstatic int put(int v);\nstatic int put(int v) { return v; }\n"}},
         2, nullptr, {"zinternal.h(1)"}, {"Puts v.", "Puts on disk."}},
        {"an overload", {{"api.hpp", "/** Puts v. */\nint put(int v);\n"}, {"zinternal.hpp", "/** Puts a long. */\nint put(long v);\n"}},
         2, nullptr, {}, {"Puts v.", "Puts a long."}},
        {"a C header's and a C++ header's", {{"api.h", pub_c}, {"zinternal.hpp", internal_c}}, 2, nullptr, {},
         {"Puts v.", "Puts v, internal."}},
        {"of C linkage in a C header and a C++ header",
         {{"api.h", "extern \"C\" {\n/** Puts v. */\nint put(int v);\n}\n"}, {"zinternal.hpp", internal_c}}, 1,
         "Puts v.", {"zinternal.hpp(1)"}, {}},
        {"a namespace's, in C++",
         {{"api.hpp", "namespace n {\n/** Puts v. */\nint put(int v);\n}\n"},
          {"zinternal.hpp", "namespace n {\n/** Puts v, internal. */\nint put(int);\n}\n"}},
         1, "Puts v.", {"zinternal.hpp(2)"}, {}},
    };
    for (const Case& c : cases)
        for (const bool crlf : {false, true}) {
            std::string first_atc;
            for (const char* listed : {"*", "z*;*"}) {
                SCOPED_TRACE(std::string(c.name) + (crlf ? ", CR LF" : ", LF") + ", files " + listed);
                std::map<std::string, std::string> files;
                for (const auto& [name, text] : c.files) {
                    std::string t = text;
                    if (crlf)
                        for (std::size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2)
                            t.insert(at, "\r");
                    files[name] = t;
                }
                testsupport::TempDir dir;
                const Analysis r = analyse(dir, files, false, true, true, false, false,
                                           {{"files= \"*\";", "files= \"" + std::string(listed) + "\";"}});
                EXPECT_EQ(r.status, 0) << r.log;
                const std::string name = c.name == std::string("a namespace's, in C++") ? "n::put" : "put";
                EXPECT_EQ(count(r.atc, "@hdline{" + name + "}"), c.elements) << r.atc;
                if (c.text && *c.text)
                    expect_own_texts(r.atc, {{name == "put" ? "put" : "n::put", c.text}});
                for (const char* text : c.own)
                    EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
                for (const std::string& at : c.told)
                    EXPECT_EQ(count(r.log, r.src + "/" + at + ": WARNING 438: The comment before this element is not "
                                                            "its text, which another comment gives: " + name),
                              1)
                        << at << r.log;
                EXPECT_EQ(count(r.log, "WARNING"), static_cast<int>(c.told.size())) << r.log;
                EXPECT_EQ(count(r.log, "ERROR"), 0) << r.log;
                std::string atc = r.atc;
                const std::string root = r.src.substr(0, r.src.rfind("/p/src"));
                for (std::size_t at; (at = atc.find(root)) != std::string::npos;)
                    atc.erase(at, root.size());
                // (Elements of one name keep the order they are read in.)
                if (c.elements != 1)
                    continue;
                if (first_atc.empty())
                    first_atc = atc;
                else
                    EXPECT_EQ(first_atc, atc) << "the listing order changed the manual";
            }
        }
}

namespace {

// Every unit kind's identifier read as a simple name: "@function f" names f, the rest is text.
wholerun::QlpEdits simple_names() {
    wholerun::QlpEdits edits;
    for (int i = 0; i < 10; ++i)
        edits.push_back({"idspec= 0;", "idspec= 1;"});
    return edits;
}

// The elements of the master whose declaration holds decl, and the description of the last.
struct Described {
    int matches = 0;
    std::string text;
};

Described description_of(const std::string& atc, const std::string& decl) {
    std::string found;
    int matches = 0;
    for (std::size_t at = atc.find("@hdline{"); at != std::string::npos; at = atc.find("@hdline{", at + 1)) {
        const std::size_t end = atc.find("@end", at);
        const std::string unit = atc.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::size_t shown = unit.find("@subtitle{Declaration}");
        if (shown == std::string::npos || unit.find(decl, shown) == std::string::npos)
            continue;
        ++matches;
        const std::size_t text = unit.find("@subtitle{Description}");
        found = text == std::string::npos ? std::string() : unit.substr(text, shown - text);
    }
    return {matches, found};
}

struct OverloadCase {
    const char* name;
    std::map<std::string, std::string> sources;
    wholerun::QlpEdits edits;
    // Each declaration as the manual shows it, with the text its element has ("" for none).
    std::vector<std::pair<const char*, const char*>> texts;
};

void expect_overload_texts(const OverloadCase& c) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, c.sources, false, true, false, false, false, c.edits);
    EXPECT_EQ(r.status, 0) << r.log;
    for (const auto& [decl, text] : c.texts) {
        const auto [matches, description] = description_of(r.atc, decl);
        // A definition left unpaired is a second element of the declaration, and textless.
        EXPECT_EQ(matches, 1) << decl << "\n" << r.atc;
        if (*text) {
            EXPECT_NE(description.find(text), std::string::npos) << decl << ": " << description << "\n" << r.atc;
            EXPECT_EQ(count(r.atc, text), 1) << text << r.atc;
        } else {
            EXPECT_EQ(description.find("@subentry"), std::string::npos) << decl << ": " << description << "\n" << r.atc;
        }
    }
    EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
}

const wholerun::QlpEdits after_first = {{"order= [5, 6, 3, 4, 7, 8, 1, 2, ];", "order= [6, 5, 3, 4, 7, 8, 1, 2, ];"}};

}  // namespace

// Named units written after the overloads they document, each after its own, give each
// overload its text under either order of the named placements, with either kind of
// identifier, in C++ and in Pascal; where the placement after the element ranks higher, a unit
// between two overloads is the one's before it.
TEST(DeclPlace, NamedUnitsAfterTheirOverloadsDocumentThem) {
    const std::string header =
        "int f(int a);\n/* @function f\n   Takes an integer. */\nint f(double d);\n/* @function f\n   Takes a real. */\n"
        "class C {\npublic:\n  int g(int a);  /* @method g\n                    The int g. */\n"
        "  int g(char c);  /* @method g\n                     The char g. */\n};\n";
    const std::vector<std::pair<const char*, const char*>> header_texts = {
        {"int f(int a);", "Takes an integer."}, {"int f(double d);", "Takes a real."},
        {"int g(int a);", "The int g."}, {"int g(char c);", "The char g."}};
    const std::string pascal =
        "unit o;\ninterface\nfunction Twice(A: Integer): Integer; overload;\n{ @function Twice\n  Twice an integer. }\n"
        "function Twice(A: Double): Double; overload;\n{ @function Twice\n  Twice a real. }\nimplementation\n"
        "function Twice(A: Integer): Integer;\nbegin\n  Result := A * 2;\nend;\n"
        "function Twice(A: Double): Double;\nbegin\n  Result := A * 2;\nend;\nend.\n";
    const std::vector<std::pair<const char*, const char*>> pascal_texts = {
        {"Twice(A: Integer)", "Twice an integer."}, {"Twice(A: Double)", "Twice a real."}};
    const std::string between = "int h(int a);\n/* @function h\n   The between h. */\nint h(double d);\n";
    const OverloadCase cases[] = {
        {"C++, heads", {{"f.hpp", header}}, named_heads(), header_texts},
        {"C++, heads, after first", {{"f.hpp", header}}, wholerun::qlp_edits({named_heads(), after_first}), header_texts},
        {"C++, simple names", {{"f.hpp", header}}, simple_names(), header_texts},
        {"C++, simple names, after first", {{"f.hpp", header}}, wholerun::qlp_edits({simple_names(), after_first}),
         header_texts},
        {"Pascal, heads", {{"o.pas", pascal}}, named_heads(), pascal_texts},
        {"Pascal, heads, after first", {{"o.pas", pascal}}, wholerun::qlp_edits({named_heads(), after_first}),
         pascal_texts},
        {"between, before ranked first", {{"h.hpp", between}}, named_heads(),
         {{"int h(int a);", ""}, {"int h(double d);", "The between h."}}},
        {"between, after ranked higher", {{"h.hpp", between}},
         wholerun::qlp_edits({named_heads(), after_first, {{"prio= [4, 4, ", "prio= [5, 4, "}}}),
         {{"int h(int a);", "The between h."}, {"int h(double d);", ""}}},
    };
    for (const OverloadCase& c : cases)
        expect_overload_texts(c);
}

// A named unit before one of several definitions in a source file (a constructor's outside its
// class, a Pascal routine's body) documents that definition, and so the overload it defines.
TEST(DeclPlace, ANamedUnitDocumentsTheDefinitionItStandsBefore) {
    const std::string header = "struct S {\n  S(int a);\n  S(double b);\n};\n";
    const std::string source =
        "#include \"s.hpp\"\nS::S(int a) {}\n/* @method S::S\n   Makes from a double. */\nS::S(double b) {}\n";
    const std::vector<std::pair<const char*, const char*>> cpp_texts = {{"(int a)", ""},
                                                                        {"(double b)", "Makes from a double."}};
    const std::string pascal =
        "unit o;\ninterface\ntype\n  TBox = class\n  public\n    procedure Size(A: Integer); overload;\n"
        "    procedure Size(const S: string); overload;\n  end;\n"
        "function Twice(A: Integer): Integer; overload;\nfunction Twice(A: Double): Double; overload;\n"
        "implementation\nprocedure TBox.Size(A: Integer);\nbegin\nend;\n"
        "{ @method <>\n  Sizes by a name. }\nprocedure TBox.Size(const S: string);\nbegin\nend;\n"
        "function Twice(A: Integer): Integer;\nbegin\n  Result := A * 2;\nend;\n"
        "{ @function Twice\n  Twice a real. }\nfunction Twice(A: Double): Double;\nbegin\n  Result := A * 2;\nend;\nend.\n";
    const std::vector<std::pair<const char*, const char*>> pascal_texts = {
        {"Size(A: Integer)", ""}, {"Size(const S: string)", "Sizes by a name."},
        {"Twice(A: Integer)", ""}, {"Twice(A: Double)", "Twice a real."}};
    const OverloadCase cases[] = {
        {"C++, heads", {{"s.hpp", header}, {"s.cpp", source}}, named_heads(), cpp_texts},
        {"C++, simple names", {{"s.hpp", header}, {"s.cpp", source}}, simple_names(), cpp_texts},
        {"Pascal, heads", {{"o.pas", commented(pascal, "TBox.Size", "")}}, named_heads(), pascal_texts},
        {"Pascal, simple names", {{"o.pas", commented(pascal, "Size", "")}}, simple_names(), pascal_texts},
    };
    for (const OverloadCase& c : cases)
        expect_overload_texts(c);
}

// Where comments after their element are read, a text unit that starts on the next line in the
// column of such a comment begins a text of its own: the element keeps its comment and the unit
// documents what it names, in each comment form and with either line end; a plain comment there
// still goes on with the one above it.
TEST(DeclPlace, AUnitInTheColumnOfACommentAfterItsElementIsNotJoinedToIt) {
    const std::string src =
        "struct P {\n"
        "  int a; /**< A text. */\n"
        "         /* @member b\n"
        "            The b. */\n"
        "  int b;\n"
        "  int c; ///< C text.\n"
        "         // @member d\n"
        "         // The d.\n"
        "  int d;\n"
        "  int e; /* E text. */\n"
        "         /* @member f\n"
        "            The f. */\n"
        "  int f;\n"
        "  int g; /**< G text. */\n"
        "         /* and more of it. */\n"
        "  int h;\n"
        "};\n";
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
        std::string text;
        for (char c : src)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"p.h", text}}, false, true, false, true, false, named_heads());
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"P::a", "A text."}, {"P::b", "The b."}, {"P::c", "C text."}, {"P::d", "The d."},
                                 {"P::e", "E text."}, {"P::f", "The f."}, {"P::g", "and more of it."}});
        EXPECT_EQ(count(r.log, "WARNING"), 0) << r.log;
    }
}

// A comment after a struct or union without a name that closes on the line of several of its
// fields is none of theirs: told at its line in each form, while one inside the braces stays its
// field's.
TEST(DeclPlace, ACommentAfterAnUnnamedMemberOfSeveralFieldsIsTold) {
    const std::string src =
        "struct S {\n"
        "  union { int i; float f; }; ///< The payload.\n"
        "  struct { int x; int y; }; /**< The point. */\n"
        "  union { int k; float l; }; // Plain payload.\n"
        "  union { int m; float n; /**< The n. */ };\n"
        "  int after; ///< After.\n"
        "};\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"s.h", src}}, false, true, false, true);
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"S::n", "The n."}, {"S::after", "After."}});
    for (const char* text : {"The payload.", "The point.", "Plain payload."})
        EXPECT_EQ(count(r.atc, text), 0) << text << r.atc;
    const std::string told = "): WARNING 436: A struct or union without a name is no code element: its comment after "
                             "it documents nothing.";
    EXPECT_EQ(count(r.log, "WARNING 436"), 3) << r.log;
    for (const char* line : {"2", "3", "4"})
        EXPECT_EQ(count(r.log, r.src + "/s.h(" + line + told), 1) << line << r.log;
}

// A definition's comment that its declaration's text supersedes is told once at its line, after
// the definition (437, in the header and in a source) and before it (438).
TEST(DeclPlace, ASupersededDefinitionCommentIsToldOnce) {
    const std::string header =
        "struct K {\n  /* @method\n     From the declaration. */\n  int a(int y);\n"
        "  /* @method\n     B from the declaration. */\n  int b(int y);\n"
        "  /* @method\n     C from the declaration. */\n  int c(int y);\n};\n"
        "inline int K::a(int y) { return y; } ///< A from the definition.\n";
    const std::string source =
        "#include \"k.hpp\"\n/* B from the definition. */\nint K::b(int y) { return y; }\n"
        "int K::c(int y) {\n  return y;\n} ///< C from the definition.\n";
    testsupport::TempDir dir;
    const Analysis r = analyse(dir, {{"k.hpp", header}, {"k.cpp", source}}, false, true, false, true, false,
                               {{"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}});
    EXPECT_EQ(r.status, 0) << r.log;
    expect_own_texts(r.atc, {{"K::a", "From the declaration."}, {"K::b", "B from the declaration."},
                             {"K::c", "C from the declaration."}});
    EXPECT_EQ(count(r.log, "WARNING"), 3) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/k.hpp(12): WARNING 437"), 1) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/k.cpp(2): WARNING 438"), 1) << r.log;
    EXPECT_EQ(count(r.log, r.src + "/k.cpp(6): WARNING 437"), 1) << r.log;
}
namespace {

const wholerun::QlpEdits both_comments_ranked = {
    {"order= [5, 6, 3, 4, 7, 8, 1, 2, ];", "order= [5, 6, 3, 4, 7, 8, 2, 1, ];"},
    {"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}};

}  // namespace

// A Pascal compiler directive is no comment text and documents nothing, in either form: a
// comment before it stays with the element it stands before, a unit followed by directives keeps
// its own text, and none of their words is read as a variable (413). A licence before the
// file's first directive is the file's.
TEST(DeclPlace, PascalDirectivesAreNoCommentText) {
    const std::string source =
        "{ Licence words. }\n"
        "\n"
        "{$MODE objfpc}{$H+}\n"
        "unit d;\n"
        "interface\n"
        "procedure First; { Frees it. }\n"
        "{$IFDEF DEBUG}\n"
        "procedure FreeIt;\n"
        "{$ENDIF}\n"
        "(* @function Run\n"
        "   Runs it. *)\n"
        "{$IFDEF DEBUG}{$DEFINE TRACE_POOL}{$ENDIF}\n"
        "procedure Run;\n"
        "{ Stops it. }\n"
        "(*$R+*)\n"
        "{$I inc.inc}\n"
        "procedure Stop;\n"
        "implementation\n"
        "procedure First;\n"
        "begin\n"
        "  {$IFDEF DEBUG} Run; {$ENDIF}\n"
        "end;\n"
        "procedure FreeIt;\nbegin\nend;\nprocedure Run;\nbegin\nend;\nprocedure Stop;\nbegin\nend;\n"
        "end.\n";
    for (const bool ranked_after : {false, true})
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(ranked_after ? "after ranked first" : "only before ranked") + (crlf ? ", CR LF" : ""));
            const wholerun::TextSetting lines{0, "", true, crlf};
            testsupport::TempDir dir;
            // A licence right above the unit heading is the unit's, never a later element's,
            // also where a syntax error leaves the unit without an element.
            const std::string broken = "{ Licence of w. }\nunit w;\n{$mode objfpc}\ninterface\ntype\n"
                                       "  TKind = (kA, kB);\nresourcestring\n  S = 'x';\nimplementation\nend.\n";
            const Analysis r = analyse(dir, {{"d.pas", lines.lines(source)}, {"w.pas", lines.lines(broken)}},
                                       false, true, false, false, false,
                                       ranked_after ? both_comments_ranked : comment_before_ranked);
            EXPECT_EQ(count(r.log, "ERROR 11"), 1) << r.log;
            EXPECT_EQ(count(r.atc, "@hdline{w.TKind}"), 1) << r.atc;
            for (const char* word : {"IFDEF", "ENDIF", "DEFINE", "MODE", "mode", "R+", "inc.inc", "Licence"})
                EXPECT_EQ(count(r.atc, word), 0) << word << "\n" << r.atc;
            EXPECT_EQ(count(r.log, "WARNING 413"), 0) << r.log;
            EXPECT_EQ(count(r.log, r.src + "/d.pas(1): WARNING 436: The comment that opens the file"), 1) << r.log;
            expect_own_texts(r.atc, {{ranked_after ? "d.First" : "d.FreeIt", "Frees it."},
                                     {"d.Run", "Runs it."},
                                     {"d.Stop", "Stops it."}});
        }
}

// A Pascal record or class owns the comments after the code of its first line and of its
// "end;", whichever comment placement is ranked: it takes the head comment, the tail one is told
// at its line (437), and neither is the next declaration's nor a member's.
TEST(DeclPlace, PascalRecordKeepsItsHeadAndTailComments) {
    const std::string source =
        "unit r;\n"
        "interface\n"
        "type\n"
        "  TA = record // Head of A.\n"
        "    X: Integer;\n"
        "  end; // Tail of A.\n"
        "  TB = record { Head of B. }\n"
        "    Y: Integer;\n"
        "  end;\n"
        "  TC = class(TObject) (* Head of C. *)\n"
        "    procedure Run;\n"
        "  end; // Tail of C.\n"
        "  { Before D. }\n"
        "  TD = record { Head of D. }\n"
        "    Z: Integer;\n"
        "  end;\n"
        "procedure P;\n"
        "implementation\n"
        "procedure TC.Run;\nbegin\nend;\n"
        "procedure P;\nbegin\nend;\n"
        "end.\n";
    for (const bool after_ranked : {false, true}) {
        SCOPED_TRACE(after_ranked ? "both placements ranked" : "only before ranked");
        testsupport::TempDir dir;
        const Analysis r = analyse(dir, {{"r.pas", source}}, false, true, false, false, false,
                                   after_ranked ? both_comments_ranked : comment_before_ranked);
        EXPECT_EQ(r.status, 0) << r.log;
        expect_own_texts(r.atc, {{"r.TA", "Head of A."}, {"r.TB", "Head of B."}, {"r.TC", "Head of C."}});
        for (const char* tail : {"Tail of A.", "Tail of C."})
            EXPECT_EQ(count(r.atc, tail), 0) << tail << "\n" << r.atc;
        const std::string at = r.src + "/r.pas(";
        EXPECT_EQ(count(r.log, at + "6): WARNING 437"), 1) << r.log;
        EXPECT_EQ(count(r.log, at + "12): WARNING 437"), 1) << r.log;
        // Only before ranked, the comment before the record is its text and the head is told.
        if (!after_ranked) {
            expect_own_texts(r.atc, {{"r.TD", "Before D."}});
            EXPECT_EQ(count(r.log, at + "14): WARNING 437"), 1) << r.log;
        }
        const std::size_t p = r.atc.find("@hdline{r.P}");
        ASSERT_NE(p, std::string::npos) << r.atc;
        EXPECT_EQ(r.atc.substr(p, r.atc.find("@hdline{", p + 1) - p).find("@subtitle{Description}"), std::string::npos)
            << r.atc;
    }
}
