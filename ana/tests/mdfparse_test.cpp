#include "mdf_parse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ana/anaglobals.h"
#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "baslen/gexception.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "mdfdump.h"

#include <set>

namespace {

// Watches the stage rule and the document rule of a parse.
class Recorder : public mdf_parse {
public:
    Recorder() : mdf_parse(150) {}
    void run_stages() override {
        ++stage_runs;
        lookahead_at_stages = lookahead();
        mdf_parse::run_stages();
    }
    void document(gActParList& pars, const cRef<gCmdSeq>& list) override {
        commands = mdftest::dump_cmd(list.get());
        mdf_parse::document(pars, list);
    }

    int stage_runs = 0;
    int lookahead_at_stages = 0;
    std::string commands;
};

class MdfParse : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        gQLAttributes.reset();
        g_doc_manager.reset();
        Qapp::options["out_dir"] = cat::make_valobj(dir.path());
        cMapObj& attr = Qapp::options.submap("attr");
        cMapObj& val = attr.submap("KIND").submap("val");
        val["a"] = cat::make_valobj("A");
        val["b"] = cat::make_valobj("B");
    }
    void TearDown() override {
        for (const char* key : {"out_dir", "attr", "ana", "qlk_file", "atc_file"})
            Qapp::options[key] = cRef<cObj>();
        gQLAttributes.reset();
        g_doc_manager.reset();
        CapturedLog::TearDown();
    }

    int parse(const std::string& text) {
        const std::string path = dir.path() + "/~qlscript";
        std::ofstream(path, std::ios::binary) << text;
        Recorder parser;
        parser.set_infile(gSrcFile(gPathstring(path)));
        int result = parser.parse();
        sections = parser.section_names();
        commands = parser.commands;
        stage_runs = parser.stage_runs;
        lookahead_at_stages = parser.lookahead_at_stages;
        return result;
    }

    // The pieces of text inside a margin note of a unit template, joined by '|'.
    std::string pieces(const std::string& text) {
        parse("@bdef_unittpl<T> @marnote{" + text + "} @edef @document<x> @outfilter");
        gStrList contents;
        setting_value(setting_member(setting_member(gQLAttributes / "unittpl", "T"), "contents"),
                      contents);
        if (contents.size() < 2)
            return "<none>";
        contents.pop_front();
        contents.pop_back();
        return contents.make_string("|");
    }

    bool logged(const std::string& text) const {
        return capture.got.find(text) != std::string::npos;
    }

    std::set<gString> sections;
    std::string commands;
    int stage_runs = 0;
    int lookahead_at_stages = 0;
};

