/*
 * Checks the behaviour common to objects of any type: ids and the live count, constness, own
 * members, the "changed" signal, cloning, attrcopy, ownership and writing. A call such as assign
 * runs the type's method unless the object has an own member of that name, and own members sit in
 * a map that exists only while it is needed. Stores into that map emit "changed" if the signal was
 * made. Refusals go to the innermost ErrorLog, and one built with true accepts the error, which
 * changes the outcome.
 */
#include "core/cobj.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

struct Counter {
    int calls = 0;
    void hit() { ++calls; }
};

// A bare object of whatever type the test hands in, used with types made on the spot. The type
// must outlive it, so it is declared first.
class Plain : public cObj {
public:
    explicit Plain(cTypeObj& t) : cObj(&t) {}
};

TEST(Obj, IdsAndLiveCount) {
    cat::type_nil();  // the standard objects exist before counting
    std::uint32_t live = cObjBase::ob_count;
    std::uint32_t last = cObjBase::ob_lstid;
    {
        // The three are made in this order, so their ids follow the last one given out without a
        // gap.
        cRef<cObj> a(new cObj), b(new cObj), c(new cObj);
        EXPECT_EQ(a->obid(), last + 1);
        EXPECT_EQ(c->obid(), last + 3);
        EXPECT_EQ(cObjBase::ob_count, live + 3);
        // The id 0 takes an object out of the live count. Doing it twice must not count twice,
        // which is why the total stays at live + 2.
        b->obid(0);
        EXPECT_EQ(cObjBase::ob_count, live + 2);
        b->obid(0);
        EXPECT_EQ(cObjBase::ob_count, live + 2);
        b->obid(77);  // an id given back counts again
        EXPECT_EQ(cObjBase::ob_count, live + 3);
        // Swapping one valid id for another leaves the count alone, even though two objects now
        // bear the same id.
        a->obid(c->obid());
        EXPECT_EQ(cObjBase::ob_count, live + 3);
    }
    EXPECT_EQ(cObjBase::ob_count, live);
}

TEST(Obj, AssignWithNilAndConst) {
    cRef<cObj> i = num(3);
    // Assigning nil succeeds and leaves the value as it is. The other way round, nil as the target
    // refuses.
    EXPECT_TRUE(i->assign(*cat::nil()));
    EXPECT_TRUE(cat::is_equal(i, 3));
    EXPECT_FALSE(cat::nil()->assign(*i));

    i->setflags(cObjBase::f_const);
    {
        ErrorLog log;
        EXPECT_FALSE(i->assign(*num(4)));
        EXPECT_EQ(log.last(), "Object is const. Method 'assign' called from type: int");
        EXPECT_FALSE(i->add(*num(4)));
        EXPECT_EQ(log.last(), "Object is const. Method 'add' called from type: int");
        EXPECT_EQ(log.last_code(), 0x41400000u);
    }
    EXPECT_TRUE(cat::is_equal(i, 3));
    ErrorLog accepting(true);
    // The accepting handler lets the assignment go on, so the const object does change to 4. With
    // constant keys, by contrast, an accepted error changes nothing.
    EXPECT_TRUE(i->assign(*num(4)));
    EXPECT_TRUE(cat::is_equal(i, 4));
}

TEST(Obj, EqualNeedsTheSameType) {
    EXPECT_TRUE(num(3)->equal(*num(3)));
    // Both hold 3, but an int never equals a double, as the types are compared first.
    EXPECT_FALSE(num(3)->equal(*dbl(3)));
    EXPECT_TRUE(*str("a") == *str("a"));
    EXPECT_TRUE(*str("a") != *str("b"));
}

TEST(Obj, MemberMapComesAndGoes) {
    cRef<cObj> o = num(1);
    // Storing badfind() means removal, and the member was never there. That counts as success and
    // must not make an empty member map.
    EXPECT_TRUE(o->set_omember("x", cat::badfind()));
    EXPECT_FALSE(o->has_ommap());
    EXPECT_TRUE(o->set_omember("x", str("v")));
    EXPECT_TRUE(o->has_ommap());
    EXPECT_TRUE(cat::is_equal(o->omember("x"), std::string("v")));
    EXPECT_TRUE(o->set_omember("x", cRef<cObj>()));
    // With its last member gone the map itself is given up.
    EXPECT_FALSE(o->has_ommap());
    EXPECT_TRUE(o->omember("x")->is_kill());
    EXPECT_FALSE(o->flags_of(cObjBase::f_ownmethods));
}

