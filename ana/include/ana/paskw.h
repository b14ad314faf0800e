// Pascal/Delphi keyword table of the scanner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ana/dbtables.h"

// Lower-case keyword -> token of the declaration grammar; filled by init, kept by reset.
class gPasKeywordTable : public gGlobalHash<int> {
public:
    void init() override;
    void reset() override {}
    bool insert(const gString& key, const int& value) override;

    // False when no key has the word's length and, in lower case, its first character: then
    // the word is no key and needs no look-up. Keys removed later may still answer true.
    bool may_hold(const char* word, std::size_t len) const {
        return len == 0 || len >= max_len || ((firsts_[len] >> first_bit(word[0])) & 1) != 0;
    }

private:
    static constexpr std::size_t max_len = 32;
    // Bits 0 to 25 for the letters of either case, bit 26 for every other character.
    static unsigned first_bit(char c) {
        const unsigned lower = static_cast<unsigned char>(c) | 0x20u;
        return lower >= 'a' && lower <= 'z' ? lower - 'a' : 26;
    }
    std::uint32_t firsts_[max_len] = {};
};

extern gPasKeywordTable& gPasKeywords;
