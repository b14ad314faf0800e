/*
 * Builds chains of handlers by hand and checks how they are linked, walked and destroyed. A chain
 * is a ring closed by its list head, and each handler joins it in its constructor. Walks start at
 * begin() and either stop at the first answer other than 0 or add up the answers. The signals sent
 * on linking, removal and deletion are recorded as text so their order can be compared. Suspend
 * counts, guarded references and re-entry of slots are checked at the end.
 */
#include "cwin/handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cwin/guardedref.h"

namespace {

// Answers fixed values and records which of its operations ran.
class Fixed : public cHandler {
public:
    // Passing where to the base links the handler at the end of that list. The log is optional;
    // without one only the answer counts.
    Fixed(cHandler* where, int answer, std::string* log = nullptr, const char* tag = "")
        : cHandler(where), answer_(answer), log_(log), tag_(tag) {}
    int OnSetCursor(const cPoint&) override { return note("cursor"); }
    int OnEnter(const cPoint&) override { return note("enter"); }
    int OnCommand() override { return note("command"); }
    int OnDropFile(const char*, const cPoint&) override { return note("drop"); }
    int OnMouse(const cPoint&, int, int) override {
        // The answer is noted before the handler leaves the chain, so it still enters the sum.
        int r = note("mouse");
        if (unlink_in_mouse)
            unlink();
        return r;
    }
    bool unlink_in_mouse = false;

private:
    int note(const char* what) {
        if (log_)
            *log_ += std::string(tag_) + ":" + what + " ";
        return answer_;
    }
    int answer_;
    std::string* log_;
    const char* tag_;
};

struct Events {
    std::vector<std::string> seen;
    void inserted(cHandler*) { seen.push_back("inserted"); }
    void removed(cHandler*, cHandlerList* from) {
        // Tells whether the signal still names the list that was left.
        seen.push_back(std::string("removed from ") + (from ? "a list" : "none"));
    }
    void deleted() { seen.push_back("deleted"); }
};

TEST(HandlerChain, NewListIsEmptyAndEnds) {
    cHandlerList list;
    // An empty ring points at its own head, so a walk ends there and never at null.
    EXPECT_EQ(list.begin(), &list);
    EXPECT_EQ(list.end(), &list);
    EXPECT_TRUE(list.is_end());
    EXPECT_EQ(list.base(), &list);
}

TEST(HandlerChain, LinkNullChangesNothingAndEmitsNothing) {
    // The list stands before its handlers, as in the other tests with local handlers: they are
    // then destroyed first and have left the chain before the head goes, which would otherwise
    // delete them.
    cHandlerList list;
    cHandler h(&list);
    Events ev;
    cSlot1<Events, cHandler*> ins(&ev, &Events::inserted);
    h.inserted.connect(ins);
    h.link(nullptr);
    EXPECT_TRUE(ev.seen.empty());
    // Linking to null is not the same as unlinking: the handler keeps its place.
    EXPECT_EQ(h.base(), &list);
    EXPECT_EQ(list.begin(), &h);
}

TEST(HandlerChain, MovingToAnotherListRemovesThenInserts) {
    cHandlerList a, b;
    cHandler h(&a);
    Events ev;
    cSlot1<Events, cHandler*> ins(&ev, &Events::inserted);
    cSlot2<Events, cHandler*, cHandlerList*> rem(&ev, &Events::removed);
    h.inserted.connect(ins);
    h.removed.connect(rem);
    h.link(&b);
    // The removal is announced first and still carries the old list.
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"removed from a list", "inserted"}));
    EXPECT_EQ(h.base(), &b);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.begin(), &h);
}

TEST(HandlerChain, LinkingInFrontOfAHeadAppends) {
    cHandlerList list;
    cHandler first(&list), second(&list);
    EXPECT_EQ(list.begin(), &first);
    EXPECT_EQ(first.next(), &second);
    EXPECT_EQ(second.next(), &list);
    EXPECT_TRUE(second.is_linked());
    EXPECT_FALSE(second.is_end());
}

// Three handlers answering 0, 3 and 5.
struct Chain {
    std::string log;
    cHandlerList list;
    Fixed a{&list, 0, &log, "a"}, b{&list, 3, &log, "b"}, c{&list, 5, &log, "c"};
};

