/*
 * Tests slots that have a cObj as their target, and the type objects that make signal objects and
 * references to them. The slot functions append the text of what they were given to the shared
 * vector calls, and the fixture empties it before a test starts, so a check on calls shows both
 * how often a slot ran and with what. Members of a type such as newref are run directly, without
 * an object's call in between.
 */
#include "core/cobjsig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cstd.h"
#include "kerneltest.h"

using namespace ktest;

namespace {

// What the slot functions saw: the target's text and, for two arguments, the argument's.
std::vector<std::string> calls;

bool record(cObj& target) {
    calls.push_back(text(cRef<cObj>(target)));
    return true;
}

bool record2(cObj& target, cRef<cObj>& x) {
    calls.push_back(text(cRef<cObj>(target)) + "," + text(x));
    return true;
}

// Runs a type's one-argument member directly.
cRef<cObj> run(cTypeObj& t, const char* member, cRef<cObj> a) {
    // Neither the lookup nor the cast is checked: member must name something t has, and that must
    // be a cExeObj. The argument is moved on into the call.
    return static_cast<const cExeObj&>(*t.tmember(member)).oexecute(std::move(a));
}

class ObjSignals : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(ObjSignals, ChangedDrivesAnObjectSlot) {
    cRef<cObj> obj = map();
    obj->set_omember("changed", cRef<cObj>(new cSignalObj));
    cRef<cObj> target = str("t");
    // The result of changed_signal() is dereferenced, so it is asked for after a signal object has
    // been stored as "changed".
    auto slot = std::make_unique<cObjSlot>(*target, &record, *obj->changed_signal());
    EXPECT_EQ(slot->type_ptr(), &cat::type_slot1());
    EXPECT_EQ(cat::type_slot1().name(), "objslot1");

    // The slot function returns true, yet the caller gets nil: the slot's result does not come
    // back through the call.
    EXPECT_EQ(obj->call("changed").get(), cat::nil().get());
    EXPECT_EQ(calls, std::vector<std::string>{"t"});
    obj->changed();
    EXPECT_EQ(calls.size(), 2u);

    // With a null function an emission adds nothing, so the count stays at 2.
    slot->function(nullptr);
    obj->changed();
    EXPECT_EQ(calls.size(), 2u);
    // The function is put back first, so that the silence after the reset comes from the slot's
    // destruction and not from a null function.
    slot->function(&record);
    slot.reset();
    obj->changed();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ObjSignals, ObjectSlotWithAnArgument) {
    cSignal1<cObj&> sig;
    cRef<cObj> target = str("t");
    {
        cObjSlot1 slot(*target, &record2, sig);
        EXPECT_EQ(slot.type_ptr(), &cat::type_slot2());
        cRef<cObj> x = num(4);
        sig(*x);
        EXPECT_EQ(calls, std::vector<std::string>{"t,4"});
    }
    // The slot's scope has ended, so this emission must leave the one entry from before.
    cRef<cObj> y = num(5);
    sig(*y);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ObjSignals, SignalTypesMakeAndReferToSignals) {
    cRef<cObj> s = cat::type_signal().newobj();
    cRef<cObj> r = run(cat::type_signal(), "newref", s);
    ASSERT_EQ(r->type_ptr(), &cat::type_signal());
    // Comparing addresses shows that newref shares the signal instead of copying it.
    EXPECT_EQ(&static_cast<cSignalRef&>(*r).signal(), &static_cast<cSignalRef&>(*s).signal());
    EXPECT_EQ(run(cat::type_signal(), "newref", str("x")).get(),
              cat::bad().get());

    cRef<cObj> s1 = cat::type_signal1().newobj();
    ASSERT_EQ(s1->type_ptr(), &cat::type_signal1());
    EXPECT_TRUE(cat::type_signal1().flags_of(cObjBase::tf_exe | cObjBase::tf_freeexe));
    EXPECT_EQ(&cat::find_type("cSignal1"), &cat::type_signal1());
    cRef<cObj> r1 = run(cat::type_signal1(), "newref", s1);
    auto& ref1 = static_cast<cSignalRef1&>(*r1);
    EXPECT_EQ(&ref1.signal(), &static_cast<cSignalRef1&>(*s1).signal());
    // s holds a signal without an argument, so the one-argument type answers with bad, just as for
    // the string above.
    EXPECT_EQ(run(cat::type_signal1(), "newref", s).get(), cat::bad().get());

    cRef<cObj> target = str("t");
    cObjSlot1 slot(*target, &record2, ref1.signal());
    cRef<cObj> x = num(1);
    EXPECT_TRUE(ref1.pexecute(*x));
    EXPECT_EQ(calls, std::vector<std::string>{"t,1"});
}

TEST_F(ObjSignals, ForceMakesOneSignalObject) {
    cRef<cObj> holder = map_of({{"sig", num(1)}, {"sig1", num(2)}});
    cAttr a = (*holder)["sig"];
    cSignal* s = cSignalRef::force(a);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*holder / "sig")->type_ptr(), &cat::type_signal());
    // The first force put a signal object in place of the number 1; the second finds that object
    // and must hand out the same signal, or slots connected earlier would be lost.
    EXPECT_EQ(cSignalRef::force(a), s);

    cAttr a1 = (*holder)["sig1"];
    cSignal1<cObj&>* s1 = cSignalRef1::force(a1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(cSignalRef1::force(a1), s1);

    // A holder that refuses the signal object: no signal.
    cRef<cObj> ints = map();
    // Entries are limited to int, so the signal object cannot be stored and force has nothing
    // lasting to point to.
    static_cast<cMapObj&>(*ints).set_entrytype(&cat::type_int());
    cAttr refused = (*ints)["sig"];
    EXPECT_EQ(cSignalRef::force(refused), nullptr);
}

TEST_F(ObjSignals, SigInfoValues) {
    cTypeObj& t = cTypeOf(static_cast<cSigInfo*>(nullptr));
    EXPECT_EQ(t.name(), "cSigInfo");
    EXPECT_EQ(&cat::find_type("cSigInfo"), &t);
    cRef<cObj> info = t.newobj();
    auto* own = dynamic_cast<cObjD<cSigInfo>*>(info.get());
    ASSERT_NE(own, nullptr);
    cRef<cObj> ref = run(t, "newref", info);
    auto* shared = dynamic_cast<cObjDR<cSigInfo>*>(ref.get());
    ASSERT_NE(shared, nullptr);
    // The made object holds the value itself, and the reference's value() must lead to that same
    // address.
    EXPECT_EQ(&shared->value(), &own->value());
    EXPECT_EQ(run(t, "newref", num(1)).get(), cat::bad().get());
}

}  // namespace
