/*
 * Runs output commands against a small set of text units and compares the documentation tree they
 * build, written as text by tree(). The fixture registers the units, opens section s and creates
 * the context; run() executes a command on that context and got() renders the global tree. Class
 * blocks and class filter loops change the class stack and the class filter in the context while
 * their body runs, so the tests also check that both are put back afterwards. Errors and warnings
 * are looked up in the captured log with the line given to the command.
 */
#include "ana/outcmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ana/anaglobals.h"
#include "ana/docmanager.h"
#include "ana/secthead.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "logcapture.h"

namespace {

// The documentation tree as text: a section "S(name)[...]", a level node "L[...]", a unit
// its qualified name, or "hdl{text}" for a headline, with its children in brackets.
std::string tree(const gDocNode& node) {
    // The root itself is not written. "S(s)[L[C[C::f]]]" is section s with one level node, below
    // it the unit C and below that C::f. A node that is neither section nor unit shows as L.
    std::string out;
    for (const cRef<gDocNode>& child : node.children) {
        if (!out.empty())
            out += ' ';
        if (auto* s = dynamic_cast<const gSectHeader*>(child.get()))
            out += "S(" + std::string(s->name) + ")";
        else if (auto* u = dynamic_cast<const gDocUnit*>(child.get()))
            out += u->getattr("UNITTYPE") == "text" && u->qname().empty()
                       ? "hdl{" + std::string(u->subentries.at("text").make_string("")) + "}"
                       : std::string(u->qname());
        else
            out += "L";
        if (!child->children.empty())
            out += "[" + tree(*child) + "]";
    }
    return out;
}

class OutCmd : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        g_doc_manager.reset();
        file = gSrcFile(gPathstring(dir.path() + "/a.h"));
        unit("C", "class", 10, true);
        unit("C::f", "method", 12, true);
        unit("D", "class", 20, true);
        unit("D::g", "method", 22, true);
        unit("Free", "text", 30, false);
        ctx->section_template = "STPL_Default";
        // Output goes below this section, which is why the expected trees begin with S(s); a test
        // that resets the manager has to add the section again.
        g_doc_manager.add_section(cRef<gSectHeader>(new gSectHeader("s")));
    }
    void TearDown() override {
        Global::objects().reset();
        CapturedLog::TearDown();
    }

    static gStrList name_parts(const std::string& qname) {
        gStrList parts;
        std::string rest = qname;
        // The part before "::" is taken off together with the separator until none is left:
        // "A::C::h" gives A, C and h, and a name without "::" gives one part.
        for (std::size_t at; (at = rest.find("::")) != std::string::npos; rest.erase(0, at + 2))
            parts << gString(rest.substr(0, at));
        parts << gString(rest);
        return parts;
    }
    // A unit of the analysis, with a code element when coded; the element's full name is
    // element when given (a unit that names it by a shorter name).
    void unit(const std::string& qname, const char* type, int line, bool coded,
              const std::string& element = std::string()) {
        const gStrList parts = name_parts(qname);
        cRef<gTextUnit> u(new gTextUnit(gString(), file, line));
        u->set_name(parts);
        u->separator = "::";
        u->setattr("UNITTYPE", type);
        if (coded)
            u->code_element = cRef<gCodeElem>(
                new gCodeElem(element.empty() ? parts : name_parts(element), file, line, 1,
                              gString(), false, "public", 0, false));
        // qname() supplies the key, so name and separator must be set by now. The expected trees
        // list units in the order of their line numbers, whatever the order of registration.
        gUnitNames.add(u->qname(), cRef<gDocUnit>(u));
        g_text_units.add(u->location, cRef<gDocUnit>(u));
    }

    void run(gCmd& c) { c.execute(ctx); }
    std::string got() { return tree(g_doc_manager.root); }
    bool logged(const std::string& text) const {
        return capture.got.find(text) != std::string::npos;
    }

    gSrcFile file;
    cRef<gOutContext> ctx{new gOutContext};
};

// Wraps the raw pointers in cRef, which takes them over; callers pass new objects and delete
// nothing.
cRef<gCmd> seq(std::initializer_list<gCmd*> commands) {
    cRef<gCmdSeq> s(new gCmdSeq);
    for (gCmd* c : commands)
        s->append(cRef<gCmd>(c));
    return cRef<gCmd>(s);
}

TEST_F(OutCmd, OutUnitFindsTheQualifiedName) {
    gOutUnitCmd c("C::f", file, 3);
    run(c);
    gOutUnitCmd d("f", file, 4);
    run(d);
    EXPECT_EQ(got(), "S(s)[L[C::f]]");
    EXPECT_TRUE(logged("a.h(4): DOC ERROR 301: Text unit not found: f")) << capture.got;
}

