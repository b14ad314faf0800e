/*
 * Exercises cAttrHash, a table of key and value nodes that also keeps its entries in list order.
 * Most cases fill a hash, change it and compare the whole content as one string from entries(), so
 * a wrong order fails just as a wrong value does. Where it matters whether an object is shared,
 * copied or kept, the cases compare addresses instead. Each case builds its own hashes, but node
 * ids come from a counter shared between hashes, so they are compared only with one another.
 */
#include "core/cattrhash.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

// "key=value key=value" in list order.
std::string entries(const cAttrHash& h) {
    std::string s;
    for (auto n = h.begin(); n != h.end(); ++n) {
        // The separator goes in front of each entry but the first, so the expected strings need no
        // trailing blank.
        if (!s.empty())
            s += ' ';
        s += cat::as_text(n->key) + "=" + cat::as_text(n->valref());
    }
    return s;
}

// Each value gets the next free index as its key, so {"A", "B"} becomes 0=A 1=B.
cRef<cAttrHash> vector_of(std::initializer_list<const char*> values) {
    cRef<cAttrHash> h(new cAttrHash);
    for (const char* v : values)
        h->vect_append(str(v));
    return h;
}

TEST(AttrHash, MapitemStoresReplacesAndRemoves) {
    cAttrHash h;
    EXPECT_TRUE(h.mapitem("a", num(1)));
    EXPECT_TRUE(h.mapitem("b", num(2)));
    // Storing under a present key replaces the value where the node stands: a stays ahead of b.
    EXPECT_TRUE(h.mapitem("a", num(3)));
    EXPECT_EQ(entries(h), "a=3 b=2");
    EXPECT_TRUE(h.mapitem("x", cRef<cObj>()));  // absent: nothing to remove
    // The badfind sentinel as a value removes the entry, as a null value does.
    EXPECT_TRUE(h.mapitem("a", cat::badfind()));
    EXPECT_EQ(entries(h), "b=2");
    // A nil or null key and a bad value are refused, and the false result is the only sign of it.
    EXPECT_FALSE(h.mapitem(cat::nil(), num(1)));
    EXPECT_FALSE(h.mapitem(cRef<cObj>(), num(1)));
    EXPECT_FALSE(h.mapitem("c", cat::bad()));
    // A missing key answers with the shared badfind object and not with null, hence the comparison
    // by address.
    EXPECT_EQ(h.getitem("zz").get(), cat::badfind().get());
}

TEST(AttrHash, KeysArePrivateCopies) {
    cAttrHash h;
    // If the hash kept this very object, changing its text from outside would leave the entry
    // filed under the hash of the old text, where no lookup finds it.
    cRef<cObj> key = str("k");
    h.mapitem(key, num(1));
    *cat::value_of<std::string>(key) = "changed";
    EXPECT_EQ(entries(h), "k=1");
    EXPECT_NE(h.find("k")->key.get(), key.get());
    EXPECT_FALSE(h.find("changed"));
}

TEST(AttrHash, LookupsCountNoObjects) {
    cAttrHash h;
    h.mapitem("key", num(1));
    // Counted after the store, so that the objects of the entry itself belong to the baseline and
    // only what the two lookups leave behind would show.
    std::uint32_t live = cObjBase::ob_count;
    EXPECT_TRUE(h.find("key"));
    EXPECT_TRUE(h.find(std::string("key")));
    EXPECT_EQ(cObjBase::ob_count, live);
}

TEST(AttrHash, SetitemReplacesOnlyAndHonoursTheFixedType) {
    cAttrHash h;
    // Unlike mapitem, setitem makes no entry for a missing key; the hash stays empty.
    EXPECT_FALSE(h.setitem("a", num(1)));
    EXPECT_TRUE(h.empty());
    h.mapitem("s", str("text"));
    // Set after the store, because the flags go to the nodes already present.
    h.flags(cAttrNode::nf_fixtype);
    {
        ErrorLog log;
        EXPECT_FALSE(h.setitem("s", num(5)));
        EXPECT_EQ(log.last_code(), 0x40400000u);
        EXPECT_EQ(log.last(),
                  "cAttrNode, key: s  value type: string  Flags do not allow operator=");
    }
    EXPECT_EQ(entries(h), "s=text");
    // A value of the type already stored passes the fixed type check.
    EXPECT_TRUE(h.setitem("s", str("other")));
    EXPECT_TRUE(h.mapitem("s", num(5)));  // the store ignores node flags
    EXPECT_EQ(entries(h), "s=5");
}

