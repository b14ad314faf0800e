// The deterministic automaton of a rule set: longest match over all rules of each start
// condition, with the states at which a trailing-context head may end.
#pragma once

#include "rulefile.h"

#include <array>
#include <vector>

namespace scangen {

// Rule word of an accepting state: low 9 bits the action, high 7 bits 0 or 1 + the number
// of the rule's trailing-context set.
constexpr int action_bits = 9;
constexpr int max_actions = 1 << action_bits;
constexpr int max_tc_sets = (1 << (16 - action_bits)) - 1;
// Flags of the rule words in the generated tables (see baslen/scanskel.h).
constexpr int one_char_trail = 1 << 16;    // the head ends before the last character
constexpr int rejecting_action = 1 << 17;  // the action may reject

struct Dfa {
    int classes = 0;                      // bytes fall into classes with equal transitions
    std::array<int, 256> byte_class{};
    std::vector<int> class_size;          // bytes per class
    std::vector<std::vector<int>> trans;  // [state][class]; the last state is jam
    std::vector<std::vector<int>> accepts;  // [state]: rule words in rule order
    std::vector<std::vector<int>> tc;       // [state]: trailing-context sets it belongs to
    std::vector<int> start_states;          // 2 * condition + (1 at a line start)
    int tc_sets = 0;
    // [set]: 1 when the rule's trailing context is always one character, so that its head
    // ends right before the match's last character (the last head end there is).
    std::vector<int> tc_one;
    int jam = 0;
    int first_dead = 0;  // states from here up to jam have no moves
    std::vector<bool> rule_matchable;  // [rule]: in some state's accept list
};

// Builds the minimal automaton; throws RuleError when a limit is exceeded.
Dfa build_dfa(const RuleSet& rules);

// For each start state (2 * condition + 1 at a line start), the rule word with which every
// run of blanks from there is matched whole, the automaton stopping at the first character
// after it; -1 where that does not hold.
std::vector<int> blank_rules(const Dfa& dfa, const CharSet& blanks);

}  // namespace scangen
