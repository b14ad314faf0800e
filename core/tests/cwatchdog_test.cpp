#include "core/cwatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::pair<unsigned long, unsigned int>> posted;
void record(unsigned long thread, const cMSG& m) { posted.emplace_back(thread, m.message); }

struct PostCapture {
    PostCapture() {
        posted.clear();
        old = cSetWatchDogPoster(&record);
    }
    ~PostCapture() { cSetWatchDogPoster(old); }
    cThreadPoster old;
};

// Before the watchdog is known, messages wait; the id given later receives them in order.
TEST(WatchDog, QueueUntilIdIsGiven) {
    if (idWatchDog != 0)
        GTEST_SKIP() << "needs a process of its own, as ctest runs it";
    PostCapture capture;
    PostWatchDog(1, 0, 0);
    sig_progstep();
    PostWatchDog(2, 0, 0);
    EXPECT_TRUE(posted.empty());
    std::vector<cMSG> q = cWatchDogQueue();
    ASSERT_EQ(3u, q.size());
    EXPECT_EQ(cWatchDogAlive, q[1].message);

    SetWatchDogID(42);
    EXPECT_EQ(42ul, idWatchDog);
    using P = std::pair<unsigned long, unsigned int>;
    EXPECT_EQ((std::vector<P>{{42, 1}, {42, 1027}, {42, 2}}), posted);
    EXPECT_EQ(3u, cWatchDogQueue().size());  // still queued

    SetWatchDogID(7);  // known already: nothing changes
    EXPECT_EQ(42ul, idWatchDog);
    EXPECT_EQ(3u, posted.size());

    sig_progstep();
    EXPECT_EQ((P{42, 1027}), posted.back());

    // Without the start-up title of a watchdog, start-up declares that there is none.
    sig_init();
    EXPECT_EQ(cNoWatchDog, idWatchDog);
    posted.clear();
    sig_progstep();
    PostWatchDog(5, 0, 0);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(3u, cWatchDogQueue().size());
}

TEST(WatchDog, NoWatchDogAfterInit) {
    if (idWatchDog != 0)
        GTEST_SKIP() << "needs a process of its own, as ctest runs it";
    PostCapture capture;
    PostWatchDog(9, 0, 0);  // before start-up: waits
    sig_init();
    EXPECT_EQ(cNoWatchDog, idWatchDog);
    SetWatchDogID(42);  // too late: the answer is already "none"
    EXPECT_EQ(cNoWatchDog, idWatchDog);
    sig_progstep();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(1u, cWatchDogQueue().size());
}

TEST(WatchDog, ProgressSignalsExist) {
    int calls = 0;
    struct Counter {
        int* n;
        void hit(int, int) { ++*n; }
    } counter{&calls};
    cSlot2<Counter, int, int> slot(&counter, &Counter::hit);
    sig_proginit.connect(slot);
    sig_proginit(1, 2);
    sig_progbegin();
    EXPECT_EQ(1, calls);
    sig_proginit.disconnect(slot, true);
}

}  // namespace
