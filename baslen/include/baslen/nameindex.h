// A fixed set of names and their numbers, hashed into open slots when the program is
// compiled: a look-up hashes the name once and compares a name or two, and nothing is built
// or torn down at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Count names of up to Longest characters, in Slots slots (a power of two, well above Count).
template <std::size_t Count, std::size_t Slots, std::size_t Longest>
class gNameIndex {
    static_assert((Slots & (Slots - 1)) == 0 && Slots > Count, "slots: a larger power of two");
    static_assert(Longest < 256 && Count < 32768);

public:
    // name_of(n) gives name n; fold, when given, changes each character of the names as
    // stored (a look-up key is folded by its caller). Of equal names the first counts.
    template <class NameOf>
    constexpr explicit gNameIndex(NameOf name_of, char (*fold)(char) = nullptr) {
        for (std::size_t n = 0; n < Count; ++n) {
            const std::string_view name = name_of(n);
            Key& k = keys_[n];
            for (char c : name)
                k.text[k.length++] = fold ? fold(c) : c;  // a longer name stops the compiler
            std::size_t at = hash(k.view()) & (Slots - 1);
            bool known = false;
            for (; slots_[at] >= 0; at = (at + 1) & (Slots - 1))
                known = known || keys_[static_cast<std::size_t>(slots_[at])].view() == k.view();
            if (!known)
                slots_[at] = static_cast<std::int16_t>(n);
        }
    }

    // The number of key, or -1.
    int find(std::string_view key) const {
        if (key.size() > Longest)
            return -1;
        for (std::size_t at = hash(key) & (Slots - 1); slots_[at] >= 0;
             at = (at + 1) & (Slots - 1)) {
            const Key& k = keys_[static_cast<std::size_t>(slots_[at])];
            if (k.length == key.size() &&
                (key.empty() || std::memcmp(k.text.data(), key.data(), key.size()) == 0))
                return slots_[at];
        }
        return -1;
    }

    static constexpr std::uint32_t hash(std::string_view s) {
        std::uint32_t h = 2166136261u;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }

private:
    struct Key {
        std::array<char, Longest> text{};
        std::uint8_t length = 0;
        constexpr std::string_view view() const { return {text.data(), length}; }
    };
    std::array<Key, Count> keys_{};
    std::array<std::int16_t, Slots> slots_ = [] {
        std::array<std::int16_t, Slots> s{};
        for (auto& x : s)
            x = -1;
        return s;
    }();
};
