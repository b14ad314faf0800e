/*
 * Turns a resolved LALR automaton into integer tables. encode sorts the LR states into classes and
 * renumbers them, writes shift, reduction and goto lists in terms of the new numbers, and last
 * calls displace_decisions. That step walks the finished lists for each token or source state and
 * packs what differs from a row's default into displaced rows, so the lists are the source of both
 * encodings. The order matters: lists hold table states, so table_state must be complete before
 * the first one is built, and displacement needs the limits, the lists and goto_index filled.
 */
#include "tables.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace lalrgen {
namespace {

enum class StateClass { shift_reduce, shift_only, reduce_only };

// The single rule a state reduces whatever the look-ahead, or -1.
int sole_reduction(const ResolvedState& rs) {
    if (rs.default_prod < 0)
        return -1;
    for (const Action& a : rs.row) {
        // A reduce-only state reduces without reading a token, so an explicit error on a single
        // token disqualifies the state as much as a shift does; it would otherwise go unnoticed.
        if (a.kind == Action::shift || a.kind == Action::error)
            return -1;
        if (a.kind == Action::reduce && a.value != rs.default_prod)
            return -1;
    }
    return rs.default_prod;
}

// The decisions as the lists give them, step by step as the driver once walked them.
int listed_shift(const Tables& t, int s, int token) {
    // The index points at the first token, with the targets mirrored in front of it. Shifts 43 ->
    // 5 and 42 -> 7 are stored as ~7, ~5, 43, 42: token 42 is found at j = 1 and its target at
    // list[-2]. The walk needs no length, because the next list starts with a complemented, hence
    // negative, target and the array ends in -1. This holds for tokens from 0 up.
    const int* list = t.shift_lists.data() + t.shift_index[size_t(s)];
    int j = 0;
    while (list[j] > token)
        ++j;
    return list[j] == token ? ~list[-1 - j] : -1;
}

bool reads_token(const Tables& t, int s) {
    return t.shift_lists[size_t(t.shift_index[size_t(s)])] >= 0 ||
           (s < t.reduce_limit && t.default_reduction[size_t(s)] < 0);
}

int listed_action(const Tables& t, int s, int token) {
    // Both kinds of result share one int: shift targets are 0 or more, ~rule is negative. Rule 0
    // gives -1 and the syntax error, rule 1, gives -2. Shifts are asked first, so the reduction
    // list need not mention tokens the state shifts.
    int target = listed_shift(t, s, token);
    if (target >= 0)
        return target;
    if (s >= t.reduce_limit)
        return ~1;
    int rule = t.default_reduction[size_t(s)];
    // A negative default is the complemented position of a (token, rule) list. Its closing -1
    // stops the walk, and the rule after that -1 applies to every token not listed.
    if (rule < 0) {
        size_t p = size_t(~rule);
        while (t.reduction_exceptions[p] >= 0 && t.reduction_exceptions[p] != token)
            p += 2;
        rule = t.reduction_exceptions[p + 1];
    }
    return ~rule;
}

int listed_goto(const Tables& t, int list, int from) {
    // g[0] is the complemented default target, so the sources start at 1 and the target of g[j] is
    // mirrored at g[-j]. Index 0, used where a rule has no goto list, also works: g[1] is
    // negative, and ~g[0] yields 0.
    const int* g = t.goto_lists.data() + list;
    int j = 1;
    while (g[j] > from)
        ++j;
    return g[j] == from ? ~g[-j] : ~g[0];
}

// One row of a displaced table: the value of every column it does not list.
struct Row {
    int fallback = 0;
    std::vector<std::pair<int, int>> entries;  // (column, value)
};

// First fit, fullest rows first. Bases are distinct, also of rows without entries, so that
// the pair (c, value) at base + c can only be the looked-up row's own entry for column c.
void displace(const std::vector<Row>& rows, int columns, std::vector<int>& base,
              std::vector<int>& entries) {
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so rows of equal size keep their index order and the layout follows from the input
    // alone.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return rows[x].entries.size() > rows[y].entries.size();
    });
    std::vector<bool> slot_taken, base_taken;
    base.assign(rows.size(), 0);
    for (size_t r : order) {
        size_t b = 0;
        // With one row at base 3 using column 5, slot 8 is taken, so a row using column 2 cannot
        // sit at base 6. A row without column 2 may: looking up 2 there finds a pair marked 5 and
        // falls back to the default.
        auto fits = [&] {
            if (b < base_taken.size() && base_taken[b])
                return false;
            for (auto [c, v] : rows[r].entries)
                if (b + size_t(c) < slot_taken.size() && slot_taken[b + size_t(c)])
                    return false;
            return true;
        };
        while (!fits())
            ++b;
        base[r] = int(b);
        if (b >= base_taken.size())
            base_taken.resize(b + 1);
        base_taken[b] = true;
        for (auto [c, v] : rows[r].entries) {
            if (b + size_t(c) >= slot_taken.size())
                slot_taken.resize(b + size_t(c) + 1);
            slot_taken[b + size_t(c)] = true;
        }
    }
    int top = base.empty() ? 0 : *std::max_element(base.begin(), base.end());
    // Room for the highest base plus a full set of columns, so a look-up needs no bounds check for
    // any column in range. Unused slots get column -1, which no look-up asks for.
    entries.assign(2 * size_t(top + columns), 0);
    for (size_t i = 0; i < entries.size(); i += 2)
        entries[i] = -1;
    for (size_t r = 0; r < rows.size(); ++r)
        for (auto [c, v] : rows[r].entries) {
            entries[2 * size_t(base[r] + c)] = c;
            entries[2 * size_t(base[r] + c) + 1] = v;
        }
}

