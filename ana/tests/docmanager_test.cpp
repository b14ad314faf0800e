/*
 * Checks how the document manager places units in the tree of sections, heading levels and
 * classes, how it numbers them, and how a name in the text is resolved to a bookmark. A section
 * must be added first; heading levels and classes then move the current position, and a unit takes
 * the position's numbers and node when it is added. The same step enters the unit in the lookup
 * table under its name, from where find_bookmark picks the candidate closest to the asking
 * position. The table is also tested alone.
 */
#include "ana/docmanager.h"

#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/secthead.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"

namespace {

// Splits the name at the separator into parts. An empty separator is found at position 0 without
// removing anything, so the loop would never end without the check for it; the whole name then
// becomes one part. The bookmark is made from the full name, so that a test can tell which unit
// was found.
cRef<gDocUnit> unit(const char* qname, const char* sep = "::") {
    gStrList parts;
    std::string s(qname), d(sep);
    std::size_t at;
    while (!d.empty() && (at = s.find(d)) != std::string::npos) {
        parts.push_back(cRef<gString>(new gString(s.substr(0, at))));
        s.erase(0, at + d.size());
    }
    parts.push_back(cRef<gString>(new gString(s)));
    cRef<gDocUnit> u(new gDocUnit(parts, sep));
    u->set_bookmark(gBkmk(qname));
    return u;
}

// Writes the eight numbers without separators, starting with the section. This is readable only
// while each number has one digit, as in these tests.
std::string nums(const gHdlNumbers& n) {
    std::string s;
    for (unsigned i = 0; i < gHdlNumbers::count; ++i)
        s += std::to_string(n[i]);
    return s;
}

// Gives each test its own manager, initialised before and reset after it, so the global one stays
// out of play.
class DocManager : public ::testing::Test {
protected:
    DocManager() { mgr.init(); }
    ~DocManager() override { mgr.reset(); }
    gDocManager mgr;
};

TEST_F(DocManager, HdlevelFillsSkippedLevels) {
    mgr.add_section(new gSectHeader("s"));
    EXPECT_EQ(nums(mgr.numbers), "11000000");
    // The levels skipped on the way to 3 are opened and numbered 1, giving section 1 and then 1,
    // 1, 1 instead of zeros in between.
    mgr.set_hdlevel(3);
    EXPECT_EQ(nums(mgr.numbers), "11110000");
    cRef<gDocUnit> u = unit("f");
    mgr.add_unit(u);
    EXPECT_EQ(nums(u->numbers), "11110000");
    // section -> level1 -> level2 -> level3 -> unit
    gDocNode* l3 = u->parent;
    ASSERT_NE(l3, nullptr);
    // The skipped levels are real nodes too: three steps up from level 3 lead to the section.
    EXPECT_EQ(l3->parent->parent->parent, mgr.root.children.front().get());
}

TEST_F(DocManager, SameLevelOpensSiblingAndSectionsRestart) {
    mgr.add_section(new gSectHeader("s"));
    mgr.set_hdlevel(2);
    cRef<gDocUnit> a = unit("a");
    mgr.add_unit(a);
    // Asking for the current level again opens a new node beside the old one and counts its number
    // up, from 1,1,1 to 1,1,2. Both nodes have the same level 1 above them.
    mgr.set_hdlevel(2);
    cRef<gDocUnit> b = unit("b");
    mgr.add_unit(b);
    EXPECT_NE(a->parent, b->parent);
    EXPECT_EQ(a->parent->parent, b->parent->parent);
    EXPECT_EQ(nums(a->numbers), "11100000");
    EXPECT_EQ(nums(b->numbers), "11200000");
    mgr.add_section(new gSectHeader("t"));
    // A new section counts up the first number and starts the levels below it again, while the
    // count of units goes on.
    EXPECT_EQ(nums(mgr.numbers), "21000000");
    EXPECT_EQ(mgr.unit_count, 2u);
}

TEST_F(DocManager, ClassNesting) {
    mgr.add_section(new gSectHeader("s"));
    cRef<gDocUnit> cls = unit("C");
    mgr.push_class(cls);
    cRef<gDocUnit> m1 = unit("C::f"), m2 = unit("C::g"), after = unit("h");
    mgr.add_unit(m1);
    mgr.add_unit(m2);
    // Ends the level of the class, so the next unit is placed beside the class and not in it. It
    // gets the numbers of the class again, since adding a unit alone does not count anything up.
    mgr.pop_class();
    mgr.add_unit(after);
    EXPECT_EQ(m1->parent, cls.get());
    EXPECT_EQ(m2->parent, cls.get());
    EXPECT_EQ(after->parent, cls->parent);
    EXPECT_EQ(nums(cls->numbers), "11000000");
    EXPECT_EQ(nums(m1->numbers), "11100000");
    EXPECT_EQ(nums(after->numbers), "11000000");
    // The class unit counts once, like every other unit.
    EXPECT_EQ(mgr.unit_count, 4u);
}

TEST_F(DocManager, PopWithoutPushAndLevelLimits) {
    mgr.add_section(new gSectHeader("s"));
    // Popping without an open class does nothing: the stack keeps its bottom entry, level 1, which
    // later calls rely on.
    mgr.pop_class();
    mgr.pop_class();
    ASSERT_EQ(mgr.level_stack.size(), 1u);
    EXPECT_EQ(mgr.level_stack.back(), 1u);
    // Heading levels run from 1 to 7. With the section they fill the eight numbers, whose indexes
    // are 0 to 7.
    EXPECT_THROW(mgr.set_hdlevel(8), gExcRange);
    EXPECT_THROW(mgr.set_hdlevel(0), gExcRange);
    mgr.set_hdlevel(6);
    mgr.push_class(unit("A"));  // nesting level 7
    EXPECT_THROW(mgr.push_class(unit("B")), gExcRange);
    EXPECT_THROW(mgr.numbers[8], gExcRange);
}

TEST_F(DocManager, UnitBeforeFirstSectionIsRefused) {
    EXPECT_THROW(mgr.add_unit(unit("f")), gExcFatalErr);
    mgr.add_section(new gSectHeader("s"));
    mgr.add_unit(unit("f"));
    // The reset removes the section as well, so a unit is refused again until another one is
    // added.
    mgr.reset();
    EXPECT_THROW(mgr.add_unit(unit("g")), gExcFatalErr);
    EXPECT_EQ(mgr.unit_count, 0u);
}

// A unit is entered under its full name and under what remains after each leading scope is cut
// off, so a reference may leave out outer scopes. f counts 2, from A::B::f and from the plain f.
// With an empty separator, x::y is a single name and has no shorter form.
TEST(DocTable, RegistersEverySuffix) {
    gDocTable table;
    table.add_unit(unit("Unit1.TForm1.Button1Click", "."));
    table.add_unit(unit("A::B::f"));
    table.add_unit(unit("f"));
    table.add_unit(unit("x::y", ""));
    std::string keys;
    for (std::size_t i = 0; i < table.size(); ++i)
        keys += std::string(table.key(i)) + "=" + std::to_string(table.count(i)) + " ";
    EXPECT_EQ(keys, "Unit1.TForm1.Button1Click=1 TForm1.Button1Click=1 Button1Click=1 "
                    "A::B::f=1 B::f=1 f=2 x::y=1 ");
}

// Past the first growth of its slots every name still finds its own units, in their order.
TEST(DocTable, ManyNamesKeepTheirUnits) {
    gDocTable table;
    std::vector<cRef<gDocUnit>> units;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "C" + std::to_string(i) + "::m" + std::to_string(i % 3);
        units.push_back(unit(name.c_str()));
        table.add_unit(units.back());
    }
    EXPECT_EQ(table.size(), 303u);  // every class's name, and m0, m1 and m2
    // Takes a sample of the names in steps of 37, enough to reach entries made before and after
    // the table grew.
    for (int i = 0; i < 300; i += 37) {
        std::list<cRef<gDocUnit>> found;
        ASSERT_TRUE(table.find("C" + std::to_string(i) + "::m" + std::to_string(i % 3), found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().get(), units[static_cast<std::size_t>(i)].get());
    }
    std::list<cRef<gDocUnit>> m1;
    ASSERT_TRUE(table.find("m1", m1));
    ASSERT_EQ(m1.size(), 100u);
    // The units called m1 are those whose number leaves 1 when divided by 3: 1, 4, 7 up to 298,
    // which makes 100. They must come in the order they were added.
    int i = 1;
    for (const cRef<gDocUnit>& u : m1) {
        EXPECT_EQ(u.get(), units[static_cast<std::size_t>(i)].get());
        i += 3;
    }
    std::list<cRef<gDocUnit>> none;
    // Scopes are cut off at the front only, so the class part alone is not a key.
    EXPECT_FALSE(table.find("C1", none));
    EXPECT_FALSE(table.find("c1::m1", none));  // case counts
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.find("m1", none));
}

