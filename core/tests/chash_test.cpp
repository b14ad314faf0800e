/*
 * Checks the hash table's sizes, string hash, growth, iteration order and removal. An insert hands
 * back the node, through which the tests set the value and reach the slot that holds it. Most
 * tests use the real string hash; two use a constant one, which sends all keys down the same probe
 * path and so makes slot reuse predictable. The last test runs random inserts and removals beside
 * a std::set and compares the two.
 */
#include "core/chash.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Pair = cHashPair<std::string, int>;
using Table = cHash<Pair, chash_fun<std::string>, chash_eq<std::string>>;

std::string keys_in_order(const Table& t) {
    std::string out;
    for (auto it = t.begin(); it != t.end(); ++it)
        out += it->key + ",";
    return out;
}

// Hashes every key to the same value, so that probes follow one fixed sequence.
struct ConstHash {
    std::uint32_t operator()(const std::string&) const { return 5; }
};
using Colliding = cHash<Pair, ConstHash, chash_eq<std::string>>;

TEST(HashNewSize, SizeTable) {
    struct Case { unsigned in, want; };
    // The result is the first table size above the argument, so 10 gives 11 but 11 gives 23. From
    // 13158023, the largest size, there is no next one and the result is 0.
    const Case cases[] = {
        {0, 11},   {10, 11},       {11, 23},       {51, 97},           {97, 197},
        {6579211, 13158023},       {13158022, 13158023}, {13158023, 0}, {4000000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, hash_new_size(c.in));
    }
}

TEST(HashFun, StringHash) {
    chash_fun<std::string> f;
    EXPECT_EQ(0u, f(""));
    EXPECT_EQ(97u, f("a"));
    // The expected numbers fit hash * 31 xor the next byte, starting from 0: 97 * 31 = 3007, and
    // 3007 xor 98 = 3037.
    EXPECT_EQ(3037u, f("ab"));
    EXPECT_EQ(94112u, f("abc"));
    EXPECT_NE(f("ab"), f("AB"));
    EXPECT_EQ(chash_string("\xff"), 255u);  // bytes count as unsigned
}

