#include "baslen/lease.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

struct Counted {
    Counted() { ++made; }
    static inline int made = 0;
    int uses = 0;
};

TEST(Lease, TheThreadsObjectIsMadeOnceAndLentToOneUserAtATime) {
    Counted* first = nullptr;
    {
        const gLease<Counted> a;
        first = &*a;
        ++a->uses;
        {
            // A use within a use gets an object of its own, which goes with it.
            const gLease<Counted> nested;
            EXPECT_NE(&*nested, first);
            EXPECT_EQ(nested->uses, 0);
        }
    }
    const int made = Counted::made;
    {
        const gLease<Counted> again;
        EXPECT_EQ(&*again, first);
        EXPECT_EQ(again->uses, 1);
    }
    // A use that ends with an exception gives the object back too.
    try {
        const gLease<Counted> thrown;
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    const gLease<Counted> after;
    EXPECT_EQ(&*after, first);
    EXPECT_EQ(Counted::made, made);

    // Another thread has its own.
    Counted* other = nullptr;
    std::thread([&] {
        const gLease<Counted> there;
        other = &*there;
    }).join();
    EXPECT_NE(other, first);
}

}  // namespace
