// The folders plain walks reached, held open by their path as written, for the next walk to
// start from (walk.cpp asks, walkcache.cpp keeps them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::inner {

// A copy of the held folder of the longest path among parts[0, i) (i from 1 to most) that
// still leads to it, and that i; -1 where none does.
int walked_start(const std::vector<std::string>& parts, std::size_t most, std::size_t& used);
// Holds a copy of fd, the folder the path of parts[0, count) reached.
void note_walked(const std::vector<std::string>& parts, std::size_t count, int fd);

}  // namespace platform::inner
