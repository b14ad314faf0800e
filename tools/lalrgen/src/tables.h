// The driver's table encoding: states in three classes, shift, reduction and goto lists,
// and the row-displaced tables the driver looks its decisions up in.
#pragma once

#include "grammar.h"
#include "lalr.h"

#include <vector>

namespace lalrgen {

struct Tables {
    std::vector<int> default_reduction;     // by state below reduce_limit
    std::vector<int> reduction_exceptions;
    std::vector<int> shift_index;           // by state below shift_limit
    std::vector<int> shift_lists;
    std::vector<int> goto_index;            // by rule number
    std::vector<int> goto_lists;
    std::vector<int> rule_length;           // by rule number
    // The lists' decisions, row-displaced so that each is one look-up: a row's entry for
    // column c is the pair (c, value) at base + c; a column without one takes the row's
    // default. Rows have distinct bases, and every base plus every column is inside.
    std::vector<int> action_base;           // by state below shift_limit; -1: no look-ahead
    std::vector<int> action_default;        // by state below shift_limit
    std::vector<int> action_entries;        // (token, shift target or ~rule) pairs
    std::vector<int> goto_base;             // by rule number
    std::vector<int> goto_default;          // by rule number
    std::vector<int> goto_entries;          // (source state, target) pairs
    int max_token = 0;                      // largest token of the grammar
    int reduce_limit = 0;
    int shift_limit = 0;
    int reduce_state_base = 0;
    int start_state = 0;
    int state_count = 0;                    // numbers in use, unused reduce-only numbers included
    std::vector<int> table_state;           // LR state -> table state
    std::vector<int> accessing;             // table state -> symbol shifted into it, or -1
};

// Numbers the states: shift-and-reduce states from 0, shift-only states from reduce_limit,
// and one reduce-only state per rule at rule + reduce_state_base. Throws GrammarError when
// a number does not fit the 16-bit tables. A state's action is a shift target or ~rule (rule 1
// for a syntax error); its look-ahead is read only where the lists would read it.
Tables encode(const Grammar& g, const Automaton& a, const Resolution& r);

}  // namespace lalrgen
