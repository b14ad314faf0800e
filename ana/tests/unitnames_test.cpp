/*
 * Checks gUnitNames, the global index from a name to the units added under it. A search begins
 * with find_first() and is carried on by find_next(), which is given no name: the index itself
 * remembers where the search stands. When the units under a name are used up, the search drops the
 * leading qualifier and tries the shorter name. Since the index is global, it is reset before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ana/anaglobals.h"

namespace {

class UnitNames : public ::testing::Test {
protected:
    void SetUp() override { gUnitNames.reset(); }
    void TearDown() override { gUnitNames.reset(); }

    cRef<gDocUnit> unit() {
        cRef<gDocUnit> u(new gDocUnit);
        units.push_back(u);
        return u;
    }
    // The units a whole search yields, by their index in units.
    std::vector<int> search(const char* name, const char* sep) {
        // The limit of 50 turns a search that never ends into a failed comparison instead of a
        // hanging test.
        std::vector<int> got;
        cRef<gDocUnit> out;
        for (bool ok = gUnitNames.find_first(name, out, sep); ok && got.size() < 50;
             ok = gUnitNames.find_next(out))
            got.push_back(index_of(out));
        return got;
    }
    int index_of(const cRef<gDocUnit>& u) {
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] == u)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<cRef<gDocUnit>> units;
};

TEST_F(UnitNames, ResumableSearch) {
    gUnitNames.add("A::B::f", unit());  // 0
    gUnitNames.add("B::f", unit());     // 1
    gUnitNames.add("A::B::f", unit());  // 2
    gUnitNames.add("f", unit());        // 3
    gUnitNames.add("B::g", unit());     // 4
    struct Case { const char* name; const char* sep; std::vector<int> want; };
    // A::B::f yields 0 and 2, then B::f yields 1 and f yields 3. An empty separator, or one that
    // is not in the name, allows no shortening. Names are only shortened, never extended, so g
    // does not find B::g.
    for (const Case& c : {Case{"A::B::f", "::", {0, 2, 1, 3}},
                          Case{"A::B::f", "", {0, 2}},
                          Case{"X::B::f", "::", {1, 3}},
                          Case{"X::Y::f", "::", {3}},
                          Case{"f", "::", {3}},
                          Case{"g", "::", {}},
                          Case{"B::f", ".", {1}},
                          Case{"C::B::g", "::", {4}}})
        EXPECT_EQ(search(c.name, c.sep), c.want) << c.name << " sep " << c.sep;
}

TEST_F(UnitNames, ExhaustedSearchStaysExhausted) {
    gUnitNames.add("N::f", unit());
    gUnitNames.add("f", unit());
    cRef<gDocUnit> out;
    ASSERT_TRUE(gUnitNames.find_first("N::f", out, "::"));
    ASSERT_TRUE(gUnitNames.find_next(out));
    EXPECT_EQ(out, units[1]);
    EXPECT_FALSE(gUnitNames.find_next(out));
    // An empty lookup_name marks that no search is under way; further calls of find_next() must
    // then keep failing.
    EXPECT_TRUE(gUnitNames.lookup_name.empty());
    EXPECT_FALSE(gUnitNames.find_next(out));
    EXPECT_FALSE(gUnitNames.find_first("nothing", out, "::"));
    EXPECT_FALSE(gUnitNames.find_next(out));
}

TEST_F(UnitNames, UnitAddedTwiceIsListedTwiceAndTheSearchEnds) {
    cRef<gDocUnit> u = unit();
    gUnitNames.add("f", u);
    gUnitNames.add("f", unit());
    gUnitNames.add("f", u);
    // Unit 0 stands at both ends of the list. A search that found its place again by looking for
    // the last unit would go round from the second 0 to 1 for ever.
    EXPECT_EQ(search("f", ""), (std::vector<int>{0, 1, 0}));
}

TEST_F(UnitNames, PresentNameWithEmptyListStopsTheSearch) {
    gUnitNames.insert("A::f", cRef<gUnitList>(new gUnitList));
    gUnitNames.add("f", unit());
    // A::f is in the index, so its empty list ends the search and f is not tried. B::f is absent,
    // so the search moves on to f.
    EXPECT_EQ(search("A::f", "::"), std::vector<int>{});
    EXPECT_EQ(search("B::f", "::"), std::vector<int>{0});
}

TEST_F(UnitNames, ResetEmptiesTheIndexAndTheSearch) {
    gUnitNames.add("f", unit());
    gUnitNames.add("f", unit());
    cRef<gDocUnit> out;
    ASSERT_TRUE(gUnitNames.find_first("f", out, ""));
    // The second unit under f is still to come at this point, so the reset has to end the search
    // as well as empty the index.
    gUnitNames.reset();
    EXPECT_EQ(gUnitNames.size(), 0u);
    EXPECT_FALSE(gUnitNames.find_next(out));
    EXPECT_FALSE(gUnitNames.find_first("f", out, ""));
}

}  // namespace
