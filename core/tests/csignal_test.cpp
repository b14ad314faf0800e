/*
 * Tests signals, slots and the connection records between them. A connection is a pair of records,
 * one in the signal's ring and a partner in the slot's; an emission walks the signal's ring and
 * calls the slots it meets. A record removed while an emission runs anywhere in the process is
 * marked and queued, and freed once the last emission ends. The tests read call order from logs,
 * and see freed memory through AddressSanitizer. The later parts cover arguments, ready-made
 * slots, formatted texts and emission on several threads.
 */
#include "core/csignal.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The checks on freed memory mean something in an AddressSanitizer build; elsewhere the macros
// below do nothing.
#define QL_HAVE_ASAN 1
// True when the memory at p has been freed (it stays poisoned while in quarantine).
inline bool is_freed(const void* p) { return __asan_address_is_poisoned(p) != 0; }
#else
#define QL_HAVE_ASAN 0
// Freed memory cannot be recognized here, so the answer says nothing; code that uses it looks at
// QL_HAVE_ASAN first.
inline bool is_freed(const void*) { return false; }
#endif

namespace {

// An argument-less slot that appends its name to a log and then runs an optional action.
class cProbe : public cSSBase0 {
public:
    // Keeps a pointer to the log, so the log must outlive the probe.
    cProbe(std::string name, std::string& log) : name_(std::move(name)), log_(&log) {}
    void operator()() const override {
        *log_ += name_;
        // The name is already logged at this point, so an action that throws or destroys things
        // still leaves its trace.
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::string name_;
    std::string* log_;
};

// Whether a removed record has been freed can only be seen under AddressSanitizer.
#define EXPECT_FREED(p)                                                                      \
    do {                                                                                     \
        if (QL_HAVE_ASAN) {                                                                  \
            EXPECT_TRUE(is_freed(p)) << #p " should have been freed";                        \
        }                                                                                    \
    } while (0)
#define EXPECT_NOT_FREED(p)                                                                  \
    do {                                                                                     \
        if (QL_HAVE_ASAN) {                                                                  \
            EXPECT_FALSE(is_freed(p)) << #p " should still be allocated";                    \
        }                                                                                    \
    } while (0)

// A signal with probes "a", "b", "c" connected in that order.
struct ThreeSlots : ::testing::Test {
    // Members are destroyed in reverse order: the probes go first and leave the signal's ring,
    // then the signal, and last the log they point to.
    std::string log;
    cSignal sig;
    cProbe a{"a", log}, b{"b", log}, c{"c", log};
    void SetUp() override {
        sig.connect(a);
        sig.connect(b);
        sig.connect(c);
    }
    std::string emit() {
        // Cleared first, so the result shows this emission alone.
        log.clear();
        sig();
        return log;
    }
};

TEST(Signal, UnconnectedSignalHasNoRingAndEmitsNothing) {
    cSignal sig;
    sig();
    // No ring is made before the first connection, so both ends are null and a loop from begin()
    // to end() runs zero times.
    EXPECT_EQ(nullptr, sig.begin());
    EXPECT_EQ(nullptr, sig.end());
    EXPECT_FALSE(sig.isconnected());
    EXPECT_FALSE(sig.isblocked());
}

TEST_F(ThreeSlots, CallsInConnectionOrderAndBothSidesSeeTheConnection) {
    EXPECT_EQ("abc", emit());
    EXPECT_TRUE(sig.isconnected(a));
    EXPECT_TRUE(a.isconnected(sig));
    cConnection* here = sig.find(a);
    cConnection* there = a.find(sig);
    ASSERT_TRUE(here && there);
    // The two records are partners: the one in the signal's ring leads to the slot, and the one in
    // the slot's ring is the target side, leading back to the signal.
    EXPECT_FALSE(here->istarget());
    EXPECT_TRUE(there->istarget());
    EXPECT_EQ(&a, here->other_base());
    EXPECT_EQ(&sig, there->other_base());
    EXPECT_FALSE(here->isend());
    // The ring closes with a record of its own that stands for no connection and marks where a
    // walk stops.
    EXPECT_TRUE(sig.end()->isend());
}

TEST_F(ThreeSlots, ExplicitPositionsPlaceTheRecord) {
    cProbe d("d", log);
    // The record goes in front of the one given: before b, so the walk meets a, d, b, c.
    sig.connect(d, false, sig.find(b), nullptr);
    EXPECT_EQ("adbc", emit());
}

TEST_F(ThreeSlots, ConnectingTwiceCountsOneConnection) {
    // A second connect adds no record; it returns the existing one and raises the count on both
    // partners, so the slot is still called once.
    cConnection* first = sig.connect(a);
    EXPECT_EQ(sig.find(a), first);
    EXPECT_EQ(2, first->connectcount());
    EXPECT_EQ(2, a.find(sig)->connectcount());
    EXPECT_EQ("abc", emit());

    // With false one count is taken off: 2 becomes 1 here and the slot stays; the next such call
    // brings 0 and removes it.
    sig.disconnect(a, false);
    EXPECT_TRUE(sig.isconnected(a));
    EXPECT_EQ("abc", emit());
    sig.disconnect(a, false);
    EXPECT_FALSE(sig.isconnected(a));
    EXPECT_FALSE(a.isconnected());
    EXPECT_EQ("bc", emit());

    sig.connect(b);
    sig.connect(b);
    // With true the count does not matter: b stands at 3, one from SetUp and two from here, and
    // goes at once.
    sig.disconnect(b, true);
    EXPECT_FALSE(sig.isconnected(b));
    EXPECT_EQ("c", emit());

    sig.disconnect(b, false);  // no connection left: nothing happens
    EXPECT_EQ("c", emit());
}

TEST_F(ThreeSlots, RemovedRecordsAreFreedAtOnceOutsideAnEmission) {
    // Both pointers are fetched while the connection exists; after the disconnect just their
    // addresses may be looked at.
    cConnection* here = sig.find(b);
    cConnection* there = b.find(sig);
    sig.disconnect(b);
    EXPECT_FREED(here);
    EXPECT_FREED(there);
    EXPECT_EQ("ac", emit());
}

TEST_F(ThreeSlots, SlotThatDisconnectsItselfIsFreedAfterTheEmission) {
    cConnection* here = sig.find(a);
    cConnection* there = a.find(sig);
    a.action = [&] {
        sig.disconnect(a);
        // Queued, not freed: the emission is still walking over it.
        EXPECT_TRUE(here->isdeleted());
        EXPECT_TRUE(there->isdeleted());
        EXPECT_FALSE(here->isconnected());
        // The record keeps its place in the ring, so the walk standing on it can still find the
        // way to b.
        EXPECT_TRUE(here->islinked());
        EXPECT_FALSE(static_cast<bool>(*here));
        EXPECT_NOT_FREED(here);
    };
    EXPECT_EQ("abc", emit());
    EXPECT_FREED(here);
    EXPECT_FREED(there);
    EXPECT_EQ("bc", emit());
}

TEST_F(ThreeSlots, SlotThatDisconnectsALaterSlotStopsItsCall) {
    // b's record is marked as deleted before the walk gets to it, and marked records are passed
    // over.
    a.action = [&] { sig.disconnect(b); };
    EXPECT_EQ("ac", emit());
    EXPECT_FALSE(b.isconnected());
}

TEST_F(ThreeSlots, SlotThatDestroysALaterSlotStopsItsCall) {
    auto d = std::make_unique<cProbe>("d", log);
    sig.connect(*d);
    // d dies before its turn. In the second emission reset() meets an empty pointer and does
    // nothing.
    a.action = [&] { d.reset(); };
    EXPECT_EQ("abc", emit());
    EXPECT_EQ("abc", emit());
}

TEST_F(ThreeSlots, SlotConnectedDuringEmissionAtTheEndIsCalled) {
    cProbe d("d", log), e("e", log);
    // The action clears itself, as the second emission would otherwise connect d and e again.
    b.action = [&] {
        sig.connect(d);                                  // at the end: reached
        sig.connect(e, false, sig.find(a), nullptr);     // before the walk: not reached
        b.action = nullptr;
    };
    EXPECT_EQ("abcd", emit());
    EXPECT_EQ("eabcd", emit());
}

TEST(Signal, SlotThatDestroysItsSignalEndsTheWalk) {
    std::string log;
    auto sig = std::make_unique<cSignal>();
    cProbe a("a", log), b("b", log), c("c", log);
    sig->connect(a);
    sig->connect(b);
    sig->connect(c);
    // Taken before the emission, since the signal they belong to will be gone afterwards.
    cConnection* start = sig->end();
    cConnection* to_c = sig->find(c);
    // The walk must notice that its ring has ended: b and c are not called, and the ring's records
    // live until the emission is over.
    a.action = [&] { sig.reset(); };
    (*sig)();
    EXPECT_EQ("a", log);
    EXPECT_FALSE(a.isconnected());
    EXPECT_FALSE(b.isconnected());
    EXPECT_FALSE(c.isconnected());
    EXPECT_FREED(start);
    EXPECT_FREED(to_c);
}

TEST(Signal, DestroyingASlotDisconnectsIt) {
    std::string log;
    cSignal sig;
    auto a = std::make_unique<cProbe>("a", log);
    sig.connect(*a);
    a.reset();
    EXPECT_FALSE(sig.isconnected());
    sig();
    EXPECT_EQ("", log);
}

TEST(Signal, DeletingARecordRemovesTheConnection) {
    std::string log;
    cSignal sig;
    cProbe a("a", log);
    // connect returns the signal's record; deleting it takes the partner out of the slot's ring
    // too, so neither side is left with half a connection.
    delete sig.connect(a);
    EXPECT_FALSE(sig.isconnected());
    EXPECT_FALSE(a.isconnected());
    sig();
    EXPECT_EQ("", log);
}

// Removals stay queued while an emission runs on any thread, and are freed by the end of the
// last one.
TEST(Signal, DeferredDeletionWaitsForEmissionsOnOtherThreads) {
    std::string log;
    std::latch inside(1), release(1);
    cSignal busy;
    cProbe waiter("w", log);
    waiter.action = [&] {
        inside.count_down();
        release.wait();
    };
    busy.connect(waiter);

    cSignal sig;
    cProbe a("a", log);
    sig.connect(a);
    cConnection* here = sig.find(a);

    std::thread t([&] { busy(); });
    // Waits until the other thread is inside its slot, so its emission is certainly in progress
    // when a is disconnected.
    inside.wait();
    sig.disconnect(a);
    EXPECT_TRUE(here->isdeleted());
    // An explicit drain frees nothing while the other emission runs, even though that emission
    // belongs to a different signal.
    cConnection::do_delete();
    EXPECT_NOT_FREED(here);
    release.count_down();
    t.join();
    EXPECT_FREED(here);
}

TEST(Signal, LockDeleteHoldsBackTheDrain) {
    std::string log;
    cSignal sig;
    cProbe a("a", log);
    sig.connect(a);
    cConnection* here = sig.find(a);
    {
        // Works like a running emission: removals are queued while the lock lives, and its end
        // frees them.
        cConnection::LockDelete hold;
        sig.disconnect(a);
        EXPECT_NOT_FREED(here);
        EXPECT_TRUE(here->isdeleted());
    }
    EXPECT_FREED(here);
}

TEST_F(ThreeSlots, ThrowingSlotLeavesNoEmissionInProgress) {
    b.action = [] { throw std::runtime_error("slot failed"); };
    EXPECT_THROW(sig(), std::runtime_error);
    EXPECT_EQ("ab", log);
    cConnection* here = sig.find(c);
    sig.disconnect(c);
    // An emission that was left by the exception and still counted as running would keep this
    // record in the queue.
    EXPECT_FREED(here);
}

TEST_F(ThreeSlots, ExclusiveConnectionBlocksTheOlderOnes) {
    cProbe x("x", log), d("d", log);
    // Blocks the connections that exist at this moment; those made afterwards are not touched, and
    // removing x lifts the block again.
    sig.connect(x, true);
    EXPECT_TRUE(sig.find(x)->isexclusive());
    EXPECT_TRUE(sig.find(a)->isblocked());
    EXPECT_EQ("x", emit());
    sig.connect(d);  // made later: not blocked by it
    EXPECT_EQ("xd", emit());
    sig.disconnect(x);
    EXPECT_EQ("abcd", emit());
}

TEST_F(ThreeSlots, ExclusiveRemovalLeavesLaterConnectionsBlockable) {
    cProbe x("x", log), y("y", log), d("d", log);
    sig.connect(x, true);
    sig.connect(d);
    sig.disconnect(x);
    // d was not blocked by x, so removing x must not lower its count. At -1 the block by y would
    // bring it to 0, and d would be called beside y.
    EXPECT_EQ(0, sig.find(d)->blockcount());
    sig.connect(y, true);
    EXPECT_EQ("y", emit());
    sig.disconnect(y);
    EXPECT_EQ("abcd", emit());
}

TEST_F(ThreeSlots, NestedExclusiveConnectionsUndoInAnyOrder) {
    cProbe x("x", log), y("y", log), d("d", log);
    sig.connect(x, true);
    sig.connect(d);
    sig.connect(y, true);
    EXPECT_EQ("y", emit());
    // By now a, b and c are blocked twice, by x and y, while x and d are blocked once, by y.
    // Removing x takes one off a, b and c but none off d, so y is still alone until it goes too.
    sig.disconnect(x);  // d stays blocked by y
    EXPECT_EQ("y", emit());
    sig.disconnect(y);
    EXPECT_EQ("abcd", emit());
}

TEST_F(ThreeSlots, ExclusiveSlotDestroyedUnblocksTheOthers) {
    auto x = std::make_unique<cProbe>("x", log);
    sig.connect(*x, true);
    EXPECT_EQ("x", emit());
    // Destruction has to undo the exclusive block just as a disconnect does, or a, b and c would
    // stay silent.
    x.reset();
    EXPECT_EQ("abc", emit());
}

TEST_F(ThreeSlots, OneshotCallsOneSlotInTurn) {
    std::string calls;
    for (int i = 0; i < 4; ++i) {
        log.clear();
        // The signal remembers whose turn it is: four calls over three slots give a, b, c and then
        // a again.
        sig.oneshot();
        calls += log;
    }
    EXPECT_EQ("abca", calls);
}

TEST_F(ThreeSlots, BlockTokensSilenceTheSignalWhileTheyLive) {
    {
        cRef<cShared> token = sig.block();
        cRef<cShared> second = sig.block();
        EXPECT_TRUE(sig.isblocked());
        EXPECT_EQ("", emit());
        // One of two tokens is gone; the signal stays blocked until the last one is released.
        token = nullptr;
        EXPECT_TRUE(sig.isblocked());
    }
    EXPECT_FALSE(sig.isblocked());
    EXPECT_EQ("abc", emit());

    cRef<cShared> on_b = b.block();
    EXPECT_EQ("abc", emit()) << "a probe has no blocking check of its own";
}

TEST_F(ThreeSlots, BlockedConnectionIsPassedOverInPlace) {
    cConnection* to_b = sig.find(b);
    to_b->block();
    EXPECT_EQ("ac", emit());
    // The block moves from the signal's record to its partner: the first is back at 0, the second
    // stands at 1, and b is still passed over.
    b.find(sig)->block();
    to_b->unblock();
    EXPECT_EQ("ac", emit()) << "the partner's block count counts too";
    b.find(sig)->unblock();
    EXPECT_EQ("abc", emit());

    to_b->block();
    to_b->block();
    to_b->block();
    // With true the count goes from 3 to 0 in one step instead of to 2.
    to_b->unblock(true);
    EXPECT_EQ(0, to_b->blockcount());
}

TEST(Signal, BlockTokenOutlivesItsSignal) {
    cRef<cShared> token;
    {
        cSignal sig;
        token = sig.block();
        // One reference is this token, the other is held by the signal. When the signal dies its
        // reference goes and the token keeps the shared object alive.
        EXPECT_EQ(2u, token->refs());
    }
    EXPECT_EQ(1u, token->refs());
}

TEST(Signal, BlockOnCallStopsNestedEmission) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        std::string log;
        cSignal sig;
        cProbe a("a", log), b("b", log);
        int depth = 0;
        // Emits again from inside the slot until depth 3. Without the block a logs three times on
        // the way in and b three times on the way out, "aaabbb"; with it the nested call does
        // nothing, leaving "ab".
        a.action = [&] {
            if (++depth < 3)
                sig();
        };
        sig.connect(a);
        sig.connect(b);
        sig.blockoncall(on);
        EXPECT_EQ(on, sig.blockoncall());
        sig();
        EXPECT_EQ(on ? "ab" : "aaabbb", log);
        EXPECT_FALSE(sig.isblocked());
    }
}

