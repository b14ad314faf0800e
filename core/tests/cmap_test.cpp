/*
 * Exercises the map, vector and set objects together with the ordered hash below them, reached
 * through datamap(). Contents are built with small helpers and compared as text through dump(), so
 * the order of entries counts in nearly each check. Pointer comparisons are added where it matters
 * whether a value is shared or copied. The tests go from direct access, which skips the checks, to
 * setattr, append, add, assign and attrcopy, which refuse bad indexes, constant keys, wrong entry
 * types and cycles. An ErrorLog must be alive before the refused call, since it collects the
 * reports that are compared afterwards.
 */
#include "core/cmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

// The cast is unchecked, so the object must really be a container. letters() sends a vector
// through here as well, just to reach its datamap().
cMapObj& as_map(const cRef<cObj>& r) { return static_cast<cMapObj&>(*r); }
cVectorObj& as_vec(const cRef<cObj>& r) { return static_cast<cVectorObj&>(*r); }

// Gives one string value per character, so "AB" becomes [A, B] and "" an empty vector. The values
// go straight into the datamap and so pass none of the checks that setattr makes.
cRef<cObj> letters(const char* s) {
    cRef<cObj> v = vec();
    for (; *s; ++s)
        as_map(v).datamap().vect_append(str(std::string(1, *s)));
    return v;
}

