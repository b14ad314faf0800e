#include "tramlet/atxparse.h"

#include <gtest/gtest.h>

#include <string>

#include "aa_parse.h"
#include "atxdump.h"
#include "baslen/gexception.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "testsupport.h"

namespace {

using atxtest::dump;

const std::string data = QL_TEST_DATA;

struct Parsed {
    int result;
    std::string tree;
    std::string reports;  // located by line only
};

class AtxParse : public ::testing::Test {
protected:
    Parsed parse_file(const std::string& path) {
        log.got.clear();
        aa_parse p(150);
        aa_parse_base::result() = new gAtxTree;
        p.set_infile(gSrcFile(path));
        p.reset();
        p.scanner()->reset();
        int r = p.parse();
        return {r, dump(*aa_parse_base::result()), log.lines(path)};
    }
    Parsed parse_text(const std::string& text) { return parse_file(dir.write("in.atx", text)); }

    // The items of one unit in a section file; the whole tree when the frame differs.
    Parsed unit(const std::string& body) {
        const std::string head = "File[ATX](DocInfo(Outfile[s]) Section[](BSectHead "
                                 "Unit[1,main,t,pos,f,1,BM,main](";
        Parsed p = parse_text("@verinfo<QL_10>\n@outfile<s>\n\n@b_section<>\n@b_secthead\n"
                              "@e_secthead\n\n@unit<1><main><t><pos><f><1><BM>\n" +
                              body + "@end\n@e_atx\n");
        if (p.tree.compare(0, head.size(), head) == 0 &&
            p.tree.compare(p.tree.size() - 3, 3, ")))") == 0)
            p.tree = p.tree.substr(head.size(), p.tree.size() - head.size() - 3);
        return p;
    }