TEST_F(MdfParse, GrammarCases) {
    struct Case {
        const char* script;
        int result;
        const char* message;  // a text the log must hold, or ""
    };
    const Case cases[] = {
        {"@document @outfilter", 0, ""},
        {"@bdef_unittpl<T> @edef", 1, "Syntax error with token: #0 \"end of file\""},
        {"@bdef_unittpl<T> word @edef @document @outfilter", 0,
         "Syntax error with token: #342 \"word\""},
        {"@document @outfilter word @outfilter", 0, "Syntax error with token: #342 \"word\""},
        {"@document @outfilter abcdefghijklmnopqrstuvwxyz", 0,
         "Syntax error with token: #342 \"abcdefghijklmnopqrst...\""},
        {"@document @sub1{x}", 0, "Illegal command in output script"},
        {"@bdef_secttpl<S> @cell{x} @edef @document @outfilter", 0,
         "Illegal element in section template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        capture.got.clear();
        EXPECT_EQ(parse(c.script), c.result);
        EXPECT_TRUE(logged(c.message)) << capture.got;
    }
}

// Values still on the stacks when a parse is abandoned or left by an exception are freed;
// the leak check of the test run holds this.
TEST_F(MdfParse, AbandonedParsesFreeTheirValues) {
    for (const char* script : {"@document @hdline{a @em{b} \xb4" "c", "@bdef_unittpl<T> @hdline{x}{y",
                               "@bdef_table<T> @columns<1cm> @row @cell{a",
                               "@document @b_outclass<C> @outunit<A> @filter<KIND==a>"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(parse(script), 1);
    }

    struct Breaking : Recorder {
        void run_stages() override { throw gExcUserBreak(); }
    };
    const std::string path = dir.path() + "/~qlbreak";
    std::ofstream(path) << "@bdef_unittpl<T> @hdline{x} @edef @document<output=m> @outfilter";
    Breaking parser;
    parser.set_infile(gSrcFile(gPathstring(path)));
    EXPECT_THROW(parser.parse(), gExcUserBreak);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/m.atc"));
}

TEST_F(MdfParse, MissingScriptIsAFatalError) {
    mdf_parse parser(150);
    try {
        parser.set_infile(gSrcFile(gPathstring(dir.path() + "/none.qlk")));
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot read from file: "), std::string::npos)
            << e.what();
    }
}

TEST_F(MdfParse, TextActions) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"a", "a"},
        {"@em{a}", "@em{|a|}"},
        {"@kbd{a}@b{b}@i{c}", "@kbd{|a|}|@b{|b|}|@i{|c|}"},
        {"@tt{a}@plain{b}", "@tt{|a|}|@plain{|b|}"},
        {"@ul{a}<dashed>", "@ul<dashed>{|a|}"},
        {"@ul{a}", "@ul<>{|a|}"},
        {"@ul{a}<x@z>", "@ul<x\\@z>{|a|}"},
        {"@fontsize<120>{a}", "@fontsize<120%>{|a|}"},
        {"@fontsize<x>{a}", "@fontsize<100%>{|a|}"},
        {"@fmt<f>{a}", "@fmt<f>{|a|}"},
        {"@dfn{a,b}", "@_qlxe|<><a\\,b><><><> |@dfn{|a,b|}"},
        {"@ltab<2 cm>@ctab<5%>@rtab<x>", "@ltab<2cm> |@ctab<5%> "},
        {"a @endl b @endp", "a |@endl\n|b |@endp\n"},
        // Inside the note that holds every case here: notes lose their frame (reported below).
        {"@marnote{a}@footnote{b @endnote{c}}", "a|b |c"},
        {"@outattr<KIND>@outattr<NONE>", "@outattr|KIND"},
        {"\xb4x, y\xb4", "@code{|x\\, y|}"},
        {"\xb4{x}\xb4", "@code{|\\{x\\}|}"},
        {"@xe<a{b}c>", "@_qlxe|<|a|><|b|><|c|><><> "},
        {"@xe<{b}>", "@_qlxe|<|><|b|><|><><> "},
        {"@xe<a{b}c{d}e>", "@_qlxe|<|a|><|b|><|c|><|d|><|e|> "},
        {"\xb4\xb4x, y\xb4\xb4", "@cref|<main>|x|{|x|}| |@cref|<main>|y|{|y|}"},
        {"\xb4\xb4u@h\xb4\xb4", "@cref|<main>|u@h|{|u\\@h|}"},
        {"@cref<u@h>", "@cref|<main>|u@h|{|u\\@h|}"},
        {"@cref<t>{link}", "@cref|<main>|t|{|link|}"},
        {"@cref<t><wintype=pop>", "@cref|<pop>|t|{|t|}"},
        {"@cref<t><wintype=p@q>", "@cref|<p\\@q>|t|{|t|}"},
        {"@cref<t>{a @cref<u>}", "@cref|<main>|t|{|t|}"},
        {"\xb4\xb4x,\xb4y\xb4\xb4", "@cref|<main>|x|{|x|}"},
        {"@em", ""},
        {"@em{a}{b}", ""},
        // A command out of place is an error; its parameters never become raw text.
        {"a @cite<b}c> d", "a | d"},
        {"a @section<b@c,d{e> f", "a | f"},
        {"a @filter<x==$qname> g", "a | g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        capture.got.clear();
        EXPECT_EQ(pieces(c.text), c.want) << capture.got;
        if (std::string(c.text).find("note{") != std::string::npos) {
            EXPECT_NE(capture.got.find("ERROR 207: Illegal element in text parameter or "
                                       "subject line"), std::string::npos) << capture.got;
        }
    }
}

TEST_F(MdfParse, TextMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"@fontsize<x>{a}", "Invalid font size: x"},
        {"@rtab<x>", "Invalid tab width: x"},
        {"@outattr<NONE>", "Undefined attribute: NONE"},
        {"@cref<t>{a @cref<u>}", "@cref commands must not be nested."},
        {"\xb4\xb4x,\xb4y\xb4\xb4", "Invalid reference target: "},
        {"@em", "Too few parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        capture.got.clear();
        pieces(c.text);
        EXPECT_TRUE(logged(c.message)) << capture.got;
    }
}