TEST(AttrHash, DelitemAndErase) {
    cAttrHash h;
    h.mapitem("a", num(1));
    h.mapitem("b", num(2));
    h.mapitem("c", num(3));
    // Deleting a missing key counts as success; only an unusable key fails.
    EXPECT_TRUE(h.delitem("zz"));
    EXPECT_FALSE(h.delitem(cat::nil()));
    // erase hands back the node behind the erased one, so a loop can go on from there. Null means
    // the last entry went or the key was missing, and the two cannot be told apart.
    EXPECT_EQ(h.erase(str("a"))->key_as_string(), "b");
    EXPECT_EQ(h.erase(str("c")), nullptr);
    EXPECT_EQ(h.erase(str("zz")), nullptr);
    EXPECT_EQ(entries(h), "b=2");
}

TEST(AttrHash, RenameTakesTheOldPlace) {
    cAttrHash h;
    h.mapitem("a", num(1));
    h.mapitem("b", num(2));
    h.mapitem("c", num(3));
    // The renamed entry keeps its value and place, and the entry that held the new name goes: a=1
    // b=2 c=3 becomes c=1 b=2.
    h.rename(str("a"), str("c"));
    EXPECT_EQ(entries(h), "c=1 b=2");
    // Old and new name are equal here, so dropping the holder of the new name first would lose the
    // entry itself.
    h.rename(str("b"), str("b"));
    EXPECT_EQ(entries(h), "c=1 b=2");
    h.rename(str("b"), str("n"));
    EXPECT_EQ(entries(h), "c=1 n=2");
    h.rename(str("zz"), str("q"));
    EXPECT_EQ(entries(h), "c=1 n=2");
}

TEST(AttrHash, InsertPlacesBeforeANode) {
    cAttrHash h;
    h.mapitem("a", num(1));
    // A null node to insert before means the end of the list.
    cAttrNode* b = h.insert(str("b"), num(2), nullptr);
    h.insert(str("z"), num(0), h.find("a"));
    h.insert(str("y"), num(9), b);
    EXPECT_EQ(entries(h), "z=0 a=1 y=9 b=2");
    // Positions count from 0: z, a, y, b stand at 0 to 3, so 4 is the first one without a node.
    EXPECT_EQ(h.findpos(2)->key_as_string(), "y");
    EXPECT_EQ(h.findpos(4), nullptr);
    EXPECT_EQ(h.posofkey("b"), 3);
    EXPECT_EQ(h.posofkey("q"), -1);
    EXPECT_EQ(h.posofkey(cRef<cObj>()), -1);
}

TEST(AttrHash, FindByValue) {
    cAttrHash h;
    // Two separate string objects with equal text: findvalref looks for the object itself and
    // finds b, findvalue compares content and stops at a, the first match.
    cRef<cObj> v = str("x");
    h.mapitem("a", str("x"));
    h.mapitem("b", v);
    EXPECT_EQ(h.findvalref(v)->key_as_string(), "b");
    EXPECT_EQ(h.findvalue(*v)->key_as_string(), "a");
    EXPECT_EQ(h.findvalref(str("x")), nullptr);
}

