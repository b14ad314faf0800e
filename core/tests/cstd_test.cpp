/*
 * Checks the standard types and constants of the object model and the global methods that objects
 * answer to. A table of accessors drives the registration checks, while the later tests build
 * small values with the ktest helpers and compare identity, written text or returned objects.
 * Failures of the model mostly show up as returned marker objects, so many checks ask is_bad(),
 * is_nil() or is_kill() of a result. The standard objects are shared by the whole process, which
 * is why the teardown test works in a child process.
 */
#include "core/cstd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "kerneltest.h"

using namespace ktest;

namespace {

// One expected row per standard type. The accessor is kept as a function pointer, so filling the
// table builds no type; that waits until a test calls it.
struct StdType {
    const char* name;
    cTypeObj& (*accessor)();
    bool plain;
    bool container;
};

const StdType std_types[] = {
    {"string", cat::type_string, true, false},
    {"niltype", cat::type_nil, false, false},
    {"type", cat::typetype, false, false},
    {"exe", cat::type_exe, false, false},
    {"bool", cat::type_bool, true, false},
    {"int", cat::type_int, true, false},
    {"float", cat::type_float, true, false},
    {"double", cat::type_double, true, false},
    {"map", cat::type_map, true, true},
    {"set", cat::type_set, true, true},
    {"vector", cat::type_vector, true, true},
    {"iterator", cat::type_iterator, false, false},
    {"choice", cat::typetype_choice, false, false},
    {"attspec", cat::type_attspec, false, false},
    {"attlist", cat::typetype_attlist, false, false},
};

// Ties three views of each type together: the accessor, the lookup by name and the object's own
// type() must agree on the same address, not merely on equal contents.
TEST(StdTypes, FifteenRegisteredWithTypeAsTheirType) {
    EXPECT_EQ(&cat::typetype().type(), &cat::typetype());
    for (const StdType& t : std_types) {
        SCOPED_TRACE(t.name);
        cTypeObj& type = t.accessor();
        EXPECT_EQ(type.name(), t.name);
        EXPECT_EQ(&cat::find_type(t.name), &type);
        EXPECT_EQ(&type.type(), &cat::typetype());
        EXPECT_TRUE(type.is_type());
        // flags_of() returns the masked bits, so the result is compared with 0 before it is
        // matched against the bool of the table.
        EXPECT_EQ(type.flags_of(cObjBase::tf_plain) != 0, t.plain);
        EXPECT_EQ(type.flags_of(cObjBase::tf_container) != 0, t.container);
    }
    // An unregistered name resolves to the nil type, so a caller detects a miss by comparing with
    // type_nil().
    EXPECT_EQ(&cat::find_type("unsigned"), &cat::type_nil());
    EXPECT_EQ(cat::dbase().datamap().getitem("typemap").get(), &cat::typemap());
    EXPECT_EQ(cat::dbase().datamap().getitem("gmmap").get(), &cat::gmmap());
}

TEST(StdTypes, BuiltOnceAndKept) {
    cTypeObj* first = &cat::type_int();
    // The last id handed out serves as a witness: if it stays the same across a second accessor
    // call, no new object took an id.
    std::uint32_t ids = cObjBase::ob_lstid;
    EXPECT_EQ(&cat::type_int(), first);
    EXPECT_EQ(cObjBase::ob_lstid, ids);
}

TEST(StdTypes, BootstrapTypesKeepTheFiveDefaultMembers) {
    for (cTypeObj* t : {&cat::type_nil(), &cat::typetype(), &cat::type_exe()}) {
        SCOPED_TRACE(t->name());
        std::string names;
        // Names are joined in the map's iteration order, so the comparison fixes the order of the
        // five members as well as their presence.
        for (auto n = t->tmmap().begin(); n != t->tmmap().end(); ++n)
            names += n->key_as_string() + " ";
        EXPECT_EQ(names, "create write read equal iterobj ");
    }
    EXPECT_TRUE(cat::type_exe().flags_of(cObjBase::tf_exe));
    EXPECT_TRUE(cat::gmmap().datamap().getitem("type")->is_exe());
}

TEST(StdTypes, SentinelsAndConstants) {
    // The three markers share the nil type, so type() cannot tell them apart; identity or the is_
    // predicates must.
    EXPECT_NE(cat::nil().get(), cat::bad().get());
    EXPECT_NE(cat::bad().get(), cat::badfind().get());
    for (const cRef<cObj>* s : {&cat::nil(), &cat::bad(), &cat::badfind()})
        EXPECT_EQ(&(*s)->type(), &cat::type_nil());
    EXPECT_TRUE(cat::nil()->is_nil());
    EXPECT_TRUE(cat::bad()->is_bad());
    EXPECT_TRUE(cat::badfind()->is_kill());
    EXPECT_FALSE(cat::nil()->is_bad());

    cAttrHash& constants = cat::constmap().datamap();
    EXPECT_EQ(constants.size(), 8u);
    EXPECT_EQ(constants.getitem("true").get(), cat::btrue().get());
    EXPECT_EQ(constants.getitem("nil").get(), cat::nil().get());
    // Constants are keyed without the '#' of their written form: "true" is found, "#true" gives
    // the not-found marker.
    EXPECT_TRUE(constants.getitem("#true")->is_kill());
    for (const char* k : {"REQUIRED", "IMPLIED", "FIXED"})
        EXPECT_EQ(&constants.getitem(k)->type(), &cat::type_nil()) << k;
}

TEST(StdTypes, ConstantTrueRefusesAssignment) {
    ErrorLog log;
    EXPECT_FALSE(cat::btrue()->assign(*cat::bfalse()));
    EXPECT_EQ(*cat::value_of<bool>(cat::btrue()), true);
    EXPECT_EQ(log.last_code(), 0x41400000u);
    EXPECT_EQ(log.last(), "Object is const. Method 'assign' called from type: bool");
}

// The shared constants are written with a leading '#', while a fresh boolean of the same value is
// not. Strings get quotes when they hold a space or a quote, and inner quotes are escaped.
TEST(StdTypes, WrittenForms) {
    struct Case {
        cRef<cObj> value;
        const char* want;
    };
    const Case cases[] = {
        {cat::btrue(), "#true"},
        {boolean(true), "true"},
        {cat::bfalse(), "#false"},
        {boolean(false), "false"},
        {num(5), "5"},
        {flt(1.5f), "1.50000f"},
        {dbl(1.5), "1.50000"},
        {str("abc"), "abc"},
        {str("a b"), "\"a b\""},
        {str("say \"hi\""), "\"say \\\"hi\\\"\""},
        {cat::nil(), "#nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.want);
}

// 1.5 is exact in both formats, so the mismatch comes from the type of the key and not from
// rounding.
TEST(StdTypes, FloatAndDoubleKeysCompareOnlyWithTheirOwnType) {
    cRef<cObj> f1 = flt(1.5f), f2 = flt(1.5f), d = dbl(1.5);
    EXPECT_TRUE(cat::type_float().hasheq(f1, f2));
    EXPECT_EQ(cat::type_float().hashfun(f1), cat::type_float().hashfun(f2));
    EXPECT_FALSE(cat::type_float().hasheq(f1, d));
    EXPECT_FALSE(cat::type_double().hasheq(d, f1));
    EXPECT_TRUE(cat::type_double().hasheq(d, dbl(1.5)));
}

// "size" counts characters for a string, 5 for "hello", but bytes for a number: 4 for an int, 8
// for a double.
TEST(StdTypes, ScalarMembers) {
    cRef<cObj> s = str("hello");
    EXPECT_TRUE(cat::is_equal(s->call("size"), 5));
    EXPECT_TRUE(cat::is_equal(num(1)->call("size"), 4));
    EXPECT_TRUE(cat::is_equal(dbl(1)->call("size"), 8));
    EXPECT_FALSE(cat::type_bool().method(cTypeObj::id_less));
    EXPECT_FALSE(cat::type_bool().method(cTypeObj::id_add));
    EXPECT_TRUE(cat::type_string().method(cTypeObj::id_add));
}

// The teardown runs in a child process: it ends the standard objects of the process.
TEST(StdTypesDeathTest, RebuiltAfterTeardownFreesWhatItMadeAndSparesWhatIsHeld) {
    auto cycle = [] {
        // Drops the standard objects earlier code may have built, so that the count taken next is
        // a baseline without them. The typemap() call after it builds them anew.
        cat::exit_stdtypes();
        const std::uint32_t before = cObjBase::ob_count;
        // Built again: the standard types only, and "intf" of the number formats.
        const bool fresh = cat::typemap().size() == 15 + 1;
        cRef<cObj> held_type(cat::type_int());
        cRef<cObj> held_nil = cat::nil();
        // A map is made and released between the teardowns, so anything it left behind would show
        // in the final count.
        cRef<cObj> m = map_of({{"k", str("v")}});
        m = nullptr;
        cat::exit_stdtypes();
        // What is still held survives the teardown and can be used.
        bool ok = fresh && cat::std_objects == nullptr && held_type->is_type() &&
                  static_cast<cTypeObj&>(*held_type).name() == "int" && held_nil->obid() != 0 &&
                  cObjBase::ob_count == before + 2;
        // Two held references account for the before + 2 above; releasing them must bring the
        // count back to exactly before.
        held_type = nullptr;
        held_nil = nullptr;
        ok = ok && cObjBase::ob_count == before;
        // The exit code carries the verdict to the parent, which expects 0.
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(cycle(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// Global methods

TEST(GlobalMethods, TypeNewAndFlags) {
    EXPECT_EQ(cat::call("type", num(3)).get(), &cat::type_int());
    cRef<cObj> m = cat::call("new", str("map"));
    EXPECT_TRUE(m->is_map());
    EXPECT_EQ(static_cast<cMapObj&>(*m).size(), 0);
    EXPECT_TRUE(cat::call("new", str("nosuchtype"))->is_bad());
    EXPECT_TRUE(cat::call("new", num(1))->is_bad());

    // The result is the masked bit in place, 0x400 = 1024, rather than a boolean.
    cRef<cObj> f = cat::call("flags_of", cRef<cObj>(cat::type_int()), num(0x400));
    EXPECT_TRUE(cat::is_equal(f, 1024));
    EXPECT_TRUE(cat::call("flags_of", num(1), str("x"))->is_bad());
}

// An empty reference and nil both count as an omitted count. Positions start at 0, so index 1 of
// A, B, C, D gives B, and a count of 2 gives B, C.
TEST(GlobalMethods, GetsliceDefaultsTheCountToOne) {
    cRef<cObj> v = vec_of({str("A"), str("B"), str("C"), str("D")});
    EXPECT_EQ(dump(v->call("getslice", num(1), cRef<cObj>())), "[B]");
    EXPECT_EQ(dump(v->call("getslice", num(1), cat::nil())), "[B]");
    EXPECT_EQ(dump(v->call("getslice", num(1), num(2))), "[B, C]");
    EXPECT_TRUE(v->call("getslice", str("x"), num(1))->is_bad());
}

TEST(GlobalMethods, ConstFlagAndEntryType) {
    cRef<cObj> m = map();
    // An empty argument means "set". The flag can still be cleared while the map is const, and a
    // non-boolean argument is answered with bad.
    EXPECT_FALSE(cat::is_bad(m->call("set_const_flag", cRef<cObj>())));
    EXPECT_TRUE(m->flags_of(cObjBase::f_const));
    m->call("set_const_flag", boolean(false));
    EXPECT_FALSE(m->flags_of(cObjBase::f_const));
    EXPECT_TRUE(m->call("set_const_flag", str("yes"))->is_bad());

    EXPECT_TRUE(num(1)->call("set_entrytype", str("int"))->is_bad());
    // Nil signals success here, whereas the number above, which is no container, answers bad.
    EXPECT_TRUE(m->call("set_entrytype", str("int"))->is_nil());
    EXPECT_EQ(static_cast<cMapObj&>(*m).entrytype(), &cat::type_int());
    EXPECT_TRUE(cat::is_equal(m->call("entrytype"), std::string("int")));
    // Passing badfind removes the restriction: the pointer becomes null and "entrytype" then
    // reports not found.
    EXPECT_TRUE(m->call("set_entrytype", cat::badfind())->is_nil());
    EXPECT_EQ(static_cast<cMapObj&>(*m).entrytype(), nullptr);
    EXPECT_TRUE(m->call("entrytype")->is_kill());
}

TEST(GlobalMethods, OmmapSharesTheMemberMap) {
    cRef<cObj> o = num(1);
    // No member map exists until the first member is set, so the query gives the not-found marker.
    EXPECT_TRUE(o->call("ommap")->is_kill());
    o->set_omember("note", str("x"));
    cRef<cObj> members = o->call("ommap");
    ASSERT_TRUE(members->is_map());
    // Writing through the returned map must be visible on the object itself, which a copy would
    // not allow.
    hash_of(members).mapitem("other", num(2));
    EXPECT_TRUE(cat::is_equal(o->omember("other"), 2));
}

}  // namespace