TEST_F(DocManager, FindBookmark) {
    g_bookmark_ids.insert("MYMARK", 0);
    mgr.add_section(new gSectHeader("s"));
    mgr.set_hdlevel(1);
    cRef<gDocUnit> near_unit = unit("N::f");
    cRef<gDocUnit> far_unit = unit("M::f");
    cRef<gDocUnit> hidden = unit("f");
    // Without this flag a unit cannot be the target of a reference, even if its name fits exactly.
    hidden->flags &= ~gDocUnit::f_reftarget;
    mgr.add_unit(hidden);          // 1,1,...
    mgr.set_hdlevel(1);
    mgr.add_unit(far_unit);        // 1,2,...
    mgr.set_hdlevel(1);
    mgr.set_hdlevel(2);
    mgr.add_unit(near_unit);       // 1,3,1,...
    gString bk;
    // The identifier is stored in capitals and found in any case; the result keeps the spelling
    // that was asked for.
    EXPECT_TRUE(mgr.find_bookmark(mgr.numbers, "myMark", bk));
    EXPECT_EQ(bk, "myMark");
    // Distances 0,1,... (far) and 0,0,... (near): near wins; hidden is no candidate.
    EXPECT_TRUE(mgr.find_bookmark(mgr.numbers, "f", bk));
    EXPECT_EQ(bk, near_unit->bookmark());
    gHdlNumbers at_far = far_unit->numbers;
    // The same name gives another unit from here: asked from its own place, far_unit has distance
    // 0 at each level.
    EXPECT_TRUE(mgr.find_bookmark(at_far, "f", bk));
    EXPECT_EQ(bk, far_unit->bookmark());
    EXPECT_FALSE(mgr.find_bookmark(mgr.numbers, "nothing", bk));
    // This table is global and not part of the fixture, so the test has to empty it itself.
    g_bookmark_ids.reset();
    mgr.reset();
    std::list<cRef<gDocUnit>> found;
    EXPECT_FALSE(mgr.table.find("f", found));
}

