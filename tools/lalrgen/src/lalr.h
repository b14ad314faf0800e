// LR(0) automaton, LALR(1) look-aheads and the resolution of conflicts.
#pragma once

#include "grammar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lalrgen {

class Bits {
public:
    explicit Bits(size_t n = 0) : words_((n + 63) / 64, 0) {}
    void set(size_t i) { words_[i / 64] |= uint64_t(1) << (i % 64); }
    void reset(size_t i) { words_[i / 64] &= ~(uint64_t(1) << (i % 64)); }
    bool test(size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }
    // Answers whether this set grew.
    bool merge(const Bits& other) {
        bool grew = false;
        for (size_t w = 0; w < words_.size(); ++w) {
            uint64_t before = words_[w];
            words_[w] |= other.words_[w];
            grew |= words_[w] != before;
        }
        return grew;
    }

private:
    std::vector<uint64_t> words_;
};

struct Item {
    int prod;
    int dot;
    bool operator<(const Item& o) const { return prod != o.prod ? prod < o.prod : dot < o.dot; }
    bool operator==(const Item& o) const { return prod == o.prod && dot == o.dot; }
};

struct LrState {
    std::vector<Item> kernel;
    int accessing = -1;                          // symbol shifted into it; -1 for the start
    std::vector<std::pair<int, int>> transitions;  // (symbol, target), ascending by symbol
    std::vector<int> reductions;                 // complete productions, ascending
    std::vector<Bits> lookaheads;                // one per reduction, over terminal indices

    int target(int symbol) const;                // -1 when there is no transition
};

struct Automaton {
    std::vector<LrState> states;   // states[0] is the start state
    std::vector<bool> nullable;    // by symbol
};

Automaton build_lalr(const Grammar& g);

// The parser's action for one state and terminal after conflicts are resolved.
struct Action {
    enum Kind : uint8_t { none, shift, reduce, error };
    Kind kind = none;
    int value = 0;  // shift: LR state; reduce: production index
};

struct Conflict {
    int state;          // LR state
    int terminal;       // symbol index
    bool shift;         // a shift took part
    int shift_target;   // LR state, when shift
    std::vector<int> prods;  // reductions that took part, the chosen one first unless shifted
};

struct ResolvedState {
    std::vector<Action> row;    // by terminal index
    int default_prod = -1;      // production reduced for every terminal without an entry
};

struct Resolution {
    std::vector<ResolvedState> states;
    std::vector<Conflict> conflicts;
    int shift_reduce = 0;
    int reduce_reduce = 0;
    std::vector<bool> reduced;  // by production: reduced in some state
};

// Shift over reduce, the earlier rule on reduce/reduce, declared precedence and
// associativity first; then picks each state's default reduction.
Resolution resolve(const Grammar& g, const Automaton& a);

std::string item_text(const Grammar& g, const Item& item);
std::string rule_text(const Grammar& g, int prod);

}  // namespace lalrgen
