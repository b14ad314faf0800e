/*
 * Checks a vector that keeps up to two elements in place and moves to the heap beyond that. The
 * tests make the same change to it and to a std::vector, then compare the contents through seen().
 * Elements are built from numbers, and separate number ranges tell the original elements from
 * those put in. Sizes run across the in-place limit, where storage changes hands.
 */
#include "core/cinlinevec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strings long enough to live on the heap, so that a copy too many or a lost one shows
// under the sanitizer.
using Vec = cInlineVec<std::string, 2>;

std::string item(int n) {
    return "an element that does not fit in place " + std::to_string(n);
}

// Must build the same elements as model() for the same arguments: of(100, 2) holds items 100 and
// 101.
Vec of(int first, int count) {
    Vec v;
    for (int i = 0; i < count; ++i)
        v.push_back(item(first + i));
    return v;
}

std::vector<std::string> model(int first, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i)
        v.push_back(item(first + i));
    return v;
}

std::vector<std::string> seen(const Vec& v) {
    return std::vector<std::string>(v.begin(), v.end());
}

// Every change on either side of the place held in place (2) and of the first growth.
TEST(InlineVec, ChangesAtEverySizeMatchAVector) {
    for (int size = 0; size <= 5; ++size) {
        for (int at = 0; at <= size; ++at) {
            for (int count = 0; count <= 4; ++count) {
                Vec v = of(0, size);
                Vec more = of(100, count);
                auto want = model(0, size);
                const auto extra = model(100, count);
                want.insert(want.begin() + at, extra.begin(), extra.end());

                Vec spliced = v;
                // splice() empties its source, so it gets a copy and more stays whole for the
                // insert below.
                Vec taken = more;
                auto first = spliced.splice(spliced.begin() + at, taken);
                EXPECT_EQ(seen(spliced), want) << size << " " << at << " " << count;
                EXPECT_TRUE(taken.empty());
                EXPECT_EQ(first - spliced.begin(), at);

                Vec inserted = v;
                inserted.insert(inserted.begin() + at, more.begin(), more.end());
                EXPECT_EQ(seen(inserted), want) << size << " " << at << " " << count;
                EXPECT_EQ(seen(more), extra);

                // Erasing what came in gives the first back.
                inserted.erase(inserted.begin() + at, inserted.begin() + at + count);
                EXPECT_EQ(seen(inserted), model(0, size));
            }
            // At at == size the position is the end, where there is no element to erase.
            if (at < size) {
                Vec v = of(0, size);
                auto want = model(0, size);
                want.erase(want.begin() + at);
                auto next = v.erase(v.begin() + at);
                EXPECT_EQ(seen(v), want);
                EXPECT_EQ(next - v.begin(), at);
            }
        }
    }
}

TEST(InlineVec, AnElementOfItsOwnIsCopiedBeforeItMoves) {
    for (int size = 1; size <= 4; ++size) {
        Vec v = of(0, size);
        auto want = model(0, size);
        // The argument refers into the vector itself. At size 2 this push leaves the in-place
        // storage, so the element has to be copied before the old place is given up.
        v.push_back(v.front());
        want.push_back(want.front());
        EXPECT_EQ(seen(v), want);
        v.push_front(v.back());
        want.insert(want.begin(), want.back());
        EXPECT_EQ(seen(v), want);
        // A range of its own elements, put in its own middle. From a b the pushes make a a b a,
        // and the insert then gives a, a a b a, a b a.
        v.insert(v.begin() + 1, v.begin(), v.end());
        // std::vector does not allow inserting a range of itself, so the model inserts from a
        // copy.
        const auto before = want;
        want.insert(want.begin() + 1, before.begin(), before.end());
        EXPECT_EQ(seen(v), want);
    }
}

TEST(InlineVec, CopiesAndMovesInPlaceAndOnTheHeap) {
    // Sizes up to 2 stay in place; 3 and 7 need the heap.
    for (int size : {0, 1, 2, 3, 7}) {
        Vec v = of(0, size);
        Vec copy(v);
        EXPECT_EQ(seen(copy), model(0, size));
        Vec moved(std::move(copy));
        EXPECT_EQ(seen(moved), model(0, size));
        EXPECT_TRUE(copy.empty());  // left empty
        // Starts with three elements, hence on the heap, so the smaller sizes are assigned over
        // heap storage.
        Vec assigned = of(50, 3);
        assigned = moved;
        EXPECT_EQ(seen(assigned), model(0, size));
        // One more than before, which for size 2 crosses from in place to the heap.
        assigned = of(60, size + 1);
        EXPECT_EQ(seen(assigned), model(60, size + 1));
        assigned = std::move(moved);
        EXPECT_EQ(seen(assigned), model(0, size));
        // Moved-from vectors take new elements.
        moved.push_back(item(9));
        EXPECT_EQ(seen(moved), model(9, 1));
        while (!assigned.empty())
            assigned.pop_front();
        assigned.push_back(item(1));
        EXPECT_EQ(seen(assigned), model(1, 1));
    }
}

}  // namespace
