#include "tables.h"

#include <algorithm>
#include <map>

namespace lalrgen {
namespace {

enum class StateClass { shift_reduce, shift_only, reduce_only };

// The single rule a state reduces whatever the look-ahead, or -1.
int sole_reduction(const ResolvedState& rs) {
    if (rs.default_prod < 0)
        return -1;
    for (const Action& a : rs.row) {
        if (a.kind == Action::shift || a.kind == Action::error)
            return -1;
        if (a.kind == Action::reduce && a.value != rs.default_prod)
            return -1;
    }
    return rs.default_prod;
}

}  // namespace

Tables encode(const Grammar& g, const Automaton& a, const Resolution& r) {
    Tables t;
    const size_t n = a.states.size();
    std::vector<StateClass> cls(n);
    std::map<int, int> reduce_only;  // rule number -> LR state
    for (size_t s = 0; s < n; ++s) {
        const ResolvedState& rs = r.states[s];
        int sole = sole_reduction(rs);
        bool reduces = rs.default_prod >= 0 ||
                       std::any_of(rs.row.begin(), rs.row.end(), [](const Action& act) {
                           return act.kind == Action::reduce;
                       });
        // A rule gets one reduce-only state; further states that reduce only by it are
        // shift-and-reduce states with an empty shift list.
        if (sole > 0 && !reduce_only.count(g.prods[size_t(sole)].number)) {
            reduce_only[g.prods[size_t(sole)].number] = int(s);
            cls[s] = StateClass::reduce_only;
        } else if (reduces) {
            cls[s] = StateClass::shift_reduce;
        } else {
            cls[s] = StateClass::shift_only;  // with no shift either, every token is an error
        }
    }

    t.table_state.assign(n, -1);
    int next = 0;
    for (size_t s = 0; s < n; ++s)
        if (cls[s] == StateClass::shift_reduce)
            t.table_state[s] = next++;
    t.reduce_limit = next;
    for (size_t s = 0; s < n; ++s)
        if (cls[s] == StateClass::shift_only)
            t.table_state[s] = next++;
    t.shift_limit = next;
    if (reduce_only.empty()) {
        t.reduce_state_base = t.shift_limit;
        t.state_count = t.shift_limit;
    } else {
        int first_rule = reduce_only.begin()->first;
        int last_rule = reduce_only.rbegin()->first;
        t.reduce_state_base = t.shift_limit - first_rule;
        for (auto [rule, s] : reduce_only)
            t.table_state[size_t(s)] = rule + t.reduce_state_base;
        t.state_count = t.shift_limit + (last_rule - first_rule + 1);
    }
    if (t.state_count - 1 > max_table_value)
        throw GrammarError(g.file, g.prods[0].line,
                           "the parser needs " + std::to_string(t.state_count) +
                               " state numbers; the tables hold at most 32768");
    t.start_state = t.table_state[0];
    t.accessing.assign(size_t(t.state_count), -1);
    for (size_t s = 0; s < n; ++s)
        t.accessing[size_t(t.table_state[s])] = a.states[s].accessing;

    std::vector<int> lr_of(size_t(t.shift_limit), -1);
    for (size_t s = 0; s < n; ++s)
        if (t.table_state[s] < t.shift_limit)
            lr_of[size_t(t.table_state[s])] = int(s);

    // Reductions: a default rule, or a list of (token, rule) pairs ending in the default.
    std::map<std::vector<int>, int> exception_lists;
    t.default_reduction.assign(size_t(t.reduce_limit), 1);
    for (int ts = 0; ts < t.reduce_limit; ++ts) {
        const ResolvedState& rs = r.states[size_t(lr_of[size_t(ts)])];
        std::vector<int> list;
        for (size_t term = 0; term < rs.row.size(); ++term) {
            const Action& act = rs.row[term];
            int token = g.symbols[term].token;
            if (act.kind == Action::reduce && act.value != rs.default_prod) {
                list.push_back(token);
                list.push_back(g.prods[size_t(act.value)].number);
            } else if (act.kind == Action::error && rs.default_prod >= 0) {
                list.push_back(token);
                list.push_back(1);
            }
        }
        int fallback = rs.default_prod >= 0 ? g.prods[size_t(rs.default_prod)].number : 1;
        if (list.empty()) {
            t.default_reduction[size_t(ts)] = fallback;
            continue;
        }
        list.push_back(-1);
        list.push_back(fallback);
        auto it = exception_lists.find(list);
        int at;
        if (it != exception_lists.end()) {
            at = it->second;
        } else {
            at = int(t.reduction_exceptions.size());
            exception_lists[list] = at;
            t.reduction_exceptions.insert(t.reduction_exceptions.end(), list.begin(), list.end());
        }
        t.default_reduction[size_t(ts)] = ~at;
    }
    if (t.reduction_exceptions.empty())
        t.reduction_exceptions = {-1, 1};

    // Shift lists: reversed complemented targets, then the tokens in descending order.
    // The leading -1 is where empty lists point.
    t.shift_lists.push_back(-1);
    std::map<std::vector<int>, int> shift_lists;
    t.shift_index.assign(size_t(t.shift_limit), 0);
    for (int ts = 0; ts < t.shift_limit; ++ts) {
        const ResolvedState& rs = r.states[size_t(lr_of[size_t(ts)])];
        std::vector<std::pair<int, int>> shifts;  // (token, table state)
        for (size_t term = 0; term < rs.row.size(); ++term)
            if (rs.row[term].kind == Action::shift)
                shifts.emplace_back(g.symbols[term].token,
                                    t.table_state[size_t(rs.row[term].value)]);
        if (shifts.empty())
            continue;
        std::sort(shifts.begin(), shifts.end(), std::greater<>());
        std::vector<int> key;
        for (auto [tok, target] : shifts) {
            key.push_back(tok);
            key.push_back(target);
        }
        auto it = shift_lists.find(key);
        if (it != shift_lists.end()) {
            t.shift_index[size_t(ts)] = it->second;
            continue;
        }
        for (auto s = shifts.rbegin(); s != shifts.rend(); ++s)
            t.shift_lists.push_back(~s->second);
        int p = int(t.shift_lists.size());
        for (auto [tok, target] : shifts)
            t.shift_lists.push_back(tok);
        shift_lists[key] = p;
        t.shift_index[size_t(ts)] = p;
    }
    t.shift_lists.push_back(-1);

    // Goto lists, one per left-hand side: reversed complemented targets, the complemented
    // default target at the index, then the source states in descending order.
    t.goto_lists.push_back(-1);
    std::vector<int> goto_of_symbol(g.symbols.size(), 0);
    for (size_t sym = size_t(g.terminal_count) + 1; sym < g.symbols.size(); ++sym) {
        std::vector<std::pair<int, int>> pairs;  // (source, target) in table states
        for (size_t s = 0; s < n; ++s) {
            int target = a.states[s].target(int(sym));
            if (target >= 0)
                pairs.emplace_back(t.table_state[s], t.table_state[size_t(target)]);
        }
        if (pairs.empty())
            continue;
        std::map<int, int> counts;
        for (auto [src, target] : pairs)
            ++counts[target];
        int def = -1, best = 0;
        for (auto [target, count] : counts)
            if (count > best) {
                def = target;
                best = count;
            }
        std::vector<std::pair<int, int>> listed;
        for (auto [src, target] : pairs)
            if (target != def)
                listed.emplace_back(src, target);
        std::sort(listed.begin(), listed.end(), std::greater<>());
        for (auto it = listed.rbegin(); it != listed.rend(); ++it)
            t.goto_lists.push_back(~it->second);
        int b = int(t.goto_lists.size());
        t.goto_lists.push_back(~def);
        for (auto [src, target] : listed)
            t.goto_lists.push_back(src);
        goto_of_symbol[sym] = b;
    }
    t.goto_lists.push_back(-1);

    t.goto_index.assign(size_t(g.max_rule) + 1, 0);
    t.rule_length.assign(size_t(g.max_rule) + 1, 0);
    for (const Production& p : g.prods) {
        t.goto_index[size_t(p.number)] = goto_of_symbol[size_t(p.lhs)];
        t.rule_length[size_t(p.number)] = int(p.rhs.size());
    }

    for (const std::vector<int>* v : {&t.reduction_exceptions, &t.shift_lists, &t.goto_lists})
        if (v->size() > size_t(max_table_value))
            throw GrammarError(g.file, g.prods[0].line,
                               "a parser table has " + std::to_string(v->size()) +
                                   " entries; 16-bit indices reach at most 32767");
    return t;
}

}  // namespace lalrgen
