/*
 * Builds documentation units by hand and compares the ATX text they write with fixed strings. A
 * unit is made with unit(), given its headline and subentries, prepared against a gOutContext,
 * usually placed in the document manager, and then turned into text by written(). The layout comes
 * from global tables: the unit configuration in Qapp::options, the templates in gQLAttributes and
 * the base classes in g_base_clauses. The fixture fills the configuration and opens a section
 * before a test, the tests fill in what else they need before prepare(), and TearDown() clears
 * these tables again.
 */
#include "ana/syntunit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/docmanager.h"
#include "ana/outctx.h"
#include "ana/qlattr.h"
#include "ana/secthead.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "ana/textunit.h"
#include "logcapture.h"
#include "tramlet/atxfiles.h"

namespace {

gStrList strs(std::initializer_list<const char*> ls) {
    gStrList l;
    for (const char* s : ls)
        l << gString(s);
    return l;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, because find would then match at every position and
// the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

class SyntUnits : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        gQLAttributes.reset();
        g_doc_manager.init();
        g_doc_manager.add_section(new gSectHeader("s"));
        // The larger number is written first, so 100, 1 and 0 give description, declaration,
        // return value, whatever order a test sets them in. A missing subentry configured with 0
        // is not reported by check_missing().
        cMapObj& fn = Qapp::options.submap("unitconfig").submap("function");
        fn["@description"] = cat::make_valobj(100);
        fn["@declaration"] = cat::make_valobj(1);
        fn["@return"] = cat::make_valobj(0);
    }
    // These tables are global, so anything left in them would change the layout in the next test.
    // The out_dir option is not among them: a test that sets it has to clear it itself.
    void TearDown() override {
        g_doc_manager.reset();
        g_base_clauses.bases.reset();
        g_base_clauses.derived.reset();
        gQLAttributes.reset();
        Qapp::options["unitconfig"] = cRef<cObj>();
        CapturedLog::TearDown();
    }
    static cRef<gSyntUnit> unit(std::initializer_list<const char*> name, const char* type,
                                const char* file = "/p/a.cpp") {
        cRef<gSyntUnit> u(new gSyntUnit(strs(name), "::", gSrcFile(gPathstring(file)), 3));
        u->setattr("UNITTYPE", type);
        return u;
    }
    // Bookmarks differ from unit to unit, even between a unit and its clone. With BM in their
    // place the text can be compared with a fixed string or with that of another clone.
    static std::string written(const cRef<gDocUnit>& u) {
        std::ostringstream os;
        u->write_atx(os);
        return replace_all(os.str(), u->bookmark(), "BM");
    }
    gOutContext ctx;
};

TEST_F(SyntUnits, DefaultTemplateLayout) {
    cRef<gSyntUnit> u = unit({"N", "f"}, "function");
    u->set_subentry("@return", strs({"zero"}));
    u->set_subentry("@description", strs({"Does ", "it."}));
    // The blank first piece is dropped in the writing: the result is @sline{Subject}, with no
    // space after the brace.
    u->set_subentry("@sline", strs({" ", "Subject"}));
    // The indentation common to the lines is taken off: 4 and 6 blanks become 0 and 2, so the
    // parameter stays indented against the function.
    u->set_subentry("@declaration", strs({"    int f(\n", "      int a);"}));
    // A subentry of nothing but white space writes neither its title nor its text.
    u->set_subentry("@comment", strs({" ", "\n"}));
    u->prepare(ctx);
    g_doc_manager.add_unit(u);
    // A qualified name gives two index entries, one for N::f and one for f. The subentries follow
    // by their configured numbers, not in the order they were set above.
    EXPECT_EQ(written(u),
              "\n@unit<1><main><function><pos></p/a.cpp><3><BM>\n@bkmk<BM>\n"
              "@xe<BM><><N::f><><><>\n@xe<BM><><f><><><>\n"
              "@hdltoc{N::f}\n@hdline{N::f}\n@sline{Subject}\n"
              "@subentry<1> @subtitle{Description}\nDoes it.\n"
              "@subentry<1> @subtitle{Declaration} @b_verbatim\nint f(\n  int a);\n@e_verbatim\n"
              "@subentry<1> @subtitle{Return Value}\nzero\n@end\n");
    EXPECT_EQ(std::string(u->srclink_text().make_string("")), "Source Code");
}

