/*
 * Turns a set of pattern rules into one minimal deterministic automaton over byte classes, and
 * finds the start states from which a run of blanks is a token of its own. Each rule's pattern
 * tree becomes a fragment of a nondeterministic automaton; bytes are then grouped by the character
 * sets in use, sets of states become deterministic states, and equivalent ones are merged and
 * renumbered. These stages share the builder's members and must run in that order, since each
 * reads what earlier ones filled in. Subset state 0 is the empty set, and its merged block becomes
 * the jam state, numbered last.
 */
#include "automaton.h"

#include "diag.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace scangen {
namespace {

constexpr std::size_t max_nfa_states = 4'000'000;
constexpr std::size_t max_dfa_states = 262144;
constexpr std::size_t max_min_states = 65535;  // state numbers are at most 16 bits wide

// A state either consumes one byte or has up to two free moves; -1 marks an absent link. Links are
// indices, not pointers, because the vector holding the states reallocates as it grows.
struct NState {
    int set = -1;  // on a byte of sets[set] go to out; otherwise out and out2 are free moves
    int out = -1;
    int out2 = -1;
    int accept = -1;    // rule accepted here
    int head_end = -1;  // rule whose trailing-context head ends here
};

// A piece of the automaton with one way in and one way out. Start and end may be the same state,
// as for an empty pattern. Whoever receives a fragment links it onward by writing to the moves of
// its end.
struct Frag {
    int start;
    int end;  // has no moves yet
};

class Nfa {
public:
    std::vector<NState> states;
    std::vector<CharSet> sets;

    int add() {
        if (states.size() >= max_nfa_states) throw RuleError(line_, "pattern too large");
        states.emplace_back();
        return static_cast<int>(states.size()) - 1;
    }

    // Must be called before a rule's pattern is built, so that a size error names that rule's
    // line.
    void set_line(int line) { line_ = line; }

    // Builds the fragment for a pattern tree by recursion, children first linked to each other and
    // then to the states of the parent. A subtree built twice yields separate states, so repeats
    // multiply the size.
    Frag build(const Node& n) {
        switch (n.kind) {
        case Node::chars: {
            int s = add();
            int e = add();
            states[s].set = set_id(n.set);
            states[s].out = e;
            return {s, e};
        }
        case Node::empty: {
            int s = add();
            return {s, s};
        }
        case Node::cat: {
            Frag first = build(*n.kids[0]);
            int end = first.end;
            for (std::size_t i = 1; i < n.kids.size(); ++i) {
                Frag f = build(*n.kids[i]);
                states[end].out = f.start;
                end = f.end;
            }
            return {first.start, end};
        }
        // Two free moves per state give a chain of splits. For a|b|c, s goes to a and to a second
        // split, which goes to b and c; all three ends lead to e. A single alternative uses only
        // out2.
        case Node::alt: {
            int e = add();
            int s = add();
            int split = s;
            for (std::size_t i = 0; i < n.kids.size(); ++i) {
                Frag f = build(*n.kids[i]);
                states[f.end].out = e;
                if (i + 1 == n.kids.size()) {
                    states[split].out2 = f.start;
                } else if (i == 0) {
                    states[split].out = f.start;
                } else {
                    int next = add();
                    states[split].out2 = next;
                    split = next;
                    states[split].out = f.start;
                }
            }
            return {s, e};
        }
        case Node::star: {
            int s = add();
            int e = add();
            Frag f = build(*n.kids[0]);
            states[s].out = f.start;
            states[s].out2 = e;
            // The end of the body loops back or leaves. A body that matches nothing makes a cycle
            // of free moves here, which closure() survives because it visits each state once per
            // call.
            states[f.end].out = f.start;
            states[f.end].out2 = e;
            return {s, e};
        }
        case Node::plus: {
            // The body's own start is the entry, so it must be passed once before e can be
            // reached.
            Frag f = build(*n.kids[0]);
            int e = add();
            states[f.end].out = f.start;
            states[f.end].out2 = e;
            return {f.start, e};
        }
        case Node::opt:
            return optional(*n.kids[0]);
        case Node::repeat: {
            const Node& kid = *n.kids[0];
            // This extra state gives the copies something to hang on, and is the whole fragment
            // when min and max are both 0.
            int s = add();
            int end = s;
            for (int i = 0; i < n.min; ++i) {
                Frag f = build(kid);
                states[end].out = f.start;
                end = f.end;
            }
            // A negative max means no upper bound: x{2,} becomes x x x*. The loop below then does
            // not run, as its counter starts at min.
            if (n.max < 0) {
                Node star;
                star.kind = Node::star;
                star.kids = n.kids;
                Frag f = build(star);
                states[end].out = f.start;
                end = f.end;
            }
            // The copies above min are each optional: x{2,4} becomes x x x? x?.
            for (int i = n.min; i < n.max; ++i) {
                Frag f = optional(kid);
                states[end].out = f.start;
                end = f.end;
            }
            return {s, end};
        }
        }
        return {add(), add()};
    }

private:
    Frag optional(const Node& kid) {
        int s = add();
        int e = add();
        Frag f = build(kid);
        states[s].out = f.start;
        states[s].out2 = e;
        states[f.end].out = e;
        return {s, e};
    }