TEST_F(MdfParse, Predicates) {
    parse("@document @filter<KIND==a,b> @filter<KIND!=c,d> @filter<NONE==a> @outfilter");
    EXPECT_TRUE(logged("Undefined attribute value: c")) << capture.got;
    EXPECT_TRUE(logged("Undefined attribute value: d")) << capture.got;
    EXPECT_TRUE(logged("Undefined attribute: NONE")) << capture.got;
    EXPECT_FALSE(logged("Undefined attribute value: a")) << capture.got;
}

TEST_F(MdfParse, RepeatedOptionTakesTheLastValue) {
    parse("@document @section<output=a><output=b> @outfilter");
    EXPECT_TRUE(logged("Redefining option: output")) << capture.got;
    EXPECT_EQ(sections, (std::set<gString>{"b"}));
}

}  // namespace

namespace {

class MdfDefinitions : public MdfParse {
protected:
    std::string defined(const char* kind, const char* name) {
        return mdftest::dump(setting_member(gQLAttributes / kind, name));
    }
    // The definitions of script, then a document part that writes nothing.
    void define(const std::string& script) { parse(script + " @document<x> @outfilter"); }
};

TEST_F(MdfDefinitions, UnitTemplates) {
    define("@bdef_unittpl<U> @linkline @hdline{Title} @noxe @edef");
    EXPECT_EQ(defined("unittpl", "U"),
              "{hdline=[@hdltoc{|Title|}\\n|@hdline{|Title|}\\n]; noxe=true; "
              "contents=[@_qlll|@_qlhdl]; linkline=[]}");

    define("@bdef_unittpl<H> @classhierarchy<up=2> @nobookmark @style<s> @edef");
    EXPECT_EQ(defined("unittpl", "H"),
              "{hierup=2; hierdown=-1; nobook=true; style=s; contents=[@_qlchier]; linkline=[]}");

    define("@bdef_unittpl<H> @classhierarchy<up=x><down=1> @edef");
    EXPECT_TRUE(logged("ERROR 194: Invalid class hierarchy level: x")) << capture.got;
    // A second definition keeps what it does not set.
    EXPECT_EQ(defined("unittpl", "H"),
              "{hierup=0; hierdown=1; nobook=true; style=s; contents=[@_qlchier]; linkline=[]}");
}

TEST_F(MdfDefinitions, UnitItemsOfText) {
    Qapp::options.submap("ana").submap("srcpat_subentry")["Notes"] = cat::make_valobj("x");
    define("@bdef_unittpl<U> Notes{a @b{b}} @crefll<t>{go} @crefll<u><wintype=w> "
           "@xe<k{l}> @cite<c> @footnote{f} @edef");
    EXPECT_EQ(defined("unittpl", "U"),
              "{Notes=[a |@b{|b|}]; contents=[@_qlsub|Notes|@_qlxe|<|k|><|l|><|><><> |@cite|c|"
              "@footnote{|f|}]; linkline=[@cref|<main>|t|{|go|}|@cref|<w>|u|{|u|}]}");
}

TEST_F(MdfDefinitions, EmptyNameStoresNothing) {
    define("@bdef_unittpl<> @style<s> @classhierarchy<up=x> @edef");
    EXPECT_TRUE(logged("ERROR 130: Empty identifier")) << capture.got;
    EXPECT_TRUE(logged("Ignoring definition.")) << capture.got;
    EXPECT_TRUE(logged("Invalid class hierarchy level: x")) << capture.got;
    EXPECT_EQ(mdftest::dump(gQLAttributes / "unittpl"),
              "{UTPL_Default=" + defined("unittpl", "UTPL_Default") + "}");
}

TEST_F(MdfDefinitions, SectionTemplates) {
    define("@bdef_secttpl<S> @style<wide> @headprint{Head $curpage} @footprint{F}<left> "
           "@headprint{X}<middle> @unittpl<class, struct><Nope> @srclink<class>{See} @edef");
    EXPECT_TRUE(logged("ERROR 134: Invalid parameter: middle")) << capture.got;
    EXPECT_TRUE(logged("ERROR 185: Undefined unit template: Nope")) << capture.got;
    EXPECT_TRUE(logged("Using unit template UTPL_Default.")) << capture.got;
    EXPECT_EQ(defined("secttpl", "S"),
              "{style=wide; headleft=[Head |@macro<cur_page>{} ]; "
              "headright=[Head |@macro<cur_page>{} ]; footleft=[F]; "
              "utpl={class=UTPL_Default; struct=UTPL_Default}; srclink={class=true}; "
              "slnktext=[See]}");

    define("@bdef_unittpl<U> @edef @bdef_secttpl<S> @unittpl<class><U> @edef");
    EXPECT_EQ(mdftest::dump(setting_member(setting_member(gQLAttributes / "secttpl", "S"),
                                           "utpl")),
              "{class=U; struct=UTPL_Default}");
}

TEST_F(MdfDefinitions, Tables) {
    define("@bdef_table<T> @columns<3cm, *> @style<grid> @markrows<first, 2> "
           "@markcolumns<last> @row @cell{a} @cell{b} @cell{c} @row @cell{d} @edef");
    EXPECT_EQ(defined("table", "T"),
              "{coldef=[3cm|*]; style=grid; markrow=[first|2]; markcol=[last]; "
              "rows=[@_qltrow|@cell |a|@cell |b|@_qltrow|@cell |d]}");
    EXPECT_TRUE(logged("ERROR 174: Too many cells in table row")) << capture.got;
    EXPECT_TRUE(logged("Ignoring surplus cells.")) << capture.got;
    EXPECT_EQ(capture.got.find("174"), capture.got.rfind("174"));

    capture.got.clear();
    define("@bdef_table<V> @columns<x, 2cm, y> @markrows<0> @row @cell{a} @edef");
    EXPECT_TRUE(logged("ERROR 172: Invalid column definition: x")) << capture.got;
    EXPECT_TRUE(logged("ERROR 172: Invalid column definition: y")) << capture.got;
    EXPECT_LT(capture.got.find("column definition: y"),
              capture.got.find("ERROR 171: Missing column definition"))
        << capture.got;
    EXPECT_TRUE(logged("Invalid markup specification: 0")) << capture.got;
    // The row's cell was dropped with the columns: no empty row is kept.
    EXPECT_EQ(defined("table", "V"), "{rows=[]}");
}

}  // namespace

