/*
 * Checks iterators over a map's entries, the methods they offer as objects, and choice values,
 * which stand on one entry of the "choices" list held by their type. An iterator is moved by
 * steps, by position or by key, and loses its place when its entry is removed. Iterators and
 * choice values made with true follow their source: a "changed" signal makes them look at it
 * again, while the others wait for update(). Invalid reads give the shared bad object instead of
 * null. The helpers where() and at() turn a state into short text for comparison.
 */
#include "core/citer.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/cstd.h"
#include "kerneltest.h"
#include "outsink.h"

using namespace ktest;

namespace {

// The cast is unchecked: r must hold a map object and must not be null.
cMapObj& as_map(const cRef<cObj>& r) { return static_cast<cMapObj&>(*r); }

cRef<cObj> abc() { return map_of({{"a", num(1)}, {"b", num(2)}, {"c", num(3)}}); }

// Position, key and value in one line: "1:b=2", or "-1:-" when not valid.
std::string where(const cIterObj& it) {
    if (!it.valid())
        return std::to_string(it.pos()) + ":-";
    return std::to_string(it.pos()) + ":" + it.key_as_string() + "=" + text(it.valref());
}

// ---------------------------------------------------------------------------------------------
// Iterators

TEST(IterObj, WalksTheRingThroughTheEndPosition) {
    // The end is one more place in the ring: ++ goes from "c" to the end and then to "a", and --
    // goes the same way back.
    cRef<cObj> m = abc();
    cIterObj it(as_map(m).datamap_ref());
    EXPECT_EQ(where(it), "0:a=1");
    ++it;
    ++it;
    EXPECT_EQ(where(it), "2:c=3");
    ++it;
    EXPECT_FALSE(it.valid());
    EXPECT_EQ(it.pos(), -1);
    EXPECT_FALSE(it.key());
    // Reading at the end gives a reference to the shared bad object, so callers get something they
    // can refer to without an entry.
    EXPECT_EQ(&it.value(), cat::bad().get());
    EXPECT_EQ(it.key_as_index(), INT_MIN);
    ++it;
    EXPECT_EQ(where(it), "0:a=1");
    --it;
    --it;
    EXPECT_EQ(where(it), "2:c=3");

    // The postfix form returns a copy at the old position, and that copy is an object with an id
    // of its own.
    cIterObj old = it--;
    EXPECT_EQ(where(old), "2:c=3");
    EXPECT_EQ(where(it), "1:b=2");
    EXPECT_NE(old.obid(), it.obid());
    EXPECT_EQ(old.type_ptr(), &cat::type_iterator());
}

TEST(IterObj, SetposAndSetkey) {
    cRef<cObj> m = abc();
    cIterObj it(as_map(m).datamap_ref());
    struct Case {
        int i;
        bool ok;
        const char* want;
    };
    // The cases share one iterator, so a refused move shows the place left by the case before it.
    // Negative numbers count back from the end position: -1 is the end itself, -2 the last entry,
    // and -7 stops at the first. Positive numbers past the last entry are refused instead.
    const Case cases[] = {
        {1, true, "1:b=2"},  {5, false, "1:b=2"}, {3, false, "1:b=2"}, {-2, true, "2:c=3"},
        {-7, true, "0:a=1"}, {-1, true, "-1:-"},  {0, true, "0:a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(it.setpos(c.i), c.ok);
        EXPECT_EQ(where(it), c.want);
    }
    EXPECT_TRUE(it.setkey("c"));
    EXPECT_EQ(where(it), "2:c=3");
    EXPECT_FALSE(it.setkey("x"));
    EXPECT_FALSE(it.setkey(cRef<cObj>()));
    EXPECT_EQ(where(it), "2:c=3");

    cRef<cObj> empty = map();
    cIterObj e(as_map(empty).datamap_ref());
    EXPECT_TRUE(e.empty());
    // In an empty map there is no last entry for -2 to reach.
    EXPECT_FALSE(e.setpos(-2));
    EXPECT_FALSE(e.valid());
    EXPECT_FALSE(e.setpos(0));

    // Made without a map, so there is no hash behind it and moves must fail without reading one.
    cIterObj none;
    EXPECT_FALSE(none.setpos(0));
    EXPECT_FALSE(none.setkey("a"));
    EXPECT_EQ(none.size(), 0);
}

TEST(IterObj, WithoutPositionsItersCompareEqual) {
    cRef<cObj> a = abc();
    cRef<cObj> b = abc();
    cIterObj x(as_map(a).datamap_ref());
    cIterObj y(as_map(b).datamap_ref());
    // Both stand on "a" with the value 1, but in different maps, so equal contents do not make
    // iterators equal.
    EXPECT_NE(x, y);
    x.setpos(-1);
    x.update();
    cIterObj z;
    // x came from a map and z from none; with no position on either side they count as equal.
    EXPECT_EQ(x, z);
    ++z;  // no position: stays without one
    --z;
    EXPECT_FALSE(z.valid());
    EXPECT_FALSE(z.update());
}

// A position whose entry goes is dropped before anything reads through it.
TEST(IterObj, RemovedEntryDropsThePosition) {
    cRef<cObj> m = abc();
    cIterObj it(as_map(m).datamap_ref());
    it.setkey("b");
    cIterObj copy(it);

    as_map(m).datamap().delitem("a");
    // The position is counted anew: "b" moves from 1 to 0 while the iterator stays on the same
    // entry.
    EXPECT_EQ(where(it), "0:b=2");  // another entry went: the position stays

    as_map(m).datamap().delitem("b");
    EXPECT_FALSE(it.valid());
    EXPECT_EQ(it.pos(), -1);
    EXPECT_FALSE(it.key());
    EXPECT_EQ(it.valref().get(), cat::bad().get());
    // Unlike the end position, from which ++ leads to the first entry, a dropped position has no
    // way back into the ring.
    ++it;
    EXPECT_FALSE(it.valid());
    // The copy stood on the same entry by itself and finds out on its own that the entry is gone;
    // update() reports this with false.
    EXPECT_FALSE(copy.update());
    --copy;
    EXPECT_EQ(copy.node(), nullptr);

    cIterObj last(as_map(m).datamap_ref());
    as_map(m).clear();
    ++last;
    EXPECT_FALSE(last.valid());
    EXPECT_EQ(last.size(), 0);
}

TEST(IterObj, FollowingDropsRemovedEntries) {
    cRef<cObj> m = abc();
    // With true the iterator connects its "updatefromobj" slot to the map's changed signal.
    auto it = std::make_unique<cIterObj>(m.get(), true);
    EXPECT_TRUE(it->omember("updatefromobj")->type_ptr() == &cat::type_slot1());
    EXPECT_NE(m->changed_signal(), nullptr);
    it->setkey("c");
    cIterObj still(*it);

    as_map(m).datamap().delitem("c");
    // The entry was taken straight out of the hash, so the test sends the signal itself.
    m->changed();
    EXPECT_FALSE(it->valid());
    EXPECT_EQ(it->pos(), -1);
    EXPECT_FALSE(still.update());

    // Gone before the map: a later emission reaches nothing.
    cRef<cObj> slot = it->omember("updatefromobj");
    it.reset();
    m->changed();
    // One reference is the test's own; a higher count would mean that the signal or the iterator
    // still holds the slot.
    EXPECT_EQ(slot->refs(), 1u);

    // The map gone first: the iterator keeps the hash and its own slot.
    cIterObj other(m.get(), true);
    m = nullptr;
    EXPECT_EQ(where(other), "0:a=1");
}

// The teardown runs in a child process: it ends the standard objects of the process. Values
// that follow their container or type and outlive the standard objects go without looking
// anything up (which would build the standard objects again under them).
TEST(IterObjDeathTest, FollowersLetGoAfterTheTeardown) {
    auto run = [] {
        cRef<cObj> m = abc();
        cRef<cObj> it(new cIterObj(m.get(), true));
        cRef<cObj> choice = cat::typetype_choice().newobj();
        choice->setattr(str("red"), num(1));
        cRef<cObj> value = static_cast<cTypeObj&>(*choice).newobj();
        choice = nullptr;
        // The iterator, the choice value and the map are released after this on purpose, with the
        // standard objects already gone.
        cat::exit_stdtypes();
        it = nullptr;
        value = nullptr;
        m = nullptr;
        // The exit code carries the result to the parent process: 0 means that releasing the
        // values did not build the standard objects again.
        std::exit(cat::std_objects == nullptr ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(IterObj, BeginOfAnObjectWithoutEntries) {
    cIterObj it(num(3).get(), true);
    EXPECT_FALSE(it.valid());
    EXPECT_EQ(it.hash(), nullptr);
    // The cast selects the constructor that takes an object, here called with a null one.
    cIterObj none(static_cast<cObj*>(nullptr), true);
    EXPECT_FALSE(none.valid());
}

// ---------------------------------------------------------------------------------------------
// Methods of the iterator type

TEST(IteratorMethods, KeyValueAndPos) {
    cRef<cObj> m = map_of({{"a", num(1)}, {"b", num(2)}});
    cRef<cObj> itr = m->iterobj();
    auto& it = static_cast<cIterObj&>(*itr);
    it.setkey("b");
    EXPECT_EQ(text(*itr / "key"), "b");
    // "value" gives the very object stored in the map, while "pos" below makes a new number on
    // each read.
    EXPECT_EQ((*itr / "value").get(), as_map(m).datamap().getitem("b").get());
    cRef<cObj> p1 = *itr / "pos";
    cRef<cObj> p2 = *itr / "pos";
    EXPECT_TRUE(cat::is_equal(p1, 1));
    EXPECT_NE(p1.get(), p2.get());
    EXPECT_EQ((*itr / "other").get(), cat::bad().get());
    EXPECT_EQ((*itr / 1).get(), cat::bad().get());
    EXPECT_TRUE(cat::is_equal(itr->call("size"), 2));

    // Writing "value" goes through to the map's entry; "key" and "pos" can be read but not set.
    EXPECT_TRUE(itr->setattr(str("value"), num(7)));
    EXPECT_EQ(dump(m), "{a=1, b=7}");
    EXPECT_FALSE(itr->setattr(str("key"), str("z")));
    EXPECT_FALSE(itr->setattr(str("pos"), num(0)));
    EXPECT_EQ(dump(m), "{a=1, b=7}");
    {
        ErrorLog log;
        // The new value is a map that contains m, so storing it in m would close a reference
        // cycle. It is refused with a message and the old value stays.
        EXPECT_FALSE(itr->setattr(str("value"), map_of({{"m", m}})));
        EXPECT_EQ(log.last(),
                  "Setattr in object type 'map', key 'b':  Trial to establish cRef in cycle");
        EXPECT_EQ(dump(m), "{a=1, b=7}");
    }

    // Storing nothing removes the entry; the iterator then has no position.
    EXPECT_TRUE(itr->setattr(str("value"), cRef<cObj>()));
    EXPECT_EQ(dump(m), "{a=1}");
    EXPECT_FALSE(it.valid());
    // With the entry gone there is no place to store to, so the map does not get "b" back.
    EXPECT_FALSE(itr->setattr(str("value"), num(1)));
    EXPECT_EQ((*itr / "key").get(), cat::bad().get());
}

TEST(IteratorMethods, AssignAndEqual) {
    cRef<cObj> m = abc();
    cRef<cObj> a = m->iterobj();
    cRef<cObj> b = cat::type_iterator().newobj();
    EXPECT_FALSE(static_cast<cIterObj&>(*b).valid());
    EXPECT_TRUE(cat::is_equal(b->call("size"), 0));
    static_cast<cIterObj&>(*a).setpos(2);
    EXPECT_TRUE(b->assign(*a));
    EXPECT_EQ(where(static_cast<cIterObj&>(*b)), "2:c=3");
    EXPECT_TRUE(a->equal(*b));
    static_cast<cIterObj&>(*a).setpos(0);
    EXPECT_FALSE(a->equal(*b));

    ErrorLog log;
    // The source must be an iterator itself; a map is refused although it can be iterated.
    EXPECT_FALSE(b->assign(*m));
    EXPECT_EQ(log.last(), "Method 'assign' called from other type: map");
    EXPECT_EQ(log.last_code(), 0x41000000u);
}

TEST(IteratorMethods, DumpWritesOneLinePerEntry) {
    OutSink sink;
    OutSink::first_idle();
    // Drops what was written so far, so that sink.all() holds just the text of the two dumps.
    sink.clear();
    cRef<cObj> m = map_of({{"a", num(1)}});
    cRef<cObj> one = as_map(m).datamap().getitem("a");
    cTomIterator::dump(*m);
    cTomIterator::dump(*num(2));
    std::cout.flush();
    std::ostringstream ptr;
    // The address differs from run to run, so the expected text is built from the object at hand.
    ptr << static_cast<const void*>(one.get());
    EXPECT_EQ(sink.all(), "cMapObj,  size =1\na  ptr=" + ptr.str() +
                              "  1\ncObj of type = int  has void iterator\n");
}

// ---------------------------------------------------------------------------------------------
// Choice values

// A choice type whose choices are the given keys with the values 1, 2, ...; registered by
// name while it lives.
class ChoiceType {
public:
    ChoiceType(const char* name, std::initializer_list<const char*> keys)
        : type_(new cTypeObj(&cat::typetype_choice(), name, nullptr)), insert_(*type_) {
        set_choices(keys);
    }
    cTypeObj* get() const { return type_.get(); }
    cTypeObj& operator*() const { return *type_; }
    cTypeObj* operator->() const { return type_.get(); }
    // Replaces the list; the type emits "changed".
    void set_choices(std::initializer_list<const char*> keys) {
        // A new list is built each time instead of changing the old one, so values still on the
        // old list keep it intact.
        cRef<cObj> list = map();
        int i = 1;
        for (const char* k : keys)
            as_map(list).datamap().mapitem(k, num(i++));
        EXPECT_TRUE(type_->setattr(str("choices"), list));
    }

private:
    // Must stay before insert_, which is built from *type_ and, being destroyed first, still finds
    // the type alive.
    cRef<cTypeObj> type_;
    cTypeInsert insert_;
};

std::string at(const cChoiceVal& v) { return v.is_undefined() ? "-" : v.key_as_string(); }

TEST(ChoiceVal, FollowsTheTypesList) {
    ChoiceType rgb("rgb_follow", {"red", "green", "blue"});
    cChoiceVal first(rgb.get(), true);
    cChoiceVal green(rgb.get(), true);
    cChoiceVal blue(rgb.get(), true);
    cChoiceVal none(rgb.get(), true);
    cChoiceVal fixed(rgb.get(), false);
    EXPECT_EQ(at(first), "red");
    green.setkey("green");
    blue.setkey("blue");
    fixed.setkey("blue");
    // Undefined is a state of its own: it stays through a new list and does not turn into the
    // first choice.
    none.set_undefined();

    // "green" is found again by key and moves from position 1 to 0. "red" and "blue" are missing
    // from the new list, so their values fall to its first choice.
    rgb.set_choices({"green", "yellow"});
    EXPECT_EQ(at(green), "green");
    EXPECT_EQ(at(blue), "green");
    EXPECT_EQ(at(none), "-");
    EXPECT_EQ(at(first), "green");
    EXPECT_EQ(green.choices().get(), rgb->tmember("choices").get());
    EXPECT_EQ(green.pos(), 0);
    // Not following: on the dropped list until asked.
    EXPECT_EQ(at(fixed), "blue");
    // The update has the same effect as following: "blue" is looked up in the new list, is
    // missing, and gives way to "green".
    fixed.update();
    EXPECT_EQ(at(fixed), "green");
}

TEST(ChoiceVal, MadeFromNameAndText) {
    ChoiceType rgb("rgb_named", {"red", "green", "blue"});
    // The type is found by its registered name, so rgb has to be alive. A text that is no choice
    // makes the value undefined, while a null text selects the first choice.
    EXPECT_EQ(at(cChoiceVal("rgb_named", "blue")), "blue");
    EXPECT_EQ(at(cChoiceVal("rgb_named", "mauve")), "-");
    EXPECT_EQ(at(cChoiceVal("rgb_named", nullptr)), "red");
    EXPECT_EQ(at(cChoiceVal(rgb.get(), false)), "red");

    cChoiceVal b("rgb_named", "blue");
    cChoiceVal copy(b);
    EXPECT_EQ(at(copy), "blue");
    EXPECT_EQ(copy.type_ptr(), rgb.get());
    b.set_undefined();
    EXPECT_EQ(at(cChoiceVal(b)), "-");

    // An unregistered type name gives an undefined value without a list instead of an error.
    cChoiceVal unknown("no_such_type", "x");
    EXPECT_TRUE(unknown.is_undefined());
    EXPECT_EQ(unknown.choices(), nullptr);
}

TEST(ChoiceVal, AssignMovesToAChoice) {
    ChoiceType rg("rg_assign", {"red", "green"});
    cChoiceVal v(rg.get(), true);
    v = "green";
    EXPECT_EQ(at(v), "green");
    cChoiceVal w(rg.get(), true);
    v = w;
    EXPECT_EQ(at(v), "red");
    // assign() returns true even for a text that is no choice; v reads "red" before and after.
    EXPECT_TRUE(v.assign(*str("purple")));
    EXPECT_EQ(at(v), "red");
    EXPECT_TRUE(v.equal(w));
    v = std::string("green");
    EXPECT_FALSE(v.equal(w));
}

TEST(ChoiceVal, MethodsReadAndChangeTheTypesTable) {
    ChoiceType rg("rg_methods", {"red", "green"});
    cRef<cObj> v = rg->newobj();
    cRef<cObj> w = rg->newobj();
    ASSERT_NE(dynamic_cast<cChoiceVal*>(v.get()), nullptr);
    v->assign(*str("green"));
    w->assign(*str("green"));
    EXPECT_EQ(text(*v / "key"), "green");
    EXPECT_TRUE(cat::is_equal(*v / "pos", 1));
    // Positions count from 0 but set_choices numbers the values from 1, so "green" has position 1
    // and value 2.
    EXPECT_TRUE(cat::is_equal(*v / "value", 2));
    EXPECT_EQ((*v / "choices").get(), rg->tmember("choices").get());
    EXPECT_EQ((*v / "other").get(), cat::bad().get());

    // The value belongs to the type's list and not to v, so w, standing on the same choice, reads
    // 20 as well.
    EXPECT_TRUE(v->setattr(str("value"), num(20)));
    EXPECT_TRUE(cat::is_equal(*w / "value", 20));
    EXPECT_FALSE(v->setattr(str("key"), str("red")));
}

TEST(ChoiceTypes, MetaTypeMakesChoiceTypes) {
    cRef<cObj> t = cat::typetype_choice().newobj();
    ASSERT_TRUE(t->is_type());
    EXPECT_EQ(t->type_ptr(), &cat::typetype_choice());
    EXPECT_EQ(t->omember("changed")->type_ptr(), &cat::type_signal());
    auto& type = static_cast<cTypeObj&>(*t);
    for (const char* name : {"newobj", "assign", "getattr", "setattr", "equal"})
        EXPECT_TRUE(type.tmember(name)->is_exe()) << name;

    // The first choice makes the list and is announced.
    struct Count {
        // Counts emissions: the slot calls this with n as its target, and n must be an int object
        // for the cast to hold.
        static bool add(cObj& target) {
            ++static_cast<cObjD<int>&>(target).value();
            return true;
        }
    };
    cRef<cObj> n = num(0);
    cObjSlot slot(*n, &Count::add, *t->changed_signal());
    // Before the first choice the type has no list at all, and the lookup gives badfind.
    EXPECT_EQ(type.tmember("choices").get(), cat::badfind().get());
    EXPECT_TRUE(t->setattr(str("low"), num(1)));
    EXPECT_TRUE(type.tmember("choices")->is_map());
    EXPECT_TRUE(cat::is_equal(*t / "low", 1));
    EXPECT_TRUE(cat::is_equal(n, 1));

    EXPECT_TRUE(t->append(str("high")));
    // An entry appended without a key gets the number 0 as its key, although it stands second in
    // the list.
    EXPECT_EQ(dump(type.tmember("choices")), "{low=1, 0=high}");
    // Iterating the type goes over its choices.
    cIterObj it = t->begin();
    EXPECT_EQ(where(it), "0:low=1");

    cRef<cObj> v = type.newobj();
    EXPECT_EQ(at(static_cast<cChoiceVal&>(*v)), "low");
}

}  // namespace
