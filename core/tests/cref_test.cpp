/*
 * Tests counted references, the count word they use, and the list whose elements unlink
 * themselves. A new object starts with a count of 1, which the cRef made from its pointer takes
 * over; copies add to it and the last release deletes. Classes without a count word get one from a
 * table looked up by address. Test objects report their destruction to a counter or log owned by
 * the test, so a double or missing delete shows in the numbers.
 */
#include "core/cref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts destructions so each test can see an object die exactly once.
struct Probe : cShared {
    explicit Probe(int* d) : deaths(d) {}
    virtual ~Probe() { ++*deaths; }
    int* deaths;
    // Lets one Probe hold the last reference to another, so releasing the outer one can destroy
    // the inner one.
    cRef<Probe> child;
};

struct Derived : Probe {
    using Probe::Probe;
};

// A class with no count word: its count lives in the outside-count table.
struct Plain {
    explicit Plain(int* d) : deaths(d) {}
    virtual ~Plain() { ++*deaths; }
    int* deaths;
};

TEST(cShared, CountIsNeverCopied) {
    cShared a;
    a.incref();
    cShared b(a);
    // a stands at 2, but the copy is a new object with no holders besides its maker, so it starts
    // at 1. Assignment likewise leaves the count alone.
    EXPECT_EQ(1u, b.refs());
    cShared c;
    c = a;
    EXPECT_EQ(1u, c.refs());
    EXPECT_EQ(2u, a.refs());
}

TEST(cShared, DecrefReportsOnlyTheLastReference) {
    cShared a;
    a.incref();
    // From 2 to 1 gives false; from 1 to 0 gives true, the sign to delete. a is a local, so
    // nothing is deleted here.
    EXPECT_FALSE(a.decref());
    EXPECT_TRUE(a.decref());
}

TEST(cRef, AdoptCopyAndDestroyDeleteOnce) {
    int deaths = 0;
    {
        cRef<Probe> a(new Probe(&deaths));
        EXPECT_EQ(1u, a->refs());
        {
            cRef<Probe> b(a);
            EXPECT_EQ(2u, a->refs());
            EXPECT_TRUE(a == b);
        }
        EXPECT_EQ(1u, a->refs());
    }
    EXPECT_EQ(1, deaths);
}

TEST(cRef, SelfAssignmentAndSameObjectChangeNoCount) {
    int deaths = 0;
    cRef<Probe> a(new Probe(&deaths));
    cRef<Probe> b(a);
    cRef<Probe>& alias = a;
    a = alias;
    a = b;
    EXPECT_EQ(2u, a->refs());
    EXPECT_EQ(0, deaths);
}

TEST(cRef, AssignmentFromInsideTheReleasedObject) {
    int deaths = 0;
    cRef<Probe> a(new Probe(&deaths));
    a->child = new Probe(&deaths);
    Probe* child = a->child.get();
    a = a->child;  // the old object holds the new value until the assignment is done
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(child, a.get());
    // The child went from 1 to 2 when a took it, and back to 1 when the old object died with its
    // member.
    EXPECT_EQ(1u, a->refs());
    a = nullptr;
    EXPECT_EQ(2, deaths);
}

TEST(cRef, ObjectWithStaticStorageSurvivesItsReferences) {
    static int deaths = 0;
    static Probe fixed(&deaths);
    {
        // A cRef made from a reference adds a count instead of taking one over: 1 for the object
        // itself, plus r and s, makes 3. When both are gone the object's own 1 remains, so no
        // delete is tried on static storage.
        cRef<Probe> r(fixed);
        cRef<Probe> s(r);
        EXPECT_EQ(3u, fixed.refs());
    }
    EXPECT_EQ(1u, fixed.refs());
    EXPECT_EQ(0, deaths);
}

TEST(cRef, DerivedConvertsToBase) {
    int deaths = 0;
    cRef<Derived> d(new Derived(&deaths));
    cRef<Probe> p(d);
    EXPECT_EQ(2u, d->refs());
    // p becomes the last holder, so the Derived object is deleted through a cRef<Probe>; the
    // virtual destructor makes that valid.
    d = nullptr;
    p = nullptr;
    EXPECT_EQ(1, deaths);
}

TEST(cRef, OutsideCountsForClassesWithoutCountWord) {
    int deaths = 0;
    {
        cRef<Plain> a(new Plain(&deaths));
        // Asking for the count word does not raise the count: the 1 is the one held by a.
        EXPECT_EQ(1u, cGetShared(a.get())->refs());
        cRef<Plain> b(a);
        EXPECT_EQ(2u, cGetShared(a.get())->refs());
        b = nullptr;
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
}

TEST(cRef, OutsideCountStartsAgainAfterPut) {
    int x = 0;
    EXPECT_EQ(1u, cGetShared(&x)->refs());
    EXPECT_EQ(cGetShared(&x), cGetShared(&x));
    // Drops the table's entry for the address, so the next request starts again at 1.
    cPutShared(&x);
    cShared* again = cGetShared(&x);
    EXPECT_EQ(1u, again->refs());
    // x is a local; an entry left behind could be found by a later object at the same address.
    cPutShared(&x);
}

struct Elem : cNode<Elem> {
    Elem(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    virtual ~Elem() { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

TEST(cList, DestructionDeletesEveryElementOnce) {
    std::vector<std::string> log;
    {
        cList<Elem> list;
        list.push_back(new Elem(&log, "a"));
        Elem* b = new Elem(&log, "b");
        list.push_back(b);
        list.push_back(new Elem(&log, "c"));
        delete b;  // leaves the list on its own
        EXPECT_EQ(std::vector<std::string>{"b"}, log);
    }
    // b logged itself on its own delete. The list then deletes a and c, and a second b would show
    // that it still held the unlinked element.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), log);
}

TEST(cList, EraseRanges) {
    std::vector<std::string> log;
    cList<Elem> list;
    for (const char* n : {"a", "b", "c"})
        list.push_back(new Elem(&log, n));
    list.erase(list.begin(), list.begin());
    EXPECT_TRUE(log.empty());
    auto last = list.begin();
    ++last;
    ++last;
    // The range is half open: last stands on c, so a and b go and c stays.
    list.erase(list.begin(), last);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    EXPECT_EQ("c", list.begin()->name);
}

TEST(cNode, UnlinkOfLoneNodeChangesNothing) {
    std::vector<std::string> log;
    Elem e(&log, "x");
    e.unlink();
    EXPECT_FALSE(e.linked());
}

}  // namespace