namespace {

using MdfDocument = MdfParse;

TEST_F(MdfDocument, CommandLists) {
    struct Case {
        const char* script;
        const char* want;
    };
    const Case cases[] = {
        {"@document @outunit<A>", "[section(,STPL_Default) outunit(A:1)]"},
        {"@document @section<output=s> @outunit<A>", "[section(s,STPL_Default) outunit(A:1)]"},
        // A leading class block: the section comes in front of the block, which needs it.
        {"@document @b_outclass<C>\n@outunit<A> @e_outclass",
         "[[section(,STPL_Default) outclass(C:1)[outunit(A:2)]]]"},
        {"@document @b_outclassfilter @outfilter @e_outclassfilter @hdline{T}",
         "[[section(,STPL_Default) outclassfilter(:1)[outfilter(:1)]] hdline(T/T:1)]"},
        {"@document @section @hdlevel<2> @filter<KIND==a> @nofilter<KIND> @nofilter<all> "
         "@filtersort<ce_loc> @pathfilter<p;q> @filefilter<*.h> @hdline{H}{Toc}",
         "[section(,STPL_Default) hdlevel(2) filter(KIND==a|) nofilter(KIND) nofilter(all) "
         "filtersort(3) pathfilter(p;q) filefilter(*.h) hdline(H/Toc:1)]"},
        {"@document @hdlevel<0> @hdlevel<7> @hdlevel<x> @filtersort<size> @nofilter<NONE> "
         "@b_outclass @outfilter @e_outclass @outfilter",
         "[section(,STPL_Default) outfilter(:1)]"},
        {"@document @section<template=Nope> @outfilter",
         "[section(,STPL_Default) outfilter(:1)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        capture.got.clear();
        commands.clear();
        EXPECT_EQ(parse(c.script), 0);
        EXPECT_EQ(commands, c.want) << capture.got;
    }
}

TEST_F(MdfDocument, CommandMessages) {
    parse("@document @hdlevel<0> @hdlevel<7> @hdlevel<x> @filtersort<size> @nofilter<NONE> "
          "@section<template=Nope> @outfilter");
    for (const char* m : {"ERROR 193: Illegal headline level (1 <= n <= 6): 0",
                          "ERROR 193: Illegal headline level (1 <= n <= 6): 7",
                          "ERROR 192: Invalid headline level: x", "ERROR 134: Invalid parameter: size",
                          "ERROR 140: Undefined attribute: NONE",
                          "ERROR 184: Undefined section template: Nope",
                          "Using section template STPL_Default."})
        EXPECT_TRUE(logged(m)) << m << "\n" << capture.got;
}

TEST_F(MdfDocument, StagesRunBeforeTheParametersAreRead) {
    // A failing document call still ran the stages but writes nothing.
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("/some/where/MyLib.qlk"));
    EXPECT_EQ(parse("@document<x> @section<output=s> @outfilter"), 0);
    EXPECT_EQ(stage_runs, 1);
    EXPECT_TRUE(logged("Too many parameters")) << capture.got;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "~qlscript");