TEST(Signal, SignalConnectedAsSlotEmitsInTurn) {
    std::string log;
    cSignal first, second;
    cProbe a("a", log);
    second.connect(a);
    first.connect(second);
    // second is a slot of first here, so calling it runs its own emission, which reaches a.
    first();
    EXPECT_EQ("a", log);
    second();  // the record through which `second` is a target is not called
    EXPECT_EQ("aa", log);
}

TEST(Signal, ConstructingWithATargetConnects) {
    std::string log;
    cProbe a("a", log);
    cSignal sig(a);
    sig();
    EXPECT_EQ("a", log);
}

TEST(Signal, DeleteSignalCallsItsSlotsOnceWhenDestroyed) {
    std::string log;
    cProbe a("a", log), b("b", log);
    {
        cDeleteSignal sig(a);
        sig.connect(b);
        // Nothing is called while the signal lives; the emission takes place in its destructor,
        // before the slots are disconnected.
        EXPECT_EQ("", log);
    }
    EXPECT_EQ("ab", log);
    EXPECT_FALSE(a.isconnected());
    EXPECT_FALSE(b.isconnected());
}

TEST(Signal, GlobalSignalsAreUsable) {
    std::string log;
    cProbe a("a", log);
    // Each signal is emitted twice, with a connected and then without, so four signals log four
    // times.
    for (cSignal* s : {&sig_inittemplates, &sig_init, &sig_idle, &sig_exit}) {
        s->connect(a);
        (*s)();
        s->disconnect(a);
        (*s)();
    }
    EXPECT_EQ("aaaa", log);
    bool ok = false;
    // The argument is a reference, so the slot's true arrives in the emitter's ok.
    cFunctionSlot1<bool&> set([](bool& v) { v = true; });
    sig_closetemplates.connect(set);
    sig_closetemplates(ok);
    sig_closetemplates.disconnect(set);
    EXPECT_TRUE(ok);
}

