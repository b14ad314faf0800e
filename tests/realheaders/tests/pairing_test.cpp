// What pairing a definition with its declaration must keep apart and what it must join, judged
// by the compiler's identity of each function (libclang's USR): small projects of headers and
// sources run through qlrun, one element an entity. The reader's planted faults of pairing
// (qlrun_planted) must be found on the same projects.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "clangdocs.h"
#include "headersets.h"
#include "judge.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

// Runs each small project through both clang and qlrun and passes when the judge finds no
// difference that the log leaves untold. A Case holds the source texts; judged() lists them with
// clang, runs the reader on the same files, compares the two and returns what is left as text, so
// an empty string means success. The tables of entities to keep apart and to join both go through
// it by way of parameterized tests. The last suite turns the check round: it plants a fault in the
// reader and expects the text not to be empty.
struct Case {
    // Also becomes the test's name through case_name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    // Reaches clang's options only. The reader's project is the same for both languages, so the
    // reader has just the files themselves to go by.
    bool cplusplus;
    // File name to whole text. The map sorts by name, so "api.h" comes before "zinternal.h" and
    // "disk.c" before "net.h" however the case lists them; a name given twice would keep only one
    // of its texts.
    std::map<std::string, std::string> files;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Case. Without it
// a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Tells judged() not to call plant() at all. It is -1 because 0 is taken: that value does go to
// plant() and stands for the test build with no fault planted.
constexpr int shipped = -1;

// Gives the project that every case shares: the example project with its settings edited. The last
// edit widens the file pattern to the four extensions that the cases use; a case with a file of
// another extension would need it widened again.
std::string project_text() {
    std::string qlp = wholerun::example_qlp();
    // The expectation does not stop the function, since a fatal assertion cannot be used where a
    // value is returned. After a failed edit the text still goes back and the run continues, with
    // the test already marked as failed.
    EXPECT_TRUE(wholerun::edit_qlp(
        qlp, wholerun::qlp_edits({{{"gen_unit= 11;", "gen_unit= 511;"}},
                                  wholerun::two_star_units,
                                  wholerun::comment_after_ranked,
                                  realheaders::every_documentation_comment,
                                  {{"files= \"*.h;*.pas\";", "files= \"*.h;*.hpp;*.c;*.cpp\";"}}})));
    return qlp;
}

// The differences between clang's entities and the master that no message tells as a form the
// README lists, one a line.
std::string judged(const Case& c, int planted = shipped) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    // The paths further down rely on the layout of this project: the case's files in p/src and the
    // master in p/out/manual.atc.
    const std::string proj = wholerun::small_project(dir, project_text(), c.files, wholerun::starter_script());
    std::vector<std::string> files;
    clangdocs::Options options;
    options.cplusplus = c.cplusplus;
    options.all_comments = true;
    options.with_common_headers = false;
    // Every file is listed for clang, but only those ending in .c or .cpp are also given as
    // sources. A case of headers alone, such as OverloadsInTwoHeaders, therefore leaves
    // options.sources empty.
    for (const auto& [name, text] : c.files) {
        const std::string path = dir.file("p/src/" + name);
        files.push_back(path);
        if (name.ends_with(".c") || name.ends_with(".cpp"))
            options.sources.push_back(path);
    }
    const clangdocs::Listing listing = clangdocs::documented(files, {"-I" + dir.file("p/src")}, options);
    std::string out;
    // Kept at the head of the result, so that even an error text that does not end the case below
    // makes it fail.
    for (const std::string& e : listing.error_texts)
        out += "clang: " + e + "\n";
    // A case that does not compile gives no identities to judge by, so it ends here, before the
    // reader is started. PlantedPairingFaults searches for the words "clang refuses the case";
    // change them in both places.
    if (listing.errors != 0)
        return out + "clang refuses the case\n";
    wholerun::QlRun run(dir);
    // The fault has to be chosen before start(). The test is against shipped and not against zero,
    // so that plant(0) is still called for the run without a fault.
    if (planted != shipped)
        run.plant(planted);
    run.start({proj});
    // The limit turns a reader that hangs into a failed case instead of a test run that never
    // ends.
    const int status = run.finish_within(std::chrono::seconds(120));
    // Status 0 and 1 both go on to the comparison; any other status, or a timeout, returns the log
    // instead. The words "qlrun ended with" are searched for by PlantedPairingFaults, to tell a
    // crash from a difference that was found.
    if (run.timed_out || (status != 0 && status != 1))
        return out + "qlrun ended with " + std::to_string(status) + "\n" + run.log;
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    judge::Settings settings;
    // With the looser comparison of words, a change in punctuation or markup would pass. Here the
    // texts must agree but for blanks.
    settings.exact = true;
    // In UnmatchedOverloads, for example, K::f(double) has its comment only in k.cpp. Were that
    // definition paired with the first overload, f(int), "Takes a real." would stand at the wrong
    // unit and come back as a difference.
    const judge::Verdict v = judge::compare(listing, judge::master_units(atc), settings);
    const std::string src = dir.file("p/src/");
    for (const judge::Difference& d : v.differences) {
        // Read again from disk for each difference, because both the choice of messages and the
        // check of the form need the text of the very file that the difference lies in.
        const std::string text = testsupport::read_file(d.file);
        const std::vector<std::string> told = judge::messages_telling(d, run.log, text);
        // A difference that a message tells as a listed form is accepted. TwoHeadersBothWithText
        // depends on this: one element can hold only one of the two texts, and the log must tell
        // of the other. The keyword list is empty, so no unit keyword can help a form to fit.
        if (judge::form_of(d, told, {}, text))
            continue;
        std::string described = d.describe();
        // The messages that did not excuse the difference are shown with it, so that a failure can
        // be understood without the log.
        for (const std::string& m : told)
            described += "\n    message:  " + m;
        // Takes the temporary directory out of the report, leaving "k.cpp" where the full path
        // stood. Each turn shortens the text by the whole prefix, so the loop ends.
        for (std::size_t p; (p = described.find(src)) != std::string::npos;)
            described.erase(p, src.size());
        out += described + "\n";
    }
    return out;
}

