/*
 * Tests how C++ source text is split into tokens, by comparing lists of token code and text. The
 * fixture passes each text to the scanner under one file path, with mode 0 for plain tokens and
 * mode 1 to keep white space and the text of every token. Macros, comment records and text units
 * live in global tables that outlast a scan, so a test registers what it needs before scanning and
 * the fixture empties these tables afterwards.
 */
#include "cpp_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "scantest.h"

namespace {

using namespace cpp_tok;

using scantest::Tok;

// Scans source text with the scanner in the given mode.
class CppScan : public CapturedLog {
protected:
    // The base class is set up first and torn down last, so log capturing encloses the work done
    // here. The keyword table is filled once and kept for later tests.
    void SetUp() override {
        CapturedLog::SetUp();
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
    }
    void TearDown() override {
        // Macros, comments and text units left behind would change what the next test scans or
        // finds.
        Qapp::options["cppmacros"] = cRef<cObj>();
        g_comments.reset();
        g_text_units.reset();
        CapturedLog::TearDown();
    }

    std::string path() const { return dir.path() + "/in.cpp"; }
    gSrcFile source(const std::string& text) { return scantest::source(path(), text); }
    std::vector<Tok> scan(const std::string& text, int mode = 0) {
        return scantest::scan<cpp_scan>(path(), text, mode, token_value_global.str);
    }

