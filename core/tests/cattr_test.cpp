/*
 * Checks attribute handles, each a container paired with a key, and the value helpers around them.
 * A handle reads and writes through to its container, so most tests change something through the
 * handle and then look at the container, often comparing object addresses to tell a shared object
 * from an equal copy. Two failure results are kept apart throughout: a kill object for a key that
 * has no entry, and a bad object where there is no usable container at all.
 */
#include "core/cattr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

TEST(Attr, AssignmentStoresTheObjectItself) {
    cRef<cObj> m = map();
    cRef<cObj> v = str("value");
    (*m)["a"] = v;
    // Reading, converting, dereferencing and the arrow all have to reach the very object that was
    // assigned, not a copy.
    EXPECT_EQ((*m)["a"].getattr().get(), v.get());
    EXPECT_EQ(cRef<cObj>((*m)["a"]).get(), v.get());
    EXPECT_EQ(&*(*m)["a"], v.get());
    EXPECT_EQ((*m)["a"]->obid(), v->obid());
}

TEST(Attr, ReadsOfMissingAndEmptyReferences) {
    cRef<cObj> m = map();
    EXPECT_TRUE(cAttr(m, "k").getattr()->is_kill());
    EXPECT_TRUE(cAttr().getattr()->is_bad());
    EXPECT_FALSE(cAttr().getattr()->is_kill());
    EXPECT_TRUE(cAttr(cat::nil(), "k").getattr()->is_bad());
    cAttr(cat::nil(), "k") = num(1);  // does nothing
    EXPECT_FALSE(cAttr().is_defined());
    // Defined refers to the handle, not to the entry: the map has no key 3, yet map and key are
    // both there.
    EXPECT_TRUE(cAttr(m, 3).is_defined());
}

TEST(Attr, CopyingAnAttributeSharesTheValue) {
    cRef<cObj> m = map();
    (*m)["a"] = str("x");
    cAttr b = (*m)["b"];
    b = (*m)["a"];
    // Assigning one handle to another moves the value across, so both keys now hold one object; b
    // still belongs to key "b".
    EXPECT_EQ((*m / "b").get(), (*m / "a").get());
    cAttr a = (*m)["a"];
    const cAttr& same = a;
    a = same;  // the same attribute: nothing happens
    EXPECT_TRUE(cat::is_equal(*m / "a", std::string("x")));
    (*m)["a"] = cRef<cObj>();
    // Assigning an empty reference took the entry out, so the key reads as missing again.
    EXPECT_TRUE((*m / "a")->is_kill());
}

TEST(Attr, Equality) {
    cRef<cObj> m = map(), n = map();
    // Keys compare by value, since these are two separate string objects, but containers compare
    // by identity: m and n are both empty and still differ. The int 1 and the string "1" are
    // different keys.
    EXPECT_TRUE(cAttr(m, str("k")) == cAttr(m, str("k")));
    EXPECT_FALSE(cAttr(m, "k") == cAttr(n, "k"));
    EXPECT_FALSE(cAttr(m, "k") == cAttr(m, "j"));
    EXPECT_TRUE(cAttr(m, cRef<cObj>()) == cAttr(m, cRef<cObj>()));
    EXPECT_TRUE(cAttr(m, 1) != cAttr(m, "1"));
}

TEST(Attr, NestedIndexing) {
    cRef<cObj> m = map();
    (*m)["outer"] = map();
    (*m)["outer"]["inner"] = num(5);
    EXPECT_TRUE(cat::is_equal((*m / "outer")->getattr(str("inner")), 5));
    // The inner lookup starts from a missing value, not from a map, and so gives bad instead of
    // kill.
    EXPECT_TRUE((*m)["none"]["inner"].getattr()->is_bad());
}

TEST(Attr, ForceType) {
    cRef<cObj> m = map();
    cAttr a(m, "k");
    EXPECT_TRUE(a.getattr()->is_kill());
    // A missing value is created with the wanted type. Asking again for the same type returns the
    // same object, while another type puts a new object in its place.
    cRef<cObj> made = a.force_type(cat::type_int());
    EXPECT_EQ(&made->type(), &cat::type_int());
    EXPECT_EQ(a.force_type(cat::type_int()).get(), made.get());
    cRef<cObj> s = a.force_type(cat::type_string());
    EXPECT_EQ(&s->type(), &cat::type_string());
    EXPECT_TRUE(a.force_type(cat::type_nil())->is_bad());
    EXPECT_TRUE(cAttr().force_type(cat::type_int())->is_bad());
}