TEST_F(OutCmd, CurclassOutsideAnyClass) {
    gOutUnitCmd c("$curclass", file, 5);
    run(c);
    EXPECT_EQ(got(), "S(s)[L]");
    // With no class open the name is empty: the warning tells why, then the lookup of the empty
    // name fails. The level node is made all the same.
    EXPECT_TRUE(logged("a.h(5): WARNING 451: $curclass is empty.")) << capture.got;
    EXPECT_TRUE(logged("a.h(5): DOC ERROR 301: Text unit not found: \n")) << capture.got;
}

TEST_F(OutCmd, ClassLevelsFollowTheClassStack) {
    gOutClassCmd c("C",
                   seq({new gOutUnitCmd("$curclass", file, 2), new gOutFilterCmd(file, 3)}),
                   file, 1);
    run(c);
    // The outer C is the level the block opens; inside it $curclass adds C again and the filter
    // adds the members without the class itself.
    EXPECT_EQ(got(), "S(s)[L[C[C C::f]]]");
    EXPECT_TRUE(ctx->class_stack.empty());
    EXPECT_EQ(ctx->filter.class_text, "");
}

TEST_F(OutCmd, MissingClassRunsItsBodyAtTheEnclosingLevel) {
    gOutClassCmd outer("C", seq({new gOutClassCmd("X", seq({new gOutUnitCmd("D", file, 3)}),
                                                  file, 2)}),
                       file, 1);
    run(outer);
    EXPECT_EQ(got(), "S(s)[L[C[D]]]");
    EXPECT_TRUE(logged("a.h(2): DOC ERROR 301: Text unit not found: X")) << capture.got;
    EXPECT_TRUE(ctx->class_stack.empty());
}

TEST_F(OutCmd, ClassFilterOpensEveryClass) {
    gOutClassFilterCmd c(seq({new gOutFilterCmd(file, 2)}), file, 1);
    run(c);
    // The body runs once per class unit, with the filter set to that class; methods and the text
    // unit Free open no level.
    EXPECT_EQ(got(), "S(s)[L[C[C::f] D[D::g]]]");
    EXPECT_EQ(ctx->filter.class_text, "");
    EXPECT_TRUE(ctx->class_stack.empty());
}

// Two classes of one short name in different scopes: each lists its own members only, and
// "$curclass" names the class in full, so that the unit is found.
TEST_F(OutCmd, ClassFilterKeepsSameNamedClassesApart) {
    unit("A::C", "class", 40, true);
    unit("A::C::h", "method", 41, true);
    unit("B::C", "class", 50, true);
    unit("B::C::k", "method", 51, true);
    gOutClassFilterCmd c(seq({new gOutFilterCmd(file, 2)}), file, 1);
    run(c);
    EXPECT_EQ(got(), "S(s)[L[C[C::f] D[D::g] A::C[A::C::h] B::C[B::C::k]]]");
    g_doc_manager.reset();
    g_doc_manager.add_section(cRef<gSectHeader>(new gSectHeader("s")));
    gOutClassFilterCmd d(seq({new gOutUnitCmd("$curclass", file, 2)}), file, 1);
    run(d);
    // A short $curclass would be C for three of these classes and put the unit C under A::C and
    // B::C.
    EXPECT_EQ(got(), "S(s)[L[C[C] D[D] A::C[A::C] B::C[B::C]]]");
    EXPECT_FALSE(logged("DOC ERROR")) << capture.got;
}