TEST(Obj, GmemberLooksAtOwnTypeAndGlobalMembers) {
    cRef<cObj> m = map();
    // The search goes from the object's own members to those of its type and then to the global
    // ones, and the first hit wins. An int type has no cpcommands, so there the global value
    // appears.
    EXPECT_TRUE(cat::is_equal(m->gmember("cpcommands"), std::string("0as")));  // the type's
    m->set_omember("cpcommands", str("own"));
    EXPECT_TRUE(cat::is_equal(m->gmember("cpcommands"), std::string("own")));
    EXPECT_TRUE(cat::is_equal(num(1)->gmember("cpcommands"), std::string("-a-")));  // global
    EXPECT_TRUE(num(1)->gmember("nothing")->is_kill());

    cRef<cObj> o = num(1);
    // The underscore variant makes a missing member with nil and returns the place itself. The
    // assignment below therefore creates an own member.
    cRef<cObj>& slot = o->gmember_("fresh");
    EXPECT_TRUE(slot->is_nil());
    slot = str("set through the slot");
    EXPECT_TRUE(cat::is_equal(o->omember("fresh"), std::string("set through the slot")));
}

TEST(Obj, ReplacingTheMemberMap) {
    cRef<cObj> o = num(1);
    Counter counter;
    cSlot<Counter> slot(&counter, &Counter::hit);
    o->force_changed_signal()->connect(slot);

    cRef<cAttrHash> members(new cAttrHash);
    // The signal object moves into the new map, so the connected slot goes on working and sees the
    // replacement as one call.
    members->mapitem("changed", o->omember("changed"));
    members->mapitem("x", num(5));
    o->ommap(members);
    EXPECT_EQ(&o->ommap(), members.get());
    EXPECT_EQ(members->father(), o.get());
    EXPECT_TRUE(cat::is_equal(o->omember("x"), 5));
    EXPECT_EQ(counter.calls, 1);

    cMapObj shared;
    shared.datamap().mapitem("changed", o->omember("changed"));
    o->ommap(shared);
    EXPECT_EQ(&o->ommap(), &shared.datamap());
    // The map belongs to `shared`, so `shared` remains its father. A map passed alone gets the
    // object as father, as checked above.
    EXPECT_EQ(shared.datamap().father(), &shared);
    EXPECT_TRUE(o->omember("x")->is_kill());
    EXPECT_EQ(counter.calls, 2);
    o->changed_signal()->disconnect(slot, true);
    // `shared` was declared after o and ends before it, so o gives up the map here.
    o->ommap(cRef<cAttrHash>());
    EXPECT_FALSE(o->has_ommap());
}

// A member map that someone else holds outlives the object: it no longer names it as
// father, so storing an executable into it later validates against no object.
TEST(Obj, MemberMapOutlivingItsObjectForgetsIt) {
    cRef<cObj> members;
    cRef<cAttrHash> replaced(new cAttrHash);
    {
        cRef<cObj> o = num(1);
        o->ommap(replaced);
        // Replacing the map has to clear the father of the old one, which the test still holds.
        o->ommap(cRef<cAttrHash>(new cAttrHash));
        EXPECT_EQ(replaced->father(), nullptr);
        o->set_omember("note", str("x"));
        // Taken through the callable member, this reference keeps the member map alive beyond the
        // block in which o ends.
        members = o->call("ommap");
    }
    cAttrHash& h = hash_of(members);
    EXPECT_EQ(h.father(), nullptr);
    EXPECT_TRUE(members->setattr(str("getattr"), cat::exe_member(&cTomMap::getattr)));
    // The two entries are note and the getattr stored just now.
    EXPECT_EQ(h.size(), 2u);
}

TEST(Obj, ForceOmember) {
    cRef<cObj> o = num(1);
    cRef<cObj> first = o->force_omember("m", cat::type_map());
    EXPECT_TRUE(first->is_map());
    EXPECT_EQ(o->force_omember("m", cat::type_map()).get(), first.get());
    // An object of the nil type can't be made as a member, so the answer is bad().
    EXPECT_TRUE(o->force_omember("m", cat::type_nil())->is_bad());

    cRef<cObj> other = map();
    EXPECT_EQ(o->force_omember("m", other).get(), first.get());  // same type: kept
    cRef<cObj> s = str("s");
    EXPECT_EQ(o->force_omember("m", s).get(), s.get());  // other type: v itself
    EXPECT_TRUE(o->force_omember("m", cat::badfind())->is_bad());
}