    // Registers a macro under its name, replacing an earlier one. In the tests below, code 1
    // yields DECL_MACRO and code 0 an IDENT; parameterized makes the argument list part of the
    // token.
    void macro(const char* name, bool parameterized, int code) {
        cMapObj& table = Qapp::options.submap("cppmacros");
        gCppMacro m;
        m.name = name;
        m.parameterized = parameterized;
        m.code = code;
        table[name] = cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    }
};

TEST_F(CppScan, Tokens) {
    struct Case {
        std::string in;
        std::vector<Tok> out;
    };
    // A "-" stands for a token without text. A name before "::" becomes QUALNAME and keeps the
    // white space between them, as in "A ". An exponent needs a decimal point, so 1e5 splits into
    // 1 and e5, and 089 splits where the octal digits end. The byte 0xe9 comes back as a positive
    // code.
    const std::vector<Case> cases = {
        {"a->*b", {{IDENT, "a"}, {ARROWSTAR, "->*"}, {IDENT, "b"}}},
        {"x<<=1", {{IDENT, "x"}, {SHLEQ, "<<="}, {INTNUM, "1"}}},
        {"A ::f", {{QUALNAME, "A "}, {SCOPE, "-"}, {IDENT, "f"}}},
        {"( * p)", {{PTR_LPAREN, "-"}, {'*', "-"}, {IDENT, "p"}, {')', "-"}}},
        {"( p)", {{'(', "-"}, {IDENT, "p"}, {')', "-"}}},
        {"class::x", {{CLASS, "-"}, {SCOPE, "-"}, {IDENT, "x"}}},
        // A keyword stays one before white space and "::".
        {"class ::x", {{CLASS, "-"}, {SCOPE, "-"}, {IDENT, "x"}}},
        {"public\t::N::B", {{PUBLIC, "-"}, {SCOPE, "-"}, {QUALNAME, "N"}, {SCOPE, "-"},
                             {IDENT, "B"}}},
        {"A\n\t::f(x) g (", {{QUALNAME, "A\n\t"}, {SCOPE, "-"}, {IDENT, "f"}, {'(', "-"},
                             {IDENT, "x"}, {')', "-"}, {IDENT, "g"}, {'(', "-"}}},
        {"while(x) L(y", {{WHILE, "-"}, {'(', "-"}, {IDENT, "x"}, {')', "-"}, {IDENT, "L"},
                          {'(', "-"}, {IDENT, "y"}}},
        {"virtual while", {{VIRTUAL, "-"}, {WHILE, "-"}}},
        {"1e5 089 0x1Ful 1.5e-3f .5",
         {{INTNUM, "1"}, {IDENT, "e5"}, {INTNUM, "0"}, {INTNUM, "89"}, {INTNUM, "0x1Ful"},
          {FLOATNUM, "1.5e-3f"}, {FLOATNUM, ".5"}}},
        {"L'\\n' \"a\\\"b\" ... .*", {{CHARLIT, "L'\\n'"}, {STRING, "\"a\\\"b\""},
                                     {ELLIPSIS, "..."}, {DOTSTAR, ".*"}}},
        {"a @_qlbcom x y\n z @_qlecom b", {{IDENT, "a"}, {IDENT, "b"}}},
        {"\xe9;", {{0xe9, "-"}, {';', "-"}}},
        // A comment line longer than the token buffer is skipped, not an overflow.
        {"@_qlbcom " + std::string(3000, 'w') + "\n@_qlecom c", {{IDENT, "c"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan(c.in), c.out) << c.in;
}

TEST_F(CppScan, TextModeReturnsWhiteSpaceAndValues) {
    EXPECT_EQ(scan("a  b", 1), (std::vector<Tok>{{IDENT, "a"}, {WHITE_SPACE, "  "}, {IDENT, "b"}}));
    // A backslash before a line end counts as white space, and x stays an IDENT here although "::"
    // follows.
    EXPECT_EQ(scan("x\\\n:: (", 1),
              (std::vector<Tok>{{IDENT, "x"}, {WHITE_SPACE, "\\\n"}, {SCOPE, "::"},
                                {WHITE_SPACE, " "}, {'(', "("}}));
    EXPECT_EQ(scan("const;", 1), (std::vector<Tok>{{CONST, "const"}, {';', ";"}}));
}

TEST_F(CppScan, Macros) {
    macro("DECLARE", true, 1);
    macro("ID", true, 0);
    macro("PLAIN", false, 1);
    macro("BAD", false, 7);
    // A parameterized macro is recognised only if the parenthesis follows directly; after a blank,
    // its name is an ordinary identifier.
    EXPECT_EQ(scan("DECLARE(X) DECLARE (X)"),
              (std::vector<Tok>{{DECL_MACRO, "DECLARE(X)"}, {IDENT, "DECLARE"}, {'(', "-"},
                                {IDENT, "X"}, {')', "-"}}));
    // Arguments may run over a line end, which stays in the token text. PLAIN keeps its macro code
    // even before "::".
    EXPECT_EQ(scan("ID(a,\nb) PLAIN PLAIN::x"),
              (std::vector<Tok>{{IDENT, "ID(a,\nb)"}, {DECL_MACRO, "PLAIN"},
                                {DECL_MACRO, "PLAIN"}, {SCOPE, "-"}, {IDENT, "x"}}));
    // A macro with an unknown code is reported and yields no token, so scanning goes on with x.
    EXPECT_EQ(scan("BAD x"), (std::vector<Tok>{{IDENT, "x"}}));
    EXPECT_NE(std::string::npos, capture.got.find("Unknown macro code type: 7"));
}

TEST_F(CppScan, CommentBlocksAreRecordedUnlessTextUnits) {
    scan("int\n\n@_qlbcom a\nb\nc @_qlecom x\n@_qlbcom d\ne @_qlecom\n");
    gSrcFile f = source("");
    cRef<gFileObjTable<cRef<gCmt>>::line_map> lines = g_comments.file_map(gString(f.opath()));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    cRef<gCmt> c;
    ASSERT_TRUE(lines->lookup(3, c));
    EXPECT_EQ(c->loc().line(), 3);
    EXPECT_EQ(c->last(), 5);
    EXPECT_TRUE(lines->lookup(6, c));
    EXPECT_EQ(c->last(), 7);

    g_comments.reset();
    g_text_units.add(gLoc(f, 7), cRef<gDocUnit>());
    scan("int\n\n@_qlbcom a\nb\nc @_qlecom x\n@_qlbcom d\ne @_qlecom\n");
    lines = g_comments.file_map(gString(f.opath()));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1u);
    EXPECT_TRUE(lines->lookup(3, c));
}

}  // namespace
