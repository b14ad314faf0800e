// Whole runs with the words a project and a source bring along: a keyword's second name, an
// attribute value with the master's own characters, and comment text that holds the
// preprocessor's frame words or ends with a backslash. Every output reads its master and
// shows the text as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::flat;
using wholerun::in_html;
using wholerun::in_rtf;

struct Outputs {
    std::string log, atc, html, rtf, hlp;
};

// A run of the example project with the project text qlp and one source file; its outputs.
Outputs run_example(const testsupport::TempDir& dir, const std::string& qlp, const std::string& file,
                    const std::string& text) {
    fs::create_directories(dir.file("p/src"));
    dir.write("p/p.qlp", qlp);
    dir.write("p/src/" + file, text);
    fs::copy_file(std::string(QL_SOURCE_DIR) + "/examples/shapes/manual.qlk", dir.file("p/manual.qlk"));
    wholerun::QlRun run(dir);
    run.run({dir.file("p/p.qlp"), "htm", "rtf", "hlp"});
    Outputs r;
    r.log = run.log;
    r.atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    r.html = flat(wholerun::folder_text(dir.file("p/out/htm"), ".htm"));
    r.rtf = flat(testsupport::read_file(dir.file("p/out/rtf/manual.rtf")));
    r.hlp = flat(testsupport::read_file(dir.file("p/out/hlp/manual.rtf")));
    return r;
}

std::string example_project() {
    return testsupport::read_file(std::string(QL_SOURCE_DIR) + "/examples/shapes/shapes.qlp");
}

// The example project with a changed settings text (from, to), one header and its script.
Outputs document(const testsupport::TempDir& dir, const std::string& header, const std::string& from = "",
                 const std::string& to = "") {
    std::string qlp = example_project();
    if (!from.empty()) {
        const std::size_t at = qlp.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            qlp.replace(at, from.size(), to);
    }
    return run_example(dir, qlp, "a.h", header);
}

using wholerun::TextSetting;

// The example project under the setting, with one source of its language: a Pascal file is a
// unit whose interface holds the text.
Outputs document(const testsupport::TempDir& dir, const TextSetting& set, const std::string& text) {
    const std::string source = set.pascal ? "unit a;\ninterface\n" + text + "implementation\nend.\n" : text;
    return run_example(dir, set.project(example_project()), set.file("a"), set.lines(source));
}

class ProjectWordsUnder : public ::testing::TestWithParam<TextSetting> {};
class OperatorHeadsUnder : public ::testing::TestWithParam<TextSetting> {};

void expect_shown(const Outputs& r, const std::string& text) {
    EXPECT_NE(r.html.find(in_html(text)), std::string::npos) << "HTML lacks " << text;
    EXPECT_NE(r.rtf.find(in_rtf(text)), std::string::npos) << "RTF lacks " << text;
    EXPECT_NE(r.hlp.find(in_rtf(text)), std::string::npos) << "WinHelp lacks " << text;
}

// The example's second name of the subject line ends the line before a list, a verbatim block
// or a table exactly as "@sline" does: the master stays readable.
TEST_P(ProjectWordsUnder, SecondNameOfTheSubjectLineActsAsTheFirst) {
    const TextSetting& set = GetParam();
    for (const char* after : {"- item one\n- item two\n", "@b_verbatim\n kept line\n@e_verbatim\n",
                              "@b_table @columns<3cm> @row @cell{cell text}\n@e_table\n"}) {
        SCOPED_TRACE(after);
        testsupport::TempDir dir;
        const Outputs r = document(
            dir, set,
            set.comment("@function" + set.head("f") + "\nText.\n@sli the subject\n" + after) +
                (set.pascal ? "function f(x: Integer): Integer;\n" : "int f(int x);\n"));
        wholerun::expect_masters_read(r.log);
        EXPECT_NE(r.atc.find("@sline{the subject"), std::string::npos) << r.atc;
        EXPECT_EQ(r.log.find("WARNING 4"), std::string::npos) << r.log;
        expect_shown(r, "Text.");
    }
}