TEST_F(DocManager, FindBookmarkEqualDistanceKeepsFirst) {
    mgr.add_section(new gSectHeader("s"));
    mgr.set_hdlevel(2);
    cRef<gDocUnit> first = unit("A::f"), second = unit("B::f");
    mgr.add_unit(first);
    // Both units are added at the same position and have equal numbers, so distance cannot decide
    // and the one added first wins.
    mgr.add_unit(second);
    gString bk;
    EXPECT_TRUE(mgr.find_bookmark(mgr.numbers, "f", bk));
    EXPECT_EQ(bk, first->bookmark());
}

// A class's name means the class: its constructor is found by the qualified name only, also
// from a place nearer to the constructor (a list of the classes placed before them).
TEST_F(DocManager, ClassNameFindsTheClassNotItsConstructor) {
    mgr.add_section(new gSectHeader("s"));
    mgr.set_hdlevel(1);
    mgr.set_hdlevel(3);
    // A copy of the current numbers, because the manager's own go on changing. From here the
    // constructor at 1,1,2,1 is nearer than the class at 1,1,2,0: both differ by 1 at the third
    // number, but the constructor agrees at the fourth. Distance alone would choose wrongly.
    gHdlNumbers listing = mgr.numbers;  // 1,1,1,1,...
    mgr.set_hdlevel(2);
    cRef<gDocUnit> cls = unit("geo::Circle"), ctor = unit("geo::Circle::Circle");
    cRef<gDocUnit> dtor = unit("geo::Circle::~Circle");
    cls->setattr("UNITTYPE", "class");
    ctor->setattr("UNITTYPE", "method");
    dtor->setattr("UNITTYPE", "method");
    mgr.push_class(cls);           // 1,1,2,0,...
    mgr.add_unit(ctor);            // 1,1,2,1,...
    mgr.add_unit(dtor);
    mgr.pop_class();
    gString bk;
    EXPECT_TRUE(mgr.find_bookmark(listing, "Circle", bk));
    EXPECT_EQ(bk, cls->bookmark());
    // The hardest case: the question comes from the constructor's own place, at distance 0, and
    // the class is still the answer.
    EXPECT_TRUE(mgr.find_bookmark(ctor->numbers, "Circle", bk));
    EXPECT_EQ(bk, cls->bookmark());
    EXPECT_TRUE(mgr.find_bookmark(listing, "Circle::Circle", bk));
    EXPECT_EQ(bk, ctor->bookmark());
    // The destructor's last part includes the tilde, so its bare name cannot be confused with that
    // of the class.
    EXPECT_TRUE(mgr.find_bookmark(listing, "~Circle", bk));
    EXPECT_EQ(bk, dtor->bookmark());
}