TEST(Hash, GrowsAtEightyPercent) {
    struct Case { unsigned hint, slots, grows_at, grown; };
    // Growth comes with the entry that passes 80% of the slots: 0.8 * 97 = 77.6, so the 78th entry
    // grows the table. A hint of 10 gives 23 slots, as 11 would already grow at the ninth entry.
    const Case cases[] = {{50, 97, 78, 197}, {0, 11, 9, 23}, {10, 23, 19, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        Table t(c.hint);
        EXPECT_EQ(c.slots, t.slot_count());
        for (unsigned i = 1; i < c.grows_at; ++i)
            t.insert("k" + std::to_string(i))->value = static_cast<int>(i);
        EXPECT_EQ(c.slots, t.slot_count());
        t.insert("last");
        EXPECT_EQ(c.grown, t.slot_count());
        EXPECT_EQ(c.grows_at, t.size());
        for (unsigned i = 1; i < c.grows_at; ++i) {
            Pair* p = t.find("k" + std::to_string(i));
            ASSERT_NE(nullptr, p);
            EXPECT_EQ(static_cast<int>(i), p->value);
        }
    }
}

TEST(Hash, HugeHintGetsLargestSize) {
    // The hint lies above the largest size, where hash_new_size has only 0 to give; the table must
    // still get slots.
    Table t(20000000);
    EXPECT_EQ(13158023u, t.slot_count());
    t.insert("a");
    EXPECT_NE(nullptr, t.find("a"));
}

TEST(Hash, IterationFollowsInsertionAfterGrowth) {
    Table t(0);
    std::string want;
    // Counting down keeps insertion order apart from numeric order. The 20 entries grow the table
    // twice, at the 9th (11 to 23 slots) and at the 19th (23 to 47).
    for (int i = 20; i > 0; --i) {
        t.insert("n" + std::to_string(i));
        want += "n" + std::to_string(i) + ",";
    }
    EXPECT_EQ(47u, t.slot_count());
    EXPECT_EQ(want, keys_in_order(t));
}

TEST(Hash, InsertOfPresentKeyChangesNothing) {
    Table t(0);
    Pair* a = t.insert("a");
    a->value = 7;
    t.insert("b");
    // A copy of the raw slot pointers, so that a moved, added or replaced entry would show.
    std::vector<Pair*> before(t.slots(), t.slots_end());
    EXPECT_EQ(a, t.insert("a"));
    EXPECT_EQ(7, a->value);
    EXPECT_EQ(2u, t.size());
    EXPECT_EQ("a,b,", keys_in_order(t));
    EXPECT_EQ(before, std::vector<Pair*>(t.slots(), t.slots_end()));
}

TEST(Hash, CaseCountsInKeys) {
    Table t(0);
    t.insert("Key");
    EXPECT_EQ(nullptr, t.find("key"));
    EXPECT_NE(nullptr, t.find("Key"));
}

TEST(Hash, RemovedSlotIsReused) {
    Colliding t(0);
    Pair* a = t.insert("a");
    Pair* b = t.insert("b");
    Pair* c = t.insert("c");
    Pair** slot_b = b->slot;
    t.erase(b);
    // The slot gets a mark instead of becoming empty, because an empty slot would end the probe
    // for "c", which lies further along the same path.
    EXPECT_EQ(Table::deleted_mark(), *slot_b);
    EXPECT_EQ(2u, t.size());
    EXPECT_EQ(nullptr, t.find("b"));
    // "d" probes past a's slot and the deleted one; it takes the deleted one.
    Pair* d = t.insert("d");
    EXPECT_EQ(slot_b, d->slot);
    EXPECT_EQ(a, t.find("a"));
    EXPECT_EQ(c, t.find("c"));
}

TEST(Hash, DetachedNodeLeavesTable) {
    Table t(0);
    t.insert("a");
    Pair* b = t.insert("b");
    // remove() takes the node out without freeing it: the test still reads it and has to delete
    // it.
    b->remove();
    EXPECT_FALSE(b->in_table());
    EXPECT_EQ(1u, t.size());
    EXPECT_EQ("a,", keys_in_order(t));
    delete b;
    t.clear();
    EXPECT_EQ(0u, t.size());
    EXPECT_EQ(t.begin(), t.end());
}

// Removing and inserting fresh keys without ever growing used to fill every slot with
// deleted markers, after which a search for an absent key never ended.
TEST(Hash, ChurnKeepsSearchesFinite) {
    Colliding t(0);
    for (int i = 0; i < 5; ++i)
        t.insert("keep" + std::to_string(i));
    for (int i = 0; i < 500; ++i) {
        Pair* p = t.insert("tmp" + std::to_string(i));
        t.erase(p);
        ASSERT_EQ(nullptr, t.find("absent"));
        // At least one slot must be truly empty, since that is what ends the probe for an absent
        // key. Live entries peak at 6, below the 9 that would grow 11 slots, so growth cannot
        // clear the marks here.
        ASSERT_LT(t.size() + t.deleted_count(), t.slot_count());
    }
    EXPECT_EQ(11u, t.slot_count());
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(nullptr, t.find("keep" + std::to_string(i)));
}

TEST(Hash, RandomChurnMatchesReference) {
    Table t(50);
    std::set<std::string> ref;
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string key = "k" + std::to_string(rng() % 120);
        if (rng() % 2) {
            t.insert(key);
            ref.insert(key);
        } else if (Pair* p = t.find(key)) {
            t.erase(p);
            ref.erase(key);
        }
        ASSERT_EQ(ref.size(), t.size());
    }
    for (int i = 0; i < 120; ++i) {
        std::string key = "k" + std::to_string(i);
        EXPECT_EQ(ref.count(key) != 0, t.find(key) != nullptr) << key;
    }
}

}  // namespace
