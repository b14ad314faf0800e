/*
 * Checks the hash table both by its results and by its inner layout: insert, find and remove, the
 * slot a key occupies, growth, iteration order and probing among deleted markers. Most keys are a
 * prefix plus a counter, so a loop can rebuild a key and know the value stored under it. Slot
 * counts are compared exactly, so a changed growth rule or table size shows up here.
 */
#include "baslen/ghash.h"

#include <gtest/gtest.h>

#include "baslen/gstrlist.h"

namespace {

TEST(gHash, KeyHash) {
    struct Case {
        const char* key;
        std::uint32_t want;
    };
    // The value for "abc" is what multiplying by 31 and then xoring in the next byte gives: 97 *
    // 31 = 3007, xor 98 = 3037, * 31 = 94147, xor 99 = 94112. The case "\xff" shows that bytes
    // count as unsigned.
    const Case cases[] = {
        {"", 0}, {"a", 97}, {"abc", 94112}, {"\xff", 255}, {"A", 65},
    };
    chash_fun<std::string> hash;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.want, hash(gString(c.key)));
    }
}

TEST(gHash, InsertFindRemove) {
    gHash<int> h(10);
    EXPECT_TRUE(h.insert("key", 1));
    EXPECT_FALSE(h.insert("key", 2));
    int v = 0;
    EXPECT_TRUE(h.find("key", v));
    EXPECT_EQ(1, v);
    // The odd value shows that a failed find leaves the caller's variable alone.
    v = -5;
    EXPECT_FALSE(h.find("Key", v));
    EXPECT_EQ(-5, v);
    EXPECT_TRUE(h.insert("Key", 3));
    EXPECT_EQ(2u, h.size());

    // The slot's address is kept across the removal. Removing writes the deleted mark there, and
    // inserting the key again reuses that slot. The address stays good only because the table does
    // not grow in between.
    auto** slot = h.entry("key")->slot;
    EXPECT_TRUE(h.remove("key"));
    EXPECT_FALSE(h.remove("key"));
    EXPECT_FALSE(h.contains("key"));
    EXPECT_EQ(gHash<int>::deleted_mark(), *slot);
    EXPECT_TRUE(h.insert("key", 4));
    EXPECT_EQ(slot, h.entry("key")->slot);
    EXPECT_EQ(2u, h.size());
}

TEST(gHash, GrowsAtEightyPercent) {
    EXPECT_EQ(11u, gHash<int>(0).slot_count());
    gHash<int> h(10);
    EXPECT_EQ(23u, h.slot_count());
    // 18 entries in 23 slots are 78.3 per cent; the 19th would make 82.6, so the table grows to
    // 47.
    for (int i = 0; i < 18; ++i)
        ASSERT_TRUE(h.insert("k" + mString(i), i));
    EXPECT_EQ(23u, h.slot_count());
    ASSERT_TRUE(h.insert("k18", 18));
    EXPECT_EQ(47u, h.slot_count());
    for (int i = 0; i < 19; ++i) {
        int v = -1;
        EXPECT_TRUE(h.find("k" + mString(i), v));
        EXPECT_EQ(i, v);
    }
    // 38 entries fill 47 slots to 80.9 per cent.
    for (int i = 19; i < 37; ++i)
        h.insert("k" + mString(i), i);
    EXPECT_EQ(47u, h.slot_count());
    h.insert("k37", 37);
    EXPECT_EQ(97u, h.slot_count());
    // Iteration keeps the order of insertion.
    int expect = 0;
    for (auto& entry : h)
        EXPECT_EQ(expect++, entry.value);
}

// Removals leave deleted markers behind. New keys, each removed again soon, on a table that
// never grows: every probe must still end and find exactly the keys that are present.
TEST(gHash, InsertRemoveChurnKeepsProbesEnding) {
    gHash<int> h(0);
    constexpr int live = 3, rounds = 2000;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(h.insert("key" + mString(i), i));
        // The insert comes before the removal, so at most four keys are present at once and 11
        // slots suffice.
        if (i >= live) {
            ASSERT_TRUE(h.remove("key" + mString(i - live)));
        }
        ASSERT_FALSE(h.contains("absent" + mString(i)));
    }
    EXPECT_EQ(11u, h.slot_count());
    EXPECT_EQ(unsigned(live), h.size());
    // Runs from 1995 to 1999: the first two keys are already removed, the last three are still
    // present.
    for (int i = rounds - live - 2; i < rounds; ++i) {
        int v = -1;
        EXPECT_EQ(i >= rounds - live, h.find("key" + mString(i), v)) << i;
    }
}

TEST(gHash, HoldsStringLists) {
    gHash<gStrList> h;
    gStrList l;
    l.push_back(gString("a"));
    EXPECT_TRUE(h.insert("x", l));
    gStrList got;
    EXPECT_TRUE(h.find("x", got));
    EXPECT_EQ(l, got);
}

}  // namespace
