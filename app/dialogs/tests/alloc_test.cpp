/*
 * Checks the models behind the allocation pages: the order and rank of placements, the stored
 * flags, and code without text. A test puts values in the "ana/alloc" map of the global options or
 * keeps the project defaults, builds a page model, changes it and calls apply, then reads the
 * stored tree back as text. Values must be stored before the page is built. The choice order of
 * the placements is kept outside the page, so one page's apply affects the next page, and the
 * fixture resets that order around each test.
 */
#include "dialogs/alloc.h"

#include "core/cmap.h"
#include "dlgtest.h"
#include "project/defaults.h"

namespace {

using dlgtest::DialogTest;

class AllocTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_loc_type_order();
    }
    void TearDown() override {
        reset_loc_type_order();
        DialogTest::TearDown();
    }

    cMapObj& alloc() { return Qapp::options.submap("ana").submap("alloc"); }
    // Replaces the whole entry under key. An empty list leaves an empty vector there, which is not
    // the same as a missing key.
    void store(const char* key, std::vector<int> values) {
        cRef<cObj> v(new cVectorObj());
        for (std::size_t i = 0; i < values.size(); ++i)
            (*v)[static_cast<int>(i)] = cat::make_valobj(values[i]);
        alloc()[key] = v;
    }
    std::string stored(const char* key) { return cat::as_text(alloc() / key); }

    // "key:rank" per line of the lists.
    static std::string lists(const cAllocPlacements& page) {
        std::string out;
        for (int p : page.shown())
            out += std::to_string(p) + ":" + page.rank_text(p) + " ";
        return out;
    }
};

TEST_F(AllocTest, OrderAndPriorityShownSortedAndMoved) {
    // The two vectors are parallel: entry i of "prio" is the rank of entry i of "order", so 5 and
    // 1 have rank 3 and 2 has rank 1.
    store("order", {5, 1, 2});
    store("prio", {3, 3, 1});
    cAllocPlacements page;
    page.sort_placements();
    const std::string rest = "3:Don't consider 4:Don't consider 6:Don't consider "
                             "7:Don't consider 8:Don't consider ";
    // Sorting goes by falling rank and keeps the stored order within a rank, so 5 stays ahead of
    // 1. Placements missing from "order" follow with rank 0.
    EXPECT_EQ("5:3 1:3 2:1 " + rest, lists(page));
    EXPECT_EQ("Named text unit BEFORE code element", choice_text(page.shown()[0]));
    EXPECT_TRUE(page.move_in_rank(1, true));
    EXPECT_EQ("1:3 5:3 2:1 " + rest, lists(page));
    EXPECT_TRUE(page.modified);
    // Cleared by hand so that the refused moves below can be seen to leave it alone.
    page.modified = false;
    EXPECT_FALSE(page.move_in_rank(2, true));  // the neighbour above has another rank
    EXPECT_FALSE(page.move_in_rank(1, true));  // at the top
    EXPECT_FALSE(page.modified);
    EXPECT_EQ("1:3 5:3 2:1 " + rest, lists(page));

    page.apply();
    EXPECT_TRUE(project_modified());
    // Apply writes all eight placements as shown, with 0 filled in for the ranks that were not
    // stored.
    EXPECT_EQ("[1, 5, 2, 3, 4, 6, 7, 8, ]", stored("order"));
    EXPECT_EQ("[3, 3, 1, 0, 0, 0, 0, 0, ]", stored("prio"));
}

TEST_F(AllocTest, EmptyOrderFollowsTheChoiceOrder) {
    store("order", {});
    cAllocPlacements page;
    page.sort_placements();
    EXPECT_EQ("1:Don't consider 2:Don't consider 3:Don't consider 4:Don't consider "
              "5:Don't consider 6:Don't consider 7:Don't consider 8:Don't consider ",
              lists(page));
    // A raised rank moves above all of rank 0.
    EXPECT_TRUE(page.change_rank(6, true));
    EXPECT_EQ(6, page.shown()[0]);
    EXPECT_EQ("1", page.rank_text(6));
    // There is no placement 9, so its rank is shown as a marker instead of failing.
    EXPECT_EQ("??", page.rank_text(9));
}