// An attribute value of the project with "@", braces and a backslash reaches every output as
// written, through @outattr in a comment.
TEST(ProjectWords, AttributeValueShowsAsWritten) {
    testsupport::TempDir dir;
    const Outputs r = document(dir, "/* @function\n   Kind: @outattr<UNITTYPE> done.\n*/\nint f(int x);\n",
                           "function= gstrlist( \"function\" )",
                           "function= gstrlist( \"mail@host a}b {c\\\\d\" )");
    wholerun::expect_masters_read(r.log);
    EXPECT_EQ(r.log.find("ERROR 1001"), std::string::npos) << r.log;
    expect_shown(r, "Kind: mail@host a}b {c\\d done.");
}

// Comment text that holds the frame words, or that ends with a backslash, is text: the
// comment ends where the source says and the next declaration keeps its text unit.
TEST(ProjectWords, CommentTextNeverBreaksTheFrame) {
    testsupport::TempDir dir;
    const Outputs r = document(dir,
                           "/* @function\n   Saved below C:\\temp\\*/\nvoid winpath();\n"
                           "/* @function\n   Frame words @_qlecom and @_qlbcom stay.\n*/\nint g(int y);\n"
                           "// @function\n// Line @_qlecom words.\nint h(int z);\n"
                           "/* @function\n   Last one.\n*/\nint k(int w);\n");
    wholerun::expect_masters_read(r.log);
    EXPECT_EQ(r.log.find("WARNING 430"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR 11"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR 104"), std::string::npos) << r.log;
    for (const char* shown : {"Saved below C:temp\\", "Frame words @_qlecom and @_qlbcom stay.",
                              "Line @_qlecom words.", "Last one."})
        expect_shown(r, shown);
    for (const char* name : {"winpath", "int g(int y);", "int h(int z);", "int k(int w);"})
        EXPECT_NE(r.html.find(name), std::string::npos) << name;
    EXPECT_EQ(r.html.find("void winpath(); @_qlbcom"), std::string::npos);
}

// Comment text with the frame words, an escaped backslash, an opener of the other comment
// kind and a table left open, under every setting: each unit keeps its text and its element.
TEST_P(ProjectWordsUnder, CommentTextNeverBreaksTheFrame) {
    const TextSetting& set = GetParam();
    struct Unit {
        const char* name;
        const char* text;  // as written in the comment
        const char* shown;
        const char* c_decl;
        const char* pas_decl;
    };
    const Unit units[] = {
        {"winpath", "Saved in C:\\\\temp\\\\ here.", "Saved in C:\\temp\\ here.", "void winpath();",
         "procedure winpath;"},
        {"g", "Frame words @_qlecom and @_qlbcom stay.", "Frame words @_qlecom and @_qlbcom stay.",
         "int g(int y);", "function g(y: Integer): Integer;"},
        {"h", "Openers { and // are text.", "Openers { and // are text.", "int h(int z);",
         "function h(z: Integer): Integer;"},
        {"t", "Table @b_table @columns<3cm> @row @cell{cell text}", "cell text", "int t(int v);",
         "function t(v: Integer): Integer;"},
        {"k", "Last one.", "Last one.", "int k(int w);", "function k(w: Integer): Integer;"},
    };
    std::string text;
    for (const Unit& u : units)
        text += set.comment(std::string("@function") + set.head(u.name) + "\n" + u.text) +
                (set.pascal ? u.pas_decl : u.c_decl) + "\n";
    testsupport::TempDir dir;
    const Outputs r = document(dir, set, text);
    wholerun::expect_masters_read(r.log);
    for (const char* bad : {"WARNING 42", "WARNING 43", "ERROR 11", "ERROR 104", "@_qlukwd", "qlecom "})
        EXPECT_EQ(r.log.find(bad), std::string::npos) << bad << "\n" << r.log;
    // The table left open is closed at the comment's end.
    EXPECT_EQ(wholerun::count(r.log, "ERROR: Comment ends before this is closed, closing it: @e_table"), 1)
        << r.log;
    for (const Unit& u : units) {
        expect_shown(r, u.shown);
        EXPECT_NE(r.html.find(in_html(set.pascal ? u.pas_decl : u.c_decl)), std::string::npos)
            << u.name;
    }
}

