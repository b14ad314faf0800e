// Numbers of names that their owner keeps, found by the names' hash. A table of many thousand
// names costs four bytes a slot here: the names themselves stay where the owner keeps them
// (name_of(number) gives each), as one block of text is far smaller than a string apiece.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class cNameIndex {
public:
    // The number of name; -1 when it is absent.
    template <class NameOf>
    int find(std::string_view name, NameOf name_of) const {
        return slots_.empty() ? -1 : static_cast<int>(slots_[slot_of(name, name_of)]) - 1;
    }
    // Makes room for one more name, before its owner keeps it; count: the names entered so far.
    template <class NameOf>
    void make_room(std::size_t count, NameOf name_of) {
        // At most half the slots taken, so that a search soon meets a free one.
        if ((count + 1) * 2 <= slots_.size())
            return;
        std::vector<std::uint32_t> old;
        old.swap(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), 0);
        for (const std::uint32_t n : old)
            if (n != 0)
                slots_[slot_of(name_of(static_cast<int>(n - 1)), name_of)] = n;
    }
    // Enters the number of a name that is absent (after make_room).
    template <class NameOf>
    void enter(std::string_view name, int number, NameOf name_of) {
        slots_[slot_of(name, name_of)] = static_cast<std::uint32_t>(number + 1);
    }
    // Empties the index and gives its memory back.
    void clear() { std::vector<std::uint32_t>().swap(slots_); }

private:
    template <class NameOf>
    std::size_t slot_of(std::string_view name, NameOf name_of) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = std::hash<std::string_view>{}(name) & mask;
        while (slots_[i] != 0 && name_of(static_cast<int>(slots_[i] - 1)) != name)
            i = (i + 1) & mask;
        return i;
    }

    std::vector<std::uint32_t> slots_;  // number + 1, 0 when free
};