// A class with overloads of its documented members in a second section of the given access.
std::string overloads_on_both_sides(const std::string& access) {
    // The access word is given without its colon, which is added here. Parse and Drop have a
    // documented overload in the first section and an undocumented one in the second; the text of
    // the first must not spread to the other, whether that section is private or public.
    return "class Doc;\n"
           "class Attr {\n"
           "public:\n"
           "    /// Sets it.\n"
           "    void Set(float value);\n"
           "    /// Parses the text.\n"
           "    int Parse(const char *xml, int n = -1);\n"
           "    /// Drops one by name.\n"
           "    void Drop(const char *name);\n" +
           access +
           ":\n"
           "    Attr() : v_(0) {}\n"
           "    Attr(const Attr &);  // not supported\n"
           "    Attr(Doc *doc);\n"
           "    void Parse();\n"
           "    static void Drop(Attr *a);\n"
           "    int v_;\n"
           "};\n";
}

// Entities that must stay apart: each its own element with its own text.
const Case apart[] = {
    {"UnmatchedOverloads", true,
     {{"k.hpp",
       "class K {\n"
       "public:\n"
       "    int f(int a);\n"
       "    int f(double d);\n"
       "    int f(const char *s);\n"
       "};\n"},
      {"k.cpp",
       "#include \"k.hpp\"\n"
       "/** Takes a real. */\n"
       "int K::f(double d) { return 0; }\n"
       "/** Takes a string. */\n"
       "int K::f(const char *s) { return 1; }\n"}}},
    {"OverloadedFreeFunctions", true,
     {{"n.hpp",
       "namespace n {\n"
       "int put(int v);\n"
       "int put(long v, int base);\n"
       "}\n"},
      {"n.cpp",
       "#include \"n.hpp\"\n"
       "namespace n {\n"
       "/** Puts a long in a base. */\n"
       "int put(long v, int base) { return 0; }\n"
       "}\n"}}},
    {"StaticOfAnotherFile", false,
     {{"net.h", "/** Starts the network. */\nint init(void);\n"},
      {"disk.c", "/** Starts the disk, for this file only. */\nstatic int init(void) { return 1; }\n"}}},
    {"StaticBesideTheDefinition", false,
     {{"net.h", "/** Starts the network. */\nint init(void);\n"},
      {"net.c", "#include \"net.h\"\nint init(void) { return 0; }\n"},
      {"disk.c", "/** Starts the disk, for this file only. */\nstatic int init(void) { return 1; }\n"}}},
    {"UnnamedNamespaceOfAnotherFile", true,
     {{"net.hpp", "/** Starts the network. */\nint init();\n"},
      {"disk.cpp",
       "namespace {\n"
       "/** Starts the disk, here only. */\n"
       "int init() { return 1; }\n"
       "}\n"}}},
    {"UsingOfAnotherNamespace", true,
     {{"h.hpp",
       "namespace n { struct W { int x; }; }\n"
       "struct W { int y; };\n"
       "namespace a { using namespace n; }\n"
       "namespace b {\n"
       "class L {\n"
       "public:\n"
       "    /** Takes the global one. */\n"
       "    int f(W *w);\n"
       "    /** Takes n's. */\n"
       "    int f(n::W *w);\n"
       "};\n"
       "}\n"},
      {"l.cpp",
       "#include \"h.hpp\"\n"
       "namespace b {\n"
       "int L::f(n::W *w) { return w->x; }\n"
       "int L::f(W *w) { return w->y; }\n"
       "}\n"}}},
    {"TwoFilesDefiningOneName", false,
     {{"a.c", "/** Counts in a. */\nstatic int count(void) { return 0; }\n"},
      {"b.c", "/** Counts in b. */\nstatic int count(void) { return 1; }\n"}}},
    {"StaticOfAnotherFileBesideTwoHeaders", false,
     {{"api.h", "/** Starts the network. */\nint init(void);\n"},
      {"zinternal.h", "/** Starts the network, internal. */\nint init(void);\n"},
      {"disk.c", "/** Starts the disk, for this file only. */\nstatic int init(void) { return 1; }\n"}}},
    {"OverloadsOfAClassInAndOutOfItsBody", true, {{"x.hpp", overloads_on_both_sides("private")}}},
    {"OverloadsOfAClassInAndOutOfItsBodyPublic", true, {{"x.hpp", overloads_on_both_sides("public")}}},
    {"OverloadsInTwoHeaders", true,
     {{"api.hpp", "/** Puts an int. */\nint put(int v);\n"},
      {"zinternal.hpp", "/** Puts a long. */\nint put(long v);\n"}}},
    {"StaticOverloadsOfASource", true,
     {{"printers.cpp",
       "/** Prints a wide one. */\nstatic int pr(char32_t c) { return 0; }\n"
       "/** Prints a char. */\nstatic int pr(char c) { return pr(static_cast<char32_t>(c)); }\n"
       "static int pr(char16_t c) { return 1; }\nstatic int pr(wchar_t c) { return 2; }\n"
       "namespace {\n/** Scans a char. */\nint scan(char c) { return 0; }\nint scan(long c) { return 1; }\n}\n"}}},
    {"TemplatesOfAnotherShape", true,
     {{"t.hpp",
       "/** Two of them. */\ntemplate<class T, class U> void f(T a);\n"
       "/** By a count. */\ntemplate<int N> void g(int a);\n"
       "/** Takes one. */\ntemplate<class T> void h(T a);\n"},
      {"t.cpp",
       "#include \"t.hpp\"\n/** One of them. */\ntemplate<class T> void f(T a) {}\n"
       "/** By a type. */\ntemplate<class T> void g(int a) {}\n"
       "/** Takes a pointer. */\ntemplate<class X> void h(X *a) {}\n"}}},
};

