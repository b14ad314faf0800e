#include "cpp_parse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "baslen/gexception.h"
#include "logcapture.h"

namespace {

class CppParse : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
        parser.reset();
    }
    void TearDown() override {
        g_code_elems.reset();
        g_comments.reset();
        CapturedLog::TearDown();
    }

    void input(const std::string& text) {
        std::string path = dir.path() + "/in.cpp";
        std::ofstream(path) << text;
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(gSrcFile(path));
        parser.clearin();
    }
    int parse(const std::string& text) {
        input(text);
        return parser.parse();
    }

    cpp_parse parser{150};
};

TEST_F(CppParse, AcceptsDeclarationsAndRejectsTheRest) {
    struct Case {
        const char* in;
        int result;
    };
    for (const Case& c : {Case{"", 0}, Case{"int x;", 0}, Case{"unsigned long x, *p;", 0},
                          Case{"class C : public B { public: int m; };", 0},
                          Case{"namespace A { namespace { int x; } int y; } int z;", 0},
                          Case{"extern \"C\" int f;", 0}, Case{"using namespace std;", 0},
                          Case{"typedef struct S T;", 0}, Case{"int x", 1},
                          Case{"int 5;", 1}}) {
        EXPECT_EQ(parse(c.in), c.result) << c.in;
    }
}

TEST_F(CppParse, SyntaxErrorNamesTheToken) {
    EXPECT_EQ(parse("int x"), 1);
    EXPECT_NE(capture.got.find("Syntax error with token: #0 \"\""), std::string::npos)
        << capture.got;
    EXPECT_EQ(parse("int 12345678901234567890123;"), 1);
    EXPECT_NE(capture.got.find("#292 \"12345678901234567890...\""), std::string::npos)
        << capture.got;
}

TEST_F(CppParse, CollectsBalancedText) {
    input("a, (b), c) rest");
    EXPECT_EQ(std::string(parser.skip_balanced('(', ')')), "a, (b), c)");
    EXPECT_EQ(parser.scanner()->mode(), 0);
    EXPECT_EQ(parser.lookahead(), -1);
}

TEST_F(CppParse, CollectsUpToAStopCharacter) {
    input("{ {1, 2}, {3, 4} };");
    EXPECT_EQ(std::string(parser.skip_until(gString(",;"))), "{ {1, 2}, {3, 4} }");
    EXPECT_EQ(parser.lookahead(), ';');
    input("f(a, b), y;");
    EXPECT_EQ(std::string(parser.skip_until(gString(",;"))), "f(a, b)");
    EXPECT_EQ(parser.lookahead(), ',');
}

TEST_F(CppParse, CollectingToTheEndOfInputFails) {
    input("int f() { return 1;");
    try {
        parser.skip_balanced('{', '}');
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Unexpected end of file"), std::string::npos);
    }
    EXPECT_EQ(parser.scanner()->mode(), 0);
    input("x = 1");
    EXPECT_THROW(parser.skip_until(gString(",;")), gExcFatalErr);
}

TEST_F(CppParse, ScopesClassesAndLinkage) {
    parser.enter_scope(gStrList(gString("A")));
    parser.enter_scope(gStrList());
    gStrList cls;
    cls.push_back(gString("N"));
    cls.push_back(gString("C"));
    parser.enter_class(cls, gString("class "));
    EXPECT_EQ(std::string(parser.current_access()), "private");
    parser.enter_class(gStrList(gString("D")), gString("struct "));
    EXPECT_EQ(std::string(parser.current_access()), "public");
    EXPECT_EQ(parser.scope().size(), 4u);
    parser.leave_class();
    EXPECT_EQ(std::string(parser.current_access()), "private");
    EXPECT_EQ(parser.scope().size(), 3u);
    parser.leave_class();
    EXPECT_FALSE(parser.in_class());
    EXPECT_EQ(std::string(parser.current_access()), "undefined");
    parser.leave_scope();
    ASSERT_EQ(parser.scope().size(), 1u);
    EXPECT_EQ(std::string(*parser.scope().front()), "A");
    parser.leave_scope();
    EXPECT_TRUE(parser.scope().empty());

    EXPECT_EQ(std::string(parser.linkage_prefix()), "");
    parser.push_linkage(gString("\"C\""));
    EXPECT_EQ(std::string(parser.linkage_prefix()), "extern \"C\" ");
    parser.template_prefix(gString("template<class T> "));
    parser.enter_class(cls, gString("union "));
    parser.reset();
    EXPECT_EQ(std::string(parser.current_access()), "undefined");
    EXPECT_EQ(std::string(parser.linkage_prefix()), "");
    EXPECT_EQ(std::string(parser.template_prefix()), "");
    EXPECT_TRUE(parser.scope().empty());
}

}  // namespace
