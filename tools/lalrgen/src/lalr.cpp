/*
 * Turns a parsed grammar into the parser's action for each state and terminal. build_lalr finds
 * the nullable symbols, grows the LR(0) states from the accept item and then attaches a look-ahead
 * set to each reduction; the steps run in that order because the last one reads the results of the
 * first two. resolve then takes the finished automaton, settles shifts against reductions by
 * precedence, records what is left as conflicts and picks default reductions. Symbol indices run
 * through all of it: terminals come first, so a terminal's index doubles as its bit in a
 * look-ahead set and its column in a row.
 */
#include "lalr.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>

namespace lalrgen {

int LrState::target(int symbol) const {
    // The binary search needs transitions in ascending symbol order. State numbers are not
    // negative, so pairing the symbol with INT_MIN lands on its entry, if there is one, and not
    // past it.
    auto it = std::lower_bound(transitions.begin(), transitions.end(), std::make_pair(symbol, INT_MIN));
    return it != transitions.end() && it->first == symbol ? it->second : -1;
}

namespace {

// Repeats passes over the productions until one adds nothing. An empty right side satisfies all_of
// at once, which seeds the set: with "A: ;" and "B: A A;" the first rule marks A, and B follows in
// the same pass or the next, depending on rule order.
std::vector<bool> nullable_symbols(const Grammar& g) {
    std::vector<bool> nullable(g.symbols.size(), false);
    bool changed = true;
    while (changed) {
        changed = false;
        for (const Production& p : g.prods) {
            if (nullable[size_t(p.lhs)])
                continue;
            if (std::all_of(p.rhs.begin(), p.rhs.end(), [&](int s) { return nullable[size_t(s)]; }))
                nullable[size_t(p.lhs)] = changed = true;
        }
    }
    return nullable;
}

void build_lr0(const Grammar& g, Automaton& a) {
    const size_t nsym = g.symbols.size();
    std::vector<std::vector<int>> prods_of(nsym);
    for (size_t p = 0; p < g.prods.size(); ++p)
        prods_of[size_t(g.prods[p].lhs)].push_back(int(p));

    // Productions that the closure adds for a nonterminal right after the dot.
    std::vector<std::vector<int>> closure_prods(nsym);
    // The closure of a nonterminal does not depend on the state, so it is worked out once here and
    // reused for each state below. The seen flags stop left recursion such as "E: E '+' T" from
    // queueing E again.
    for (int A = g.terminal_count; A < int(nsym); ++A) {
        std::vector<bool> seen(nsym, false);
        std::vector<int> work = {A};
        seen[size_t(A)] = true;
        std::vector<int>& out = closure_prods[size_t(A)];
        while (!work.empty()) {
            int B = work.back();
            work.pop_back();
            for (int p : prods_of[size_t(B)]) {
                out.push_back(p);
                const auto& rhs = g.prods[size_t(p)].rhs;
                if (!rhs.empty() && !g.is_terminal(rhs[0]) && !seen[size_t(rhs[0])]) {
                    seen[size_t(rhs[0])] = true;
                    work.push_back(rhs[0]);
                }
            }
        }
        std::sort(out.begin(), out.end());
    }

    // A state is identified by its kernel, so kernels must be sorted and free of duplicates before
    // the lookup; the same items in another order would otherwise become a second state.
    std::map<std::vector<Item>, int> index;
    LrState start;
    start.kernel = {Item{0, 0}};
    a.states.push_back(start);
    index[start.kernel] = 0;

    std::vector<bool> added(g.prods.size(), false);
    // The list of states is also the work queue: new states are appended while the loop runs, and
    // it ends when no unseen kernel turns up. push_back may move the vector, so no reference to
    // a.states[s] may be held across the body.
    for (size_t s = 0; s < a.states.size(); ++s) {
        // Closure: the kernel and the productions of every nonterminal after a dot.
        std::vector<Item> items = a.states[s].kernel;
        std::fill(added.begin(), added.end(), false);
        std::vector<int> extra;
        for (const Item& it : a.states[s].kernel) {
            const auto& rhs = g.prods[size_t(it.prod)].rhs;
            if (size_t(it.dot) < rhs.size() && !g.is_terminal(rhs[size_t(it.dot)]))
                for (int p : closure_prods[size_t(rhs[size_t(it.dot)])])
                    if (!added[size_t(p)]) {
                        added[size_t(p)] = true;
                        extra.push_back(p);
                    }
        }
        std::sort(extra.begin(), extra.end());
        for (int p : extra)
            items.push_back(Item{p, 0});

        // The ordered map visits symbols in ascending order, which is the order LrState::target
        // relies on. An empty production is complete with its dot at 0 and so becomes a reduction
        // of this same state.
        std::map<int, std::vector<Item>> next;  // by symbol
        std::vector<int> reductions;
        for (const Item& it : items) {
            const auto& rhs = g.prods[size_t(it.prod)].rhs;
            if (size_t(it.dot) == rhs.size())
                reductions.push_back(it.prod);
            else
                next[rhs[size_t(it.dot)]].push_back(Item{it.prod, it.dot + 1});
        }
        std::sort(reductions.begin(), reductions.end());
        reductions.erase(std::unique(reductions.begin(), reductions.end()), reductions.end());
        std::vector<std::pair<int, int>> transitions;
        for (auto& [sym, kernel] : next) {
            std::sort(kernel.begin(), kernel.end());
            kernel.erase(std::unique(kernel.begin(), kernel.end()), kernel.end());
            auto it = index.find(kernel);
            int target;
            if (it == index.end()) {
                target = int(a.states.size());
                index[kernel] = target;
                LrState ns;
                ns.kernel = kernel;
                ns.accessing = sym;
                a.states.push_back(std::move(ns));
            } else {
                target = it->second;
            }
            transitions.emplace_back(sym, target);
        }
        a.states[s].transitions = std::move(transitions);
        a.states[s].reductions = std::move(reductions);
    }
}

// Look-aheads by the relations of DeRemer and Pennello: Read over the reads relation,
// Follow over includes, and the look-ahead of a reduction as the union of the Follow sets
// of the nonterminal transitions it looks back to.
void compute_lookaheads(const Grammar& g, Automaton& a) {
    const size_t nterm = size_t(g.terminal_count);
    struct Transition {
        int state;
        int symbol;
        int target;
    };
    // Numbers the nonterminal transitions. F, reads and includes are indexed by that number, and
    // trans_index finds it again from a state and a symbol.
    std::vector<Transition> trans;
    std::map<std::pair<int, int>, int> trans_index;
    for (size_t s = 0; s < a.states.size(); ++s)
        for (auto [sym, target] : a.states[s].transitions)
            if (!g.is_terminal(sym)) {
                trans_index[{int(s), sym}] = int(trans.size());
                trans.push_back({int(s), sym, target});
            }
    const size_t nt = trans.size();

    std::vector<Bits> F(nt, Bits(nterm));
    std::vector<std::vector<int>> reads(nt);
    for (size_t t = 0; t < nt; ++t) {
        const LrState& r = a.states[size_t(trans[t].target)];
        // Terminals that can be shifted right after the transition go straight into its set. A
        // nullable nonterminal may vanish, so what can be read after it counts as well, through an
        // edge to that next transition.
        for (auto [sym, target] : r.transitions) {
            if (g.is_terminal(sym))
                F[t].set(size_t(sym));
            else if (a.nullable[size_t(sym)])
                reads[t].push_back(trans_index.at({trans[t].target, sym}));
        }
        if (trans[t].state == 0 && trans[t].symbol == g.start)
            F[t].set(size_t(0));  // the end of input follows the start symbol
    }

    std::vector<std::vector<int>> includes(nt);
    // lookback[state] holds (production, transition) pairs.
    std::vector<std::vector<std::pair<int, int>>> lookback(a.states.size());
    for (size_t t = 0; t < nt; ++t) {
        for (size_t p = 0; p < g.prods.size(); ++p) {
            const Production& prod = g.prods[p];
            if (prod.lhs != trans[t].symbol)
                continue;
            // Walks the right side from the state where the nonterminal's transition starts. The
            // closure put the production into that state, so each step has a transition, and the
            // walk ends in the state that reduces it; for an empty production that is the starting
            // state itself.
            int q = trans[t].state;
            for (size_t i = 0; i < prod.rhs.size(); ++i) {
                int X = prod.rhs[i];
                if (!g.is_terminal(X)) {
                    bool rest_nullable = true;
                    for (size_t j = i + 1; j < prod.rhs.size() && rest_nullable; ++j)
                        rest_nullable = a.nullable[size_t(prod.rhs[j])];
                    // When the rest of the rule can be empty, whatever follows the left side also
                    // follows X. In "S: a B" the transition on B therefore includes the one on S.
                    if (rest_nullable)
                        includes[size_t(trans_index.at({q, X}))].push_back(int(t));
                }
                q = a.states[size_t(q)].target(X);
            }
            lookback[size_t(q)].emplace_back(int(p), int(t));
        }
    }

    // Spreads the sets along a relation in one depth-first pass, treating a cycle as one unit. N
    // is 0 for an unvisited node, the stack depth while it is open and INT_MAX once finished, so
    // that std::min ignores finished nodes.
    auto digraph = [&](const std::vector<std::vector<int>>& rel) {
        std::vector<int> N(nt, 0);
        std::vector<int> stack;
        std::function<void(int)> traverse = [&](int x) {
            stack.push_back(x);
            int d = int(stack.size());
            N[size_t(x)] = d;
            for (int y : rel[size_t(x)]) {
                if (N[size_t(y)] == 0)
                    traverse(y);
                N[size_t(x)] = std::min(N[size_t(x)], N[size_t(y)]);
                F[size_t(x)].merge(F[size_t(y)]);
            }
            // N still equal to d means x reaches nothing deeper in the stack, so everything above
            // it belongs to its cycle and gets its complete set. With edges 0 to 1 and 1 to 0,
            // node 1 drops from 2 to 1 and stays on the stack; node 0 keeps 1, pops both and
            // copies its set to node 1.
            if (N[size_t(x)] == d) {
                while (true) {
                    int top = stack.back();
                    stack.pop_back();
                    N[size_t(top)] = INT_MAX;
                    if (top == x)
                        break;
                    F[size_t(top)] = F[size_t(x)];
                }
            }
        };
        for (size_t x = 0; x < nt; ++x)
            if (N[x] == 0)
                traverse(int(x));
    };
    // The order matters: the second pass must start from completed Read sets.
    digraph(reads);     // F is now Read
    digraph(includes);  // F is now Follow

    for (size_t s = 0; s < a.states.size(); ++s) {
        LrState& st = a.states[s];
        st.lookaheads.assign(st.reductions.size(), Bits(nterm));
        for (size_t r = 0; r < st.reductions.size(); ++r) {
            // Production 0 is accepted only at the end of input, terminal index 0. Its left side
            // labels no transition, so lookback has no entry to take this from.
            if (st.reductions[r] == 0) {
                st.lookaheads[r].set(0);
                continue;
            }
            for (auto [p, t] : lookback[s])
                if (p == st.reductions[r])
                    st.lookaheads[r].merge(F[size_t(t)]);
        }
    }
}

int rule_prec(const Grammar& g, const Production& p) {
    if (p.prec_symbol >= 0)
        return g.symbols[size_t(p.prec_symbol)].prec;
    // Stops at the last terminal even if that has no precedence; earlier terminals are not tried.
    // A result of 0 leaves the rule out of precedence handling.
    for (auto it = p.rhs.rbegin(); it != p.rhs.rend(); ++it)
        if (g.is_terminal(*it))
            return g.symbols[size_t(*it)].prec;
    return 0;
}

}  // namespace

Automaton build_lalr(const Grammar& g) {
    Automaton a;
    a.nullable = nullable_symbols(g);
    build_lr0(g, a);
    compute_lookaheads(g, a);
    return a;
}

Resolution resolve(const Grammar& g, const Automaton& a) {
    const size_t nterm = size_t(g.terminal_count);
    Resolution res;
    // Marks only productions that win a place in some row. One that loses each of its conflicts
    // stays false, and main warns about it.
    res.reduced.assign(g.prods.size(), false);
    for (size_t s = 0; s < a.states.size(); ++s) {
        const LrState& st = a.states[s];
        std::vector<int> shift(nterm, -1);
        for (auto [sym, target] : st.transitions)
            if (g.is_terminal(sym))
                shift[size_t(sym)] = target;
        // A copy, because precedence removes look-aheads while the automaton stays as built.
        std::vector<Bits> la = st.lookaheads;
        std::vector<bool> explicit_error(nterm, false);

        // Precedence settles a shift against a reduction before anything counts as a conflict.
        for (size_t r = 0; r < st.reductions.size(); ++r) {
            int rp = rule_prec(g, g.prods[size_t(st.reductions[r])]);
            if (rp == 0)
                continue;
            for (size_t t = 0; t < nterm; ++t) {
                // Only a shift and a reduction on the same terminal are compared. A shift that an
                // earlier reduction removed is -1 by now, so later reductions on that terminal
                // keep their look-ahead.
                if (!la[r].test(t) || shift[t] < 0)
                    continue;
                const Symbol& tok = g.symbols[t];
                if (tok.prec == 0)
                    continue;
                // With '+' at 1 and '*' at 2, a state holding "E: E '*' E ." sees '+' with 1 < 2
                // and reduces. After "E: E '+' E ." the terminal '*' has 2 > 1, so the reduction
                // is withdrawn and '*' is shifted.
                if (tok.prec < rp) {
                    shift[t] = -1;
                } else if (tok.prec > rp) {
                    la[r].reset(t);
                } else {
                    // On equal precedence, left groups a-b-c as (a-b)-c by reducing first, and
                    // right shifts to group from the other end. Otherwise both actions go, which
                    // makes a<b<c a syntax error.
                    switch (tok.assoc) {
                    case Assoc::left:
                        shift[t] = -1;
                        break;
                    case Assoc::right:
                        la[r].reset(t);
                        break;
                    case Assoc::nonassoc:
                    case Assoc::none:
                        shift[t] = -1;
                        la[r].reset(t);
                        explicit_error[t] = true;
                        break;
                    }
                }
            }
        }

        ResolvedState rs;
        rs.row.assign(nterm, Action{});
        for (size_t t = 0; t < nterm; ++t) {
            std::vector<int> reds;
            for (size_t r = 0; r < st.reductions.size(); ++r)
                if (la[r].test(t))
                    reds.push_back(st.reductions[r]);
            Action& act = rs.row[t];
            if (shift[t] >= 0) {
                act = Action{Action::shift, shift[t]};
            } else if (!reds.empty()) {
                // The list follows the ascending order of st.reductions, so its first entry is the
                // earliest rule.
                act = Action{Action::reduce, reds[0]};
                res.reduced[size_t(reds[0])] = true;
            } else if (explicit_error[t]) {
                // An explicit error differs from an empty entry, which the state's default
                // reduction would cover.
                act = Action{Action::error, 0};
            }
            // A terminal with a shift and two reductions counts as one shift/reduce and one
            // reduce/reduce conflict.
            if (!reds.empty() && (shift[t] >= 0 || reds.size() > 1)) {
                Conflict c{int(s), int(t), shift[t] >= 0, shift[t], reds};
                res.conflicts.push_back(c);
                if (shift[t] >= 0)
                    ++res.shift_reduce;
                res.reduce_reduce += int(reds.size()) - 1;
            }
        }

        // The most frequent reduction becomes the default, except that the accept rule
        // needs the end of input and a state that shifts the error token keeps its errors
        // exact so that recovery starts where the error is.
        bool shifts_error = shift[size_t(g.error_symbol)] >= 0;
        if (!shifts_error) {
            std::map<int, int> counts;
            for (const Action& act : rs.row)
                if (act.kind == Action::reduce && act.value != 0)
                    ++counts[act.value];
            int best = -1, best_count = 0;
            // The strict comparison over ascending keys gives a tie to the earlier rule: with
            // rules 3 and 5 used twice each, 3 becomes the default. Without a candidate it stays
            // -1.
            for (auto [p, n] : counts)
                if (n > best_count) {
                    best = p;
                    best_count = n;
                }
            rs.default_prod = best;
        }
        res.states.push_back(std::move(rs));
    }
    return res;
}

std::string item_text(const Grammar& g, const Item& item) {
    const Production& p = g.prods[size_t(item.prod)];
    std::string s = g.symbols[size_t(p.lhs)].name + ":";
    // Runs one step past the last symbol so that a dot at the end is printed too: "E: E '+' E ."
    // for dot 3.
    for (size_t i = 0; i <= p.rhs.size(); ++i) {
        if (int(i) == item.dot)
            s += " .";
        if (i < p.rhs.size())
            s += " " + g.symbols[size_t(p.rhs[i])].name;
    }
    return s;
}

std::string rule_text(const Grammar& g, int prod) {
    const Production& p = g.prods[size_t(prod)];
    std::string s = g.symbols[size_t(p.lhs)].name + ":";
    if (p.rhs.empty())
        s += " (empty)";
    for (int sym : p.rhs)
        s += " " + g.symbols[size_t(sym)].name;
    return s;
}

}  // namespace lalrgen