TEST(Attr, ForceDefault) {
    cRef<cObj> m = map();
    cRef<cObj> present = num(1);
    (*m)["n"] = present;
    cAttr n(m, "n");
    // An existing value wins over the default; a missing one is filled with the default object
    // itself, not with a copy.
    EXPECT_EQ(n.force_default(num(9)).get(), present.get());
    cRef<cObj> d = num(7);
    cAttr fresh(m, "fresh");
    EXPECT_EQ(fresh.force_default(d).get(), d.get());
    EXPECT_TRUE(fresh.force_default(cat::badfind())->is_bad());
}

TEST(Attr, ForceValue) {
    cRef<cObj> m = map();
    cRef<cObj> present = num(1);
    (*m)["n"] = present;
    cAttr n(m, "n");
    // Both values are ints, so the number is written into the object already stored: everyone
    // holding `present` sees 8.
    n.force_value(num(8), false);
    EXPECT_EQ((*m / "n").get(), present.get());
    EXPECT_TRUE(cat::is_equal(present, 8));

    cRef<cObj> s = str("s");
    // The types differ, so the stored object is replaced. With false the given object itself goes
    // in; with true, as below, a copy of it does.
    n.force_value(s, false);
    EXPECT_EQ((*m / "n").get(), s.get());
    n.force_value(num(3), true);
    EXPECT_TRUE(cat::is_equal(*m / "n", 3));
    cRef<cObj> copy_source = dbl(1.5);
    n.force_value(copy_source, true);
    EXPECT_NE((*m / "n").get(), copy_source.get());
    EXPECT_EQ(text(*m / "n"), "1.50000");
}

TEST(Attr, SwapTo) {
    cRef<cObj> m = map();
    cAttr a(m, "a");
    cRef<cObj> x = num(1), y = num(2);
    // The return value is what the key held before, which is kill on the first swap.
    EXPECT_TRUE(a.swap_to(x)->is_kill());
    EXPECT_EQ(a.swap_to(y).get(), x.get());
    EXPECT_EQ(a.getattr().get(), y.get());
}

TEST(Attr, ModifierRestoresWhatItChanged) {
    cRef<cObj> m = map();
    cRef<cObj> original = str("original");
    (*m)["k"] = original;
    cAttr k(m, "k");
    {
        cObjModifier outer(k, str("outer"));
        EXPECT_TRUE(cat::is_equal(*m / "k", std::string("outer")));
        {
            // The modifiers nest like scopes: inner is destroyed first and puts back what it
            // found, the value of outer, and outer then puts back the original object.
            cObjModifier inner(k, str("inner"));
            EXPECT_TRUE(cat::is_equal(*m / "k", std::string("inner")));
        }
        EXPECT_TRUE(cat::is_equal(*m / "k", std::string("outer")));
    }
    EXPECT_EQ((*m / "k").get(), original.get());

    cAttr absent(m, "absent");
    {
        cObjModifier temp(absent, num(1));
        EXPECT_TRUE(cat::is_equal(*m / "absent", 1));
    }
    EXPECT_TRUE((*m / "absent")->is_kill());
    // Just "k" is left: the modifier removed the key that had been absent instead of leaving an
    // empty entry.
    EXPECT_EQ(static_cast<cMapObj&>(*m).size(), 1);
}