    testsupport::TempDir dir;
    atxtest::LogCapture log;
};

TEST_F(AtxParse, UnitItems) {
    struct Case {
        const char* what;
        const char* body;
        const char* want;
    };
    const Case cases[] = {
        {"bookmarks, index entries and aliases; an empty index entry is dropped",
         "@bkmk<bm>\n@xe<bm><><Name><><><>\n@xe<bm><><><><><>\n@hidalias<h>\n",
         "Bookmark[BM,] Xe[BM,,Name,,,] HidAlias[H]"},
        {"a heading is two elements, each ending with a line end",
         "@hdltoc{A}\n@hdline{A b}\n",
         "HdlToc[1](PlainText\"A\" PlainText\"\\n\") Hdline[1](PlainText\"A b\" "
         "PlainText\"\\n\")"},
        {"empty headings", "@subtoc<1>{}@sub<1>{}\n",
         "HdlToc[2](PlainText PlainText\"\\n\") Hdline[2](PlainText PlainText\"\\n\")"},
        {"a subject line", "@sline{Short  text.}\n", "Sline[1](PlainText\"Short text.\")"},
        {"running text with styles; blanks after a block stay",
         "@text\nSome @b{bold} and @em{x}.\n",
         "Text(TextBlock(PlainText\"Some \" B(PlainText\"bold\") PlainText\" and \" "
         "Em(PlainText\"x\") PlainText\". \"))"},
        {"text right after a closing brace, and after a blank, as written",
         "@text\n(@b{x}), @i{y} . @cref<main><bm>{z}.\n",
         "Text(TextBlock(PlainText\"(\" B(PlainText\"x\") PlainText\"), \" I(PlainText\"y\") "
         "PlainText\" . \" Cref[main,BM,main,-1](PlainText\"z\") PlainText\". \"))"},
        {"an empty text part has no text block", "@text\n@sline{x}\n",
         "Text Sline[1](PlainText\"x\")"},
        {"an empty inline block holds an empty text", "@text\n@b{}x\n",
         "Text(TextBlock(B(PlainText) PlainText\"x \"))"},
        {"a subentry", "@subentry<1> @subtitle{Description}\nText here.\n",
         "Subentry[1](SubentryTitle[1](PlainText\"Description\") "
         "SubentryText(TextBlock(PlainText\" Text here. \")))"},
        {"a subentry followed by another item", "@subentry<2> @subtitle{T}@text\n",
         "Subentry[2](SubentryTitle[2](PlainText\"T\") SubentryText) Text"},
        {"tables number and classify rows and cells",
         "@text\n@b_table<std><l,r><First,2><last>\n@row\n@cell a\n@cell b\n@cell c\n"
         "@cell d\n@row\n@cell e\n@row\n@e_table\n",
         "Text(TextBlock(Table[std,l,r,First,2,last,2,0,3]("
         "Row[1,](Cell[1,first,l](TextBlock(PlainText\"a \")) "
         "Cell[2,,r](TextBlock(PlainText\"b \")) Cell[3,hilite,](TextBlock(PlainText\"c \")) "
         "Cell[4,,](TextBlock(PlainText\"d \"))) "
         "Row[2,](Cell[1,first,l](TextBlock(PlainText\"e \"))) Row[3,last])))"},
        {"an empty table and an empty cell", "@text\n@b_table<><><><>\n@row\n@cell\n@e_table\n",
         "Text(TextBlock(Table[,,,,0,1,1](Row[1,](Cell[1,,]))))"},
        {"lists; text after a list keeps its blanks",
         "@text\nItems: @b_enum<dot>\n@enum one\n@enum\n@e_enum\nafter @b{x} y\n",
         "Text(TextBlock(PlainText\"Items: \" EnumBlock[dot](Enum[dot,1](PlainText\"one \") "
         "Enum[dot,2](PlainText)) PlainText\"after \" B(PlainText\"x\") PlainText\" y \"))"},
        {"plain text is a format of its own name", "@text\na @plain{b  c} d\n",
         "Text(TextBlock(PlainText\"a \" Fmt[plain](PlainText\"b c\") PlainText\" d \"))"},
        {"a verbatim block stays in its list item",
         "@text\n@b_enum<>\n@enum one\n@b_verbatim\n  x\n@e_verbatim\nmore\n@enum two\n"
         "@e_enum\n",
         "Text(TextBlock(EnumBlock[](Enum[,1](PlainText\"one \" Verbatim(PlainText\"  x\" Endl) "
         "PlainText\"more \") Enum[,2](PlainText\"two \"))))"},
        {"an item of verbatim text alone", "@text\n@b_enum<>\n@enum @b_verbatim\nx\n"
         "@e_verbatim\n@b_verbatim\ny\n@e_verbatim\n@e_enum\n",
         "Text(TextBlock(EnumBlock[](Enum[,1](Verbatim(PlainText\"x\" Endl) "
         "Verbatim(PlainText\"y\" Endl)))))"},
        {"either end closes either list", "@text\n@b_numbering<n>@numbering a@e_enum\n",
         "Text(TextBlock(NumberingBlock[n](Numbering[n,1](PlainText\"a\"))))"},
        {"verbatim text; running text after it is folded again",
         "@text\n@b_verbatim\n  a  b\nc\n@e_verbatim\nmore  text\n",
         "Text(TextBlock(Verbatim(PlainText\"  a  b\" Endl PlainText\"c\" Endl) "
         "PlainText\"more text \"))"},
        {"a note holds paragraphs", "@text\nA@footnote{note @b{x}}b\n",
         "Text(TextBlock(PlainText\"A\" Footnote(TextBlock(PlainText\"note \" "
         "B(PlainText\"x\"))) PlainText\"b \"))"},
        {"references and macros",
         "@text\nsee @cref<main><bm>{Name} and @macro<srclink><f.cpp><3>{Source}\n",
         "Text(TextBlock(PlainText\"see \" Cref[main,BM,main,-1](PlainText\"Name\") "
         "PlainText\" and \" Macro[srclink,f.cpp,3,,,,,,,](PlainText\"Source\") "
         "PlainText\" \"))"},
        {"breaks and tabs", "@text\na@endl b@rtab<5> c@endp\n",
         "Text(TextBlock(PlainText\"a\" Endl PlainText\"b\" Rtab[5] PlainText\"c\" Endp))"},
        {"a help-id alias in running text", "@text\nab @hidalias<h> cd\n",
         "Text(TextBlock(PlainText\"ab \" HidAlias[H] PlainText\"cd \"))"},
        {"a bookmark right after running text belongs to it", "@text\nabc\n@bkmk<m>\n",
         "Text(TextBlock(PlainText\"abc \" Bookmark[M,]))"},
        {"a link line", "@b_ll\n@macro<a>{x}@cref<main><bm>{y}\n@e_ll\n",
         "Linkline(Macro[a,,,,,,,,,](PlainText\"x\") Cref[main,BM,main,-1](PlainText\"y\"))"},
        {"a class hierarchy",
         "@b_hierarchy\n@b_base\n@cref<main><b><><1>{Base}\n@hieraprop<1><public><>{p}\n"
         "@e_base\n@thisclass\n@cref<main><t><><2>{This}\n@b_child\n"
         "@cref<void><><><3>{Kid}\n@e_child\n@e_hierarchy\n",
         "Classhierarchy(HieraBase(Cref[main,B,main,1](PlainText\"Base\") "
         "HieraProp[1,public,](PlainText\"p\")) HieraThisClass(Cref[main,T,main,2]("
         "PlainText\"This\")) HieraChild(Cref[void,,void,3](PlainText\"Kid\")))"},
        {"a hierarchy of the class alone", "@b_hierarchy\n@thisclass\n@cref<main><t>{T}\n"
         "@e_hierarchy\n",
         "Classhierarchy(HieraThisClass(Cref[main,T,main,-1](PlainText\"T\")))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed p = unit(c.body);
        EXPECT_EQ(0, p.result);
        EXPECT_EQ(c.want, p.tree);
        EXPECT_EQ("", p.reports);
    }
}

TEST_F(AtxParse, TextRunsBecomeOneElementAtTheLineOfTheirFirstToken) {
    Parsed p = unit("@text\none two three four five\n");
    EXPECT_EQ("Text(TextBlock(PlainText\"one two three four five \"))", p.tree);
    gAtxTree::iterator it;
    ASSERT_TRUE(aa_parse_base::result()->Find(TextBlock, it));
    ++it;
    EXPECT_EQ(10, (*it)->GetLineNo());
    ASSERT_TRUE(aa_parse_base::result()->Find(Unit, it));
    EXPECT_EQ(8, (*it)->GetLineNo());
    EXPECT_EQ(1, (*aa_parse_base::result()->begin())->GetLineNo());
}

// Text after a text token that the parser took comes as one token; its text must be what the
// single characters added up to: each white-space character a blank, blanks after a word one.
TEST_F(AtxParse, TextOfOneTokenPerRunEqualsTheCharactersOneByOne) {
    const std::string longword(300, 'x');
    const struct {
        const char* what;
        std::string body;
        std::string want;
    } cases[] = {
        {"tabs inside and between words", "@text\na\t\tb  c\td\n",
         "Text(TextBlock(PlainText\"a  b c d \"))"},
        {"blanks and line ends between words", "@text\none  two\nthree     four\t  five\n",
         "Text(TextBlock(PlainText\"one two three four five \"))"},
        {"a word longer than one token", "@text\n" + longword + " y\n",
         "Text(TextBlock(PlainText\"" + longword + " y \"))"},
        {"verbatim keeps tabs and blanks", "@text\n@b_verbatim\n\tab\t c  \nd\n@e_verbatim\n",
         "Text(TextBlock(Verbatim(PlainText\"\tab\t c  \" Endl PlainText\"d\" Endl)))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed p = unit(c.body);
        EXPECT_EQ(0, p.result);
        EXPECT_EQ(c.want, p.tree);
        EXPECT_EQ("", p.reports);
    }
    // Text where none may stand: the report names its first character, as before.
    Parsed p = parse_text("@verinfo<QL_10>\n@outfile<s>\n\n@b_section<>\n@b_secthead\n"
                          "stray text here\n@e_secthead\n@e_atx\n");
    EXPECT_NE(std::string::npos, p.reports.find("#307 \"s\"")) << p.reports;
}

TEST_F(AtxParse, SectionFile) {
    Parsed p = parse_file(data + "/run/sec_a.atx");
    EXPECT_EQ(0, p.result);
    EXPECT_EQ("", p.reports);
    EXPECT_EQ(
        "File[ATX](DocInfo(Outfile[SecA]) Section[std](BSectHead("
        "Headprint[left](TextBlock(PlainText\"Left head\")) Headprint[right] Footprint[left] "
        "Footprint[right](TextBlock(PlainText\"Page\"))) "
        "Unit[1,main,class,pos,a.h,10,CLS1,main](Bookmark[CLS1,] Xe[CLS1,,Cls,,,] "
        "HdlToc[1](PlainText\"Cls\" PlainText\"\\n\") Hdline[1](PlainText\"Cls\" "
        "PlainText\"\\n\") Sline[1](PlainText\"A class.\") "
        "Subentry[1](SubentryTitle[1](PlainText\"Description\") SubentryText(TextBlock("
        "PlainText\" Holds \" B(PlainText\"two\") PlainText\" things. \")))) "
        "Unit[2,main,member,pos,a.h,12,CLS2,main](Bookmark[CLS2,] "
        "HdlToc[2](PlainText\"f\" PlainText\"\\n\") Hdline[2](PlainText\"f\" "
        "PlainText\"\\n\"))))",
        p.tree);
}

TEST_F(AtxParse, MasterFile) {
    Qapp::progress.total(100);
    Parsed p = parse_file(data + "/run/manual.atc");
    EXPECT_EQ(0, p.result);
    EXPECT_EQ("", p.reports);
    EXPECT_EQ(
        "File[ATC](DocInfo(Outfile[manual]) BWinType(WinType[main,Main Window] "
        "WinType[subwin,Subwindow] WinType[popup,Popup]) BATXFiles(ATXFile[sec_a.atx] "
        "ATXFile[sub\\sec_b.atx]) Incl_atx[sec_a.atx] Section[](BSectHead(Headprint[left] "
        "Headprint[right] Footprint[left] Footprint[right]) "
        "Unit[1,main,topic,pos,intro.h,1,INTRO,main](Bookmark[INTRO,] "
        "HdlToc[1](PlainText\"Introduction\" PlainText\"\\n\") "
        "Hdline[1](PlainText\"Introduction\" PlainText\"\\n\"))) Incl_atx[sub\\sec_b.atx])",
        p.tree);
    // The unit count sets the progress; every unit read moves it on.
    EXPECT_EQ(3, Qapp::progress.total());
    EXPECT_EQ(1, Qapp::progress.pos());
}

TEST_F(AtxParse, UnitCountIsAtLeastOne) {
    aa_parse p(150);
    p.set_unit_count(0);
    EXPECT_EQ(1, p.unit_count());
    p.set_unit_count(7);
    EXPECT_EQ(7, p.unit_count());
    p.reset();
    EXPECT_EQ(1, p.unit_count());
}

TEST_F(AtxParse, BadFiles) {
    struct Case {
        const char* file;
        int result;
        const char* reports;
    };
    const Case cases[] = {
        {"wrong_version.atx", 1, "(1): ERROR 1006: Input file has a wrong version: QL_9"},
        {"nested_table.atx", 1, "(13): ERROR 1013: Nesting of tables is not supported."},
        {"nested_note.atx", 1,
         "(10): ERROR 1012: Nesting of annotation commands is not supported."},
        {"nested_macro.atx", 1, "(10): ERROR 1015: Nesting of macros is not supported."},
        {"nested_cref.atx", 1,
         "(10): ERROR 1011: Nesting of @cref commands is not supported."},
        // The parser goes on after the heading line that is missing.
        {"hdltoc_alone.atx", 0,
         "(10): ERROR 11: Syntax error with token: #264 \"@sline\"|"
         "(10): ERROR 1014: @hdltoc must be followed by @hdline."},
        {"missing_end.atx", 1, "(10): ERROR 11: Syntax error with token: #0 \"end of file\""},
        // Reported once for each of the two highlight lists, and left out.
        {"hilite_one.atx", 0,
         "(10): ERROR 1019: Value of ExtraCol and ExtraRow must not be 1.|"
         "(10): ERROR 1019: Value of ExtraCol and ExtraRow must not be 1."},
        {"lexical.atx", 0,
         "(10): ERROR 1001: Unknown keyword: @foo|"
         "(10): ERROR 1002: Too few parameters: @ul needs 1 parameters, but there were only 0|"
         "(10): ERROR 1005: Unrecognized input: @|"
         "(10): ERROR 1003: Error in parameter: <|"
         "(10): ERROR 1002: Too few parameters: @rtab needs 1 parameters, but there were only 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Parsed p = parse_file(data + "/bad/" + c.file);
        EXPECT_EQ(c.result, p.result);
        EXPECT_EQ(c.reports, p.reports);
    }
}

TEST_F(AtxParse, WhatBadFilesLeave) {
    struct Case {
        const char* file;
        const char* unit;  // the tree below the unit
    };
    const Case cases[] = {
        {"hdltoc_alone.atx", "HdlToc[1](PlainText\"T\" PlainText\"\\n\") Sline[1](PlainText\"S\")"},
        {"hilite_one.atx",
         "Text(TextBlock(Table[,,1,first,1,0,1,2](Row[1,](Cell[1,first,](TextBlock("
         "PlainText\"a \")) Cell[2,,](TextBlock(PlainText\"b \"))) Row[2,](Cell[1,first,]("
         "TextBlock(PlainText\"c \"))))))"},
        {"lexical.atx",
         "Text(TextBlock(PlainText\"@foo x \" Ul[](PlainText\"y\") PlainText\" a b \" Rtab[] "
         "PlainText\"<5 z \"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        parse_file(data + "/bad/" + c.file);
        const std::string unit = "Unit[1,main,topic,pos,x.h,1,U,main](";
        std::string tree = dump(*aa_parse_base::result());
        std::string::size_type open = tree.find(unit);
        ASSERT_NE(std::string::npos, open);
        std::string items = tree.substr(open + unit.size());
        EXPECT_EQ(std::string(c.unit) + ")))", items);
    }
}

TEST_F(AtxParse, VersionWithoutQl10) {
    for (const char* head : {"@verinfo<QL_11>\n", "@verinfo<>\n", "@verinfo\n"}) {
        SCOPED_TRACE(head);
        Parsed p = parse_text(std::string(head) + "@outfile<x>\n@b_section<>\n@b_secthead\n"
                                                  "@e_secthead\n@e_atx\n");
        EXPECT_EQ(1, p.result);
        EXPECT_EQ("", p.tree);
        EXPECT_NE(std::string::npos, p.reports.find("ERROR 1006: Input file has a wrong version"));
        // Nothing after the version is read.
        EXPECT_EQ(std::string::npos, p.reports.find("ERROR 11"));
    }
}

TEST_F(AtxParse, BreakFlagEndsTheParse) {
    // The flag is set while the master is read: its unit count reaches the status bar
    // before its first unit is read.
    Baslen::SetStatusSink([](const gString&) { Qapp::user_break = true; });
    try {
        parse_file(data + "/run/manual.atc");
        ADD_FAILURE() << "no exception";
    } catch (const gExcUserBreak& e) {
        EXPECT_EQ("User aborted program.", e.msg());
    }
    Baslen::SetStatusSink(nullptr);
    EXPECT_TRUE(Qapp::user_break);
    Qapp::user_break = false;
    // Nothing of the broken parse stays behind for the next one.
    EXPECT_EQ(0, parse_file(data + "/run/manual.atc").result);
}

TEST_F(AtxParse, ParserWithCallersStacks) {
    std::int16_t states[151];
    aa_value values[151];
    aa_parse p(150, states, values);
    aa_parse_base::result() = new gAtxTree;
    p.set_infile(gSrcFile(data + "/run/sub/sec_b.atx"));
    p.reset();
    p.scanner()->reset();
    EXPECT_EQ(0, p.parse());
    EXPECT_NE(std::string::npos, dump(*aa_parse_base::result()).find("Outfile[Sec,B]"));
}

TEST_F(AtxParse, AFileCutAnywhereIsReported) {
    std::string whole = testsupport::read_file(data + "/run/sec_a.atx");
    const std::string end = "@e_atx";
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        Parsed p = parse_text(whole.substr(0, n));
        bool complete = n >= whole.rfind(end) + end.size();
        EXPECT_EQ(complete ? 0 : 1, p.result);
        EXPECT_EQ(complete, p.reports.empty());
    }
}

TEST_F(AtxParse, DeepNestingIsAFatalErrorNotACrash) {
    std::string body = "@text\n";
    for (int i = 0; i < 100; ++i)
        body += "@b{";
    body += "x";
    for (int i = 0; i < 100; ++i)
        body += "}";
    try {
        unit(body + "\n");
        ADD_FAILURE() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_EQ("FATAL ERROR: Stack overflow in the parser", e.msg());
    }
}

}  // namespace
