/*
 * Picks the next size from an ascending list of primes.
 */
#include "core/chash.h"

#include <algorithm>
#include <iterator>

namespace {
// Primes, each roughly twice the one before.
constexpr unsigned sizes[] = {11,     23,     47,      97,      197,     397,     797,
                              1597,   3203,   6421,    12853,   25717,   51437,   102811,
                              205619, 411233, 822433,  1644817, 3289613, 6579211, 13158023};
}  // namespace

// The first prime strictly above n: 11 gives 23. From 13158023 on the result is 0.
unsigned hash_new_size(unsigned n) {
    const unsigned* it = std::upper_bound(std::begin(sizes), std::end(sizes), n);
    return it == std::end(sizes) ? 0 : *it;
}