// ---------------------------------------------------------------------------------------------
// The "changed" signal

TEST(Obj, ChangedSignalOnDemand) {
    cRef<cObj> o = map();
    EXPECT_EQ(o->changed_signal(), nullptr);
    EXPECT_FALSE(o->has_ommap());
    o->changed();  // nothing to emit

    // Made on first demand and stored as the member "changed", so later calls find the same
    // signal. Being executable, it also sets f_ownmethods.
    cSignal* s = o->force_changed_signal();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(o->force_changed_signal(), s);
    EXPECT_EQ(o->changed_signal(), s);
    EXPECT_TRUE(o->flags_of(cObjBase::f_ownmethods));

    Counter counter;
    cSlot<Counter> slot(&counter, &Counter::hit);
    s->connect(slot);
    o->changed();
    o->set_omember("other", num(1));
    o->set_omember("other", cRef<cObj>());
    // One call by changed(), one for the store and one for the removal.
    EXPECT_EQ(counter.calls, 3);
    EXPECT_TRUE(o->call("changed")->is_nil());  // calling the member emits it as well
    EXPECT_EQ(counter.calls, 4);
    s->disconnect(slot, true);
}

TEST(Obj, ExecutableMembersMustBeMemberFunctions) {
    cRef<cObj> o = num(1);
    cExeFn1 f = [](cRef<cObj>) { return cat::nil(); };
    {
        ErrorLog log;
        // A global function has no object to work on, so it is refused as a member, and no empty
        // member map may stay behind.
        EXPECT_FALSE(o->set_omember("g", cRef<cObj>(new cExeGlobal(f))));
        EXPECT_EQ(log.last_code(), 0x44000000u);
        EXPECT_EQ(log.last(),
                  "Attr value, type 'int': Inserted executable, key 'g', must be cExeMember");
        EXPECT_FALSE(o->has_ommap());
    }
    ErrorLog accepting(true);
    // Accepting the error turns the result into true, but the member is still not stored.
    EXPECT_TRUE(o->set_omember("g", cRef<cObj>(new cExeGlobal(f))));
    EXPECT_FALSE(o->has_ommap());
}

// ---------------------------------------------------------------------------------------------
// Own members replace the type's methods

int own_assigns = 0;
// Adds 100 so that the value shows which method ran: assigning 5 gives 105 here and 5 with the
// type's own method. The counter shows that b was not affected.
bool own_assign(cObj& self, cRef<cObj>& src) {
    ++own_assigns;
    *cat::value_of<int>(self) = 100 + cat::as_index(src);
    return true;
}

cRef<cObj> own_getattr(cRef<cObj>, cRef<cObj> key) {
    return cat::make_valobj("own " + cat::as_string(key));
}

TEST(Obj, OwnMemberOverridesTheTypesMethod) {
    cRef<cObj> a = num(1), b = num(1);
    ASSERT_TRUE(a->set_omember("assign", cat::exe_member(&own_assign)));
    EXPECT_TRUE(a->flags_of(cObjBase::f_ownmethods));
    own_assigns = 0;
    EXPECT_TRUE(a->assign(*num(5)));
    EXPECT_TRUE(b->assign(*num(5)));
    EXPECT_EQ(own_assigns, 1);
    EXPECT_TRUE(cat::is_equal(a, 105));
    EXPECT_TRUE(cat::is_equal(b, 5));

    ASSERT_TRUE(a->set_omember("getattr", cat::exe_member(&own_getattr)));
    // The operator / reads through getattr, so it reaches the own member as well.
    EXPECT_TRUE(cat::is_equal(*a / "k", std::string("own k")));

    // The member's removal leaves the flag; the type's method runs again.
    a->set_omember("assign", cRef<cObj>());
    EXPECT_TRUE(a->flags_of(cObjBase::f_ownmethods));
    EXPECT_TRUE(a->assign(*num(6)));
    EXPECT_TRUE(cat::is_equal(a, 6));

    // A member under the name that is not executable: no object to call, false.
    a->set_omember("assign", str("not callable"));
    EXPECT_FALSE(a->assign(*num(7)));
    EXPECT_TRUE(cat::is_equal(a, 6));
}

TEST(Obj, OwnMemberWithABadPrototypeIsRefused) {
    cRef<cObj> a = num(1);
    cExeFn1 wrong = [](cRef<cObj>) { return cat::nil(); };
    // The name "assign" demands the prototype of that method. A mismatch throws before anything is
    // stored, so the object keeps no member map.
    EXPECT_THROW(a->set_omember("assign", cat::exe_member(wrong)), cErr);
    EXPECT_FALSE(a->has_ommap());
}