    // Gives equal character sets one shared number, so make_classes() and the class lists handle
    // each distinct set once.
    int set_id(const CharSet& s) {
        auto it = set_index_.find(s);
        if (it != set_index_.end()) return it->second;
        sets.push_back(s);
        int id = static_cast<int>(sets.size()) - 1;
        set_index_.emplace(s, id);
        return id;
    }

    std::unordered_map<CharSet, int> set_index_;
    int line_ = 0;
};

// Runs the stages once for one rule set, which is held by reference and must outlive the builder.
class Builder {
public:
    explicit Builder(const RuleSet& rules) : rules_(rules) {}

    Dfa run() {
        build_nfa();
        make_classes();
        subsets();
        return minimise();
    }

private:
    // Reported against the first rule, since the size of the combined automaton belongs to no
    // single rule.
    [[noreturn]] void too_large(const std::string& what) const {
        throw RuleError(rules_.rules.front().line, what);
    }

    void build_nfa() {
        int tc_count = 0;
        for (std::size_t r = 0; r < rules_.rules.size(); ++r) {
            const Rule& rule = rules_.rules[r];
            if (rule.action >= max_actions)
                throw RuleError(rule.line, "more than " + std::to_string(max_actions) + " actions");
            int tc = -1;
            if (rule.pattern.tail) {
                if (tc_count == max_tc_sets)
                    throw RuleError(rule.line, "more than " + std::to_string(max_tc_sets) +
                                                   " rules with trailing context");
                tc = tc_count++;
                // Entry tc of this list belongs to trailing-context set tc, as both grow together.
                tc_one_.push_back(fixed_length(*rule.pattern.tail) == 1 ? 1 : 0);
            }
            // Packs the action into the low bits and the trailing-context number plus one above
            // them, so zero there means none. The first such rule, with action 5, gets (1 <<
            // action_bits) | 5.
            words_.push_back(((tc + 1) << action_bits) | rule.action);
            tc_of_rule_.push_back(tc);

            nfa_.set_line(rule.line);
            Frag head = nfa_.build(*rule.pattern.head);
            int end = head.end;
            if (rule.pattern.tail) {
                // A marker state between head and tail: a subset that contains it has reached a
                // place where the head may end. Its free move lets matching go straight on into
                // the tail.
                int h = nfa_.add();
                nfa_.states[h].head_end = static_cast<int>(r);
                nfa_.states[end].out = h;
                Frag tail = nfa_.build(*rule.pattern.tail);
                nfa_.states[h].out = tail.start;
                end = tail.end;
            }
            int a = nfa_.add();
            nfa_.states[a].accept = static_cast<int>(r);
            nfa_.states[end].out = a;
            rule_start_.push_back(head.start);
        }
        tc_sets_ = tc_count;
        // Sized only now, when no more states will be added. Zero is never a current round, as
        // closure() increments the counter before using it.
        stamp_.assign(nfa_.states.size(), 0);
    }

