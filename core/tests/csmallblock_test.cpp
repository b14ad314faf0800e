#include "core/csmallblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "core/cmap.h"
#include "core/cvop.h"

using kernel::cSmallCache;
using kernel::cSmallDepot;

TEST(SmallBlock, SizeClasses) {
    struct Case {
        std::size_t bytes;
        std::size_t cls;
        std::size_t block;
    };
    const Case cases[] = {{1, 0, 16}, {16, 0, 16}, {17, 1, 32}, {56, 3, 64},
                          {88, 5, 96}, {255, 15, 256}, {256, 15, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.cls, cSmallDepot::class_of(c.bytes));
        EXPECT_EQ(c.block, cSmallDepot::block_size(c.cls));
    }
}

// Blocks of one class never overlap, are aligned for any object, and come back after a free.
TEST(SmallBlock, BlocksAreDistinctAlignedAndReused) {
    cSmallDepot depot;
    cSmallCache cache(depot);
    std::vector<char*> blocks;
    // More than one chunk's worth, so that a chunk's rest is cut up on the way.
    for (int i = 0; i < 3000; ++i) {
        auto* p = static_cast<char*>(cache.alloc(cSmallDepot::class_of(40)));
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(p) % 16);
        std::memset(p, i & 0xff, 48);
        blocks.push_back(p);
    }
    std::set<char*> sorted(blocks.begin(), blocks.end());
    ASSERT_EQ(blocks.size(), sorted.size());
    for (auto it = sorted.begin(); std::next(it) != sorted.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, 48) << "blocks overlap";
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(static_cast<char>(i & 0xff), blocks[static_cast<std::size_t>(i)][47]);

    cache.free(blocks.back(), cSmallDepot::class_of(40));
    EXPECT_EQ(blocks.back(), cache.alloc(cSmallDepot::class_of(40)));
}

// A thread that frees more than it keeps hands the blocks on: another thread's cache takes
// them instead of cutting new memory, and a closed cache leaves everything to the depot.
TEST(SmallBlock, FreedBlocksFlowBetweenThreads) {
    cSmallDepot store;
    cSmallDepot* depot = &store;
    const std::size_t c = cSmallDepot::class_of(80);
    const std::size_t n = cSmallCache::keep_limit + 10;
    std::vector<void*> made;
    std::thread maker([&] {
        cSmallCache cache(*depot);
        for (std::size_t i = 0; i < n; ++i)
            made.push_back(cache.alloc(c));
        cache.close();
    });
    maker.join();
    EXPECT_FALSE(depot->has(c)) << "nothing was freed yet";

    std::thread freer([&] {
        cSmallCache cache(*depot);
        for (void* p : made)
            cache.free(p, c);
        EXPECT_LE(cache.free_count(c), cSmallCache::keep_limit);
        cache.close();
        EXPECT_EQ(0u, cache.free_count(c));
    });
    freer.join();
    ASSERT_TRUE(depot->has(c));

    cSmallCache taker(*depot);
    const std::set<void*> known(made.begin(), made.end());
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(1u, known.count(taker.alloc(c))) << "block " << i << " is new memory";
    EXPECT_FALSE(depot->has(c));
}

// The rest of a closed cache's chunk is cut by the next cache that needs memory.
TEST(SmallBlock, ClosedCacheLeavesItsChunk) {
    cSmallDepot depot;
    char* first;
    {
        cSmallCache cache(depot);
        first = static_cast<char*>(cache.alloc(0));
        cache.close();
    }
    cSmallCache next(depot);
    EXPECT_EQ(first + 16, next.alloc(0));
}

// Out of range sizes go to the global allocator; objects of the model come and go through
// the blocks on any thread, also on one that is ending.
TEST(SmallBlock, GlobalEntryPoints) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(256), std::size_t(257),
                          std::size_t(5000)}) {
        SCOPED_TRACE(n);
        void* p = kernel::small_alloc(n);
        ASSERT_NE(nullptr, p);
        std::memset(p, 1, n);
        kernel::small_free(p, n);
    }
    kernel::small_free(nullptr, 16);

    cRef<cObj> kept;
    std::thread worker([&] {
        // Made before the thread's lists, so released after they were given back.
        thread_local cRef<cObj> late;
        auto* m = new cMapObj;
        kept = cRef<cObj>(m);
        m->datamap().mapitem("k", cat::make_valobj(1));
        late = cat::make_valobj("late");
    });
    worker.join();
    ASSERT_TRUE(kept);
    EXPECT_EQ(1, *cat::value_of<int>(kept->getattr(cat::make_valobj("k"))));
    kept = nullptr;
}