TEST(Attr, ModifierRestoresOnException) {
    cRef<cObj> m = map();
    (*m)["k"] = num(1);
    cAttr k(m, "k");
    try {
        // Leaving by exception runs the same destructor while the stack unwinds, which is what
        // restores the value.
        cObjModifier temp(k, num(2));
        throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(cat::is_equal(*m / "k", 1));
}

TEST(Attr, SaveAndUnsave) {
    cRef<cObj> m = map();
    cRef<cObj> live = num(1);
    (*m)["k"] = live;
    cRef<cObj> key = str("k");
    cAttr a(m, key);
    cMapObj saved;
    a.save(saved);
    ASSERT_EQ(saved.size(), 1);
    // Save copies key and value, so later changes to the live object cannot reach the saved state.
    EXPECT_NE(saved.datamap().first()->key.get(), key.get());
    EXPECT_NE(saved.datamap().first()->valref().get(), live.get());
    *cat::value_of<int>(live) = 50;
    // Unsave writes the saved value back into the live object, 50 becoming 1 again, so other
    // holders of that object see the old value too. The saved map keeps its entry for another use.
    a.unsave(saved);
    EXPECT_EQ((*m / "k").get(), live.get());
    EXPECT_TRUE(cat::is_equal(live, 1));
    EXPECT_EQ(saved.size(), 1);
}

TEST(Attr, InsertIntoVectors) {
    cRef<cObj> v = vec();
    // Each insertion returns a handle one place further on, so a chain keeps its order: x goes to
    // index 0 and y to 1. Inserting at an index equal to the size appends, as here into the empty
    // vector.
    cAttr(v, 0) << str("x") << str("y");
    EXPECT_EQ(dump(v), "[x, y]");
    cAttr(v, 1) << str("between");
    EXPECT_EQ(dump(v), "[x, between, y]");

    ErrorLog log;
    // The size is 3, so index 4 would leave a gap; the insertion is refused with an error and the
    // vector stays as it was.
    cAttr(v, 4) << str("far");
    EXPECT_EQ(dump(v), "[x, between, y]");
    EXPECT_EQ(log.last_code(), 0x40020000u);
    EXPECT_EQ(log.last(),
              "Setattr in object type 'vector', key '4': Inserting cAttr::operator<< in "
              "'vector' Out of Range");
    cAttr(v, "k") << str("far");
    EXPECT_EQ(log.last(),
              "Setattr in object type 'vector', key 'k': Inserting cAttr::operator<< in "
              "'vector' Out of Range");
    cAttr(map(), "k") << str("x");
    EXPECT_EQ(log.last(),
              "Setattr in object type 'map', key 'k': Inserting cAttr::operator<< is not "
              "defines in type: map");
    cAttr none = cAttr() << str("x");
    EXPECT_FALSE(none.is_defined());

    // A vector inside itself would form a cycle of references, so it is refused as well.
    cAttr(v, 0) << v;
    EXPECT_EQ(dump(v), "[x, between, y]");
    EXPECT_EQ(log.last(),
              "Setattr in object type 'vector', key '0':  Trial to establish cRef in cycle");
}

// ---------------------------------------------------------------------------------------------
// Value helpers

TEST(ValueHelpers, Conversions) {
    // Values that are no int give INT_MIN, even the string "3": nothing is converted.
    EXPECT_EQ(cat::as_index(num(3)), 3);
    EXPECT_EQ(cat::as_index(str("3")), INT_MIN);
    EXPECT_EQ(cat::as_index(cRef<cObj>()), INT_MIN);
    // as_string gives the bare characters, as_text the form the writer uses, with quotes where
    // they are needed.
    EXPECT_EQ(cat::as_string(str("a b")), "a b");
    EXPECT_EQ(cat::as_text(str("a b")), "\"a b\"");
    EXPECT_EQ(cat::as_string(cat::btrue()), "#true");
    EXPECT_EQ(cat::as_text(cat::btrue()), "#true");
    EXPECT_EQ(cat::as_string(cRef<cObj>()), "");
    EXPECT_EQ(cat::as_text(cRef<cObj>()), "");
    EXPECT_EQ(cat::as_text(num(-4)), "-4");
    EXPECT_TRUE(cat::is_equal(str("x"), std::string("x")));
    EXPECT_FALSE(cat::is_equal(num(1), std::string("1")));
    EXPECT_TRUE(cat::is_equal(num(1), 1));
    EXPECT_FALSE(cat::is_equal(str("1"), 1));
}

TEST(ValueHelpers, TypeOfKey) {
    // A key may be a type name or a type object, which comes back unchanged; other keys give bad.
    EXPECT_EQ(cat::type_of_key(str("int")).get(), &cat::type_int());
    EXPECT_TRUE(cat::type_of_key(str("no such type"))->is_bad());
    cRef<cObj> t(cat::type_map());
    EXPECT_EQ(cat::type_of_key(t).get(), t.get());
    EXPECT_TRUE(cat::type_of_key(num(1))->is_bad());
    EXPECT_TRUE(cat::type_of_key(cRef<cObj>())->is_bad());
}

TEST(ValueHelpers, Detach) {
    cRef<cObj> only = num(1);
    cObj* before = only.get();
    // With a single holder there is nothing to separate, so the object stays where it is. With two
    // holders, as below, the reference gets its own copy.
    EXPECT_TRUE(cat::detach(only, false));
    EXPECT_EQ(only.get(), before);

    cRef<cObj> shared = num(2);
    cRef<cObj> other = shared;
    EXPECT_TRUE(cat::detach(shared, false));
    EXPECT_NE(shared.get(), other.get());
    EXPECT_TRUE(cat::is_equal(shared, 2));
    EXPECT_FALSE(cat::detach(cat::nil(), false));

    cRef<cObj> inner = map_of({{"x", num(1)}});
    cRef<cObj> tree = map_of({{"in", inner}});
    cRef<cObj> holder = tree;
    // The deep form copies the nested map too, while `holder` keeps the old tree with the old
    // inner map.
    EXPECT_TRUE(cat::detach(tree, true));
    EXPECT_NE((*tree / "in").get(), inner.get());
    EXPECT_EQ((*holder / "in").get(), inner.get());
    EXPECT_EQ(dump(tree), "{in={x=1}}");
}

TEST(ValueHelpers, GlobalMembers) {
    EXPECT_TRUE(cat::gmember("type")->is_exe());
    EXPECT_TRUE(cat::gmember(str("nothing"))->is_kill());
}

}  // namespace