    // Splits the 256 bytes into classes whose members no character set tells apart, so one table
    // column serves a whole class. All bytes start in class 0, and each set splits classes into
    // members and non-members.
    void make_classes() {
        std::array<int, 256> cls{};
        int n = 1;
        for (const CharSet& s : nfa_.sets) {
            std::vector<int> renumber(static_cast<std::size_t>(2 * n), -1);
            int next = 0;
            for (int c = 0; c < 256; ++c) {
                // With the sets a-z and then a-f, the first pass leaves class 1 for a-z. In the
                // second, 'a' has key 3 and 'g' key 2, which become classes 1 and 2, while the
                // other bytes stay in class 0.
                int key = 2 * cls[c] + (s.test(c) ? 1 : 0);
                if (renumber[key] < 0) renumber[key] = next++;
                cls[c] = renumber[key];
            }
            n = next;
        }
        byte_class_ = cls;
        classes_ = n;
        class_size_.assign(n, 0);
        for (int c = 0; c < 256; ++c) ++class_size_[cls[c]];
        set_classes_.resize(nfa_.sets.size());
        for (std::size_t i = 0; i < nfa_.sets.size(); ++i) {
            std::vector<bool> seen(n, false);
            for (int c = 0; c < 256; ++c)
                if (nfa_.sets[i].test(c) && !seen[cls[c]]) {
                    seen[cls[c]] = true;
                    set_classes_[i].push_back(cls[c]);
                }
        }
    }

    // Tells whether a state affects later moves or results. Pure free-move states are left out of
    // the subset keys, so subsets that differ only in them become one state.
    bool important(int s) const {
        const NState& n = nfa_.states[s];
        return n.set >= 0 || n.accept >= 0 || n.head_end >= 0;
    }

