// The seeds a sharded generator test runs: its fixed ones, or those an environment variable
// names ("N": the first N, "A-B": A to B), each in the shard of its remainder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::uint64_t> seeds_of(int shard, int shards, std::uint64_t fixed_seeds,
                                           const char* variable) {
    std::uint64_t first = 0, last = fixed_seeds - 1;
    if (const char* env = std::getenv(variable); env && *env) {
        const std::string s = env;
        const std::size_t dash = s.find('-');
        if (dash == std::string::npos) {
            last = std::stoull(s) - 1;
        } else {
            first = std::stoull(s.substr(0, dash));
            last = std::stoull(s.substr(dash + 1));
        }
    }
    std::vector<std::uint64_t> out;
    for (std::uint64_t s = first; s <= last && last != ~0ULL; ++s)
        if (static_cast<int>(s % static_cast<std::uint64_t>(shards)) == shard)
            out.push_back(s);
    return out;
}

}  // namespace testsupport
