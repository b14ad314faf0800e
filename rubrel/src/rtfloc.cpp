/*
 * Gives the location from an exchangeable callback, or an empty string if none is set.
 */
#include "rubrel/rtfloc.h"

#include <atomic>

namespace {
std::atomic<RTF::location_source> source{nullptr};
}

namespace RTF {

gString current_location() {
    location_source src = source.load();
    return src ? src() : gString();
}

void set_location_source(location_source src) {
    source.store(src);
}

}  // namespace RTF
