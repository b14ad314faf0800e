#include "mdf_parse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ana/anaglobals.h"
#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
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
        mdf_parse parser(150);
        parser.set_infile(gSrcFile(gPathstring(path)));
        int result = parser.parse();
        sections = parser.section_names();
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
};

TEST_F(MdfParse, GrammarCases) {
    struct Case {
        const char* script;
        int result;
        const char* message;  // a text the log must hold, or ""
    };
    const Case cases[] = {
        {"@document @outfilter", 0, ""},
        {"@bdef_unittpl<T> @edef", 1, "Syntax error with token: #0 \"\""},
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

TEST_F(MdfParse, TextActions) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"a", "a"},
        {"@em{a}", "@em{|a|} "},
        {"@kbd{a}@b{b}@i{c}", "@kbd{|a|} |@b{|b|} |@i{|c|} "},
        {"@tt{a}@plain{b}", "@tt{|a|} |@plain{|b|} "},
        {"@ul{a}<dashed>", "@ul<dashed>{|a|} "},
        {"@ul{a}", "@ul<>{|a|} "},
        {"@ul{a}<x@z>", "@ul<x\\@z>{|a|} "},
        {"@fontsize<120>{a}", "@fontsize<120%>{|a|} "},
        {"@fontsize<x>{a}", "@fontsize<100%>{|a|} "},
        {"@fmt<f>{a}", "@fmt<f>{|a|} "},
        {"@dfn{a,b}", "@_qlxe|<><a\\,b><><><> |@dfn{|a,b|} "},
        {"@ltab<2 cm>@ctab<5%>@rtab<x>", "@ltab<2cm> |@ctab<5%> "},
        {"a @endl b @endp", "a |@endl\n|b |@endp\n"},
        {"@marnote{a}@footnote{b}@endnote{c}", "@marnote{|a|}\n|@footnote{|b|}\n|@endnote{|c|}\n"},
        {"@outattr<KIND>@outattr<NONE>", "@outattr|KIND"},
        {"\xb4x, y\xb4", "@code{|x\\, y|} "},
        {"@xe<a{b}c>", "@_qlxe|<|a|><|b|><|c|><><> "},
        {"@xe<{b}>", "@_qlxe|<|><|b|><|><><> "},
        {"@xe<a{b}c{d}e>", "@_qlxe|<|a|><|b|><|c|><|d|><|e|> "},
        {"\xb4\xb4x, y\xb4\xb4", "@cref|<main>|x|{|x|} |@cref|<main>|y|{|y|} "},
        {"@cref<t>{link}", "@cref|<main>|t|{|link|} "},
        {"@cref<t><wintype=pop>", "@cref|<pop>|t|{|t|} "},
        {"@cref<t>{a @cref<u>}", "@cref|<main>|t|{|t|} "},
        {"\xb4\xb4x,\xb4y\xb4\xb4", "@cref|<main>|x|{|x|} "},
        {"@em", ""},
        {"@em{a}{b}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        capture.got.clear();
        EXPECT_EQ(pieces(c.text), c.want) << capture.got;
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
