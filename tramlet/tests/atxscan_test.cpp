#include "tramlet/atxscan.h"

#include <gtest/gtest.h>

#include <string>

#include "aa_scan.h"
#include "aa_tokens.h"
#include "atxdump.h"
#include "baslen/gexception.h"
#include "baslen/srcfile.h"
#include "testsupport.h"

namespace {

using atxtest::element;

class AtxScan : public ::testing::Test {
protected:
    // The tokens of text, read in mode, as "code:element" separated by blanks.
    std::string scan(const std::string& text, int mode = 0) {
        aa_scan s(1024);
        s.set_infile(gSrcFile(dir.write("in.atx", text)));
        s.reset();
        if (mode != 0)
            s.set_mode(mode);
        std::string out;
        for (int t; (t = s.lex()) != 0;)
            out += (out.empty() ? "" : " ") + std::to_string(t) + ":" +
                   element(*aa_scan_base::current());
        return out;
    }
    // The reports, located by line only.
    std::string reports() const { return log.lines(dir.file("in.atx")); }

    testsupport::TempDir dir;
    atxtest::LogCapture log;
};

TEST_F(AtxScan, KeywordTable) {
    // Keyword, token, symbol and parameter slots of the element.
    struct Case {
        const char* keyword;
        int token;
        const char* symbol;
        unsigned slots;
    };
    const Case cases[] = {
        {"@unit", 257, "Unit", 8},
        {"@headprint", 258, "Headprint", 1},
        {"@footprint", 259, "Footprint", 1},
        {"@hdline", 260, "Hdline", 1},
        {"@hdltoc", 261, "HdlToc", 1},
        {"@sub", 260, "Hdline", 1},
        {"@subtoc", 261, "HdlToc", 1},
        {"@text", 308, "Text", 0},
        {"@subentry", 262, "Subentry", 1},
        {"@subtitle", 263, "SubentryTitle", 1},
        {"@sline", 264, "Sline", 1},
        {"@end", 265, "END", 0},
        {"@b_table", 266, "Table", 5},
        {"@e_table", 267, "ETABLE", 0},
        {"@row", 268, "Row", 2},
        {"@cell", 269, "Cell", 3},
        {"@em", 270, "Em", 0},
        {"@kbd", 270, "Kbd", 0},
        {"@dfn", 270, "Dfn", 0},
        {"@tt", 270, "Tt", 0},
        {"@code", 270, "Code", 0},
        {"@b", 270, "B", 0},
        {"@i", 270, "I", 0},
        {"@ul", 270, "Ul", 1},
        {"@fontsize", 270, "Fontsize", 1},
        {"@fmt", 270, "Fmt", 1},
        {"@rtab", 272, "Rtab", 1},
        {"@ltab", 272, "Ltab", 1},
        {"@ctab", 272, "Ctab", 1},
        {"@endl", 273, "Endl", 0},
        {"@endp", 273, "Endp", 0},
        {"@b_verbatim", 313, "Verbatim", 0},
        {"@e_verbatim", 313, "EVerbatim", 0},
        {"@b_numbering", 276, "NumberingBlock", 1},
        {"@b_enum", 276, "EnumBlock", 1},
        {"@enum", 277, "Enum", 2},
        {"@numbering", 277, "Numbering", 2},
        {"@e_enum", 278, "EENUM", 0},
        {"@e_numbering", 278, "ENUMBERING", 0},
        {"@bkmk", 279, "Bookmark", 2},
        {"@hidalias", 280, "HidAlias", 1},
        {"@xe", 281, "Xe", 6},
        {"@cref", 282, "Cref", 4},
        {"@macro", 283, "Macro", 10},
        {"@b_ll", 284, "Linkline", 0},
        {"@e_ll", 285, "Linkline", 0},
        {"@marnote", 271, "Marnote", 0},
        {"@endnote", 271, "Endnote", 0},
        {"@footnote", 271, "Footnote", 0},
        {"@b_hierarchy", 286, "Classhierarchy", 0},
        {"@e_hierarchy", 287, "EHiera", 0},
        {"@b_base", 288, "HieraBase", 0},
        {"@e_base", 289, "EBASE", 0},
        {"@b_child", 290, "HieraChild", 0},
        {"@e_child", 291, "ECHILD", 0},
        {"@thisclass", 292, "HieraThisClass", 0},
        {"@hieraprop", 293, "HieraProp", 3},
        {"@incl_atx", 294, "Incl_atx", 1},
        {"@verinfo", 295, "VERINFO", 1},
        {"@b_wintype", 296, "BWinType", 0},
        {"@e_wintype", 297, "EWINTYPE", 0},
        {"@wintype", 298, "WinType", 2},
        {"@b_atxfiles", 299, "BATXFiles", 0},
        {"@e_atxfiles", 301, "EATXFILES", 0},
        {"@atxfile", 300, "ATXFile", 1},
        {"@unitcount", 302, "UNITCOUNT", 1},
        {"@b_section", 303, "Section", 1},
        {"@b_secthead", 304, "BSectHead", 0},
        {"@e_secthead", 305, "ESECTHEAD", 0},
        {"@outfile", 306, "Outfile", 1},
        {"@e_atx", 311, "EndOfAtx", 0},
        {"@e_atc", 312, "EndOfAtc", 0},
        {"@plain", 270, "Fmt", 1},
    };
    ASSERT_EQ(73, aa_scan_base::keyword_count);
    ASSERT_EQ(73u, sizeof cases / sizeof cases[0]);
    aa_scan s(1024);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        const aa_scan_base::keyword* k = s.find_keyword(c.keyword);
        ASSERT_NE(nullptr, k);
        EXPECT_EQ(++number, k->number);
        // Each keyword on its own, with as many parameters as it takes at most.
        std::string text = c.keyword;
        for (int i = 0; i < k->max; ++i)
            text += "<p>";
        s.set_infile(gSrcFile(dir.write("in.atx", text)));
        s.reset();
        EXPECT_EQ(c.token, s.lex());
        const gAtxSe& e = *aa_scan_base::current();
        EXPECT_EQ(std::string(c.symbol), atxtest::sym_names[e.GetIndex()]);
        EXPECT_EQ(c.slots, e.ParmCount());
        EXPECT_EQ(1, e.GetLineNo());
        EXPECT_EQ(0, s.lex());
    }
    EXPECT_EQ(nullptr, s.find_keyword("@foo"));
    EXPECT_EQ(nullptr, s.find_keyword("@UNIT"));
    EXPECT_EQ("", log.got);
}

