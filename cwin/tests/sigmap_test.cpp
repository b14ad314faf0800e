#include "cwin/sigmap.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "cwintest.h"

namespace {

struct Receiver {
    std::vector<std::string> got;
    std::string tag;
    void on(unsigned w, long l) { got.push_back(tag + std::to_string(w) + "/" + std::to_string(l)); }
};

TEST(SignalMap, SendsToEveryEntryOfTheName) {
    Receiver r;
    cSignal2<unsigned int, long> s1, s2, other;
    cSlot2<Receiver, unsigned, long> slot(&r, &Receiver::on);
    s1.connect(slot);
    s2.connect(slot);
    other.connect(slot);
    SignalMapList.push_back(cRef<cSignalMap>(new cSignalMap("shared", &s1)));
    SignalMapList.push_back(cRef<cSignalMap>(new cSignalMap("shared", &s2)));
    SignalMapList.push_back(cRef<cSignalMap>(new cSignalMap(nullptr, &other)));
    sendSignal("shared", 1, 2);
    EXPECT_EQ(r.got.size(), 2u);
    sendSignal("unknown", 3, 4);
    EXPECT_EQ(r.got.size(), 2u);
    sendSignal("", 5, 6);
    EXPECT_EQ(r.got.size(), 3u);
    SignalMapList.clear();
}

struct Count {
    int n = 0;
    void on() { ++n; }
};

TEST(CallQueue, RunsOnlyTheCallsOfTheDrainingThread) {
    Count here, there;
    cSlot<Count> s_here(&here, &Count::on), s_there(&there, &Count::on);
    const unsigned long me = current_thread_id();
    unsigned long other = 0;
    std::thread t([&] { other = current_thread_id(); });
    t.join();
    new cSlotCall(&s_there, other, 0);
    new cSlotCall(&s_here, me, 0);
    _ThreadSignal();
    EXPECT_EQ(here.n, 1);
    EXPECT_EQ(there.n, 0);
    // Dropping the calls of this thread leaves the other's; a fresh thread id drops them.
    { cSyncThread sync(false, nullptr); }
    _ThreadSignal();
    EXPECT_EQ(there.n, 0);
    std::thread cleanup([&] {
        new cSlotCall(&s_here, current_thread_id(), 0);
        cSyncThread sync(false, nullptr);  // drops this thread's pending call unrun
    });
    cleanup.join();
    EXPECT_EQ(here.n, 1);
    // The call for the finished thread stays until a thread of that id drains or drops it.
    queue_call(new cSlotCll(me, 7));
    cwintest::StreamCapture out(std::cout);
    _ThreadSignal();
    EXPECT_EQ(out.text(), "pure Funktion erwischt\n");
}

// A worker queues a call and wakes the GUI thread, which runs it from its event loop.
TEST(CallQueue, WorkerReachesTheGuiThreadThroughTheQueue) {
    Count count;
    cSlot<Count> slot(&count, &Count::on);
    cSyncThread gui(false, nullptr);
    const unsigned long gui_thread = gui.thread();
    std::thread worker([&] {
        auto* call = new cSlotCall(&slot, gui_thread, 0);
        gui.SendThreadSignal(call);
    });
    worker.join();
    EXPECT_EQ(count.n, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(count.n, 1);
}

}  // namespace
