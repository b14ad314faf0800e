/*
 * Checks the lookup of C++ keywords, the stream form and the value-object form of a macro
 * definition, the text of a specifier value, and the splitting of a declaration into specifier and
 * declarators. Most of it runs small tables of input and expected result. For the splitting, dcl
 * builds a named declarator and dump prints a declaration after the split, so one string tells on
 * which side an element ended up.
 */
#include "ana/cppkw.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ana/cppdecl.h"
#include "core/cvop.h"

namespace {

// The token is preset to 0, so 0 stands for a word without a token: lookup is case-sensitive, and
// words such as bool and return are not in the table.
TEST(CppKeywords, Tokens) {
    gCppKeywordTable table;
    table.init();
    EXPECT_EQ(table.size(), 48u);
    struct Case { const char* word; int token; };
    for (const Case& c : {Case{"asm", 257}, Case{"class", 260}, Case{"volatile", 287},
                          Case{"case", 317}, Case{"while", 333}, Case{"typeid", 332},
                          Case{"Class", 0}, Case{"bool", 0}, Case{"wchar_t", 0},
                          Case{"return", 0}}) {
        int token = 0;
        table.find(c.word, token);
        EXPECT_EQ(token, c.token) << c.word;
    }
    table.reset();
    EXPECT_EQ(table.size(), 48u);
}

TEST(CppMacro, TextForm) {
    struct Case { const char* in; const char* out; bool ok; };
    for (const Case& c : {Case{"M 0 2 1", "M 0 2 1", true}, Case{"EXPORT 1 1 0", "EXPORT 1 1 0", true},
                          Case{"F 5 0 0", "F 1 0 0", true}, Case{"X 1 x", "X 1 0 0", false},
                          Case{"", " 0 0 0", false}}) {
        std::istringstream is(c.in);
        gCppMacro m;
        // Set beforehand so that a failed read shows: "X 1 x" stops at the third field, and the
        // action still comes out as 0, not 2.
        m.action = 2;
        is >> m;
        EXPECT_EQ(!is.fail(), c.ok) << c.in;
        std::ostringstream os;
        os << m;
        EXPECT_EQ(os.str(), c.out) << c.in;
    }
    std::istringstream is("M 0 2 1");
    gCppMacro m;
    is >> m;
    EXPECT_EQ(m.name, "M");
    EXPECT_FALSE(m.parameterized);
    EXPECT_EQ(m.action, gCppMacro::act_keep_params);
    EXPECT_EQ(m.code, gCppMacro::code_declaration);
}

TEST(CppMacro, ValueTypeRoundTrip) {
    gCppMacro m{"EXPORT", true, 1, 0};
    cRef<cObj> obj(new cObjDR<gCppMacro>(&cppmacro_type(), m));
    EXPECT_EQ(&cTypeOf(static_cast<gCppMacro*>(nullptr)), &cppmacro_type());
    cRef<cObj> copy = obj->clone(false);
    ASSERT_TRUE(copy);
    const gCppMacro* got = cat::value_of<gCppMacro>(copy);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, m);
}

TEST(CppSFDSpec, Texts) {
    struct Case { int value; const char* text; };
    // Values are not taken apart into bits: 3, which is 1 and 2 together, has no text, although 2
    // alone has one.
    for (const Case& c : {Case{1, ""}, Case{2, "register "}, Case{4, "static "},
                          Case{8, "extern "}, Case{16, "mutable "}, Case{32, "inline "},
                          Case{64, "virtual "}, Case{128, "explicit "}, Case{256, "typedef "},
                          Case{512, "friend "}, Case{3, ""}, Case{0, ""}})
        EXPECT_EQ(gCppSFDSpec(c.value).text(), c.text) << c.value;
}

cRef<gCppDeclElem> dcl(const char* name) {
    gStrList parts;
    parts.push_back(cRef<gString>(new gString(name)));
    return new gCppDcltor(parts, name);
}

std::string dump(const gCppDecl& d) {
    std::string s = "[" + d.spec_text() + "]";
    for (const auto& x : d.declarators())
        s += " " + x->text();
    return s;
}

TEST(CppDecl, SplitDeclarators) {
    {
        gCppDecl d(cRef<gCppDeclElem>(new gCppTypeSpec("T")));
        for (auto e : {dcl("D1"), dcl("D2"), cRef<gCppDeclElem>(new gCppDcltorSep), dcl("D3")})
            d.add(e);
        // A blank follows each element's text. The split starts the list at D2, the declarator
        // just before the separator; D1 stays with the specifier.
        EXPECT_EQ(cpp_decl_text(d), "T D1 D2 ,  D3 ");
        cpp_split_declarators(d);
        EXPECT_EQ(dump(d), "[T D1 ] D2 D3");
    }
    {
        gCppDecl d(cRef<gCppDeclElem>(new gCppSFDSpec(4)));
        d.add(new gCppTypeSpec("int"));
        d.add(dcl("x"));
        EXPECT_EQ(d.flags(), 4);
        EXPECT_EQ(cpp_decl_text(d), "static  int x ");
        cpp_split_declarators(d);
        EXPECT_EQ(dump(d), "[static  int ] x");
    }
    {
        // Without a declarator nothing leaves the specifier. The leading blank follows the empty
        // text of value 1.
        gCppDecl d(cRef<gCppDeclElem>(new gCppSFDSpec(1)));
        d.add(new gCppTypeSpec("int"));
        EXPECT_EQ(d.flags(), 1);
        cpp_split_declarators(d);
        EXPECT_EQ(dump(d), "[ int ]");
    }
}

}  // namespace