// The lists' decisions in row-displaced tables; see Tables.
void displace_decisions(const Grammar& g, Tables& t) {
    for (int s = 0; s < g.terminal_count; ++s)
        t.max_token = std::max(t.max_token, g.symbols[size_t(s)].token);

    std::vector<Row> rows;
    std::vector<int> row_state;
    t.action_default.assign(size_t(t.shift_limit), 0);
    for (int s = 0; s < t.shift_limit; ++s) {
        // No listed token is above max_token.
        int fallback = listed_action(t, s, t.max_token + 1);
        t.action_default[size_t(s)] = fallback;
        // Such a state has no shifts and one fixed reduction or error, so its default says
        // everything. It gets no row and keeps base -1, which tells the driver not to fetch a
        // token.
        if (!reads_token(t, s))
            continue;
        Row row{fallback, {}};
        for (int token = 0; token <= t.max_token; ++token) {
            int action = listed_action(t, s, token);
            if (action != fallback)
                row.entries.emplace_back(token, action);
        }
        rows.push_back(std::move(row));
        row_state.push_back(s);
    }
    std::vector<int> base;
    displace(rows, t.max_token + 1, base, t.action_entries);
    t.action_base.assign(size_t(t.shift_limit), -1);
    for (size_t r = 0; r < rows.size(); ++r)
        t.action_base[size_t(row_state[r])] = base[r];

    // Rules of one left side share their goto list and so their row.
    std::map<int, size_t> row_of_list;
    // The vector is reused for the gotos; row_of_list then maps a list position to its row, so
    // that the rules sharing a list get the same base and default below.
    rows.clear();
    for (int list : t.goto_index) {
        if (row_of_list.count(list))
            continue;
        row_of_list[list] = rows.size();
        Row row{~t.goto_lists[size_t(list)], {}};
        for (int from = 0; from < t.state_count; ++from) {
            int target = listed_goto(t, list, from);
            if (target != row.fallback)
                row.entries.emplace_back(from, target);
        }
        rows.push_back(std::move(row));
    }
    displace(rows, t.state_count, base, t.goto_entries);
    t.goto_base.clear();
    t.goto_default.clear();
    for (int list : t.goto_index) {
        size_t r = row_of_list[list];
        t.goto_base.push_back(base[r]);
        t.goto_default.push_back(rows[r].fallback);
    }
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
        // Taken apart from sole: a state may reduce on some tokens and still shift or fail on
        // others.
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
        // The base makes the rule number computable from the state. With shift_limit 10 and
        // reduce-only rules 3 to 7, the base is 7, rule 5 is state 12 and state_count is 15. If
        // rule 4 has no such state, number 11 stays unused. The base is negative when first_rule
        // exceeds shift_limit.
        t.reduce_state_base = t.shift_limit - first_rule;
        for (auto [rule, s] : reduce_only)
            t.table_state[size_t(s)] = rule + t.reduce_state_base;
        t.state_count = t.shift_limit + (last_rule - first_rule + 1);
    }
    // The largest number is state_count - 1. Its complement must fit as well: ~32767 is -32768,
    // the lowest 16-bit value.
    if (t.state_count - 1 > max_table_value)
        throw GrammarError(g.file, g.prods[0].line,
                           "the parser needs " + std::to_string(t.state_count) +
                               " state numbers; the tables hold at most 32768");
    t.start_state = t.table_state[0];
    t.accessing.assign(size_t(t.state_count), -1);
    for (size_t s = 0; s < n; ++s)
        t.accessing[size_t(t.table_state[s])] = a.states[s].accessing;

    // The inverse of table_state, needed because the lists below are laid out in table order while
    // the rows of r are in LR order.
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
            // Only departures from the default are listed. Where there is no default, the fallback
            // is already rule 1, so error entries need no pair.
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
        // States with the same exceptions and fallback share one list.
        auto it = exception_lists.find(list);
        int at;
        if (it != exception_lists.end()) {
            at = it->second;
        } else {
            at = int(t.reduction_exceptions.size());
            exception_lists[list] = at;
            t.reduction_exceptions.insert(t.reduction_exceptions.end(), list.begin(), list.end());
        }
        // Complemented so that position 0 becomes -1 and cannot be mistaken for a rule number.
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
        // Descending by token, as the walk in listed_shift stops at the first token not above the
        // one sought.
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
        // Pushed from the last shift to the first, so that the target of the first token ends up
        // directly in front of p.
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
        // The most frequent target becomes the default and its sources are left out. The map is
        // ordered and the comparison strict, so a tie goes to the lowest target. Sources without
        // any goto on the symbol also come out as the default.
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

    // Sized by the highest rule number, as numbers may have gaps; an unused number keeps goto list
    // 0 and length 0.
    t.goto_index.assign(size_t(g.max_rule) + 1, 0);
    t.rule_length.assign(size_t(g.max_rule) + 1, 0);
    for (const Production& p : g.prods) {
        t.goto_index[size_t(p.number)] = goto_of_symbol[size_t(p.lhs)];
        t.rule_length[size_t(p.number)] = int(p.rhs.size());
    }

    // Positions inside these lists are stored as table values themselves, complemented in
    // default_reduction, so the length is limited just like the state numbers.
    for (const std::vector<int>* v : {&t.reduction_exceptions, &t.shift_lists, &t.goto_lists})
        if (v->size() > size_t(max_table_value))
            throw GrammarError(g.file, g.prods[0].line,
                               "a parser table has " + std::to_string(v->size()) +
                                   " entries; 16-bit indices reach at most 32767");
    displace_decisions(g, t);
    return t;
}

}  // namespace lalrgen
