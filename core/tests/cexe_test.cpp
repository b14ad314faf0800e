/*
 * Checks calls of executables by name, on an object or through the global table, and directly on
 * the executable. A call looks up the name, checks that the entry is executable and that the
 * argument count fits, then runs the function and turns its result into an object. Failures at
 * these steps give bad and a report, which the tests read from an ErrorLog.
 */
#include "core/cexe.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

bool refuse(cObj&) { return false; }
bool agree(cObj&) { return true; }
// The first parameter is the object the call is made on, so b is the second argument of the
// caller.
cRef<cObj> second_of(cRef<cObj>, cRef<cObj>, cRef<cObj> b) { return b; }
cRef<cObj> constant(cRef<cObj>) { return cat::make_valobj("global"); }
bool mark(cObj& o, cRef<cObj>& v) {
    o.set_omember("marked", v);
    return true;
}

// An executable that supports none of the call forms.
class Mute : public cExeObj {
public:
    Mute() : cExeObj(0, false, false) {}
};

TEST(Exe, PrototypeFields) {
    // The typed variables turn the lambdas into function pointers of one exact form, from which
    // the executable takes its prototype.
    cExeFn0 f0 = []() { return cat::nil(); };
    cExeProc3 p3 = [](cObj&, cRef<cObj>&, cRef<cObj>&) { return true; };
    cExeGlobal g(f0);
    cExeMember m(p3);
    EXPECT_EQ(g.c(), 0u);
    EXPECT_FALSE(g.s());
    EXPECT_FALSE(g.p());
    EXPECT_EQ(m.c(), 3u);
    EXPECT_TRUE(m.s());
    EXPECT_TRUE(m.p());
    EXPECT_EQ(&g.type(), &cat::type_exe());
    EXPECT_TRUE(g.is_exe());
    EXPECT_EQ(g.fpt(), reinterpret_cast<cExeAnyFn>(f0));
}

TEST(Exe, CallsByNameOnAnObject) {
    cRef<cObj> o = map_of({{"a", num(1)}, {"b", num(2)}, {"c", num(3)}});
    EXPECT_TRUE(cat::is_equal(o->call("size"), 3));

    ErrorLog log;
    EXPECT_TRUE(o->call("size", num(1))->is_bad());
    EXPECT_EQ(log.last_code(), 0x44000000u);
    EXPECT_EQ(log.last(), "Attr value, type 'map': Call of 'size' with bad arg count: 1");

    EXPECT_TRUE(o->call("nothing")->is_bad());
    EXPECT_EQ(log.last(), "Attr value, type 'map': Bad call of 'nothing'. Method does not exist!");

    o->set_omember("k", num(5));
    EXPECT_TRUE(o->call("k")->is_bad());
    EXPECT_EQ(log.last(), "Attr value, type 'map': Bad call of 'k'.  This entry is of type: int");

    EXPECT_TRUE(o->append(str("x")));
    cRef<cObj> n = num(1);
    EXPECT_FALSE(n->append(str("x")));
    EXPECT_EQ(log.last(), "Attr value, type 'int': Bad call of 'append'. Method does not exist!");
}

TEST(Exe, AcceptedArgCountGivesNil) {
    ErrorLog log(true);
    // Accepting the error does not let the call run: the result is nil, not the size 0 of the
    // empty map.
    EXPECT_TRUE(map()->call("size", num(1))->is_nil());
    EXPECT_TRUE(cat::call("type")->is_nil());
}

TEST(Exe, ProcedureResultsBecomeNilOrBad) {
    cRef<cObj> o = num(1);
    o->set_omember("refuse", cat::exe_member(&refuse));
    o->set_omember("agree", cat::exe_member(&agree));
    o->set_omember("mark", cat::exe_member(&mark));
    o->set_omember("second", cat::exe_member(&second_of));
    // A procedure returning bool has no value to hand back, so true becomes nil and false becomes
    // bad. Functions such as second_of return their result object instead.
    EXPECT_TRUE(o->call("refuse")->is_bad());
    EXPECT_TRUE(o->call("agree")->is_nil());
    EXPECT_TRUE(o->call("mark", str("m"))->is_nil());
    EXPECT_TRUE(cat::is_equal(o->omember("marked"), std::string("m")));
    EXPECT_TRUE(cat::is_equal(o->call("second", num(1), num(2)), 2));
}

