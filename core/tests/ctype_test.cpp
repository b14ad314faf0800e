/*
 * Checks how a type object finds and runs the methods stored in its member table, and how the
 * registry finds types by name. Point is the full example, built from free functions that
 * point_init puts into the table; type objects made with a null initializer show what a type has
 * before anything is added. The registry and the error handler are shared by the whole process, so
 * a test that registers a type without a token deletes the name again, and the one that changes
 * the throw mask puts it back.
 */
#include "core/ctype.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/crepo.h"
#include "core/cstd.h"
#include "kerneltest.h"
#include "outsink.h"

using namespace ktest;

namespace {

// A value type of the tests: a point whose coordinates are its attributes "x" and "y".
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Declared ahead because cTypeOf calls it, while its definition needs point_init and the handlers
// that follow.
cTypeObj& point_type();
// The pointer only selects the overload and is never read. Standing in the same namespace as
// Point, the function can be found by argument-dependent lookup from within a template.
cTypeObj& cTypeOf(Point*) { return point_type(); }

// Counts refused calls too, since point_setattr raises it before any check. A test must set it to
// 0 before it relies on the number.
int setattr_calls = 0;

// The cast is unchecked: the object must really hold a Point, as those made by
// point_type().newobj() do.
Point& point(cObj& o) { return static_cast<cObjDR<Point>&>(o).value(); }

// Gives false for a value that is not an int and for a key other than "x" or "y"; the point is
// then left as it was.
bool point_setattr(cObj& self, cRef<cObj>& key, cRef<cObj>& value) {
    ++setattr_calls;
    const int* v = cat::value_of<int>(value);
    if (!v)
        return false;
    if (cat::is_equal(key, std::string("x")))
        point(self).x = *v;
    else if (cat::is_equal(key, std::string("y")))
        point(self).y = *v;
    else
        return false;
    return true;
}

// Takes its arguments by value and returns an object, the cExeFn2 shape that getattr needs,
// whereas setattr and write take references and return bool. An unknown key gives badfind, which
// the caller sees as is_kill().
cRef<cObj> point_getattr(cRef<cObj> self, cRef<cObj> key) {
    if (cat::is_equal(key, std::string("x")))
        return cat::make_valobj(point(*self).x);
    if (cat::is_equal(key, std::string("y")))
        return cat::make_valobj(point(*self).y);
    return cat::badfind();
}

// Writes the coordinates alone. The type name and the parentheses in "point(3,4)" are added around
// them by the caller.
bool point_write(cObj& self, cRef<cObj>& stream) {
    *cat::ostream_of(stream) << point(self).x << ',' << point(self).y;
    return true;
}

// The general value methods go in first, so that the three handlers set after them are the ones
// that stay in the table.
void point_init(cTypeObj& t) {
    cTomValue<Point>::init(t);
    t.set_tmember("setattr", cat::exe_member(&point_setattr));
    t.set_tmember("getattr", cat::exe_member(&point_getattr));
    t.set_tmember("write", cat::exe_member(&point_write));
}

// Both statics are made on the first call. They end in reverse order, so the token takes the name
// out of the registry while the type object still exists.
cTypeObj& point_type() {
    static cTypeObj type("point", &point_init);
    static cTypeInsert registered(type);
    return type;
}

// An object of any type, for types that have no class of their own.
class Plain : public cObj {
public:
    explicit Plain(cTypeObj& t) : cObj(&t) {}
};

TEST(TypeObj, DispatchesThroughItsMethodTable) {
    cRef<cObj> p = point_type().newobj();
    EXPECT_EQ(&p->type(), &point_type());
    EXPECT_EQ(point_type().method(cTypeObj::id_setattr),
              reinterpret_cast<cExeAnyFn>(&point_setattr));
    setattr_calls = 0;
    EXPECT_TRUE(p->setattr(str("x"), num(3)));
    (*p)["y"] = num(4);
    EXPECT_EQ(setattr_calls, 2);
    EXPECT_TRUE(cat::is_equal(*p / "x", 3));
    EXPECT_TRUE(cat::is_equal(cAttr(p, "y").getattr(), 4));
    EXPECT_TRUE((*p / "z")->is_kill());
    EXPECT_EQ(text(p), "point(3,4)");

    // Equality goes by content here: the clone is another object at another address, yet equal to
    // the first.
    cRef<cObj> q = p->clone(false);
    EXPECT_NE(q.get(), p.get());
    EXPECT_TRUE(p->equal(*q));
    EXPECT_EQ(&cat::find_type("point"), &point_type());
}

// Without methods of its own a type compares by identity: a equals itself but not b, though both
// have the same type. Without a hash pair it cannot serve as a key type: hashfun gives 0, and
// hasheq is false even for 7 and 7.
TEST(TypeObj, NewTypeGetsTypeOfTypesAndDefaultMembers) {
    cTypeObj t("fresh", nullptr);
    EXPECT_EQ(&t.type(), &cat::typetype());
    EXPECT_EQ(t.tmmap().size(), 5u);
    EXPECT_FALSE(t.is_keytype());
    EXPECT_EQ(t.hashfun(num(7)), 0u);
    EXPECT_FALSE(t.hasheq(num(7), num(7)));

    Plain a(t), b(t);
    EXPECT_TRUE(a.equal(a));
    EXPECT_FALSE(a.equal(b));
    EXPECT_TRUE(a.iterobj()->is_bad());
    EXPECT_TRUE(t.method(cTypeObj::id_create));
}

// The name alone brings the hash pair: 42 hashes to 42, and the number 42 does not match the text
// "42". Lookup by name still finds the built-in type, not this local one.
TEST(TypeObj, IntNamedTypeIsAKeyType) {
    cTypeObj t("int", nullptr);  // a standard name: it starts nothing and is not registered
    EXPECT_TRUE(t.is_keytype());
    EXPECT_EQ(t.hashfun(num(42)), 42u);
    EXPECT_TRUE(t.hasheq(num(42), num(42)));
    EXPECT_FALSE(t.hasheq(num(42), str("42")));
    EXPECT_EQ(&cat::find_type("int"), &cat::type_int());
}

// The second call changes nothing, so the hash stays 1 and does not become 2. A hash that changed
// later would make keys already stored in a map impossible to find.
TEST(TypeObj, SetHashKeepsTheFirstPair) {
    cTypeObj t("hashed", nullptr);
    t.set_hash([](const cRef<cObj>&) { return 1u; },
               [](const cRef<cObj>&, const cRef<cObj>&) { return true; });
    t.set_hash([](const cRef<cObj>&) { return 2u; }, nullptr);
    EXPECT_EQ(t.hashfun(num(0)), 1u);
    EXPECT_TRUE(t.is_keytype());
}

// The report names both the method and the type. After it, a method that returns bool gives false,
// and one that returns an object gives a bad object, so a caller can go on without a null check.
TEST(TypeObj, MissingMethodReportsItsCode) {
    cTypeObj t("bare", nullptr);
    Plain a(t), b(t);
    ErrorLog log;
    EXPECT_FALSE(a.assign(b));
    EXPECT_EQ(log.last_code(), 0x48000000u);
    EXPECT_EQ(log.last(), "Call of missed standard method 'assign' in type: bare");
    EXPECT_TRUE(a.getattr(str("k"))->is_bad());
    EXPECT_EQ(log.last(), "Call of missed standard method 'getattr' in type: bare");
    EXPECT_TRUE(a.newref()->is_bad());
}

TEST(TypeObj, AcceptedMissingMethodGivesNil) {
    cTypeObj t("bare2", nullptr);
    Plain a(t);
    // With true the log accepts each report. The same calls that gave a bad object and false in
    // the test before now give nil and true.
    ErrorLog log(true);
    EXPECT_TRUE(a.getattr(str("k"))->is_nil());
    EXPECT_TRUE(a.assign(a));
}

TEST(TypeObj, BadPrototypeIsRefusedAndThrown) {
    cTypeObj t("proto", nullptr);
    // Has the right number of arguments for getattr, self included, but returns bool where getattr
    // must return an object.
    cExeProc2 two_arg_procedure = [](cObj&, cRef<cObj>&) { return true; };
    try {
        t.set_tmember("getattr", cat::exe_member(two_arg_procedure));
        FAIL() << "the default handler throws a failed prototype check";
    } catch (const cErr& e) {
        EXPECT_EQ(e.code(), 0x50000000u);
        EXPECT_EQ(e.as_string(),
                  "Standard method 'getattr'  has bad prototype in object type: type");
    }
    // A refused member leaves no trace: neither the member nor the method slot is filled. Below,
    // the refused replacement for "create" likewise leaves the old function in place.
    EXPECT_TRUE(t.tmember("getattr")->is_kill());
    EXPECT_FALSE(t.method(cTypeObj::id_getattr));

    cExeAnyFn create = t.method(cTypeObj::id_create);
    cExeFn1 one_arg_function = [](cRef<cObj>) { return cat::nil(); };
    EXPECT_THROW(t.set_tmember("create", cat::exe_member(one_arg_function)), cErr);
    EXPECT_EQ(t.method(cTypeObj::id_create), create);

    // Under a name that is no standard method any prototype goes.
    t.set_tmember("helper", cat::exe_member(two_arg_procedure));
    EXPECT_TRUE(t.tmember("helper")->is_exe());
}

// An executable must fit in three ways: function or procedure, number of arguments with self
// counted, and kind of wrapper. So f1 passes for newobj as a member but fails as a cExeGlobal, and
// less refuses p3, which has one argument too many.
TEST(TypeObj, ValidateExeTable) {
    struct Case {
        cTypeObj::method_id id;
        cRef<cObj> exe;
        bool ok;
    };
    cExeFn1 f1 = [](cRef<cObj>) { return cat::nil(); };
    cExeFn2 f2 = [](cRef<cObj>, cRef<cObj>) { return cat::nil(); };
    cExeProc1 p1 = [](cObj&) { return true; };
    cExeProc2 p2 = [](cObj&, cRef<cObj>&) { return true; };
    cExeProc3 p3 = [](cObj&, cRef<cObj>&, cRef<cObj>&) { return true; };
    // Rows 0 and 1 are used again by index after the loop, so further rows belong at the end.
    const Case cases[] = {
        {cTypeObj::id_newobj, cat::exe_member(f1), true},
        {cTypeObj::id_newobj, cRef<cObj>(new cExeGlobal(f1)), false},
        {cTypeObj::id_iterobj, cat::exe_member(f1), true},
        {cTypeObj::id_create, cat::exe_member(p1), true},
        {cTypeObj::id_create, cat::exe_member(f1), false},
        {cTypeObj::id_assign, cat::exe_member(p2), true},
        {cTypeObj::id_less, cat::exe_member(p3), false},
        {cTypeObj::id_setattr, cat::exe_member(p3), true},
        {cTypeObj::id_getattr, cat::exe_member(f2), true},
        {cTypeObj::id_getattr, cat::exe_member(p2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cTypeObj::name_of(c.id));
        const auto& exe = static_cast<const cExeFunction&>(*c.exe);
        if (c.ok)
            EXPECT_TRUE(cTypeObj::validate_exe(c.id, exe, "T"));
        else
            EXPECT_THROW(cTypeObj::validate_exe(c.id, exe, "T"), cErr);
    }
    // A handler that accepts the report still gets false.
    cat::errhandler().throw_mask = 0;
    // The mask of 0 keeps the failed check from throwing, so that its return value can be seen.
    ErrorLog log(true);
    EXPECT_FALSE(cTypeObj::validate_exe(cTypeObj::id_newobj,
                                        static_cast<cExeFunction&>(*cases[1].exe), "T"));
    EXPECT_EQ(log.last(), "Standard method 'newobj'  has bad prototype in object type: T");
    // The executable of row 0 fits newobj, but an id outside the table is refused whatever comes
    // with it, and the report uses the fallback name.
    EXPECT_FALSE(cTypeObj::validate_exe(99, static_cast<cExeFunction&>(*cases[0].exe), "T"));
    EXPECT_EQ(log.last(), "Standard method 'UNKNOWN METHOD'  has bad prototype in object type: T");
    // Other tests expect a throw and depend on this value: the prototype error 0x50000000 shares
    // the bit 0x10000000 with it, while the missing method code 0x48000000 shares none.
    cat::errhandler().throw_mask = 0x90000000u;
}

// Ids outside the table, negative ones included, get the fallback name. The lookup by name is case
// sensitive and writes id only on a hit: after "Less" fails, id still holds the id_less from the
// call before.
TEST(TypeObj, MethodNames) {
    EXPECT_EQ(cTypeObj::name_of(4), "add");
    EXPECT_EQ(cTypeObj::name_of(12), "UNKNOWN METHOD");
    EXPECT_EQ(cTypeObj::name_of(-1), "UNKNOWN METHOD");
    cTypeObj::method_id id = cTypeObj::id_newobj;
    EXPECT_TRUE(cTypeObj::is_stdmethod("less", id));
    EXPECT_EQ(id, cTypeObj::id_less);
    EXPECT_FALSE(cTypeObj::is_stdmethod("Less", id));
    EXPECT_EQ(id, cTypeObj::id_less);
}

TEST(TypeObj, MembersUnderStandardNames) {
    cTypeObj t("members", nullptr);
    t.set_tmember("assign", cat::exe_member(&cTomValue<int>::m_assign));
    cExeAnyFn assign = t.method(cTypeObj::id_assign);
    ASSERT_TRUE(assign);

    t.set_tmember("assign", str("text"));  // not executable: ignored
    EXPECT_EQ(t.method(cTypeObj::id_assign), assign);
    EXPECT_TRUE(t.tmember("assign")->is_exe());

    t.set_tmember("wformat", str("sc"));
    EXPECT_TRUE(cat::is_equal(t.tmember("wformat"), std::string("sc")));

    // Storing badfind removes a member, and the method slot is emptied with it.
    t.set_tmember("assign", cat::badfind());
    EXPECT_TRUE(t.tmember("assign")->is_kill());
    EXPECT_FALSE(t.method(cTypeObj::id_assign));

    cExeProc2 proc = [](cObj&, cRef<cObj>&) { return true; };
    try {
        // The prototype would fit assign; it is the wrapper that is refused, with a message of its
        // own.
        t.set_tmember("assign", cRef<cObj>(new cExeFunction(proc, true)));
        FAIL();
    } catch (const cErr& e) {
        EXPECT_EQ(e.as_string(), "Executable, key 'assign', must be cExeMember");
    }
    EXPECT_FALSE(t.method(cTypeObj::id_assign));
}

// Inheriting hands over the same member objects, not copies, hence the comparison of pointers.
// Members that only the derived type has stay.
TEST(TypeObj, InheritSharesMembers) {
    cTypeObj base("base", nullptr), derived("derived", nullptr);
    cRef<cObj> setting = str("x");
    base.set_tmember("setting", setting);
    base.set_tmember("assign", cat::exe_member(&cTomValue<int>::m_assign));
    derived.set_tmember("own", num(1));
    derived.inherit(base);
    EXPECT_EQ(derived.tmember("setting").get(), setting.get());
    EXPECT_EQ(derived.method(cTypeObj::id_assign), base.method(cTypeObj::id_assign));
    EXPECT_TRUE(cat::is_equal(derived.tmember("own"), 1));

    // Converters are taken over by a separate call. A null function removes a converter.
    derived.set_converter(cat::type_int(), [](cObj&, cRef<cObj>&) { return true; });
    base.inherit_converters(derived);
    EXPECT_TRUE(base.converter(cat::type_int()));
    base.set_converter(cat::type_int(), nullptr);
    EXPECT_FALSE(base.converter(cat::type_int()));
}

// Methods are looked up at the time of the call, so the change also reaches a and b, which were
// made before it. At the end of its scope a modifier puts the old member object back, or removes
// the name if there was none, as with "note".
TEST(TypeObj, ModifierRestoresTheMember) {
    cTypeObj t("modified", nullptr);
    cRef<cObj> original = t.tmember("equal");
    cExeProc2 always = [](cObj&, cRef<cObj>&) { return true; };
    Plain a(t), b(t);
    {
        cTypeModifier m(t, "equal", cat::exe_member(always));
        EXPECT_TRUE(a.equal(b));
        {
            cTypeModifier absent(t, "note", str("temporary"));
            EXPECT_FALSE(t.tmember("note")->is_kill());
        }
        EXPECT_TRUE(t.tmember("note")->is_kill());
    }
    EXPECT_EQ(t.tmember("equal").get(), original.get());
    EXPECT_FALSE(a.equal(b));
}

// ---------------------------------------------------------------------------------------------
// Registry

TEST(TypeRegistry, TokenRegistersAndRemoves) {
    auto* t = new cTypeObj("tokened", nullptr);
    cRef<cTypeObj> hold(t);
    {
        cTypeInsert token(*t);
        EXPECT_EQ(&cat::find_type("tokened"), t);
        EXPECT_THROW(cTypeInsert again(*t), cErr);
        // EXPECT_THROW checks only the class of the exception, so a second attempt is made to read
        // its code and text. Even the same object cannot be registered twice.
        try {
            cTypeInsert again(*t);
        } catch (const cErr& e) {
            EXPECT_EQ(e.code(), 1u);
            EXPECT_EQ(e.as_string(), "Fatal: duplicate name of cTypeObj: tokened");
        }
    }
    EXPECT_EQ(&cat::find_type("tokened"), &cat::type_nil());
    EXPECT_EQ(&cat::find_type("no such type"), &cat::type_nil());
}

TEST(TypeRegistry, NonFatalDuplicateWritesThreeLines) {
    OutSink sink;
    OutSink::first_idle();
    cRef<cTypeObj> first(new cTypeObj("twice", nullptr));
    ASSERT_TRUE(cTypeInsert::insert(first, true));
    sink.clear();
    EXPECT_FALSE(cTypeInsert::insert(cRef<cTypeObj>(new cTypeObj("twice", nullptr)), false));
    EXPECT_EQ(sink.all(),
              "***Error: Bad creation of duplicate type 'twice'\n"
              "          Each type object is identified by its name\n"
              "          and must be created exactly once!!\n");
    EXPECT_EQ(&cat::find_type("twice"), first.get());
    // A direct insert leaves no token behind, so the name must be removed by hand. Otherwise it
    // would still be taken if the tests were repeated in the same process.
    cat::typemap().datamap().delitem("twice");
}

TEST(TypeRegistry, SetTypeRegistersOrRefuses) {
    cRef<cTypeObj> t(new cTypeObj("defined", nullptr));
    EXPECT_TRUE(cat::set_type(*t, true));
    EXPECT_EQ(&cat::find_type("defined"), t.get());

    // The same name under another type of types: refused, or fatal.
    cRef<cTypeObj> other(new cTypeObj(&cat::type_nil(), "defined", nullptr));
    EXPECT_FALSE(cat::set_type(*other, false));
    EXPECT_THROW(cat::set_type(*other, true), cErr);

    // The same type of types merges: nothing to merge for a plain type.
    cRef<cTypeObj> again(new cTypeObj("defined", nullptr));
    // Succeeds without replacing anything: the name still leads to the first object, so a caller
    // must not assume that its own object is the registered one.
    EXPECT_TRUE(cat::set_type(*again, true));
    EXPECT_EQ(&cat::find_type("defined"), t.get());
    cat::typemap().datamap().delitem("defined");
}

struct RectCtor : cTypeCtor {
    int builds = 0;
    cRef<cTypeObj> build() override {
        ++builds;
        return cRef<cTypeObj>(new cTypeObj("built", nullptr));
    }
};

// The first lookup finds no type, runs the constructor entry of that name, and registers the
// result under the entry's name, "cRect", not under "built". The second lookup finds the
// registered type, so builds stays at 1.
TEST(TypeRegistry, TypeConstructorBuildsOnDemand) {
    RectCtor ctor;
    cRepositoryEntry* entry = cRepoImpl::create(cRepoImpl::get(typeid(cTypeCtor)), "cRect", &ctor,
                                                typeid(cTypeCtor), typeid(RectCtor), "");
    ASSERT_NE(entry, nullptr);
    cTypeObj& t = cat::find_type("cRect");
    EXPECT_EQ(t.name(), "cRect");
    EXPECT_EQ(&t.type(), &cat::typetype());
    EXPECT_EQ(&cat::find_type("cRect"), &t);
    EXPECT_EQ(ctor.builds, 1);
    // The entry holds the address of the local ctor and must go before ctor does. The type it
    // built stays registered, so it is deleted separately.
    cRepoImpl::release(entry);
    cat::typemap().datamap().delitem("cRect");
}

TEST(TypeRegistry, PutCountShowsTheCounters) {
    std::ostringstream os;
    cObjBase::put_count(os);
    std::string out = os.str();
    EXPECT_EQ(out.substr(0, 67), std::string(66, '-') + "\n");
    EXPECT_NE(out.find("static daten: \nob_lstid  "), std::string::npos);
    // The counter is read after the output was written, so no counted object may be made or
    // dropped in between.
    EXPECT_NE(out.find("    ob_count  " + std::to_string(cObjBase::ob_count)), std::string::npos);
    EXPECT_NE(out.find("   in typemap:"), std::string::npos);
    EXPECT_NE(out.find("  (No type entries: 0 )\n"), std::string::npos);
}

}  // namespace