// ---- Arguments ----

struct Target {
    std::string log;
    void none() { log += "0;"; }
    void one(int a) { log += "1:" + std::to_string(a) + ";"; }
    void two(int a, std::string& b) {
        log += "2:" + std::to_string(a) + b + ";";
        // The change comes after the log entry, so the log shows the text as passed and the caller
        // sees what was added.
        b += "!";
    }
};

TEST(Signal, OneArgumentSignalDropsTheArgumentForArgumentlessSlots) {
    Target t;
    cSignal1<int> sig;
    cSlot<Target> s0(&t, &Target::none);
    cSlot1<Target, int> s1(&t, &Target::one);
    sig.connect(s0);
    sig.connect(s1);
    sig(7);
    // s0 takes no argument and is called without the 7, while s1 gets it.
    EXPECT_EQ("0;1:7;", t.log);
    sig.disconnect(s0);
    sig.emit(8);
    EXPECT_EQ("0;1:7;1:8;", t.log);
}

TEST(Signal, TwoArgumentSignalPassesTheLeadingArguments) {
    Target t;
    cSignal2<int, std::string&> sig;
    cSlot<Target> s0(&t, &Target::none);
    cSlot1<Target, int> s1(&t, &Target::one);
    cSlot2<Target, int, std::string&> s2(&t, &Target::two);
    sig.connect(s0);
    sig.connect(s1);
    sig.connect(s2);
    std::string text = "x";
    // A slot gets as many leading arguments as it takes: none for s0, 5 for s1, both for s2.
    sig(5, text);
    EXPECT_EQ("0;1:5;2:5x;", t.log);
    EXPECT_EQ("x!", text) << "a reference argument reaches the slot itself";
}