// The kind decides, not the shape of the name: a class or a function named like its
// namespace is found by its bare name; a constructor is not.
TEST_F(DocManager, NameLikeItsNamespaceFindsTheElement) {
    mgr.add_section(new gSectHeader("s"));
    mgr.set_hdlevel(1);
    cRef<gDocUnit> cls = unit("json::json"), ctor = unit("json::json::json");
    cRef<gDocUnit> fn = unit("log::log");
    cls->setattr("UNITTYPE", "class");
    ctor->setattr("UNITTYPE", "method");
    fn->setattr("UNITTYPE", "function");
    mgr.push_class(cls);
    mgr.add_unit(ctor);
    mgr.pop_class();
    mgr.add_unit(fn);
    struct Case {
        const char* name;
        cRef<gDocUnit> want;
    };
    const Case cases[] = {
        {"json", cls}, {"json::json::json", ctor}, {"log", fn}, {"log::log", fn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gString bk;
        // Asked from the constructor's place, where it would win by distance if its bare name
        // counted.
        EXPECT_TRUE(mgr.find_bookmark(ctor->numbers, c.name, bk));
        EXPECT_EQ(bk, c.want->bookmark());
    }
}

TEST(DocNode, WriteStopsOnBreak) {
    gDocNode root;
    root.add_child(new gDocNode(&root));
    std::ostringstream os;
    Qapp::user_break = true;
    EXPECT_THROW(root.write_atx(os), gExcUserBreak);
    // The flag is global: left set, it would stop the next write, and those of later tests, in the
    // same way.
    Qapp::user_break = false;
    root.write_atx(os);
    EXPECT_EQ(os.str(), "");
}

// A missing attribute reads as the word "undefined" and not as an empty string, so callers can
// compare it like any other value.
TEST(DocUnit, AbsentAttributeIsUndefined) {
    gDocUnit u;
    EXPECT_EQ(u.getattr("UNITTYPE"), "undefined");
    u.setattr("UNITTYPE", "class");
    EXPECT_EQ(u.getattr("UNITTYPE"), "class");
}

}  // namespace