// A class block's filter is the name as the script writes it: a name with a scope separator
// is the full name, a name without one the classes' own name, found as a unit or not, so that
// every class of that name lists its members (also one in a namespace beside one at the top,
// or two in namespaces of which one is documented by its own name).
TEST_F(OutCmd, ClassBlockMatchesTheFullNameOrTheOwnName) {
    unit("ns::CFoo", "class", 40, true);
    unit("ns::CFoo::Bar", "method", 41, true);
    unit("A::C", "class", 50, true);
    unit("A::C::h", "method", 51, true);
    // Gear is a unit named shorter than its element a::Gear, so either name finds it. b::Gear,
    // x::Wheel and y::Wheel have members but no unit of the class itself, which leads to the error
    // followed by the selection line.
    unit("Gear", "class", 60, true, "a::Gear");
    unit("Gear::turn", "method", 61, true, "a::Gear::turn");
    unit("b::Gear::spin", "method", 71, true);
    unit("x::Wheel::roll", "method", 81, true);
    unit("y::Wheel::stop", "method", 91, true);
    // said: the line after the missing unit's error, naming what the block selects; none
    // when a unit has the name.
    struct Case {
        const char* cls;
        const char* tree;
        const char* said;
    };
    const char* const selecting = "Text unit not found: %s\n"
                                  "    Selecting the members of every class of that name: %s\n";
    auto selects = [&](const char* cls, const char* classes) {
        char line[300];
        std::snprintf(line, sizeof line, selecting, cls, classes);
        return std::string(line);
    };
    // cases holds c_str() pointers into these strings, so this array has to be declared first and
    // live as long.
    const std::string cases_said[] = {
        selects("CFoo", "ns::CFoo"), selects("b::Gear", "b::Gear"),
        selects("Wheel", "x::Wheel, y::Wheel"), selects("y::Wheel", "y::Wheel"),
        "Text unit not found: Nobody\n    No class has that name either: selecting no members.\n",
        "Text unit not found: Gear::Nobody\n    No class has that name either: selecting no "
        "members.\n"};
    // Where a unit has the name, the members hang below it; otherwise directly below L. "C" opens
    // the unit C and also selects A::C::h, whose class has that own name, while "A::C" selects
    // just A::C::h.
    const Case cases[] = {
        {"CFoo", "S(s)[L[ns::CFoo::Bar]]", cases_said[0].c_str()},
        {"ns::CFoo", "S(s)[L[ns::CFoo[ns::CFoo::Bar]]]", nullptr},
        {"C", "S(s)[L[C[C::f A::C::h]]]", nullptr},
        {"A::C", "S(s)[L[A::C[A::C::h]]]", nullptr},
        {"Gear", "S(s)[L[Gear[Gear::turn b::Gear::spin]]]", nullptr},
        {"a::Gear", "S(s)[L[Gear[Gear::turn]]]", nullptr},
        {"b::Gear", "S(s)[L[b::Gear::spin]]", cases_said[1].c_str()},
        {"Wheel", "S(s)[L[x::Wheel::roll y::Wheel::stop]]", cases_said[2].c_str()},
        {"y::Wheel", "S(s)[L[y::Wheel::stop]]", cases_said[3].c_str()},
        {"Nobody", "S(s)[L]", cases_said[4].c_str()},
        {"Gear::Nobody", "S(s)[L]", cases_said[5].c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        g_doc_manager.reset();
        g_doc_manager.add_section(cRef<gSectHeader>(new gSectHeader("s")));
        capture.got.clear();
        gOutClassCmd cmd(c.cls, seq({new gOutFilterCmd(file, 2)}), file, 1);
        run(cmd);
        EXPECT_EQ(got(), c.tree);
        if (c.said)
            EXPECT_TRUE(logged(std::string("a.h(1): DOC ERROR 301: ") + c.said)) << capture.got;
        else
            EXPECT_EQ(capture.got, "");
        EXPECT_EQ(ctx->filter.class_text, "");
    }
    // Inside a class filter loop the levels name their classes in full again.
    g_doc_manager.reset();
    g_doc_manager.add_section(cRef<gSectHeader>(new gSectHeader("s")));
    gOutClassFilterCmd loop(seq({new gOutClassCmd("Bar", seq({}), file, 3),
                                 new gOutFilterCmd(file, 4)}),
                            file, 1);
    run(loop);
    // The block for Bar, run before the filter in each class, must not leave its own-name matching
    // behind: C lists C::f and not A::C::h.
    EXPECT_EQ(got(), "S(s)[L[C[C::f] D[D::g] ns::CFoo[ns::CFoo::Bar] A::C[A::C::h] "
                     "Gear[Gear::turn]]]");
}

TEST_F(OutCmd, ClassFilterWithoutClasses) {
    gAttrFilter method;
    method.values.insert("method");
    ctx->filter.merge({{gString("UNITTYPE"), method}});
    ctx->filter.class_text = "Keep";
    // No class passes the filter for methods, so the body never runs and Free stays out. The
    // attribute filter is used up by the command, while the class text set before it is still
    // there afterwards.
    gOutClassFilterCmd c(seq({new gOutUnitCmd("Free", file, 2)}), file, 1);
    run(c);
    EXPECT_EQ(got(), "S(s)[L]");
    EXPECT_EQ(ctx->filter.class_text, "Keep");
    EXPECT_TRUE(ctx->filter.attr_filter.empty());
}

TEST_F(OutCmd, FilterOutputAndEmptySelection) {
    gOutFilterCmd all(file, 1);
    run(all);
    EXPECT_EQ(got(), "S(s)[L[C C::f D D::g Free]]");
    g_doc_manager.reset();
    g_doc_manager.add_section(cRef<gSectHeader>(new gSectHeader("s")));
    // No class has this name; selecting nothing leaves an empty level and is not reported.
    ctx->filter.class_text = "Nobody";
    capture.got.clear();
    run(all);
    EXPECT_EQ(got(), "S(s)[L]");
    EXPECT_EQ(Msg::log.err_count() + Msg::log.warn_count(), 0);
}

TEST_F(OutCmd, HeadlineWithoutBookmarkOrIndex) {
    gOutHdlCmd one(gStrList(gString("Title")), gStrList(gString("Title")), file, 7);
    run(one);
    EXPECT_EQ(got(), "S(s)[L[hdl{@hdltoc{Title}\n@hdline{Title}\n}]]");
    // The way down is root, section s, level node; the headline is the first unit below that.
    const auto& level = g_doc_manager.root.children.front()->children.front();
    auto* u = dynamic_cast<gDocUnit*>(level->children.front().get());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->flags & (gDocUnit::f_reftarget | gDocUnit::f_index), 0);
    EXPECT_EQ(u->location.line(), 7);
}

}  // namespace