TEST(Signal, OneArgumentSignalAsSlotOfAnother) {
    Target t;
    cSignal1<int> outer, inner;
    cSlot1<Target, int> s1(&t, &Target::one);
    inner.connect(s1);
    // A one-argument signal is itself a one-argument slot, so the 3 passes through inner to s1.
    outer.connect(inner);
    outer(3);
    EXPECT_EQ("1:3;", t.log);
}

// ---- Slots ----

struct Reentrant {
    cSignal* sig = nullptr;
    int calls = 0;
    // Emits the signal that called it, until the third call ends the recursion.
    bool handle() {
        if (++calls < 3)
            (*sig)();
        return true;
    }
};

TEST(Slot, MemberSlotIgnoresCallsWithoutObjectOrWhileBlocked) {
    Target t;
    // A slot without an object can be called; it does nothing.
    cSlot<Target> none(nullptr, &Target::none);
    none();
    cSlot<Target> s(&t, &Target::none);
    {
        cRef<cShared> token = s.block();
        s();
    }
    EXPECT_EQ("", t.log);
    s();
    EXPECT_EQ("0;", t.log);
}

TEST(Slot, BlockOnCallKeepsASlotFromBeingReentered) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        cSignal sig;
        Reentrant r;
        r.sig = &sig;
        cSlot<Reentrant, bool (Reentrant::*)()> s(&r, &Reentrant::handle);
        s.blockoncall(on);
        sig.connect(s);
        sig();
        // With blocking on, the nested emission finds the slot blocked and handle runs once;
        // without it the calls go three deep.
        EXPECT_EQ(on ? 1 : 3, r.calls);
    }
}