// Fills the set through append, which drops a value the set already holds. The result of append is
// ignored, so duplicates in the list would vanish without notice.
cRef<cObj> set_of(std::initializer_list<cRef<cObj>> values) {
    cRef<cObj> s(new cSetObj);
    for (const cRef<cObj>& v : values)
        s->append(v);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Maps

TEST(MapObj, SubmapMakesFindsAndReplaces) {
    cRef<cObj> m = map();
    // The key is missing, so an empty map is made and stored under it. The next lookup must give
    // the same object, hence the comparison of addresses and not of contents.
    cMapObj& a = as_map(m).submap("a");
    EXPECT_EQ(dump(m), "{a={}}");
    EXPECT_EQ(&as_map(m).submap("a"), &a);

    // `old` holds a reference to the value that gets replaced. Its memory therefore can't be
    // reused for the new map, and the test for different addresses below is meaningful.
    for (cRef<cObj> old : {str("text"), vec_of({num(1)})}) {
        SCOPED_TRACE(dump(old));
        as_map(m).datamap().mapitem("b", old);
        cMapObj& b = as_map(m).submap("b");
        EXPECT_NE(static_cast<cObj*>(&b), old.get());
        EXPECT_TRUE(b.is_map());
        EXPECT_EQ(as_map(m).datamap().getitem("b").get(), &b);
    }
    // In a chain of submap calls each missing step is made on the way: b exists from the loop, c
    // is new, and d lands in c.
    as_map(m).submap("b").submap("c").datamap().mapitem("d", num(1));
    EXPECT_EQ(dump(m), "{a={}, b={c={d=1}}}");
}

TEST(MapObj, RefusedKeysGoNowhere) {
    cRef<cObj> m = map_of({{"x", num(1)}});
    // A null key is refused, yet the caller still gets a map it can write to. What is stored there
    // never reaches m, so callers need no null check but must not expect the data to stay.
    cMapObj& s = as_map(m).submap(cRef<cObj>());
    s.datamap().mapitem("lost", num(2));
    EXPECT_NE(&s, &as_map(m));
    EXPECT_EQ(dump(m), "{x=1}");
    // The scratch map is emptied at the next refusal.
    EXPECT_EQ(as_map(m).submap(cat::nil()).size(), 0);

    // The same idea for a single value: a refused key gives a reference to a stand-by slot that
    // holds bad(). The assignment of 3 goes into that slot, and the next refusal has to find bad()
    // in it again, not the 3.
    cRef<cObj>& r = as_map(m).valref_(cRef<cObj>());
    EXPECT_EQ(r.get(), cat::bad().get());
    r = num(3);
    EXPECT_EQ(as_map(m).valref_(cat::badfind()).get(), cat::bad().get());
    EXPECT_EQ(dump(m), "{x=1}");

    // An accepted new key makes its entry at once with nil as value. The returned reference is the
    // entry itself, so the assignment below stores 4 under y without another lookup.
    cRef<cObj>& y = as_map(m).valref_(str("y"));
    EXPECT_EQ(y.get(), cat::nil().get());
    y = num(4);
    EXPECT_EQ(dump(m), "{x=1, y=4}");
}

TEST(MapObj, FindByIdentityOrEquality) {
    cRef<cObj> one = num(1);
    cRef<cObj> m = map_of({{"a", str("s")}, {"b", one}});
    // findvalref compares object addresses: `one` is found, while a second object with the value 1
    // is not. findvalue compares contents, so there any 1 leads to the stored object. A miss gives
    // badfind() in both.
    EXPECT_EQ(as_map(m).findvalref(one).get(), one.get());
    EXPECT_EQ(as_map(m).findvalref(num(1)).get(), cat::badfind().get());
    EXPECT_EQ(as_map(m).findvalue(*num(1)).get(), one.get());
    EXPECT_EQ(as_map(m).findvalue(*num(2)).get(), cat::badfind().get());
}

TEST(MapObj, DetachCopiesSharedValuesAtEveryDepth) {
    cRef<cObj> inner = map_of({{"y", num(1)}});
    cRef<cObj> x = map_of({{"inner", inner}});
    cRef<cObj> a = map_of({{"x", x}, {"s", str("t")}});
    cRef<cObj> b = map_of({{"x", x}});
    // This extra reference makes the string shared between the map and the test, so detach has a
    // reason to replace it, just as it has for x.
    cRef<cObj> s = as_map(a).datamap().getitem("s");

    // With false, detach works on the first level only. x and s become copies with equal contents,
    // but the copy of x still points to the same inner map as before.
    EXPECT_TRUE(as_map(a).detach(false));
    cRef<cObj> ax = as_map(a).datamap().getitem("x");
    EXPECT_NE(ax.get(), x.get());
    EXPECT_EQ(dump(ax), dump(x));
    EXPECT_EQ(as_map(ax).datamap().getitem("inner").get(), inner.get());
    cRef<cObj> as = as_map(a).datamap().getitem("s");
    EXPECT_NE(as.get(), s.get());
    EXPECT_EQ(text(as), "t");

    // With true, the copying goes on into the copies, so inner is replaced too. A later change
    // below b can then no longer show up in x.
    EXPECT_TRUE(as_map(b).detach(true));
    cRef<cObj> bx = as_map(b).datamap().getitem("x");
    EXPECT_NE(bx.get(), x.get());
    EXPECT_NE(as_map(bx).datamap().getitem("inner").get(), inner.get());
    EXPECT_EQ(dump(b), "{x={inner={y=1}}}");
}

TEST(MapObj, RemoveEmptyChilds) {
    // Traced: a is empty and goes, and c goes from inside b. b itself stays although it has
    // nothing left, and the vector e stays because an empty vector does not count as an empty
    // child map.
    cRef<cObj> m = map_of({{"a", map()}, {"b", map_of({{"c", map()}})}, {"d", num(1)}});
    as_map(m).datamap().mapitem("e", vec());
    as_map(m).remove_emptychilds(true);
    EXPECT_EQ(dump(m), "{b={}, d=1, e=[]}");
}

TEST(MapObj, EqualUnsorted) {
    cRef<cObj> xy = map_of({{"x", num(1)}, {"y", num(2)}});
    struct Case {
        const char* what;
        cRef<cObj> other;
        bool want;
    };
    // Equality without order needs the same keys with equal values on both sides. One entry less,
    // one different value or an object that is no map each make it false.
    const Case cases[] = {
        {"other order", map_of({{"y", num(2)}, {"x", num(1)}}), true},
        {"fewer keys", map_of({{"x", num(1)}}), false},
        {"other value", map_of({{"y", num(3)}, {"x", num(1)}}), false},
        {"string", str("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(as_map(xy).equal_unsorted(*c.other), c.want);
    }
    // The map type's own equality looks at the order.
    EXPECT_FALSE(xy->equal(*cases[0].other));
    EXPECT_TRUE(xy->equal(*map_of({{"x", num(1)}, {"y", num(2)}})));
}

TEST(MapObj, CopiesTakeTheEntries) {
    cRef<cObj> src = map_of({{"a", num(1)}});
    // Set only after the map was filled, because this flag refuses new keys. The copy below must
    // take over the entries and the flag alike.
    src->setflags(cObjBase::f_constkeys);
    cMapObj copy(as_map(src));
    EXPECT_EQ(dump(cRef<cObj>(copy)), "{a=1}");
    EXPECT_TRUE(copy.flags_of(cObjBase::f_constkeys));
    // The copy has its own entries but shares the value objects; detach is what separates those.
    EXPECT_EQ(copy.datamap().getitem("a").get(), as_map(src).datamap().getitem("a").get());

    cVectorObj v(*letters("ab"));
    EXPECT_EQ(dump(cRef<cObj>(v)), "[a, b]");
    // A set built from a vector drops repeated values and keeps the first of each, so 1, 1, 2
    // becomes [1, 2].
    cSetObj s(*vec_of({num(1), num(1), num(2)}));
    EXPECT_EQ(dump(cRef<cObj>(s)), "[1, 2]");
}

// ---------------------------------------------------------------------------------------------
// Vectors and slices

TEST(VectorObj, Erase) {
    struct Case {
        int from, count;
        const char* want;
    };
    // The range is clipped to the vector, and erase returns true even if nothing is left of it.
    // {-1, 2} covers the positions -1 and 0, so only A goes; {3, 5} takes just D. A negative count
    // erases nothing. With INT_MAX twice, from + count would not fit an int, so the bounds must be
    // worked out without that sum.
    const Case cases[] = {
        {1, 2, "[A, D]"}, {-1, 2, "[B, C, D]"}, {3, 5, "[A, B, C]"},
        {0, 0, "[A, B, C, D]"}, {2, -1, "[A, B, C, D]"}, {INT_MAX, INT_MAX, "[A, B, C, D]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "," + std::to_string(c.count));
        cRef<cObj> v = letters("ABCD");
        EXPECT_TRUE(as_vec(v).erase(c.from, c.count));
        EXPECT_EQ(dump(v), c.want);
    }
}

TEST(VectorObj, Setslice) {
    struct Case {
        const char* src;
        int from, count;
        bool ok;
        const char* want;
    };
    // The range is cut out and the source put in its place, whatever the two lengths are. A start
    // equal to the size appends, while a start beyond it, 5 for four values, fails and leaves the
    // vector alone. {-1, 2} covers only A after clipping, so X and Y take its place. An empty
    // source just erases.
    const Case cases[] = {
        {"XY", 1, 2, true, "[A, X, Y, D]"},
        {"X", 4, 0, true, "[A, B, C, D, X]"},
        {"X", 5, 1, false, "[A, B, C, D]"},
        {"XY", -1, 2, true, "[X, Y, B, C, D]"},
        {"", 0, 4, true, "[]"},
        {"X", INT_MAX, INT_MAX, false, "[A, B, C, D]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.src) + " at " + std::to_string(c.from));
        cRef<cObj> v = letters("ABCD");
        EXPECT_EQ(as_vec(v).setslice(*letters(c.src), c.from, c.count), c.ok);
        EXPECT_EQ(dump(v), c.want);
    }
}

TEST(VectorObj, SetsliceTakesOnlyTheEntryType) {
    cRef<cObj> v = vec_of({num(1), num(2)});
    // The entry type is set after filling and must fit what is already there, since later stores
    // are checked against it.
    as_vec(v).set_entrytype(&cat::type_int());
    // Values of another type are skipped and do not make the call fail. Of x, 7, y only the 7
    // passes, and it replaces the one value in the range.
    EXPECT_TRUE(as_vec(v).setslice(*vec_of({str("x"), num(7), str("y")}), 0, 1));
    EXPECT_EQ(dump(v), "[7, 2]");
    // Its own values, taken before the range goes.
    EXPECT_TRUE(as_vec(v).setslice(*v, 2, 0));
    EXPECT_EQ(dump(v), "[7, 2, 7, 2]");
}

TEST(VectorObj, Getslice) {
    cRef<cObj> v = letters("ABCD");
    cRef<cObj> s = v->getslice(1, 2, nullptr);
    EXPECT_EQ(dump(s), "[B, C]");
    EXPECT_TRUE(s->is_vector());
    // A slice is a new vector, but its values are the same objects as in the source.
    EXPECT_EQ(as_map(s).datamap().getitem(0).get(), as_map(v).datamap().getitem(1).get());
    // Positions -1 and 0 are asked for and only 0 exists, so the result is [A] and not two values.
    EXPECT_EQ(dump(v->getslice(-1, 2, nullptr)), "[A]");
    EXPECT_EQ(dump(v->getslice(3, 0, nullptr)), "[]");
    // The type works as a filter on the range: positions 1 and 2 hold "a" and 2, and only the int
    // is taken. The result can thus be shorter than the count.
    EXPECT_EQ(dump(vec_of({num(1), str("a"), num(2)})->getslice(1, 2, &cat::type_int())), "[2]");
    // An object without elements answers with an empty vector, so callers need not ask for the
    // type first.
    EXPECT_EQ(dump(num(5)->getslice(0, 3, nullptr)), "[]");
}

// ---------------------------------------------------------------------------------------------
// Storing: the checks and their reports

TEST(ContainerSetattr, VectorIndexes) {
    struct Case {
        cRef<cObj> key;
        cRef<cObj> value;
        bool ok;
        const char* want;
        const char* report;
    };
    // For three values the indexes 0 to 2 replace, 3 appends, and 4 or -1 is out of range. A null
    // value deletes the entry and the later ones move up, so [A, B, C] becomes [A, C]. The report
    // names the key as text, which also covers a key that is no int.
    const Case cases[] = {
        {num(3), str("D"), true, "[A, B, C, D]", ""},
        {num(1), str("X"), true, "[A, X, C]", ""},
        {num(1), cRef<cObj>(), true, "[A, C]", ""},
        {num(4), str("D"), false, "[A, B, C]",
         "Setattr in object type 'vector', key '4':   Key is OUT OF RANGE"},
        {num(-1), str("D"), false, "[A, B, C]",
         "Setattr in object type 'vector', key '-1':   Key is OUT OF RANGE"},
        {str("k"), str("D"), false, "[A, B, C]",
         "Setattr in object type 'vector', key 'k':   Key of vector or set must be 'int'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        cRef<cObj> v = letters("ABC");
        ErrorLog log;
        EXPECT_EQ(v->setattr(c.key, c.value), c.ok);
        EXPECT_EQ(dump(v), c.want);
        EXPECT_EQ(log.last(), c.report);
        // An empty report stands for a store that must succeed, and then the log may not hold a
        // code either.
        EXPECT_EQ(log.last_code(), *c.report ? 0x40020000u : 0u);
    }
}

TEST(ContainerSetattr, ConstKeys) {
    const char* offended = "  Flag of const key set offended";
    cRef<cObj> v = letters("ABC");
    v->setflags(cObjBase::f_constkeys);
    // One log spans both halves of the test. The sizes checked below, 2 and then 4, therefore also
    // prove that the accepted stores reported nothing.
    ErrorLog log;
    EXPECT_TRUE(v->setattr(num(0), str("X")));
    // Index 3 would be an append to three values, which is a new key. Replacing the value at index
    // 0 was fine, as the set of keys stays the same.
    EXPECT_FALSE(v->setattr(num(3), str("D")));
    EXPECT_EQ(log.last(), std::string("Setattr in object type 'vector', key '3': ") + offended);
    EXPECT_FALSE(v->setattr(num(1), cRef<cObj>()));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(dump(v), "[X, B, C]");

    cRef<cObj> m = map_of({{"a", num(1)}});
    m->setflags(cObjBase::f_constkeys);
    EXPECT_TRUE(m->setattr(str("a"), num(2)));
    EXPECT_FALSE(m->setattr(str("b"), num(3)));
    EXPECT_EQ(log.last(), std::string("Setattr in object type 'map', key 'b': ") + offended);
    // Deleting changes the set of keys too, so it is refused like adding.
    EXPECT_FALSE(m->setattr(str("a"), cRef<cObj>()));
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(dump(m), "{a=2}");

    // A handler that accepts the error turns the refusal into success; nothing changes.
    ErrorLog accept(true);
    EXPECT_TRUE(m->setattr(str("a"), cRef<cObj>()));
    EXPECT_EQ(dump(m), "{a=2}");
}

TEST(ContainerSetattr, Cycles) {
    const std::string cycle = " Trial to establish cRef in cycle";
    cRef<cObj> v = vec_of({num(1)});
    cRef<cObj> m = map_of({{"v", v}});
    // The chain is outer, then m, then v. Putting m into v closes a loop over one step and putting
    // outer into v a loop over two, so the check has to search the new value in depth and not just
    // compare it with the target.
    cRef<cObj> outer = map_of({{"m", m}});
    ErrorLog log;
    EXPECT_FALSE(v->setattr(num(0), m));
    EXPECT_EQ(log.last(), "Setattr in object type 'vector', key '0': " + cycle);
    EXPECT_FALSE(v->setattr(num(1), outer));
    EXPECT_EQ(dump(v), "[1]");
    // The shortest loop: the map as its own value.
    EXPECT_FALSE(m->setattr(str("self"), m));
    EXPECT_EQ(log.last(), "Setattr in object type 'map', key 'self': " + cycle);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(dump(outer), "{m={v=[1]}}");
    // The same value in two places is no cycle.
    EXPECT_TRUE(outer->setattr(str("again"), v));
}

// Every way in which a vector or set takes a value checks for cycles as setattr does: a
// container that held itself would never be freed and could not be written.
TEST(ContainerSetattr, AppendsAndSlicesRefuseCycles) {
    using Op = bool (*)(const cRef<cObj>& child, const cRef<cObj>& parent);
    struct Case {
        const char* name;
        bool set;          // the child [1] is a set, else a vector; the parent is [child]
        Op run;
        const char* want;  // the child afterwards
        const char* key;   // the index in the report
    };
    // The lambdas capture nothing, so they convert to the plain function pointer Op. add, assign,
    // attrcopy and setslice take the values of the parent, and its only value is the child, so
    // these would put the child into itself. The reported index is where the value would have
    // gone: 1 behind the existing value, 0 in the set that was emptied first, and 0 for the slice
    // that starts there.
    const Case cases[] = {
        {"append itself", false, [](const cRef<cObj>& c, const cRef<cObj>&) { return c->append(c); },
         "[1]", "1"},
        {"append itself to a set", true,
         [](const cRef<cObj>& c, const cRef<cObj>&) { return c->append(c); }, "[1]", "1"},
        {"append the parent", false,
         [](const cRef<cObj>& c, const cRef<cObj>& p) { return c->append(p); }, "[1]", "1"},
        {"add the parent", false, [](const cRef<cObj>& c, const cRef<cObj>& p) { return c->add(*p); },
         "[1]", "1"},
        // A set's assign empties it first.
        {"assign the parent to a set", true,
         [](const cRef<cObj>& c, const cRef<cObj>& p) { return c->assign(*p); }, "[]", "0"},
        {"merge the parent", false,
         [](const cRef<cObj>& c, const cRef<cObj>& p) { return c->attrcopy(*p, "-xx"); }, "[1]",
         "1"},
        {"slice of the parent", false,
         [](const cRef<cObj>& c, const cRef<cObj>& p) {
             return static_cast<cVectorObj&>(*c).setslice(*p, 0, 0);
         },
         "[1]", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRef<cObj> child = c.set ? cRef<cObj>(new cSetObj) : vec();
        child->append(num(1));
        cRef<cObj> parent = vec_of({child});
        ErrorLog log;
        // The result is not looked at; the contents and the single report decide the case.
        c.run(child, parent);
        EXPECT_EQ(dump(child), c.want);
        // Asserted, because the checks that follow read the last report. Exactly one also shows
        // that a refusal is not reported again by an outer call.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log.last_code(), 0x40020000u);
        EXPECT_EQ(log.last(), std::string("Setattr in object type '") + (c.set ? "set" : "vector") +
                                  "', key '" + c.key + "':  Trial to establish cRef in cycle");
    }
}

TEST(ContainerSetattr, EntryTypeRefusesSilently) {
    cRef<cObj> m = map();
    as_map(m).set_entrytype(&cat::type_int());
    ErrorLog log;
    // A value of the wrong type gives false without a report, unlike the refusals above. A caller
    // that ignores the result learns nothing of it.
    EXPECT_FALSE(m->setattr(str("a"), str("x")));
    EXPECT_TRUE(m->setattr(str("a"), num(1)));
    // Null means delete and is no value, so the entry type does not stand in its way.
    EXPECT_TRUE(m->setattr(str("a"), cRef<cObj>()));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(dump(m), "{}");
}

TEST(SetObj, DistinctValues) {
    cRef<cObj> s = set_of({num(1), str("a")});
    EXPECT_FALSE(s->append(num(1)));
    // The set is [1, a], and "a" is to replace the 1 at index 0 although it already sits at index
    // 1. The call counts as done, but nothing changes, since the set would otherwise hold "a"
    // twice.
    EXPECT_TRUE(s->setattr(num(0), str("a")));
    EXPECT_EQ(dump(s), "[1, a]");
    // Duplicates are skipped one by one and do not make add fail, whereas append of a single
    // duplicate returned false.
    EXPECT_TRUE(s->add(*vec_of({num(2), num(1), num(2), str("b")})));
    EXPECT_EQ(dump(s), "[1, a, 2, b]");
    EXPECT_TRUE(s->equal(*set_of({str("b"), num(2), str("a"), num(1)})));
    EXPECT_FALSE(s->equal(*set_of({str("b"), num(2), str("a"), num(3)})));
    // Assigning a set to itself must keep its values even though assign empties the target before
    // it fills it.
    EXPECT_TRUE(s->assign(*s));
    EXPECT_EQ(dump(s), "[1, a, 2, b]");
    EXPECT_TRUE(s->assign(*vec_of({num(5), num(5)})));
    EXPECT_EQ(dump(s), "[5]");
}

TEST(ContainerMethods, AddAndAssign) {
    cRef<cObj> m = map_of({{"a", num(1)}});
    // A string has no entries to give, and add still returns true and leaves the map as it was.
    EXPECT_TRUE(m->add(*str("x")));
    // add only brings in missing keys: a keeps its 1 and does not become 9, while b is new.
    EXPECT_TRUE(m->add(*map_of({{"a", num(9)}, {"b", num(2)}})));
    EXPECT_EQ(dump(m), "{a=1, b=2}");
    EXPECT_TRUE(m->add(*m));
    EXPECT_EQ(dump(m), "{a=1, b=2}");

    cRef<cObj> v = letters("AB");
    // A vector has no keys to compare, so add appends each value, the second A included.
    EXPECT_TRUE(v->add(*letters("AC")));
    EXPECT_EQ(dump(v), "[A, B, A, C]");

    // assign replaces the contents as a whole: a disappears, and b takes the new value.
    EXPECT_TRUE(m->assign(*map_of({{"b", num(5)}, {"c", num(6)}})));
    EXPECT_EQ(dump(m), "{b=5, c=6}");
    EXPECT_TRUE(v->assign(*letters("XY")));
    EXPECT_EQ(dump(v), "[X, Y]");
}

TEST(ContainerMethods, AttrcopyMergesInDepth) {
    // Makes a fresh destination for each case, because attrcopy changes it. The source is only
    // read and can serve them all.
    auto dst = [] { return map_of({{"a", num(1)}, {"b", map_of({{"c", num(2)}})}}); };
    cRef<cObj> src = map_of({{"b", map_of({{"d", num(3)}})}, {"e", num(4)}});
    struct Case {
        const char* commands;
        const char* want;
    };
    // The three characters stand for keys found only in the destination, in both, and only in the
    // source. "0" in the first place drops a, but c stays inside b, since x in the second place
    // merges the nested maps. An a there takes the source's b as it is, so c is lost.
    const Case cases[] = {
        {"-xx", "{a=1, b={c=2, d=3}, e=4}"},
        {"0xx", "{b={c=2, d=3}, e=4}"},
        // The map type's default "0as" fills the question marks.
        {"?a?", "{b={d=3}, e=4}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        cRef<cObj> d = dst();
        EXPECT_TRUE(d->attrcopy(*src, c.commands));
        EXPECT_EQ(dump(d), c.want);
    }
}

TEST(ContainerMethods, EqualInOrder) {
    EXPECT_TRUE(letters("AB")->equal(*letters("AB")));
    EXPECT_FALSE(letters("AB")->equal(*letters("BA")));
    EXPECT_FALSE(letters("AB")->equal(*letters("A")));
    // Maps compare their entries in order as well; equal_unsorted is the call for the other
    // meaning.
    EXPECT_FALSE(map_of({{"x", num(1)}, {"y", num(2)}})->equal(*map_of({{"y", num(2)}, {"x", num(1)}})));
    EXPECT_FALSE(map_of({})->equal(*str("x")));
}

// ---------------------------------------------------------------------------------------------
// Registrations

TEST(ContainerTypes, MembersAndFlags) {
    struct Row {
        cTypeObj& (*type)();
        const char* wformat;
    };
    const Row rows[] = {{cat::type_map, "wc"}, {cat::type_vector, "sc"}, {cat::type_set, "sc"}};
    for (const Row& r : rows) {
        cTypeObj& t = r.type();
        SCOPED_TRACE(t.name());
        EXPECT_TRUE(t.flags_of(cObjBase::tf_container));
        EXPECT_TRUE(cat::is_equal(t.tmember("wformat"), r.wformat));
        EXPECT_TRUE(cat::is_equal(t.tmember("cpcommands"), "0as"));
        cRef<cObj> o = t.newobj();
        EXPECT_EQ(o->type_ptr(), &t);
        // The values differ on purpose: the set would drop a repeated one and the size would not
        // reach 3. The map takes values by append too, without a key from the caller.
        o->append(num(1));
        o->append(num(2));
        o->append(num(3));
        EXPECT_TRUE(cat::is_equal(o->call("size"), 3));
        EXPECT_EQ(o->call("clear").get(), cat::nil().get());
        EXPECT_TRUE(cat::is_equal(o->call("size"), 0));
    }
    // These types must not carry the container flag.
    for (cTypeObj* t : {&cat::type_iterator(), &cat::typetype_choice(), &cat::type_attspec(),
                        &cat::typetype_attlist()})
        EXPECT_FALSE(t->flags_of(cObjBase::tf_container)) << t->name();
}

TEST(ContainerTypes, GetattrInsertMakesMaps) {
    cRef<cObj> m = map_of({{"a", num(1)}});
    // An existing value comes back as it is, even if it is no map.
    EXPECT_TRUE(cat::is_equal(cTomMap::getattr_insert(m, str("a")), 1));
    // A missing key gets a new map, which is stored before it is returned, so a path can be built
    // step by step. A null key has no place to store under and gives bad().
    cRef<cObj> b = cTomMap::getattr_insert(m, str("b"));
    EXPECT_TRUE(b->is_map());
    EXPECT_EQ(as_map(m).datamap().getitem("b").get(), b.get());
    EXPECT_EQ(cTomMap::getattr_insert(m, cRef<cObj>()).get(), cat::bad().get());
}

}  // namespace