// A placed unit keeps the template's headline setting, not a list of its own: the list is
// made while the unit is written, each time the same. A headline of the unit's own stays.
TEST_F(SyntUnits, TheTemplateHeadlineIsMadeOnlyForTheWriting) {
    cRef<gSyntUnit> u = unit({"N", "f"}, "function");
    u->set_subentry("@description", strs({"Does it."}));
    u->prepare(ctx);
    g_doc_manager.add_unit(u);
    EXPECT_TRUE(u->headline.empty());
    EXPECT_TRUE(u->template_headline());
    const std::string first = written(u);
    EXPECT_NE(first.find("@hdltoc{N::f}\n@hdline{N::f}\n"), std::string::npos) << first;
    // The second writing would differ if the first one had left the made headline, or any resolved
    // text, in the unit.
    EXPECT_EQ(first, written(u));
    EXPECT_TRUE(u->headline.empty());

    cRef<gSyntUnit> own = unit({"N", "g"}, "function");
    own->set_headline(strs({"@hdline{Own}\n"}));
    own->prepare(ctx);
    g_doc_manager.add_unit(own);
    EXPECT_FALSE(own->template_headline());
    const std::string atx = written(own);
    EXPECT_NE(atx.find("@hdline{Own}"), std::string::npos) << atx;
    EXPECT_EQ(atx.find("@hdltoc{N::g}"), std::string::npos) << atx;
}

// A verbatim subentry whose lines are all blank (the bases of a root class) is empty.
TEST_F(SyntUnits, BlankVerbatimSubentryWritesNothing) {
    cRef<gSyntUnit> u = unit({"f"}, "function");
    u->set_subentry("@description", strs({"Does it."}));
    // Blanks, a tab and an empty string are the three kinds of blank line; together they must
    // suppress the title as well as the verbatim markers.
    u->set_subentry("@declaration", strs({"   \n", "\t\n", ""}));
    u->prepare(ctx);
    g_doc_manager.add_unit(u);
    const std::string atx = written(u);
    EXPECT_EQ(atx.find("Declaration"), std::string::npos) << atx;
    EXPECT_EQ(atx.find("@b_verbatim"), std::string::npos) << atx;
}

// The template is found in two steps: the section template Mine maps the unit type function to the
// name Short, and Short is then looked up under unittpl.
TEST_F(SyntUnits, TemplateChoiceAndFlags) {
    cMapObj& t = gQLAttributes.submap("unittpl").submap("Short");
    t["noxe"] = cat::make_valobj(true);
    t["nobook"] = cat::make_valobj(true);
    // The contents are worked through in order: @_qlhdl becomes the headline, $name becomes f, and
    // @_qlll becomes the link line between @b_ll and @e_ll.
    t["contents"] = make_strlist_value(strs({"@_qlhdl", "$name", "\n", "@_qlll"}));
    t["linkline"] = make_strlist_value(strs({"@up\n"}));
    gQLAttributes.submap("secttpl").submap("Mine").submap("utpl")["function"] =
        cat::make_valobj("Short");
    ctx.section_template = "Mine";
    cRef<gSyntUnit> u = unit({"f"}, "function");
    u->set_headline(strs({"Head\n"}));
    // The later headline replaces the earlier one, so only Head2 is written, and the log gets a
    // warning about it.
    u->set_headline(strs({"Head2\n"}));
    u->prepare(ctx);
    g_doc_manager.add_unit(u);
    EXPECT_EQ(u->template_name(), "Short");
    EXPECT_EQ(written(u), "\n@unit<1><main><function><pos></p/a.cpp><3><BM>\n@bkmk<BM>\n"
                          "Head2\n@text\nf\n@b_ll\n@up\n@e_ll\n@end\n");
    gString bm;
    // With noxe and nobook set there is no @xe line and the name leads to no bookmark, although
    // the unit itself still writes its @bkmk line.
    EXPECT_FALSE(g_doc_manager.find_bookmark(u->numbers, "f", bm));
    EXPECT_NE(capture.got.find("Overwriting the unit's headline."), std::string::npos);
}