int function_calls = 0;
void count_call() { ++function_calls; }

TEST(Slot, FunctionSlotsCallTheirFunction) {
    // The counter is global, so it is reset in case the test runs more than once.
    function_calls = 0;
    cSignal sig;
    {
        cFunctionSlot<> slot(&count_call, sig);  // connects itself
        sig();
        // A null function is accepted and calling the slot has no effect.
        cFunctionSlot<> nothing(nullptr);
        nothing();
    }
    sig();  // the slot is gone and disconnected
    EXPECT_EQ(1, function_calls);
    EXPECT_FALSE(sig.isconnected());

    std::string got;
    cSignal1<const char*> text;
    // std::function as the stored type lets the slot hold a lambda with captures, which a plain
    // function pointer cannot.
    cFunctionSlot1<const char*, std::function<void(const char*)>> keep(
        [&](const char* s) { got += s; }, text);
    text("hi");
    EXPECT_EQ("hi", got);
}

TEST(Slot, CopiedSlotStartsUnconnected) {
    Target t;
    cSignal sig;
    cSlot<Target> s(&t, &Target::none);
    sig.connect(s);
    // The copy takes the object and the member function but no connections, so the signal does not
    // call it; calling it by hand still works.
    cSlot<Target> copy(s);
    EXPECT_FALSE(copy.isconnected());
    copy();
    EXPECT_EQ("0;", t.log);
}