// A declaration and its definition that must be one element.
const Case joined[] = {
    {"DefinitionOfAFunction", false,
     {{"m.h", "/** Opens it. */\nint open_it(const char *path, int flags);\n"},
      {"m.c", "#include \"m.h\"\nint open_it(const char *p, int f) { return 0; }\n"}}},
    {"TypesSpelledOtherwise", true,
     {{"k.hpp",
       "struct V { int x; };\n"
       "class K {\n"
       "public:\n"
       "    /** Measures v. */\n"
       "    int f(const V &v);\n"
       "    int f(int a);\n"
       "};\n"},
      {"k.cpp", "#include \"k.hpp\"\nint K::f(V const &v) { return v.x; }\nint K::f(int a) { return a; }\n"}}},
    {"DefaultedDestructor", true,
     {{"shape.hpp",
       "class Shape {\n"
       "public:\n"
       "    /** Ends the shape. */\n"
       "    virtual ~Shape();\n"
       "};\n"},
      {"shape.cpp", "#include \"shape.hpp\"\nShape::~Shape() = default;\n"}}},
    {"UsingInItsNamespace", true,
     {{"k.hpp",
       "namespace n { struct W { int x; }; }\n"
       "namespace a {\n"
       "using namespace n;\n"
       "class K {\n"
       "public:\n"
       "    /** Takes a W. */\n"
       "    int f(W *w);\n"
       "    int f(int i);\n"
       "};\n"
       "}\n"},
      {"k.cpp", "#include \"k.hpp\"\nint a::K::f(int i) { return i; }\nint a::K::f(::n::W *w) { return w->x; }\n"}}},
    // Declared alike in two headers: one element with one of the texts, the other told.
    {"TwoHeadersBothWithText", false,
     {{"api.h", "/** Copies a list. */\nint copy_list(int *to, const int *from);\n"},
      {"zinternal.h", "/** Copies a list, deprecated. */\nint copy_list(int *to, const int *from);\n"}}},
    {"TwoHeadersBothWithTextCrLf", false,
     {{"api.h", "/** Copies a list. */\r\nint copy_list(int *to, const int *from);\r\n"},
      {"zinternal.h", "/** Copies a list, deprecated. */\r\nint copy_list(int *to, const int *from);\r\n"}}},
    {"TwoHeadersTheLaterWithText", false,
     {{"api.h", "int copy_list(int *to, const int *from);\n"},
      {"zinternal.h", "/** Copies a list, deprecated. */\nint copy_list(int *to, const int *from);\n"}}},
    {"TwoHeadersWithTextsAfter", false,
     {{"api.h", "int copy_list(int *to, const int *from); /**< Copies a list. */\n"},
      {"zinternal.h", "int copy_list(int *to, const int *from); /**< Copies a list, deprecated. */\n"}}},
    {"TwoHeadersAndADefinition", true,
     {{"api.hpp", "namespace n {\n/** Copies a list. */\nint copy_list(int *to, const int *from);\n}\n"},
      {"zinternal.hpp", "namespace n {\n/** Copies a list, internal. */\nint copy_list(int *, const int *);\n}\n"},
      {"list.cpp",
       "#include \"api.hpp\"\n#include \"zinternal.hpp\"\nnamespace n {\n/** Copies here. */\n"
       "int copy_list(int *to, const int *from) { return 0; }\n}\n"}}},
    {"TemplateParametersRenamed", true,
     {{"common.hpp",
       "namespace glm {\n/** Absolute. */\ntemplate<typename genType>\ngenType abs(genType x);\n"
       "/** A point. */\ntemplate <class T> class Point {\npublic:\n    /** Its x. */\n    const T &getX() const;\n"
       "    /** Sets from its type. */\n    void set(const T &v);\n    /** Sets from an int. */\n    void set(int v);\n"
       "    T x;\n};\n}\n"},
      {"common.cpp",
       "#include \"common.hpp\"\nnamespace glm {\ntemplate<>\nint abs(int x) { return x; }\n"
       "template<typename genFIType>\ngenFIType abs(genFIType x) { return x; }\n"
       "template <class U> const U &Point<U>::getX() const { return x; }\n"
       "template <class U> void Point<U>::set(U const &v) { x = v; }\n"
       "template <class U> void Point<U>::set(int v) {}\n}\n"}}},
    {"TwoHeadersAndADefinitionCrLf", true,
     {{"api.hpp", "namespace n {\r\n/** Copies a list. */\r\nint copy_list(int *to, const int *from);\r\n}\r\n"},
      {"zinternal.hpp", "namespace n {\r\nint copy_list(int *, const int *);\r\n}\r\n"},
      {"list.cpp",
       "#include \"api.hpp\"\r\n#include \"zinternal.hpp\"\r\nnamespace n {\r\n/** Copies here. */\r\n"
       "int copy_list(int *to, const int *from) { return 0; }\r\n}\r\n"}}},
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Two fixtures with nothing in them, because a table is bound to a suite by the fixture's name:
// with one fixture, both tables would run under the same test name.
class PairingApart : public ::testing::TestWithParam<Case> {};
class PairingJoined : public ::testing::TestWithParam<Case> {};

TEST_P(PairingApart, EachEntityItsOwnElement) {
    // The skip leaves the test body at once, so judged() is not reached without clang to judge by.
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    // Comparing with the empty string, rather than testing for it, makes a failure print the whole
    // list of differences.
    EXPECT_EQ("", judged(GetParam()));
}

TEST_P(PairingJoined, OneElement) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    EXPECT_EQ("", judged(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Reader, PairingApart, ::testing::ValuesIn(apart), case_name);
INSTANTIATE_TEST_SUITE_P(Reader, PairingJoined, ::testing::ValuesIn(joined), case_name);

// The planted faults of pairing (ana/plantedfault.h): the judge must find each on the case it
// breaks, and nothing there with the test build and no fault planted.
struct PlantedPairing {
    // The number handed to plant(). It may occur in several rows, one for each case that the fault
    // breaks.
    int fault;
    const char* what;
    // Points into the apart table and is followed without a check when the test is named, printed
    // and run, so it must not be null.
    const Case* on;
};

void PrintTo(const PlantedPairing& p, std::ostream* os) { *os << "fault " << p.fault << ", " << p.on->name; }

// The rows name their cases by position: 0 and 1 are the overloads, 2 and 3 the static functions.
// Putting a new case before these in apart would silently aim the faults at other projects, so add
// new ones after them.
const PlantedPairing planted_pairing[] = {
    {9, "a definition paired by name alone with the first of several overloads", &apart[0]},
    {9, "a definition paired by name alone with the first of several overloads", &apart[1]},
    {10, "a static function merged into a declaration of another file", &apart[2]},
    {10, "a static function merged into a declaration of another file", &apart[3]},
};

class PlantedPairingFaults : public ::testing::TestWithParam<PlantedPairing> {};

TEST_P(PlantedPairingFaults, TheJudgeReportsEach) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    const PlantedPairing& p = GetParam();
    // The control run. Without it, a difference that is there anyway would count as the fault
    // being found.
    EXPECT_EQ("", judged(*p.on, 0)) << "the test build, no fault planted";
    const std::string found = judged(*p.on, p.fault);
    EXPECT_NE("", found) << "fault " << p.fault << " (" << p.what << ") passes the judge";
    // A reader that crashes or hangs is no difference the judge found.
    for (const char* stop : {"qlrun ended with", "clang refuses the case"})
        EXPECT_EQ(found.find(stop), std::string::npos) << found;
    // Printed on success too, so that one can see the judge found the fault meant and not some
    // unrelated difference.
    std::cout << "[ PLANTED  ] fault " << p.fault << ", the judge finds:\n" << found;
}

// The fault's number alone would give two tests the same name, so the case's name is added:
// "fault9UnmatchedOverloads" and "fault9OverloadedFreeFunctions".
std::string planted_name(const ::testing::TestParamInfo<PlantedPairing>& info) {
    return "fault" + std::to_string(info.param.fault) + info.param.on->name;
}

INSTANTIATE_TEST_SUITE_P(Reader, PlantedPairingFaults, ::testing::ValuesIn(planted_pairing), planted_name);

}  // namespace