    EXPECT_EQ(parse("@document<output=m> @outfilter @e_outclass"), 0);
    EXPECT_EQ(stage_runs, 1);
    EXPECT_EQ(lookahead_at_stages, -1);
    EXPECT_TRUE(logged("Illegal command in output script")) << capture.got;

    EXPECT_EQ(parse("@bdef_unittpl<U> @edef"), 1);
    EXPECT_EQ(stage_runs, 0);
}

TEST_F(MdfDocument, MasterAndSectionFiles) {
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("/some/where/MyLib.qlk"));
    EXPECT_EQ(parse("@document<output=manual> @section<output=b> @section<output=a> "
                    "@section<output=b> @section @outfilter"),
              0);
    const std::string master = dir.path() + "/manual.atc";
    EXPECT_EQ(mdftest::dump(Qapp::options / "atc_file"), master);
    EXPECT_EQ(testsupport::read_file(master),
              "@verinfo<QL_10>\n@outfile<manual>\n@b_wintype\n@wintype<main><Main Window>\n"
              "@wintype<subwin><Subwindow>\n@wintype<popup><Popup>\n@e_wintype\n"
              "@b_atxfiles\n@atxfile<a.atx>\n@atxfile<b.atx>\n@e_atxfiles\n@unitcount<0>\n"
              "\n@incl_atx<b.atx>\n\n@incl_atx<a.atx>\n" +
                  std::string("\n@b_section<>\n@b_secthead\n@headprint<left>{Documentation}\n"
                              "@headprint<right>{Documentation}\n"
                              "@footprint<left>{Generated by Quillory}\n"
                              "@footprint<right>{Generated by Quillory}\n@e_secthead\n") +
                  "\n@e_atc\n");
    // The second section of b is refused instead of truncating the first one's file.
    EXPECT_TRUE(logged("Cannot write to file: " + dir.path() + "/b.atx")) << capture.got;
    EXPECT_TRUE(logged("  " + master)) << capture.got;
    EXPECT_TRUE(logged("~qlscript - 1 error(s), 0 warning(s)")) << capture.got;

    EXPECT_EQ(parse("@document @outfilter"), 0);
    EXPECT_EQ(mdftest::dump(Qapp::options / "atc_file"), dir.path() + "/MyLib.atc");
}

// Stop pressed while the master file is being written.
class BreakingNode : public gDocNode {
public:
    void write_atx(std::ostream& os) override {
        Qapp::user_break = true;
        gDocNode::write_atx(os);
    }
};

// A run that ends while the master is written names no master for the output runs, not
// even the one an earlier run left at that place.
TEST_F(MdfDocument, MasterIsNamedOnlyOnceWrittenWhole) {
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("/some/where/MyLib.qlk"));
    const std::string master = dir.path() + "/MyLib.atc";
    std::ofstream(master, std::ios::binary) << "@verinfo<QL_10>\n";
    Qapp::options["atc_file"] = cat::make_valobj(master);
    g_doc_manager.root.add_child(cRef<gDocNode>(new BreakingNode));
    EXPECT_THROW(parse("@document @outfilter"), gExcUserBreak);
    Qapp::user_break = false;
    std::string named = "none";
    setting_value(Qapp::options / "atc_file", named);
    EXPECT_EQ(named, "");
    EXPECT_EQ(testsupport::read_file(master), "@verinfo<QL_10>\n");

    g_doc_manager.reset();
    EXPECT_EQ(parse("@document @outfilter"), 0);
    setting_value(Qapp::options / "atc_file", named);
    EXPECT_EQ(named, master);
}

TEST_F(MdfDocument, OutputNamesStayInTheOutputFolder) {
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("/some/where/MyLib.qlk"));
    EXPECT_EQ(parse("@document<output=../up> @section<output=/abs/s> @section<output=x/../../y> "
                    "@section<output=sub\\s> @outfilter"),
              0);
    for (const char* m : {"Invalid option value: ../up", "Invalid option value: /abs/s",
                          "Invalid option value: x/../../y", "Invalid option value: sub\\s"})
        EXPECT_TRUE(logged(m)) << m << "\n" << capture.got;
    EXPECT_TRUE(sections.empty());
    EXPECT_EQ(mdftest::dump(Qapp::options / "atc_file"), dir.path() + "/MyLib.atc");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../up.atc"));
}