// ---- cSigInfo ----

TEST(SigInfo, FormatsOnlyWhenConnected) {
    cSigInfo info;
    int written = -1;
    // %n stores the number of characters produced so far, which betrays whether formatting took
    // place: -1 stays without a listener, and "abc" gives 3 with one.
    info("abc%n", &written);
    EXPECT_EQ(-1, written) << "nothing connected: the text is not formatted";

    std::string got;
    cFunctionSlot1<const char*, std::function<void(const char*)>> slot(
        [&](const char* s) { got += s; }, info);
    info("abc%n", &written);
    EXPECT_EQ(3, written);
    info(" %d-%s", 0, "x");
    info("%d", 0);  // a literal 0 is an int here, not an argument list
    EXPECT_EQ("abc 0-x0", got);
}

// Lets the compiler check the arguments against the format: the format is parameter 2 and its
// values begin at 3.
void emit_list(cSigInfo& info, const char* format, ...) __attribute__((format(printf, 2, 3)));
void emit_list(cSigInfo& info, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Passes the started argument list itself, so the call must pick the va_list form and not
    // format it as a single value.
    info(format, arguments);
    va_end(arguments);
}

TEST(SigInfo, TakesAVariableArgumentListAndCutsLongTexts) {
    cSigInfo info;
    std::string got;
    cFunctionSlot1<const char*, std::function<void(const char*)>> slot(
        [&](const char* s) { got = s; }, info);
    emit_list(info, "%s=%d", "n", 42);
    EXPECT_EQ("n=42", got);

    std::string longtext(5000, 'q');
    info("%s", longtext.c_str());
    // Of 5000 characters 1023 arrive; longer texts are cut off without an error.
    EXPECT_EQ(std::string(1023, 'q'), got);
}