// Every operator name of the declaration syntax is one name in a unit head and in a
// reference, and it is the name the declaration parser gives the operator: each text unit
// documents its operator, and each reference finds it.
TEST_P(OperatorHeadsUnder, OperatorNamesAreOneName) {
    const TextSetting& set = GetParam();
    struct Op {
        const char* head;  // as the unit head and the reference write it
        const char* decl;
    };
    const Op ops[] = {{"V::operator->*", "int operator->*(int m);"},
                      {"V::operator->", "V* operator->();"},
                      {"V::operator>", "bool operator>(const V& o) const;"},
                      {"V::operator>=", "bool operator>=(const V& o) const;"},
                      {"V::operator>>=", "V& operator>>=(int n);"},
                      {"V::operator>>", "V& operator>>(int n);"},
                      {"V::operator<<=", "V& operator<<=(int n);"},
                      {"V::operator()", "int operator()(int a);"},
                      {"V::operator[]", "int operator[](int i);"},
                      {"V::operator,", "V& operator,(const V& o);"},
                      {"V::operator*", "V operator*(const V& o) const;"},
                      {"V::operator/", "V operator/(const V& o) const;"},
                      {"V::operator|", "V operator|(const V& o) const;"},
                      {"V::operator||", "bool operator||(const V& o) const;"},
                      {"V::operator new[]", "void* operator new[](unsigned long n);"},
                      {"V::operator delete[]", "void operator delete[](void* p);"},
                      {"V::operator bool", "operator bool() const;"},
                      {"V::operator V*", "operator V*() const;"}};
    // Each head ends its line, behind the setting's frame.
    std::string header = set.comment("@class" + set.head("V") + "\nVectors.") + "class V {\npublic:\n";
    std::string refs;
    int n = 0;
    for (const Op& op : ops) {
        header += set.comment("@method" + set.head(op.head) + "\nText " + std::to_string(++n) +
                              " of it.") +
                  op.decl + "\n";
        // The ">" after the name ends the reference, also after "operator>".
        refs += " @cref<" + std::string(op.head) + ">";
    }
    header += "};\n" + set.comment("@function" + set.head("f") + "\nSee" + refs + ".") +
              "int f(int x);\n";
    testsupport::TempDir dir;
    const Outputs r = document(dir, set, header);
    wholerun::expect_masters_read(r.log);
    EXPECT_EQ(r.log.find("WARNING 4"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("WARNING 430"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("DOC ERROR 320"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR 11"), std::string::npos) << r.log;
    for (int i = 1; i <= n; ++i) {
        const std::string text = "Text " + std::to_string(i) + " of it.";
        expect_shown(r, text);
        // One unit carries it: no second unit under a cut name.
        EXPECT_EQ(r.atc.find(text), r.atc.rfind(text)) << text;
    }
    for (const Op& op : ops)
        EXPECT_NE(r.html.find(in_html(op.head)), std::string::npos) << op.head;
}

std::string setting_name(const ::testing::TestParamInfo<TextSetting>& info) { return info.param.name(); }

INSTANTIATE_TEST_SUITE_P(Settings, ProjectWordsUnder, ::testing::ValuesIn(wholerun::text_settings()),
                         setting_name);

// Operators are C++'s: the C/C++ settings whose heads can name them (a simple identifier
// cannot).
std::vector<TextSetting> cpp_settings() {
    std::vector<TextSetting> out;
    for (const TextSetting& s : wholerun::text_settings())
        if (!s.pascal && s.idspec != 1)
            out.push_back(s);
    return out;
}
INSTANTIATE_TEST_SUITE_P(Settings, OperatorHeadsUnder, ::testing::ValuesIn(cpp_settings()), setting_name);

}  // namespace