TEST(AttrHash, VectorOperations) {
    cRef<cAttrHash> h = vector_of({"A", "B", "C"});
    EXPECT_TRUE(h->is_vector());
    // Inserting moves the later entries up by one and renumbers their keys; erasing closes the gap
    // again, so the keys always run from 0.
    EXPECT_TRUE(h->vect_insert(1, str("X")));
    EXPECT_EQ(entries(*h), "0=A 1=X 2=B 3=C");
    EXPECT_TRUE(h->vect_erase(0));
    EXPECT_EQ(entries(*h), "0=X 1=B 2=C");
    // With three entries, index 3 would append but 4 would leave a gap, so it is refused.
    EXPECT_FALSE(h->vect_insert(4, str("Y")));
    EXPECT_FALSE(h->vect_insert(-1, str("Y")));
    // Erasing behind the end has nothing to do and succeeds, while a negative index is an error.
    EXPECT_TRUE(h->vect_erase(7));
    EXPECT_FALSE(h->vect_erase(-1));
    EXPECT_TRUE(h->vect_insert(3, str("Z")));
    EXPECT_EQ(entries(*h), "0=X 1=B 2=C 3=Z");
    EXPECT_TRUE(h->vect_insert(0, cRef<cObj>()));  // a null value erases
    EXPECT_EQ(entries(*h), "0=B 1=C 2=Z");
    EXPECT_FALSE(h->vect_insert(0, cat::bad()));
    EXPECT_TRUE(h->is_vector());
}

TEST(AttrHash, SetVectorRenumbersInOrder) {
    cAttrHash h;
    h.mapitem("a", num(1));
    h.mapitem("b", num(2));
    h.mapitem("c", num(3));
    EXPECT_FALSE(h.is_vector());
    h.set_vector();
    EXPECT_EQ(entries(h), "0=1 1=2 2=3");
    // On a hash that is a vector already, the call must keep the nodes, so pointers to them stay
    // good.
    cAttrNode* first = h.first();
    h.set_vector();
    EXPECT_EQ(h.first(), first);
}

TEST(AttrHash, AfterLastIndex) {
    cAttrHash h;
    EXPECT_EQ(h.after_last_index(), 0);
    h.mapitem(num(0), str("a"));
    // Gaps do not matter and word keys do not count: 0, 5 and x give 6.
    h.mapitem(num(5), str("b"));
    h.mapitem("x", str("c"));
    EXPECT_EQ(h.after_last_index(), 6);
    h.mapitem(cRef<cObj>(new cObjD<float>(9.7f)), str("d"));  // converts to 9
    EXPECT_EQ(h.after_last_index(), 10);

    cAttrHash words;
    words.mapitem("x", num(1));
    EXPECT_EQ(words.after_last_index(), 0);
    // Appending also works on a hash that is no vector; with no integer key present it starts at
    // 0.
    EXPECT_TRUE(words.vect_append(num(2)));
    EXPECT_EQ(entries(words), "x=1 0=2");
}

TEST(AttrHash, FlagsKeepTwoBits) {
    cAttrHash h;
    h.mapitem("a", num(1));
    // Only the two lowest bits are stored: 7 & 3 = 3.
    h.flags(0x7);
    EXPECT_EQ(h.first()->flags(), 3);
}

TEST(AttrHash, NodeIdsGrowAcrossHashes) {
    cAttrHash h1, h2;
    h1.mapitem("a", num(1));
    h2.mapitem("a", num(1));
    h1.mapitem("b", num(1));
    // Only the distances are checked, since the absolute ids depend on how many nodes were made
    // before.
    unsigned a1 = h1.find("a")->anid(), a2 = h2.find("a")->anid(), b1 = h1.find("b")->anid();
    EXPECT_EQ(a2, a1 + 1);
    EXPECT_EQ(b1, a2 + 1);
    EXPECT_TRUE(anidord()(*h1.find("a"), *h1.find("b")));
}

TEST(AttrHash, NodeAssignmentOfNullRemovesTheNode) {
    cAttrHash h;
    h.mapitem("a", num(1));
    h.mapitem("b", num(2));
    cAttrNode& n = *h.find("a");
    // After this assignment n refers to a removed node and must not be used again; the placeholder
    // is returned so that the expression still yields a node.
    EXPECT_EQ(&(n = cRef<cObj>()), &cAttrNode::placeholder());
    EXPECT_EQ(entries(h), "b=2");
    // The placeholder swallows assignments: it stays nil, so one caller's value never shows up at
    // another.
    EXPECT_EQ(&(cAttrNode::placeholder() = num(3)), &cAttrNode::placeholder());
    EXPECT_TRUE(cAttrNode::placeholder().valref()->is_nil());
}

