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

// The example project with a changed settings text (from, to), one header and its script.
Outputs document(const testsupport::TempDir& dir, const std::string& header, const std::string& from = "",
             const std::string& to = "") {
    fs::create_directories(dir.file("p/src"));
    std::string qlp = testsupport::read_file(std::string(QL_SOURCE_DIR) + "/examples/shapes/shapes.qlp");
    if (!from.empty()) {
        const std::size_t at = qlp.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            qlp.replace(at, from.size(), to);
    }
    dir.write("p/p.qlp", qlp);
    dir.write("p/src/a.h", header);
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

void expect_shown(const Outputs& r, const std::string& text) {
    EXPECT_NE(r.html.find(in_html(text)), std::string::npos) << "HTML lacks " << text;
    EXPECT_NE(r.rtf.find(in_rtf(text)), std::string::npos) << "RTF lacks " << text;
    EXPECT_NE(r.hlp.find(in_rtf(text)), std::string::npos) << "WinHelp lacks " << text;
}

// The example's second name of the subject line ends the line before a list, a verbatim block
// or a table exactly as "@sline" does: the master stays readable.
TEST(ProjectWords, SecondNameOfTheSubjectLineActsAsTheFirst) {
    for (const char* after : {"   - item one\n   - item two\n", "   @b_verbatim\n    kept line\n   @e_verbatim\n",
                              "   @b_table @columns<3cm> @row @cell{cell text}\n   @e_table\n"}) {
        SCOPED_TRACE(after);
        testsupport::TempDir dir;
        const Outputs r = document(dir, std::string("/* @function\r\n   Text.\r\n   @sli the subject\r\n") + after +
                                        "*/\nint f(int x);\n");
        wholerun::expect_masters_read(r.log);
        EXPECT_NE(r.atc.find("@sline{the subject"), std::string::npos) << r.atc;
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

// Every operator name of the declaration syntax is one name in a unit head and in a
// reference, and it is the name the declaration parser gives the operator: each text unit
// documents its operator, and each reference finds it.
TEST(ProjectWords, OperatorNamesAreOneName) {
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
                      {"V::operator new[]", "void* operator new[](unsigned long n);"},
                      {"V::operator delete[]", "void operator delete[](void* p);"},
                      {"V::operator bool", "operator bool() const;"},
                      {"V::operator V*", "operator V*() const;"}};
    std::string header = "/* @class V\n   Vectors.\n*/\nclass V {\npublic:\n";
    std::string refs;
    int n = 0;
    for (const Op& op : ops) {
        header += "    /* @method " + std::string(op.head) + "\n       Text " + std::to_string(++n) +
                  " of it. */\n    " + op.decl + "\n";
        // The ">" after the name ends the reference, also after "operator>".
        refs += " @cref<" + std::string(op.head) + ">";
    }
    header += "};\n/* @function\n   See" + refs + ".\n*/\nint f(int x);\n";
    testsupport::TempDir dir;
    const Outputs r = document(dir, header);
    wholerun::expect_masters_read(r.log);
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

}  // namespace