// ---------------------------------------------------------------------------------------------
// Copies

cRef<cObj> throwing_newobj(cRef<cObj>) { throw std::runtime_error("no objects today"); }

TEST(Obj, CloneAndItsExceptions) {
    cRef<cObj> s = str("text");
    cRef<cObj> c = s->clone(false);
    EXPECT_NE(c.get(), s.get());
    EXPECT_TRUE(s->equal(*c));

    cTypeObj t("throwing", nullptr);
    t.set_tmember("newobj", cat::exe_member(&throwing_newobj));
    Plain p(t);
    // With false an exception from newobj ends inside clone and becomes bad(); with true it
    // reaches the caller.
    EXPECT_TRUE(p.clone(false)->is_bad());
    EXPECT_THROW(p.clone(true), std::runtime_error);
}

TEST(Obj, Copyitem) {
    cRef<cObj> m = map();
    cRef<cObj> v = num(3);
    EXPECT_TRUE(m->copyitem(str("k"), v, true));
    cRef<cObj> stored = *m / "k";
    EXPECT_NE(stored.get(), v.get());
    EXPECT_TRUE(cat::is_equal(stored, 3));
    // The key already holds an int, so 4 is assigned into that object and no new one is stored.
    // Others who hold the stored object see the change.
    EXPECT_TRUE(m->copyitem(str("k"), num(4), true));
    EXPECT_EQ((*m / "k").get(), stored.get());
    EXPECT_TRUE(cat::is_equal(stored, 4));
    // With false the object itself is stored and is shared with the caller from then on.
    EXPECT_TRUE(m->copyitem(str("j"), v, false));
    EXPECT_EQ((*m / "j").get(), v.get());
    EXPECT_FALSE(m->copyitem(str("n"), cat::bad(), false));
    EXPECT_FALSE(cat::nil()->copyitem(str("n"), v, false));
}

TEST(Obj, GetattrForce) {
    cRef<cObj> m = map();
    // Without the second argument set, a missing key is only reported as a kill object and the map
    // stays unchanged.
    EXPECT_TRUE(m->getattr_force(str("a"), false)->is_kill());
    cRef<cObj> made = m->getattr_force(str("a"), true);
    EXPECT_TRUE(made->is_map());
    EXPECT_EQ((*m / "a").get(), made.get());
    EXPECT_EQ(m->getattr_force(str("a"), true).get(), made.get());
}