TEST(AttrHash, CopyitemAssignsIntoThePresentValue) {
    cAttrHash h;
    // Held outside the hash to show that the object stays the same and only its content turns from
    // 1 to 7.
    cRef<cObj> stored = num(1);
    h.mapitem("a", stored);
    EXPECT_TRUE(h.copyitem(str("a"), num(7), false));
    EXPECT_EQ(h.getitem("a").get(), stored.get());
    EXPECT_TRUE(cat::is_equal(stored, 7));

    cRef<cObj> shared = num(9);
    // A new entry gets a copy of the value, so later changes to the caller's object do not reach
    // the hash.
    EXPECT_TRUE(h.copyitem(str("b"), shared, true));
    EXPECT_NE(h.getitem("b").get(), shared.get());
    EXPECT_TRUE(cat::is_equal(h.getitem("b"), 9));
}

TEST(AttrHash, AssignmentCopiesKeysAndSharesValues) {
    cAttrHash src;
    cRef<cObj> v = num(1);
    src.mapitem("a", v);
    src.mapitem("b", num(2));
    cAttrHash dst;
    // The old content of the target must be gone after the assignment, not merged.
    dst.mapitem("old", num(0));
    dst = src;
    EXPECT_EQ(entries(dst), "a=1 b=2");
    EXPECT_EQ(dst.getitem("a").get(), v.get());
    EXPECT_NE(dst.find("a")->key.get(), src.find("a")->key.get());
}

TEST(AttrHash, ManyKeysGrowTheTable) {
    cAttrHash h;
    for (int i = 0; i < 1000; ++i)
        h.mapitem(num(i), num(i * 2));
    EXPECT_EQ(h.size(), 1000u);
    EXPECT_TRUE(h.is_vector());
    for (int i = 0; i < 1000; i += 97)
        EXPECT_TRUE(cat::is_equal(h.getitem(i), i * 2)) << i;
    // With the even keys gone the list runs 1, 3, 5 and so on, which puts key 3 at position 1.
    for (int i = 0; i < 1000; i += 2)
        h.delitem(num(i));
    EXPECT_EQ(h.size(), 500u);
    EXPECT_EQ(h.posofkey(num(3)), 1);
}

// The hash a search hands out stays good for the key's store, also after the table grew in
// between and with deleted slots on the way: the entry is found again and never doubled.
TEST(AttrHash, SearchHashServesTheStoreThatFollows) {
    cAttrHash h;
    h.mapitem("present", num(1));
    // Storing and deleting these leaves deleted slots that the searches below have to pass.
    for (int i = 0; i < 8; ++i)
        h.mapitem("gone" + std::to_string(i), num(i));
    for (int i = 0; i < 8; ++i)
        h.delitem("gone" + std::to_string(i));

    std::uint32_t hash_new = 0;
    std::uint32_t hash_present = 0;
    cRef<cObj> key_new = str("new");
    cRef<cObj> key_present = str("present");
    // The search fills in the hash even when the key is not found.
    EXPECT_FALSE(h.find(key_new, hash_new));
    cAttrNode* present = h.find(key_present, hash_present);
    ASSERT_TRUE(present);
    for (int i = 0; i < 200; ++i)
        h.mapitem("filler" + std::to_string(i), num(i));

    // mapitem_own takes over the caller's reference, which is null afterwards.
    EXPECT_TRUE(h.mapitem_own(key_new, num(2), hash_new));
    EXPECT_FALSE(key_new);
    EXPECT_TRUE(h.mapitem_own(key_present, num(3), hash_present));
    // One present entry, 200 fillers and one new entry; 203 would mean that present was stored
    // twice.
    EXPECT_EQ(h.size(), 202u);
    EXPECT_EQ(h.find("present"), present);
    EXPECT_TRUE(cat::is_equal(h.getitem("present"), 3));
    EXPECT_TRUE(cat::is_equal(h.getitem("new"), 2));
    EXPECT_EQ(h.posofkey("new"), 201);
}

}  // namespace