    // Follows free moves from the seeds and returns the important states reached. A stamp equal to
    // the current round means already visited, which avoids clearing the array for each call.
    std::vector<int> closure(const std::vector<int>& seeds) {
        ++round_;
        std::vector<int> out;
        std::vector<int> stack;
        for (int s : seeds) {
            if (stamp_[s] == round_) continue;
            stamp_[s] = round_;
            stack.push_back(s);
        }
        while (!stack.empty()) {
            int s = stack.back();
            stack.pop_back();
            if (important(s)) out.push_back(s);
            const NState& n = nfa_.states[s];
            // A state with a set moves only by consuming a byte, so its out must not be followed
            // here.
            if (n.set >= 0) continue;
            for (int t : {n.out, n.out2})
                if (t >= 0 && stamp_[t] != round_) {
                    stamp_[t] = round_;
                    stack.push_back(t);
                }
        }
        // Sorting gives each set of states one spelling, which the lookup in state_of() relies on.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Returns the number of the subset, adding it when new. New subsets go to the end of dstates_,
    // which makes that vector the work list of subsets().
    int state_of(std::vector<int> key) {
        auto it = index_.find(key);
        if (it != index_.end()) return it->second;
        if (dstates_.size() >= max_dfa_states) too_large("automaton too large");
        int id = static_cast<int>(dstates_.size());
        index_.emplace(key, id);
        dstates_.push_back(std::move(key));
        return id;
    }

    void subsets() {
        // Must come first, because minimise() takes state 0 for the jam. Its moves all lead back
        // to itself.
        state_of({});  // the empty set: no transition
        for (std::size_t c = 0; c < rules_.conds.size(); ++c) {
            // Each condition gets two start states, at 2 * c + bol. Rules tied to the beginning of
            // a line join only the second; the other active rules join both.
            for (int bol = 0; bol < 2; ++bol) {
                std::vector<int> seeds;
                for (std::size_t r = 0; r < rules_.rules.size(); ++r) {
                    const Rule& rule = rules_.rules[r];
                    // The binary search needs rule.conds in ascending order.
                    bool active = std::binary_search(rule.conds.begin(), rule.conds.end(),
                                                     static_cast<int>(c));
                    if (active && (bol || !rule.pattern.bol)) seeds.push_back(rule_start_[r]);
                }
                starts_.push_back(state_of(closure(seeds)));
            }
        }
        std::vector<std::vector<int>> buckets(classes_);
        // Indexed rather than iterated, since state_of() appends to dstates_ during the loop. It
        // ends once no row produces a new subset, and dtrans_ stays parallel to dstates_.
        for (std::size_t d = 0; d < dstates_.size(); ++d) {
            for (auto& b : buckets) b.clear();
            for (int s : dstates_[d]) {
                const NState& n = nfa_.states[s];
                if (n.set < 0) continue;
                for (int k : set_classes_[n.set]) buckets[k].push_back(n.out);
            }
            std::vector<int> row(classes_);
            for (int k = 0; k < classes_; ++k) row[k] = state_of(closure(buckets[k]));
            dtrans_.push_back(std::move(row));
        }
    }

    Dfa minimise() {
        std::size_t n = dstates_.size();
        std::vector<std::vector<int>> accepts(n);
        std::vector<std::vector<int>> tcs(n);
        for (std::size_t d = 0; d < n; ++d) {
            std::vector<int> rules;
            for (int s : dstates_[d]) {
                const NState& ns = nfa_.states[s];
                if (ns.accept >= 0) rules.push_back(ns.accept);
                if (ns.head_end >= 0) tcs[d].push_back(tc_of_rule_[ns.head_end]);
            }
            // Lower rule numbers come first, so the front entry of accepts is the earliest rule
            // when several match the same text.
            std::sort(rules.begin(), rules.end());
            for (int r : rules) accepts[d].push_back(words_[r]);
            std::sort(tcs[d].begin(), tcs[d].end());
            tcs[d].erase(std::unique(tcs[d].begin(), tcs[d].end()), tcs[d].end());
        }

        // Moore refinement from the partition by what a state accepts and where heads end.
        std::vector<int> block(n);
        int blocks = 0;
        {
            std::map<std::pair<std::vector<int>, std::vector<int>>, int> sig;
            for (std::size_t d = 0; d < n; ++d) {
                auto [it, fresh] = sig.emplace(std::make_pair(accepts[d], tcs[d]), blocks);
                if (fresh) ++blocks;
                block[d] = it->second;
            }
        }
        for (;;) {
            std::map<std::vector<int>, int> sig;
            std::vector<int> next(n);
            int count = 0;
            std::vector<int> key(classes_ + 1);
            for (std::size_t d = 0; d < n; ++d) {
                // Keeping the old block in the key means a round can split blocks but never join
                // them. An unchanged count therefore means the partition is stable.
                key[0] = block[d];
                for (int k = 0; k < classes_; ++k) key[k + 1] = block[dtrans_[d][k]];
                auto [it, fresh] = sig.emplace(key, count);
                if (fresh) ++count;
                next[d] = it->second;
            }
            block.swap(next);
            if (count == blocks) break;
            blocks = count;
        }

        // Number the states in breadth-first order from the start states; jam comes last.
        int jam_block = block[0];
        std::vector<int> rep(blocks, -1);
        // The first member can stand for its whole block, since members agree on accepts, head
        // ends and the blocks they move to.
        for (std::size_t d = 0; d < n; ++d)
            if (rep[block[d]] < 0) rep[block[d]] = static_cast<int>(d);
        std::vector<int> number(blocks, -1);
        std::vector<int> order;
        std::deque<int> queue;
        auto visit = [&](int b) {
            if (b == jam_block || number[b] >= 0) return;
            number[b] = static_cast<int>(order.size());
            order.push_back(b);
            queue.push_back(b);
        };
        for (int s : starts_) visit(block[s]);
        while (!queue.empty()) {
            int b = queue.front();
            queue.pop_front();
            for (int k = 0; k < classes_; ++k) visit(block[dtrans_[rep[b]][k]]);
        }
        // The added one is the jam state, which is not in order yet.
        if (order.size() + 1 > max_min_states)
            too_large("automaton needs more than " + std::to_string(max_min_states) + " states");
        // Dead ends (every move leads to jam) come right before jam, so the scanner can tell
        // them by number alone.
        auto dead = [&](int b) {
            for (int k = 0; k < classes_; ++k)
                if (block[dtrans_[rep[b]][k]] != jam_block) return false;
            return true;
        };
        // Stable, so both groups keep their breadth-first order. The numbers given by visit() are
        // out of date after this and are assigned again below.
        std::stable_partition(order.begin(), order.end(), [&](int b) { return !dead(b); });
        int first_dead = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            number[order[i]] = static_cast<int>(i);
            // Ends up as the count of live states. With three live and two dead states, first_dead
            // is 3, the dead ones are 3 and 4, and jam is 5.
            if (!dead(order[i])) first_dead = static_cast<int>(i) + 1;
        }
        int jam = static_cast<int>(order.size());
        number[jam_block] = jam;
        order.push_back(jam_block);

        Dfa dfa;
        dfa.classes = classes_;
        dfa.byte_class = byte_class_;
        dfa.class_size = class_size_;
        dfa.jam = jam;
        dfa.first_dead = first_dead;
        dfa.tc_sets = tc_sets_;
        dfa.tc_one = tc_one_;
        for (int b : order) {
            int d = rep[b];
            std::vector<int> row(classes_);
            // Translates a subset number to its block and then to the final state number, so
            // number must be complete, jam included.
            for (int k = 0; k < classes_; ++k) row[k] = number[block[dtrans_[d][k]]];
            dfa.trans.push_back(std::move(row));
            dfa.accepts.push_back(accepts[d]);
            dfa.tc.push_back(tcs[d]);
        }
        for (int s : starts_) dfa.start_states.push_back(number[block[s]]);

        dfa.rule_matchable.assign(rules_.rules.size(), false);
        for (std::size_t d = 0; d < n; ++d) {
            if (number[block[d]] < 0) continue;
            // Looks at all accepting rules of a state, not just the first, so a rule counts even
            // where an earlier one outranks it.
            for (int s : dstates_[d])
                if (nfa_.states[s].accept >= 0) dfa.rule_matchable[nfa_.states[s].accept] = true;
        }
        return dfa;
    }