TEST_F(AllocTest, RankLimits) {
    store("order", {1, 2, 3, 4, 5, 6, 7, 8});
    // Rank 8 is the highest that can be reached by raising, yet a stored 11 is kept as it is: it
    // cannot go up, but it goes down by one to 10 and is not cut to 8.
    store("prio", {8, 11, 0, 0, 0, 0, 0, 0});
    cAllocPlacements page;
    page.sort_placements();
    EXPECT_EQ("11", page.rank_text(2));
    EXPECT_FALSE(page.change_rank(1, true));
    EXPECT_FALSE(page.change_rank(2, true));
    EXPECT_FALSE(page.change_rank(3, false));
    // Placement 0 is not in the list, so the change is refused.
    EXPECT_FALSE(page.change_rank(0, true));
    EXPECT_FALSE(page.modified);
    EXPECT_TRUE(page.change_rank(2, false));
    EXPECT_EQ("10", page.rank_text(2));
}

TEST_F(AllocTest, ApplyWritesOnlyChanges) {
    cAllocPlacements page;  // the defaults are sorted by rank already
    page.sort_placements();
    page.apply();
    EXPECT_FALSE(project_modified());

    store("order", {1, 2});
    store("prio", {1, 2});
    cAllocPlacements unsorted;
    unsorted.sort_placements();
    // Rank 2 beats rank 1, so sorting turns the stored [1, 2] round, and apply then has a
    // difference to write.
    EXPECT_EQ(2, unsorted.shown()[0]);
    unsorted.apply();
    EXPECT_TRUE(project_modified());
    // The placements left out follow the choice order the first page left behind.
    EXPECT_EQ("[2, 1, 5, 6, 3, 4, 7, 8, ]", stored("order"));
}

TEST_F(AllocTest, OptionsKeepTheStoredFlags) {
    cAllocOptions page;
    EXPECT_EQ(1, page.miss_warn);
    EXPECT_EQ(1, page.diffattr_code);
    page.apply();
    EXPECT_FALSE(project_modified());
    page.diffattr_code = 0;
    page.miss_output = 0;
    page.apply();
    EXPECT_TRUE(project_modified());
    // The page holds the flag as an integer, but the stored value remains a flag and reads
    // "false", not "0".
    EXPECT_EQ("false", stored("diffattr_code"));
    EXPECT_EQ("false", stored("miss_output"));
    EXPECT_EQ("true", stored("miss_warn"));
}

TEST_F(AllocTest, CodeWithoutText) {
    cAllocCode page;
    EXPECT_EQ(1, page.box[ac_class]);
    EXPECT_EQ(1, page.box[ac_function]);
    EXPECT_EQ(1, page.box[ac_method]);
    EXPECT_EQ(0, page.box[ac_var]);
    EXPECT_TRUE(page.private_enabled());
    EXPECT_TRUE(page.static_enabled());
    EXPECT_FALSE(page.extern_enabled());
    page.apply();
    EXPECT_FALSE(project_modified());

    // With variables unticked already, unticking functions leaves static with nothing to apply to,
    // so its box is disabled.
    page.box[ac_function] = 0;
    page.box[ac_static] = 1;
    EXPECT_FALSE(page.static_enabled());
    page.box[ac_unit] = 1;
    page.apply();
    EXPECT_TRUE(project_modified());
    // The boxes for the kinds of code are stored together as one bit mask: the function bit is
    // gone, the unit bit is new, and class and method remain.
    EXPECT_EQ(gen_class | gen_method | gen_unit,
              dlgtest::int_at(Qapp::options.getattrp("ana/alloc"), "gen_unit"));
    EXPECT_EQ("true", stored("gen_static"));  // written from its state though disabled
}

}  // namespace