TEST(SigInfo, TextSurvivesANestedEmission) {
    cSigInfo outer, inner;
    std::string log;
    cFunctionSlot1<const char*, std::function<void(const char*)>> first(
        [&](const char*) { inner("inner"); }, outer);
    cFunctionSlot1<const char*, std::function<void(const char*)>> second(
        [&](const char* s) { log += s; log += ";"; }, outer);
    // second listens to both signals. outer calls first, which emits "inner" to second, and then
    // calls second with its own text. If the two shared one buffer, second would read "inner"
    // twice.
    inner.connect(second);
    outer("outer");
    EXPECT_EQ("inner;outer;", log);
}

// ---- Threads ----
// Emission from several threads while other rings are changed: the emission count and the
// deletion queue are shared by all threads, so records removed on one thread are freed by
// whichever thread ends the last emission.


constexpr int emitters = 4;
// The emitters use the indexes 0 to 3; the mutator counts in the extra last place.
constexpr int mutator_id = emitters;
constexpr int emissions_per_thread = 20000;
constexpr int held_rounds = 50;

struct Counter {
    std::array<std::atomic<long>, emitters + 1> hits{};
    // Relaxed order is enough: the numbers are compared after the threads have been joined.
    void hit(int id) { hits[id].fetch_add(1, std::memory_order_relaxed); }
};

// Disconnects itself from its signal on its first call.
class SelfRemover : public cSSBase1<int> {
public:
    explicit SelfRemover(const cSignal1<int>& sig) : sig_(&sig) {}
    void operator()(int) const override {
        ++calls;
        // Removes its own record in the middle of the walk. The signal must still be alive then,
        // as just a pointer to it is kept.
        sig_->disconnect(*this);
    }
    mutable int calls = 0;

private:
    const cSignal1<int>* sig_;
};

// Parks the emitting thread inside a slot until released.
class Parker : public cSSBase0 {
public:
    // A latch cannot be counted below zero or set again, so a Parker serves a single emission.
    mutable std::latch inside{1}, release{1};
    void operator()() const override {
        inside.count_down();
        release.wait();
    }
};