TEST(Obj, AttrcopyCommands) {
    struct Case {
        const char* commands;
        const char* want;
    };
    // In "-s-" the last place is "-", so e is not added, while b takes the source's contents. In
    // "--x" the middle place protects b, and only e comes in. The empty text changes nothing.
    const Case cases[] = {
        {"-xx", "{a=1, b={c=2, d=3}, e=4}"},
        {"0xx", "{b={c=2, d=3}, e=4}"},
        {"?a?", "{b={d=3}, e=4}"},  // the map type's default "0as"
        {"-s-", "{a=1, b={d=3}}"},
        {"--x", "{a=1, b={c=2}, e=4}"},
        {"", "{a=1, b={c=2}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        cRef<cObj> dst = map_of({{"a", num(1)}, {"b", map_of({{"c", num(2)}})}});
        cRef<cObj> src = map_of({{"b", map_of({{"d", num(3)}})}, {"e", num(4)}});
        EXPECT_TRUE(dst->attrcopy(*src, c.commands));
        EXPECT_EQ(dump(dst), c.want);
    }
}

TEST(Obj, AttrcopyTakesTheGlobalDefaultCommands) {
    // Without the map type's own default, "-a-" of the global members fills the blanks.
    cTypeModifier no_type_default(cat::type_map(), "cpcommands", cat::badfind());
    cRef<cObj> dst = map_of({{"a", num(1)}, {"b", map_of({{"c", num(2)}})}});
    cRef<cObj> src = map_of({{"b", map_of({{"d", num(3)}})}, {"e", num(4)}});
    // Both blanks become "-" now: a stays, e is not added, and b is taken from the source.
    EXPECT_TRUE(dst->attrcopy(*src, "?a?"));
    EXPECT_EQ(dump(dst), "{a=1, b={d=3}}");
}

TEST(Obj, AttrcopyIntoAVectorAppends) {
    cRef<cObj> dst = vec_of({str("A"), str("B")});
    cRef<cObj> src = vec_of({str("X"), str("Y"), str("Z")});
    // Indexes are not treated as common keys: X does not replace A, the values are put behind the
    // existing ones.
    EXPECT_TRUE(dst->attrcopy(*src, "-xx"));
    EXPECT_EQ(dump(dst), "[A, B, X, Y, Z]");

    cRef<cObj> cut = vec_of({str("A"), str("B"), str("C")});
    // "0" clears the old values first, so only X is left.
    EXPECT_TRUE(cut->attrcopy(*vec_of({str("X")}), "0a-"));
    EXPECT_EQ(dump(cut), "[X]");
}

TEST(Obj, AttrcopyFromAnObjectWithoutIterator) {
    cRef<cObj> dst = map_of({{"a", num(1)}});
    // An int offers nothing to iterate over, so the call fails before the destination is touched.
    EXPECT_FALSE(dst->attrcopy(*num(5), "-xx"));
    EXPECT_EQ(dump(dst), "{a=1}");
}

// ---------------------------------------------------------------------------------------------
// Ownership, iteration, writing

TEST(Obj, IsOwnerOfEndsOnCycles) {
    cRef<cObj> leaf = str("leaf");
    cRef<cObj> inner = map_of({{"leaf", leaf}});
    cRef<cObj> outer = map_of({{"inner", inner}, {"n", num(1)}});
    // Ownership is followed through the levels: outer holds leaf by way of inner. An object does
    // not own itself unless a cycle leads back to it.
    EXPECT_TRUE(outer->is_owner_of(*leaf));
    EXPECT_TRUE(outer->is_owner_of(*inner));
    EXPECT_FALSE(inner->is_owner_of(*outer));
    EXPECT_FALSE(leaf->is_owner_of(*leaf));

    // A cycle that bypassed the checks of the container methods.
    hash_of(inner).mapitem("back", outer);
    cRef<cObj> stranger = str("elsewhere");
    // The stranger is nowhere in the loop, so the search visits everything and must still come to
    // an end.
    EXPECT_FALSE(outer->is_owner_of(*stranger));
    EXPECT_TRUE(inner->is_owner_of(*outer));
    EXPECT_TRUE(inner->is_owner_of(*inner));
    hash_of(inner).delitem("back");  // break the cycle so both maps can go
}

TEST(Obj, BeginAndEnd) {
    cRef<cObj> m = map_of({{"a", num(1)}, {"b", num(2)}});
    std::string keys;
    for (cIterObj it = m->begin(); it != m->end(); ++it)
        keys += it.key_as_string();
    EXPECT_EQ(keys, "ab");
    // A type without an iterator gives an invalid one, equal to any other invalid one, so a loop
    // over an int simply runs zero times.
    EXPECT_FALSE(num(1)->begin().valid());
    EXPECT_TRUE(num(1)->begin() == num(2)->end());
}

TEST(Obj, WriteobjAndWritable) {
    EXPECT_EQ(text(cat::btrue()), "#true");
    EXPECT_EQ(text(num(5)), "5");
    cTypeObj t("opaque", nullptr);
    Plain p(t);
    EXPECT_FALSE(p.is_writable());
    // A type that can't write its value leaves a comment with id and reference count. The cRef
    // made for this call is one of the two references.
    EXPECT_EQ(text(cRef<cObj>(p)), "opaque(/* id=" + std::to_string(p.obid()) + ", refs=2 */)");
    EXPECT_TRUE(num(5)->is_writable());
    EXPECT_TRUE(cat::nil()->is_writable());
    EXPECT_FALSE(cRef<cObj>(new cObj)->is_writable());
}

TEST(Obj, GetsliceOfAVector) {
    cRef<cObj> v = vec_of({str("A"), str("B"), num(3), str("D")});
    EXPECT_EQ(dump(v->getslice(1, 2, nullptr)), "[B, 3]");
    EXPECT_EQ(dump(v->getslice(-1, 2, nullptr)), "[A]");
    EXPECT_EQ(dump(v->getslice(0, 4, &cat::type_string())), "[A, B, D]");
    // A start of 2 plus INT_MAX would not fit an int, so the count has to be clipped to the two
    // values that are left.
    EXPECT_EQ(dump(v->getslice(2, INT_MAX, nullptr)), "[3, D]");
    EXPECT_EQ(dump(v->getslice(3, -2, nullptr)), "[]");
    EXPECT_EQ((*v->getslice(1, 1, nullptr) / 0).get(), (*v / 1).get());
}

}  // namespace