TEST(HandlerChain, WalkRules) {
    Chain ch;
    // The cursor and drop walks skip a's 0 and stop at b's 3, so c is not asked. DoEnter asks all
    // three: 0 + 3 + 5 = 8.
    EXPECT_EQ(ch.list.begin()->DoSetCursor({1, 1}), 3);
    EXPECT_EQ(ch.log, "a:cursor b:cursor ");
    ch.log.clear();
    EXPECT_EQ(ch.list.begin()->DoDropFile("x", {0, 0}), 3);
    EXPECT_EQ(ch.log, "a:drop b:drop ");
    ch.log.clear();
    EXPECT_EQ(ch.list.begin()->DoEnter({1, 1}), 8);
    EXPECT_EQ(ch.log, "a:enter b:enter c:enter ");
    ch.log.clear();
    // Fixed overrides OnCommand, but it is no handler of command 50000, so it is not called and
    // the walk answers 0.
    EXPECT_EQ(ch.list.begin()->DoCommand(50000), 0);
    EXPECT_EQ(ch.log, "");
}

TEST(HandlerChain, UnlinkingInsideOnMouseKeepsTheWalkGoing) {
    Chain ch;
    ch.b.unlink_in_mouse = true;
    // b leaves the chain during its own call. The walk must still reach c, and b's 3 still counts,
    // which gives 8 again.
    EXPECT_EQ(ch.list.begin()->DoMouse({0, 0}, 1, 0), 8);
    EXPECT_EQ(ch.log, "a:mouse b:mouse c:mouse ");
    EXPECT_FALSE(ch.b.is_linked());
    EXPECT_EQ(ch.a.next(), &ch.c);
}

TEST(HandlerChain, DeletingTheHeadDeletesEveryHandler) {
    Events ev;
    cSlot2<Events, cHandler*, cHandlerList*> rem(&ev, &Events::removed);
    cSlot<Events> del(&ev, &Events::deleted);
    auto* list = new cHandlerList;
    for (int i = 0; i < 3; ++i) {
        // Made with new because the list deletes them.
        auto* h = new cHandler(list);
        h->removed.connect(rem);
        h->deleted.connect(del);
    }
    delete list;
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"removed from a list", "deleted",
                                                 "removed from a list", "deleted",
                                                 "removed from a list", "deleted"}));
}

TEST(SignaledHandler, SuspendSpreadsThroughTheChainAndStopsAtZero) {
    cHandlerList list;
    cSignaledHandler a(&list), b(&list);
    // The count is already 0 and does not go below it.
    a.Suspend(&a, false);
    EXPECT_EQ(a.iGetSuspend(), 0);
    // Emitted on b, yet a is suspended too: the signal reaches the whole chain.
    b.suspend.emit(&b, true);
    EXPECT_EQ(a.iGetSuspend(), 1);
    EXPECT_EQ(b.iGetSuspend(), 1);
    a.suspend.emit(&a, false);
    EXPECT_EQ(a.iGetSuspend(), 0);
    EXPECT_EQ(b.iGetSuspend(), 0);
}

// Offers just the delete signal that the guarded reference listens to.
struct Target {
    cDeleteSignal deletesig;
    const cDeleteSignal& delete_signal() const { return deletesig; }
};

TEST(GuardedRef, FollowsTheObjectItPointsTo) {
    cGuardedRef<Target> ref;
    auto* first = new Target;
    Target second;
    ref = first;
    EXPECT_EQ(ref.get(), first);
    ref = &second;
    // Had the reference still listened to the first object, this delete would have cleared it.
    delete first;  // no longer watched
    EXPECT_EQ(ref.get(), &second);
    auto* third = new Target;
    ref = third;
    delete third;
    EXPECT_EQ(ref.get(), nullptr);
}

// A slot whose member emits the signal that feeds it is not entered again.
struct Reentrant {
    cSignal2<int, int> sig;
    // Holds this, so a copied Reentrant would still call the old object.
    cSlot2<Reentrant, int, int> slot{this, &Reentrant::on};
    int calls = 0;
    void on(int a, int b) {
        ++calls;
        if (calls < 5)  // bounded, should the guard fail
            sig.emit(a + 1, b);
    }
};

TEST(Slot2, IsNotReenteredByItsOwnEmission) {
    Reentrant r;
    r.sig.connect(r.slot);
    r.sig.emit(1, 2);
    // The inner emission with (2, 2) is swallowed, so the count stays at 1.
    EXPECT_EQ(r.calls, 1);
    r.sig.emit(1, 2);  // the guard is let go after each call
    EXPECT_EQ(r.calls, 2);
}

}  // namespace