TEST(Exe, GlobalCalls) {
    EXPECT_EQ(cat::call("type", str("s")).get(), &cat::type_string());
    cRef<cObj> o = num(1);
    // The null reference counts as an argument, and the const flag is set with it.
    EXPECT_TRUE(cat::call("set_const_flag", o, cRef<cObj>())->is_nil());
    EXPECT_TRUE(o->flags_of(cObjBase::f_const));

    cat::gmmap().datamap().mapitem("constant", cRef<cObj>(new cExeGlobal(&constant)));
    EXPECT_TRUE(cat::is_equal(cat::call("constant", num(0)), std::string("global")));
    // The global table is shared by the whole process, so the entry is removed again.
    cat::gmmap().datamap().delitem("constant");

    ErrorLog log;
    EXPECT_TRUE(cat::call("missing")->is_bad());
    EXPECT_EQ(log.last(), "Bad call of global method 'missing'  Executable does not exist");
    EXPECT_TRUE(cat::call("wformat")->is_bad());
    EXPECT_EQ(log.last(),
              "Bad call of global method 'wformat'  This entry is not executable, it's "
              "of type: string");
}

TEST(Exe, GlobalCallOfAMemberNeedsItsObject) {
    // "type" takes the object it answers for: without one the call is refused, never made
    // with an argument missing.
    ErrorLog log;
    EXPECT_TRUE(cat::call("type")->is_bad());
    EXPECT_EQ(log.last_code(), 0x44000000u);
    EXPECT_EQ(log.last(), "Call of global method 'type'  with bad arg count: 0");
    EXPECT_TRUE(cat::call("type", num(1), num(2))->is_bad());
    EXPECT_EQ(log.last(), "Call of global method 'type'  with bad arg count: 2");
    EXPECT_TRUE(cat::call("set_const_flag")->is_bad());
    EXPECT_EQ(log.last(), "Call of global method 'set_const_flag'  with bad arg count: 0");
}

TEST(Exe, UnsupportedFormReportsABadPrototype) {
    ErrorLog log;
    cRef<cObj> o = num(1);
    cRef<cObj> mute(new Mute);
    static_cast<cExeObj&>(*mute).set_name("mute");
    // Mute was built without a call form, so oexecute reports and gives bad, while pexecute
    // signals the failure by returning false.
    EXPECT_TRUE(static_cast<cExeObj&>(*mute).oexecute()->is_bad());
    EXPECT_EQ(log.last_code(), 0x44000000u);
    EXPECT_EQ(log.last(), "Executable, key 'mute', called with bad prototype");
    EXPECT_FALSE(static_cast<cExeObj&>(*mute).pexecute(*o));

    cExeGlobal g(&constant);
    g.set_name("g");
    EXPECT_TRUE(g.oexecute()->is_bad());  // made for one argument, called with none
    EXPECT_EQ(log.last(), "Executable, key 'g', called with bad prototype");
    EXPECT_TRUE(cat::is_equal(g.oexecute(num(0)), std::string("global")));
}

TEST(Exe, ValidationByName) {
    cExeProc2 p2 = [](cObj&, cRef<cObj>&) { return true; };
    cExeMember m(p2);
    // Validation goes by name. A name without a standard prototype passes, even with no type;
    // assign accepts this two-parameter procedure, getattr does not and raises an exception.
    m.set_name("anything");
    EXPECT_TRUE(m.validate_exe(nullptr));
    m.set_name("assign");
    EXPECT_TRUE(m.validate_exe(&cat::type_int()));
    m.set_name("getattr");
    try {
        m.validate_exe(&cat::type_int());
        // Reached only when nothing was thrown, so a silent acceptance fails the test.
        FAIL();
    } catch (const cErr& e) {
        EXPECT_EQ(e.as_string(),
                  "Standard method 'getattr'  has bad prototype in object type: type");
    }
}

}  // namespace