    const RuleSet& rules_;
    Nfa nfa_;
    std::vector<int> words_;
    std::vector<int> tc_of_rule_;
    std::vector<int> tc_one_;  // [set]: 1 when its rule's trailing context is one character
    std::vector<int> rule_start_;
    int tc_sets_ = 0;

    std::array<int, 256> byte_class_{};
    int classes_ = 0;
    std::vector<int> class_size_;
    std::vector<std::vector<int>> set_classes_;

    std::vector<int> stamp_;
    int round_ = 0;
    std::map<std::vector<int>, int> index_;
    std::vector<std::vector<int>> dstates_;
    std::vector<std::vector<int>> dtrans_;
    std::vector<int> starts_;
};

}  // namespace

Dfa build_dfa(const RuleSet& rules) { return Builder(rules).run(); }

// Returns one entry per start state: the action of the rule that takes any run of blanks as a
// whole, or -1 when there is none.
std::vector<int> blank_rules(const Dfa& dfa, const CharSet& blanks) {
    std::vector<int> out;
    for (int start : dfa.start_states) {
        // Every state a run reaches must accept the same rule first, and stop at once on
        // every other character: no longer match may start with the run.
        int word = -1;
        std::vector<bool> seen(dfa.trans.size(), false);
        std::vector<int> todo;
        // Queues the states reached from one state by a blank. The start state itself is not
        // checked, because other characters may of course begin a token there.
        auto step = [&](int from) {
            for (int c = 0; c < 256; ++c) {
                if (!blanks[static_cast<std::size_t>(c)]) continue;
                const int to = dfa.trans[static_cast<std::size_t>(from)]
                                        [static_cast<std::size_t>(dfa.byte_class[c])];
                if (!seen[static_cast<std::size_t>(to)]) {
                    seen[static_cast<std::size_t>(to)] = true;
                    todo.push_back(to);
                }
            }
        };
        step(start);
        bool whole = true;
        while (whole && !todo.empty()) {
            const auto s = static_cast<std::size_t>(todo.back());
            todo.pop_back();
            const std::vector<int>& accepts = dfa.accepts[s];
            // A blank that leads to jam also fails here, as the jam state accepts nothing; the run
            // must stay accepted at every length.
            if (accepts.empty() || (word >= 0 && accepts[0] != word)) {
                whole = false;
                break;
            }
            word = accepts[0];
            // With a blank-run rule and another rule for a blank followed by x, the state after
            // the blank can move on x, so this start state gets -1.
            for (int c = 0; c < 256; ++c)
                if (!blanks[static_cast<std::size_t>(c)] &&
                    dfa.trans[s][static_cast<std::size_t>(dfa.byte_class[c])] != dfa.jam)
                    whole = false;
            step(static_cast<int>(s));
        }
        // word is still -1 if no blank was followed. A word of max_actions or more is rejected
        // too, so the result is always below that limit.
        out.push_back(whole && word >= 0 && word < max_actions ? word : -1);
    }
    return out;
}

}  // namespace scangen