// The section template names a unit template that is not defined. The unit is still written with
// its head, index entry and @end, but its description is left out.
TEST_F(SyntUnits, MissingTemplateGivesHeadAndEnd) {
    gQLAttributes.submap("secttpl").submap("Mine").submap("utpl")["var"] =
        cat::make_valobj("Nothing");
    ctx.section_template = "Mine";
    cRef<gSyntUnit> u = unit({"v"}, "var");
    u->set_subentry("@description", strs({"x"}));
    u->prepare(ctx);
    g_doc_manager.add_unit(u);
    EXPECT_EQ(written(u), "\n@unit<1><main><var><pos></p/a.cpp><3><BM>\n@bkmk<BM>\n"
                          "@xe<BM><><v><><><>\n@end\n");
}

TEST_F(SyntUnits, HierarchyLevelsAndWarnings) {
    cMapObj& t = gQLAttributes.submap("unittpl").submap("UTPL_Default");
    // These levels from the template apply only to a unit that has none of its own:
    // set_hierarchy(0, 1) below wins over the two -1.
    t["hierup"] = cat::make_valobj(-1);
    t["hierdown"] = cat::make_valobj(-1);
    t["contents"] = make_strlist_value(strs({"@_qlchier"}));
    g_base_clauses.add_base_classes("C", [] {
        cRef<gBaseClause> c(new gBaseClause);
        c->specs.emplace_back(gString("B"), 1);
        return c;
    }());
    cRef<gSyntUnit> fn = unit({"f"}, "function");
    fn->prepare(ctx);
    EXPECT_NE(capture.got.find("No class hierarchy for this unit type: function"),
              std::string::npos);
    cRef<gSyntUnit> txt = unit({"C"}, "class", "/p/a.txt");
    txt->prepare(ctx);
    EXPECT_NE(capture.got.find("No class hierarchy for this file type: "), std::string::npos);
    // A class from a text file gets no hierarchy, so prepare() leaves -2 here and does not take
    // over the -1 of the template.
    EXPECT_EQ(txt->hier_up, -2);
    cRef<gSyntUnit> cls = unit({"C"}, "class");
    cls->set_hierarchy(0, 1);
    cls->prepare(ctx);
    EXPECT_EQ(cls->hier_up, 0);
    EXPECT_EQ(cls->hier_down, 1);
    cRef<gSyntUnit> all = unit({"C"}, "class");
    all->prepare(ctx);
    g_doc_manager.add_unit(all);
    std::string w = written(all);
    // B has no unit to refer to, so its reference is <void>. C refers to the unit being written,
    // which shows as BM because written() replaces that unit's bookmark.
    EXPECT_NE(w.find("@b_base\n@cref<void><><><0>{B} "), std::string::npos) << w;
    EXPECT_NE(w.find("@thisclass\n@cref<main><BM><><1>{C}\n"), std::string::npos) << w;
}

TEST_F(SyntUnits, MembersFollowTheirClassEnd) {
    cRef<gSyntUnit> cls = unit({"C"}, "class");
    cls->prepare(ctx);
    // The member has to be added between push_class() and pop_class() to belong to the class.
    // Writing the class then writes the member too, one level deeper, as @unit<2>.
    g_doc_manager.push_class(cls);
    cRef<gSyntUnit> m = unit({"C", "m"}, "member");
    m->prepare(ctx);
    g_doc_manager.add_unit(m);
    g_doc_manager.pop_class();
    std::string w = written(cls);
    std::size_t end = w.find("@end\n");
    EXPECT_LT(end, w.find("\n@unit<2><main><member>"));
}

// The unit is checked without prepare() and has no code element. @sline is not in the
// configuration for functions, so it is not permitted, while the blank @description counts as
// empty.
TEST_F(SyntUnits, CheckMissing) {
    cRef<gSyntUnit> u = unit({"N", "f"}, "function");
    u->set_subentry("@sline", strs({"x"}));
    u->set_subentry("@description", strs({" "}));
    u->check_missing();
    EXPECT_NE(capture.got.find("There is no code element associated with this text unit: N::f"),
              std::string::npos);
    EXPECT_NE(capture.got.find("Subentry not permitted for this unit type: @sline"),
              std::string::npos);
    EXPECT_NE(capture.got.find("Subentry is empty: @description"), std::string::npos);
    EXPECT_EQ(capture.got.find("Subentry is empty: @return"), std::string::npos);
}