TEST_F(AtxScan, Tokens) {
    struct Case {
        const char* what;
        int mode;
        const char* in;
        const char* want;
        const char* reports;
    };
    const Case cases[] = {
        {"a unit sets the level of the heading after it", 0,
         "@unit<1><Main><class><POs><f\\,x.cpp><10><bm>\n@hdline{T}",
         "257:Unit[1,Main,class,pos,f,x.cpp,10,bm,Main] 260:Hdline[1] 309:PlainText\"{\" "
         "307:PlainText\"T\" 310:PlainText\"}\"",
         ""},
        {"a sub-heading adds its level to the unit's", 0,
         "@unit<2><><><><><><>@sub<1>{x}@subtoc<2>{",
         "257:Unit[2,,,,,,,] 260:Hdline[3] 309:PlainText\"{\" 307:PlainText\"x\" "
         "310:PlainText\"}\" 261:HdlToc[4] 309:PlainText\"{\"",
         ""},
        {"levels at the ends of the number range add up", 0,
         "@unit<2147483647><><><><><><>@sub<5>{@unit<-2147483648><><><><><><>@subtoc<-1>{",
         "257:Unit[2147483647,,,,,,,] 260:Hdline[2147483652] 309:PlainText\"{\" "
         "257:Unit[-2147483648,,,,,,,] 261:HdlToc[-2147483649] 309:PlainText\"{\"",
         ""},
        {"a bookmark is upper-cased", 0, "@bkmk<abc>", "279:Bookmark[ABC,]", ""},
        {"a reference completes its parameters and announces its block", 0, "@cref<a><b>{x}",
         "282:Cref[a,B,a,-1] 309:PlainText\"{\" 307:PlainText\"x\" 310:PlainText\"}\"", ""},
        {"a reference keeps a given level", 0, "@cref<m><k><z><2>{",
         "282:Cref[m,K,m,2] 309:PlainText\"{\"", ""},
        {"too few parameters", 0, "@unit<1>",
         "257:Unit[1,,,,,,,]",
         "(1): ERROR 1002: Too few parameters: @unit needs 7 parameters, but there were only 1"},
        {"a parameter that is not closed ends the keyword", 0, "@unit<1><x",
         "257:Unit[1,,,,,,,] 307:PlainText\"<\" 307:PlainText\"x\"",
         "(1): ERROR 1003: Error in parameter: <|(1): ERROR 1002: Too few parameters: @unit "
         "needs 7 parameters, but there were only 1"},
        {"an unknown keyword is text", 0, "@foo x",
         "307:PlainText\"@foo \" 307:PlainText\"x\"", "(1): ERROR 1001: Unknown keyword: @foo"},
        {"an unknown keyword with a parameter", 0, "@foo<a>",
         "307:PlainText\"@foo\" 307:PlainText\"<\" 307:PlainText\"a\" 307:PlainText\">\"",
         "(1): ERROR 1001: Unknown keyword: @foo"},
        {"an @ without a name", 0, "a@ b", "307:PlainText\"a\" 307:PlainText\"b\"",
         "(1): ERROR 1005: Unrecognized input: @"},
        {"verbatim begins only before a line end", 0, "@b_verbatim x",
         "313:Verbatim 307:PlainText\"x\"", ""},
        {"verbatim blocks", 0, "@b_verbatim\n a  b\n@e_verbatim x",
         "274:Verbatim 307:PlainText\"a \" 307:PlainText\"b \" 275:EVerbatim "
         "307:PlainText\"x\"",
         ""},
        {"nested verbatim and an end outside", 0, "@b_verbatim\n@b_verbatim\n@e_verbatim\n"
         "@e_verbatim\n",
         "274:Verbatim 275:EVerbatim",
         "(2): ERROR 1016: Nesting of verbatim blocks is not supported.|"
         "(4): ERROR 1016: Nesting of verbatim blocks is not supported."},
        {"running text folds white space", 3, "a   b\n\n c",
         "307:PlainText\"a \" 307:PlainText\"b \" 307:PlainText\"c\"", ""},
        {"white space alone is one blank in running text", 3, "@endl  x\n\n@endp\n\n",
         "273:Endl 307:PlainText\" \" 307:PlainText\"x \" 273:Endp 307:PlainText\" \"", ""},
        {"white space alone is dropped between structures", 2, "@endl  x\n\n@endp\n\n",
         "273:Endl 307:PlainText\"x \" 273:Endp", ""},
        {"verbatim text keeps blanks and breaks lines", 4, "a   b\n\n  \n",
         "307:PlainText\"a   \" 307:PlainText\"b\" 273:Endl 273:Endl 307:PlainText\"  \" "
         "273:Endl",
         ""},
        {"a brace without an announced block is text", 0, "{x}",
         "307:PlainText\"{\" 307:PlainText\"x\" 307:PlainText\"}\"", ""},
        {"inside a block an opening brace is text, an escaped closing one too", 0,
         "@b{{\\}}x}",
         "270:B 309:PlainText\"{\" 307:PlainText\"{\" 307:PlainText\"}\" 310:PlainText\"}\" "
         "307:PlainText\"x\" 307:PlainText\"}\"",
         ""},
        {"escapes", 0, "\\@b\\\\\\\n",
         "307:PlainText\"@\" 307:PlainText\"b\" 307:PlainText\"\\\" 307:PlainText\"\\n\"", ""},
        {"a parameter with an escaped closing bracket", 0, "@ul<a\\>b>{",
         "270:Ul[a>b] 309:PlainText\"{\"", ""},
        {"a parameter spans lines and may hold an opening bracket", 0, "@ul<a\n<b>{",
         "270:Ul[a\n<b] 309:PlainText\"{\"", ""},
        {"an empty parameter", 0, "@xe<k><><t><><><>\n", "281:Xe[K,,t,,,]", ""},
        {"a line end ends the parameters", 0, "@wintype<main>\n<a>",
         "298:WinType[main,] 307:PlainText\"<\" 307:PlainText\"a\" 307:PlainText\">\"",
         "(1): ERROR 1002: Too few parameters: @wintype needs 2 parameters, but there were only 1"},
        {"at most the maximum of parameters", 0, "@bkmk<a><b><c>",
         "279:Bookmark[A,b] 307:PlainText\"<\" 307:PlainText\"c\" 307:PlainText\">\"", ""},
        {"a keyword without parameters takes none", 0, "@endl<a>",
         "273:Endl 307:PlainText\"<\" 307:PlainText\"a\" 307:PlainText\">\"", ""},
        {"a keyword with its block but no parameter", 0, "@ul{",
         "270:Ul[] 309:PlainText\"{\"",
         "(1): ERROR 1002: Too few parameters: @ul needs 1 parameters, but there were only 0"},
        {"list items are numbered in their list", 0,
         "@b_enum<dot>@enum @enum @b_numbering<n>@numbering @e_numbering @enum @e_enum "
         "@enum ",
         "276:EnumBlock[dot] 277:Enum[dot,1] 277:Enum[dot,2] 276:NumberingBlock[n] "
         "277:Numbering[n,1] 278:ENUMBERING 277:Enum[n,3] 278:EENUM 277:Enum[n,1]",
         ""},
        {"a subtitle gets the level of its subentry", 0, "@subentry<2>@subtitle{",
         "262:Subentry[2] 263:SubentryTitle[2] 309:PlainText\"{\"", ""},
        {"bytes above 127 and line ends with CR", 3, "\xe4\r\nb",
         "307:PlainText\"\xe4 \" 307:PlainText\"b\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.got.clear();
        EXPECT_EQ(c.want, scan(c.in, c.mode));
        EXPECT_EQ(c.reports, reports());
    }
}

TEST_F(AtxScan, ElementsCarryTheLineWhereTheirTokenStarts) {
    aa_scan s(1024);
    s.set_infile(gSrcFile(dir.write("in.atx", "\n@ul<a\nb>{\n\n@endl\n")));
    s.reset();
    EXPECT_EQ(aa_tokens::STYLE, s.lex());
    EXPECT_EQ(2, aa_scan_base::current()->GetLineNo());
    EXPECT_EQ(aa_tokens::LBRACE, s.lex());
    EXPECT_EQ(3, aa_scan_base::current()->GetLineNo());
    EXPECT_EQ(aa_tokens::BREAK, s.lex());
    EXPECT_EQ(5, aa_scan_base::current()->GetLineNo());
}

TEST_F(AtxScan, ModesStack) {
    aa_scan s(1024);
    EXPECT_EQ(0, s.mode());
    s.set_mode(3);
    s.set_mode(4);
    EXPECT_EQ(4, s.mode());
    s.set_mode(0);
    EXPECT_EQ(3, s.mode());
    s.set_mode(0);
    s.set_mode(0);
    EXPECT_EQ(0, s.mode());
    s.set_mode(2);
    s.set_mode(3);
    s.set_mode(1);
    EXPECT_EQ(0, s.mode());
    s.set_mode(3);
    s.reset();
    EXPECT_EQ(0, s.mode());
}

TEST_F(AtxScan, LongTokensPass) {
    const std::string blanks(100000, ' ');
    EXPECT_EQ(scan(blanks + "x"), scan(" x"));
    EXPECT_EQ(scan("@e_atxfiles" + blanks + "x"), scan("@e_atxfiles x"));
    // Text of any length passes one character at a time.
    std::string word(5000, 'w');
    std::string tokens = scan(word, 3);
    EXPECT_EQ(5000u * std::string("307:PlainText\"w\" ").size() - 1, tokens.size());
}

}  // namespace