// A name the outputs cannot make their files of is reported with its reason at the option's
// line; the default name is kept. The master's name may hold folders below the output
// folder, a section's may not.
TEST_F(MdfDocument, OutputNamesTheOutputsCannotUseAreReported) {
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("/some/where/MyLib.qlk"));
    struct Row {
        std::string name, logged;
    };
    const Row rows[] = {
        {".hidden", ".hidden (output name: a hidden name, starting with \".\")"},
        {"..", ".. (output name: \"..\" above the output folder)"},
        {"...", "... (output name: a name only of dots)"},
        {"a/", "a/ (output name: a folder without a file name)"},
        {"a/.x/b", "a/.x/b (output name: a hidden name, starting with \".\")"},
        {"/abs/m", "/abs/m (output name: an absolute path, outside the output folder)"},
        {"~qlm", "~qlm (output name: a name starting with \"~ql\", which the run's temporary files have)"},
        {"a/~qlb/m", "a/~qlb/m (output name: a name starting with \"~ql\""},
        {"a\x01" "b", "a?b (output name: a control character)"},
        {std::string(201, 'n'), std::string(120, 'n') + "... (output name: longer than 200 characters)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        capture.got.clear();
        g_doc_manager.reset();
        EXPECT_EQ(parse("@document\n<output=" + r.name + ">\n@outfilter"), 0);
        EXPECT_TRUE(logged("(2): ERROR 136: Invalid option value: " + r.logged)) << capture.got;
        EXPECT_EQ(mdftest::dump(Qapp::options / "atc_file"), dir.path() + "/MyLib.atc");
    }
    capture.got.clear();
    EXPECT_EQ(parse("@document<output=" + std::string(200, 'n') + "> @outfilter"), 0);
    EXPECT_FALSE(logged("Invalid option value")) << capture.got;
    for (const char* section : {"a/b", "~qls"}) {
        capture.got.clear();
        g_doc_manager.reset();
        EXPECT_EQ(parse(std::string("@document @section\n<output=") + section + "> @outfilter"), 0);
        EXPECT_TRUE(logged("(2): ERROR 136: Invalid option value: " + std::string(section)))
            << capture.got;
    }
}

// The master's name is a path below the output folder: its folders are made, "." and ".."
// inside it and both separators are read as a path's, and the section files lie beside it.
TEST_F(MdfDocument, MasterPathBelowTheOutputFolder) {
    struct Row {
        const char* name;
        const char* master;
    };
    const Row rows[] = {
        {"doc/manual", "/doc/manual.atc"},   {"doc/api/manual", "/doc/api/manual.atc"},
        {"./doc/m", "/doc/m.atc"},           {"doc\\m", "/doc/m.atc"},
        {"doc/x/../m", "/doc/m.atc"},        {"a//m", "/a/m.atc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        capture.got.clear();
        g_doc_manager.reset();
        EXPECT_EQ(parse(std::string("@document<output=") + r.name + "> @section<output=s> @outfilter"), 0);
        EXPECT_FALSE(logged("ERROR")) << capture.got;
        const std::string master = dir.path() + r.master;
        EXPECT_EQ(mdftest::dump(Qapp::options / "atc_file"), master);
        EXPECT_TRUE(std::filesystem::is_regular_file(master));
        const std::string beside = std::filesystem::path(master).parent_path().string() + "/s.atx";
        EXPECT_TRUE(std::filesystem::is_regular_file(beside));
        EXPECT_NE(testsupport::read_file(master).find("@atxfile<s.atx>"), std::string::npos);
    }
}

TEST_F(MdfDocument, SectionStyleIsEscaped) {
    EXPECT_EQ(parse("@bdef_secttpl<S> @style<a@b> @edef @document @section<output=s><template=S> "
                    "@outfilter"),
              0);
    EXPECT_NE(testsupport::read_file(dir.path() + "/s.atx").find("@b_section<a\\@b>"),
              std::string::npos);
}

TEST_F(MdfDocument, UnwritableMasterStillWritesTheSections) {
    std::filesystem::create_directory(dir.path() + "/manual.atc");
    EXPECT_EQ(parse("@document<output=manual> @section<output=s> @outfilter"), 0);
    EXPECT_TRUE(logged("ERROR 21: Cannot write to file: " + dir.path() + "/manual.atc"))
        << capture.got;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/s.atx"));
}

}  // namespace
