// The compressed tables of an automaton, in the layout the scanner skeleton reads.
#pragma once

#include "automaton.h"

#include <cstdint>
#include <vector>

namespace scangen {

// Rows share slots of next_state/check_state; a state's missing bytes fall back to its
// default_state's row. Slots past last_slot (one row's width) hold jam as owner, so the
// scanner needs no bounds test.
struct Tables {
    int jam = 0;
    int first_dead = 0;  // first of the dead ends, which are numbered last before jam
    int last_slot = 0;
    int tc_bytes = 0;
    std::vector<int> start_states;
    std::vector<int> state_base;
    std::vector<int> next_state;
    std::vector<int> check_state;
    std::vector<int> default_state;
    std::vector<int> accept_index;
    std::vector<int> accept_rules;
    std::vector<int> tc_sets;  // tc_bytes bytes per set
    std::vector<int> tc_one;   // per set: the trailing context is one character
    std::vector<int> blank_starts;  // per start state: 1 where runs of %blanks are skipped
};

Tables compress(const Dfa& dfa);

}  // namespace scangen