TEST(SignalThreads, EmitWhileOtherRingsChange) {
    // Shared slots: every emitter's signal and the mutator's signals reach them. Their rings
    // are changed only by the mutator thread (and by drains, which exclude it); the emitters
    // only call them.
    std::array<Counter, 3> counters;
    std::vector<std::unique_ptr<cSlot1<Counter, int>>> shared;
    for (Counter& c : counters)
        shared.push_back(std::make_unique<cSlot1<Counter, int>>(&c, &Counter::hit));

    std::array<cSignal1<int>, emitters> own;
    for (cSignal1<int>& sig : own)
        for (auto& slot : shared)
            sig.connect(*slot);

    // An emission in progress on another thread for the mutator's first rounds, so that their
    // removals are certainly deferred.
    Parker parker;
    cSignal hold;
    hold.connect(parker);
    std::thread holder([&] { hold(); });
    // From here an emission is certainly in progress, and stays so until release is counted down.
    parker.inside.wait();

    // Four emitters and the mutator make five arrivals; nobody starts before all are ready, so
    // emission and change overlap.
    std::latch start(emitters + 1);
    std::atomic<int> running{emitters};
    std::vector<std::thread> threads;
    for (int id = 0; id < emitters; ++id)
        threads.emplace_back([&, id] {
            start.arrive_and_wait();
            for (int n = 0; n < emissions_per_thread; ++n)
                own[id](id);
            running.fetch_sub(1);
        });

    std::array<long, 3> mutator_hits{};
    // Plain variables are enough: while the threads run the mutator alone touches them, and the
    // main thread reads them after the join.
    int rounds = 0, deferred_while_held = 0, self_calls = 0;
    std::vector<const void*> last_removed;
    std::thread mutator([&] {
        start.arrive_and_wait();
        // At least 50 rounds run under the held emission, and more follow until the last emitter
        // is done.
        while (rounds < held_rounds || running.load() > 0) {
            const bool held = rounds < held_rounds;
            last_removed.clear();
            auto sig = std::make_unique<cSignal1<int>>();
            SelfRemover remover(*sig);
            sig->connect(*shared[0]);
            sig->connect(*shared[1]);
            sig->connect(*shared[1]);  // counted twice
            sig->connect(remover);
            sig->connect(*shared[2]);
            (*sig)(mutator_id);  // the remover leaves during the emission
            // Three hits, one for each shared slot: the doubly connected one is still called once.
            for (long& h : mutator_hits) ++h;

            sig->disconnect(*shared[1]);  // first of two: still connected
            (*sig)(mutator_id);
            for (long& h : mutator_hits) ++h;

            cConnection* here = sig->find(*shared[1]);
            cConnection* there = shared[1]->find(*sig);
            sig->disconnect(*shared[1]);
            // The holder's emission is in progress, so neither record may have been freed yet.
            if (held && QL_HAVE_ASAN && !is_freed(here) && !is_freed(there))
                ++deferred_while_held;
            (*sig)(mutator_id);
            // The middle slot is gone from this signal by now, so the third emission reaches the
            // first and last slots.
            ++mutator_hits[0];
            ++mutator_hits[2];

            // Gathered before the reset, while the records can still be reached; later the
            // addresses alone are tested.
            last_removed = {here, there, sig->find(*shared[0]), shared[2]->find(*sig),
                            sig->end()};
            self_calls += remover.calls;
            sig.reset();  // removes the rest while other threads may be emitting
            // Lets the holder's emission end after round 50; from then on removals are deferred by
            // whatever the emitters are doing.
            if (++rounds == held_rounds)
                parker.release.count_down();
        }
    });

    for (std::thread& t : threads)
        t.join();
    mutator.join();
    holder.join();

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        for (int id = 0; id < emitters; ++id)
            EXPECT_EQ(emissions_per_thread, counters[k].hits[id].load());
        EXPECT_EQ(mutator_hits[k], counters[k].hits[mutator_id].load());
    }
    // The remover is called in the first emission of a round and has left before the second, so
    // there is one call a round.
    EXPECT_EQ(rounds, self_calls);
    if (QL_HAVE_ASAN) {
        EXPECT_EQ(held_rounds, deferred_while_held);
    }
    // No emission runs any more: everything removed has been freed.
    for (const void* p : last_removed)
        EXPECT_FREED(p);
    for (auto& slot : shared) {
        int live = 0;
        // Walks the slot's own ring: the records of the mutator's signals must be gone, leaving
        // one for each emitter's signal.
        for (cConnection* r = slot->begin(); r != slot->end(); r = r->next())
            ++live;
        EXPECT_EQ(emitters, live) << "only the emitters' connections are left in the ring";
    }
}

}  // namespace