TEST_F(SyntUnits, CloneKeepsLayoutState) {
    cRef<gSyntUnit> u = unit({"C"}, "class");
    u->set_headline(strs({"H"}));
    u->set_hierarchy(1, 2);
    cRef<gDocUnit> c = u->clone();
    auto* s = dynamic_cast<gSyntUnit*>(c.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->headline.make_string("")), "H");
    EXPECT_EQ(s->hier_down, 2);
    // The bookmark is the one thing here that must not be copied, or references could not tell the
    // two units apart.
    EXPECT_NE(s->bookmark(), u->bookmark());
}

// Clones share their text with the original: writing one, which resolves and strips the
// text, must leave the original and every other clone as they were.
TEST_F(SyntUnits, WritingACloneLeavesTheOthersAlone) {
    cRef<gSyntUnit> u = unit({"N", "f"}, "function");
    u->set_headline(strs({"$name", " head"}));
    u->set_subentry("@description", strs({"$qname", " does ", "\t", "it."}));
    u->set_subentry("@declaration", strs({"    int f(\n", "      int a);"}));
    g_doc_manager.add_unit(u);
    // The separator makes a change in how the text is split visible too. The unit is taken as
    // const because a non-const access can give it a text of its own, which would end the sharing
    // under test.
    auto text_of = [](const gSyntUnit& s) {
        std::string all = std::string(s.headline.make_string("|"));
        for (const auto& [name, lines] : s.subentries)
            all += "/" + std::string(name) + ":" + std::string(lines.make_string("|"));
        return all;
    };
    const std::string before = text_of(*u);
    // Both clones are made before either is prepared or written, so c2 would show any change that
    // writing c1 made to the shared text.
    cRef<gDocUnit> c1 = u->clone(), c2 = u->clone();
    c1->prepare(ctx);
    c2->prepare(ctx);
    const std::string first = written(c1);
    EXPECT_NE(first.find("N::f does"), std::string::npos) << first;
    EXPECT_NE(first.find("int f(\n  int a);"), std::string::npos) << first;
    EXPECT_EQ(text_of(*u), before);
    EXPECT_EQ(written(c2), first);
    EXPECT_EQ(text_of(*u), before);
}

TEST_F(SyntUnits, SectionWithUnitsReadsBackThroughTramlet) {
    // Starting over removes the section that SetUp() opened, so the output holds only the section
    // named units.
    g_doc_manager.reset();
    g_doc_manager.init();
    // The section's file units.atx goes to this directory, next to the master file that names it,
    // so the option must be set before write_atx().
    Qapp::options["out_dir"] = cat::make_valobj(dir.path());
    g_doc_manager.add_section(new gSectHeader("units"));
    cRef<gSyntUnit> cls = unit({"C"}, "class");
    // The escaped comma, at sign and brace must come through the reader as plain text and not as
    // markup.
    cls->set_subentry("@description", strs({"A class\\, with \\@ and \\} in it."}));
    cls->prepare(ctx);
    g_doc_manager.push_class(cls);
    cRef<gSyntUnit> m = unit({"C", "m"}, "member");
    m->set_subentry("@comment", strs({"See ", "@cref", "<main>", "C", "{C}", "."}));
    m->prepare(ctx);
    g_doc_manager.add_unit(m);
    g_doc_manager.pop_class();
    cRef<gTextUnit> t(new gTextUnit(gStrList(), "::"));
    t->set_name(strs({"Topic"}));
    t->location = gLoc(gPathstring("/p/notes.txt"), 1);
    t->set_subentry("text", strs({"@hdltoc{Topic}\n", "@hdline{Topic}\n"}));
    t->prepare(ctx);
    g_doc_manager.add_unit(t);
    std::ostringstream body;
    g_doc_manager.write_atx(body);
    // The master declares the window type main, which the units are written for, and a unit count
    // of 3: the class, its member and the topic.
    std::string master_path = dir.write(
        "m.atc", "@verinfo<QL_10>\n@outfile<m>\n@b_wintype\n@wintype<main><Main Window>\n"
                 "@e_wintype\n@b_atxfiles\n@atxfile<units.atx>\n@e_atxfiles\n@unitcount<3>\n" +
                     body.str() + "\n@e_atc\n");
    gAtxFiles files;
    std::list<tWinTypeEntry> wintypes;
    EXPECT_EQ(ParseAtx(master_path, files, wintypes), 0)
        << capture.got << testsupport::read_file(dir.file("units.atx"));
    // TearDown() does not clear this option, and later tests must not write to this test's
    // directory.
    Qapp::options["out_dir"] = cRef<cObj>();
}

}  // namespace
