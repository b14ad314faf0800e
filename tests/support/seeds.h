// The seeds a sharded generator test runs: its fixed ones, or those an environment variable
// names ("N": the first N, "A-B": A to B), each in the shard of its remainder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// The generators' choices: a small mixing generator, the same on every machine. Neighbouring
// seeds start far apart: the seed is mixed with the generator's own salt before it is used.
class Rng {
public:
    Rng(std::uint64_t seed, std::uint64_t salt) : s_(seed) { s_ = next() ^ salt; }
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <class T>
    const T& of(const std::vector<T>& v) { return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))]; }

private:
    std::uint64_t s_;
};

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
