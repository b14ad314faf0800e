/*
 * Checks how base-class clauses turn into text and into drawn class hierarchies. Clauses are built
 * from name and flag pairs, fed to add_base_classes, which fills the two maps bases and derived,
 * and then class_hierarchy walks up and down from one class. Links depend on the global
 * g_bookmark_ids and attribute texts on the global "attr" option, so the fixtures clear both after
 * each test.
 */
#include "ana/classhier.h"

#include <gtest/gtest.h>

#include <string>

#include "ana/anaglobals.h"
#include "ana/codeelem.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

// Builds a clause from pairs of name and flags. The flags are bits: 1 public, 2 protected, 4
// private, 8 virtual, so 9 is public virtual.
cRef<gBaseClause> clause(std::initializer_list<std::pair<const char*, int>> specs) {
    cRef<gBaseClause> c(new gBaseClause);
    for (auto& [name, flags] : specs)
        c->specs.emplace_back(gString(name), flags);
    return c;
}

std::string joined(const gStrList& l) { return l.make_string(""); }

TEST(CodeText, UnitTypeNames) {
    // A value names a type when it is one known bit. A mix such as 3 (1 + 2), a bit past the known
    // ones such as 512, and a negative value give an empty name.
    struct Case { int value; const char* name; } cases[] = {
        {0, "undefined"}, {1, "class"}, {8, "method"}, {256, "unit"}, {3, ""}, {512, ""},
        {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(unittype_name(c.value), c.name) << c.value;
    EXPECT_EQ(unittype_from_name("property"), 32);
    // The lookup is case-sensitive. An unknown name gives 0, which is also the value of
    // "undefined", so a caller can't tell the two apart.
    EXPECT_EQ(unittype_from_name("Class"), 0);
    EXPECT_EQ(unittype_from_name("undefined"), 0);
}

TEST(CodeText, EnclosingName) {
    gSrcFile f(gPathstring("a.h"), gPathstring("a.h"));
    gStrList three;
    three << gString("N") << gString("C") << gString("f");
    gCodeElem e(three, f, 1, gCodeElem::k_function, "", false, "", 0, false);
    // The result is the next-to-last name alone: N, C, f gives C, not N::C. A single name has
    // nothing around it and gives an empty string.
    EXPECT_EQ(e.enclosing_name(), "C");
    gCodeElem one(gStrList(gString("f")), f, 1, gCodeElem::k_function, "", false, "", 0, false);
    EXPECT_EQ(one.enclosing_name(), "");
}

TEST(CodeText, DeclTexts) {
    // When several access bits are set, public wins: 3 holds public and protected but prints as
    // public. Without an access bit no access word is written, so 8 gives just "virtual B".
    struct Case { int flags; const char* text; } cases[] = {
        {0, "B"}, {9, "public virtual B"}, {12, "private virtual B"}, {3, "public B"},
        {2, "protected B"}, {8, "virtual B"}};
    for (const Case& c : cases)
        EXPECT_EQ(gBaseSpec("B", c.flags).decl_text(), c.text) << c.flags;
    EXPECT_EQ(clause({{"A", 1}, {"T<int>", 10}})->decl_text(), "public A, protected virtual T<int>");
    EXPECT_EQ(gBaseClause().decl_text(), "");
}

class AttrSettings : public ::testing::Test {
protected:
    // The hierarchy tests below expect empty {} texts, which holds only while no attribute
    // settings are left in the options.
    ~AttrSettings() override { Qapp::options["attr"] = cRef<cObj>(); }
};

TEST_F(AttrSettings, RelationTextsFromProjectAttributes) {
    cMapObj& attr = Qapp::options.submap("attr");
    gStrList words;
    words << gString("  visible ") << gString("to all");
    // Texts are looked up by attribute, then "val", then the access or virtual word, and are
    // stored as word lists. The outer blanks of "  visible " don't reach the result.
    attr.submap("VISIBILITY").submap("val")["public"] = cRef<cObj>(new cObjD<gStrList>(words));
    attr.submap("VIRTUALITY").submap("val")["virtual"] = 
        cRef<cObj>(new cObjD<gStrList>(gStrList(gString("virt"))));
    EXPECT_EQ(gBaseSpec("B", 9).attr_text(), "visible to all virt");
    EXPECT_EQ(gBaseSpec("B", 8).attr_text(), "virt");   // no leading blank
    EXPECT_EQ(gBaseSpec("B", 4).attr_text(), "");       // values the settings lack
    // The first field is the level passed in, here 12; the braces hold the same text as attr_text.
    // Missing parts leave their fields empty but keep the brackets.
    EXPECT_EQ(hieraprop_text(gBaseSpec("B", 9), 12),
              "@hieraprop<12><public><virtual>{visible to all virt}\n");
    EXPECT_EQ(hieraprop_text(gBaseSpec("B", 0), 0), "@hieraprop<0><><>{}\n");
}

class Hierarchy : public ::testing::Test {
protected:
    Hierarchy() {
        // A class with an entry here is linked through <main>; one without gets <void> and an
        // empty target.
        for (const char* b : {"A", "B", "C", "D", "E"})
            g_bookmark_ids.insert(b, 0);
    }
    ~Hierarchy() override {
        h.bases.reset();
        h.derived.reset();
        // The bookmark table is global, so names added by one test must not turn unknown classes
        // of the next into links.
        g_bookmark_ids.reset();
    }
    // The two numbers limit the levels above and below the class; -1 removes the limit.
    std::string draw(const char* cls, int up, int down) {
        return joined(h.class_hierarchy(cls, gHdlNumbers(), up, down));
    }
    gClassHierarchy h;
};

TEST_F(Hierarchy, ChainWithAllLevels) {
    h.add_base_classes("C", clause({{"B", 1}}));
    h.add_base_classes("B", clause({{"A", 9}}));
    h.add_base_classes("D", clause({{"C", 4}}));
    // Levels count from the topmost base: A 0, B 1, C 2, D 3. The property on a base line
    // describes how the class below derives from it, so A shows the flags 9 of B's clause. On a
    // child line it describes the child's own derivation, so D shows private.
    EXPECT_EQ(draw("C", -1, -1),
              "@b_hierarchy\n@b_base\n"
              "@cref<main><A><><0>{A} @hieraprop<0><public><virtual>{}\n"
              "@cref<main><B><><1>{B} @hieraprop<1><public><>{}\n"
              "@e_base\n@thisclass\n@cref<main><C><><2>{C}\n@b_child\n"
              "@cref<main><D><><3>{D} @hieraprop<3><private><>{}\n"
              "@e_child\n@e_hierarchy\n");
}

TEST_F(Hierarchy, Limits) {
    h.add_base_classes("C", clause({{"B", 1}}));
    h.add_base_classes("B", clause({{"A", 1}}));
    h.add_base_classes("D", clause({{"C", 1}}));
    h.add_base_classes("E", clause({{"D", 1}}));
    EXPECT_EQ(draw("C", 0, 0), "");
    // Of the negative limits tried here, -1 means all levels, while -2 draws nothing, just as 0
    // does.
    EXPECT_EQ(draw("C", -2, -2), "");
    EXPECT_EQ(draw("C", 0, 1),
              "@b_hierarchy\n@thisclass\n@cref<main><C><><0>{C}\n@b_child\n"
              "@cref<main><D><><1>{D} @hieraprop<1><public><>{}\n@e_child\n@e_hierarchy\n");
    EXPECT_EQ(draw("C", 1, 0),
              "@b_hierarchy\n@b_base\n@cref<main><B><><0>{B} @hieraprop<0><public><>{}\n"
              "@e_base\n@thisclass\n@cref<main><C><><1>{C}\n@e_hierarchy\n");
    // With no bases drawn C takes level 0, so D is at 1 and E at 2.
    std::string all = draw("C", 0, -1);
    EXPECT_NE(all.find("{E} @hieraprop<2>"), std::string::npos) << all;
}

TEST_F(Hierarchy, UnknownBaseAndTemplateArguments) {
    h.add_base_classes("C", clause({{"X<int>", 2}}));
    // X is unknown: depth 1, drawn at level 0 without a bookmark, displayed in full.
    EXPECT_EQ(draw("C", -1, 0),
              "@b_hierarchy\n@b_base\n@cref<void><><><0>{X<int\\>} @hieraprop<0><protected><>{}\n"
              "@e_base\n@thisclass\n@cref<main><C><><1>{C}\n@e_hierarchy\n");
    // The derived map is keyed by the name without template arguments, so X<int> is filed under X.
    cRef<gBaseClause> kids;
    ASSERT_TRUE(h.derived.find("X", kids));
    EXPECT_EQ(kids->decl_text(), "protected C");
}

// A base named from the global scope ("public ::B", "protected ::ns::T<int>") is the class that
// its name without the "::" names: linked, walked up and listed as a child as that one is, and
// shown as written.
TEST_F(Hierarchy, BaseNamedFromTheGlobalScope) {
    // The entry is spelled NS::T but the clause says ns::T, so the link below also shows that
    // bookmarks are found regardless of case.
    g_bookmark_ids.insert("NS::T", 0);
    h.add_base_classes("B", clause({{"::A", 1}}));
    h.add_base_classes("C", clause({{"::B", 2}, {"::ns::T<int>", 9}}));
    // C sits at 2 because its longest chain is A, B, C. Direct bases are drawn one level above the
    // class, so ns::T is at 1 although it has no bases of its own.
    EXPECT_EQ(draw("C", -1, 0),
              "@b_hierarchy\n@b_base\n"
              "@cref<main><A><><0>{::A} @hieraprop<0><public><>{}\n"
              "@cref<main><B><><1>{::B} @hieraprop<1><protected><>{}\n"
              "@cref<main><ns::T><><1>{::ns::T<int\\>} @hieraprop<1><public><virtual>{}\n"
              "@e_base\n@thisclass\n@cref<main><C><><2>{C}\n@e_hierarchy\n");
    EXPECT_EQ(draw("A", 0, -1),
              "@b_hierarchy\n@thisclass\n@cref<main><A><><0>{A}\n@b_child\n"
              "@cref<main><B><><1>{B} @hieraprop<1><public><>{}\n"
              "@cref<main><C><><2>{C} @hieraprop<2><protected><>{}\n@e_child\n@e_hierarchy\n");
    cRef<gBaseClause> kids;
    ASSERT_TRUE(h.derived.find("ns::T", kids));
    EXPECT_EQ(kids->decl_text(), "public virtual C");
}

TEST_F(Hierarchy, DiamondListsSharedBaseTwice) {
    h.add_base_classes("B", clause({{"A", 1}}));
    h.add_base_classes("C", clause({{"A", 1}}));
    h.add_base_classes("D", clause({{"B", 1}, {"C", 1}}));
    std::string d = draw("D", -1, 0);
    // The second search starts just after the first hit, so it succeeds only if A is drawn twice,
    // once under B and once under C. D's level is still 2, the depth of the longest chain, not the
    // number of bases drawn.
    EXPECT_EQ(d.find("{A}", d.find("{A}") + 1) != std::string::npos, true) << d;
    EXPECT_NE(d.find("@cref<main><D><><2>{D}\n"), std::string::npos) << d;
}

TEST_F(Hierarchy, SecondClauseKeepsFirstButAddsDerived) {
    // The first clause stays in bases, while derived takes entries from both, so C is still listed
    // as a child of B though B isn't recorded as its base.
    h.add_base_classes("C", clause({{"A", 1}}));
    h.add_base_classes("C", clause({{"B", 4}}));
    cRef<gBaseClause> c;
    ASSERT_TRUE(h.bases.find("C", c));
    EXPECT_EQ(c->decl_text(), "public A");
    ASSERT_TRUE(h.derived.find("B", c));
    EXPECT_EQ(c->decl_text(), "private C");
}

TEST_F(Hierarchy, CyclicBasesEnd) {
    h.add_base_classes("A", clause({{"B", 1}}));
    h.add_base_classes("B", clause({{"A", 1}}));
    h.add_base_classes("C", clause({{"C", 1}}));
    // A and B derive from each other and C from itself. With unlimited levels a walk without a
    // cycle check would never return, so finishing is the main point and the exact drawing is left
    // open.
    std::string a = draw("A", -1, -1);
    EXPECT_NE(a.find("@thisclass"), std::string::npos);
    std::string c = draw("C", -1, -1);
    EXPECT_NE(c.find("@e_hierarchy\n"), std::string::npos);
}

}  // namespace
