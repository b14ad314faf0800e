/*
 * Packs the full transition table of a Dfa into shared arrays in three steps. Each state first
 * picks an earlier state whose row is closest to its own and keeps only the differing bytes. The
 * remaining entries are then laid into common slots by first fit, with the owning state recorded
 * beside each target. Accepted rules and trailing-context sets are flattened last.
 */
#include "tables.h"

namespace scangen {
namespace {

constexpr int max_chain = 4;  // bounds the default_state steps of one transition

}  // namespace

Tables compress(const Dfa& dfa) {
    Tables t;
    const int jam = dfa.jam;
    // The jam state has the highest number and gets a row of its own, though an empty one.
    const int states = jam + 1;
    t.jam = jam;
    t.first_dead = dfa.first_dead;
    t.start_states = dfa.start_states;
    t.state_base.assign(states, 0);
    t.default_state.assign(states, jam);

    // Each row keeps only the bytes where it differs from the row of its default state.
    std::vector<std::vector<int>> entries(states);
    std::vector<int> depth(states, 0);
    for (int s = 0; s < jam; ++s) {
        const std::vector<int>& row = dfa.trans[s];
        int best = jam;
        int best_cost = 0;
        // The starting offer is jam as default, which costs one entry for every byte that leads
        // elsewhere.
        for (int k = 0; k < dfa.classes; ++k)
            if (row[k] != jam) best_cost += dfa.class_size[k];
        // Looking only at lower-numbered states rules out cycles among the defaults. The strict
        // comparison below keeps the lowest-numbered candidate on a tie.
        for (int d = 0; d < s && best_cost > 0; ++d) {
            if (depth[d] >= max_chain) continue;
            const std::vector<int>& other = dfa.trans[d];
            int cost = 0;
            for (int k = 0; k < dfa.classes && cost < best_cost; ++k)
                if (row[k] != other[k]) cost += dfa.class_size[k];
            if (cost < best_cost) {
                best = d;
                best_cost = cost;
            }
        }
        t.default_state[s] = best;
        depth[s] = best == jam ? 0 : depth[best] + 1;
        for (int c = 0; c < 256; ++c) {
            int k = dfa.byte_class[c];
            int fallback = best == jam ? jam : dfa.trans[best][k];
            // A move to jam is stored as well when the default's row would go somewhere else on
            // that byte.
            if (row[k] != fallback) entries[s].push_back(c);
        }
    }

    // First fit of every row into the shared slots.
    std::vector<char> used;
    int last = -1;
    std::size_t first_free = 0;
    std::vector<int> base(states, -1);
    for (int s = 0; s < jam; ++s) {
        const std::vector<int>& e = entries[s];
        if (e.empty()) continue;
        while (first_free < used.size() && used[first_free]) ++first_free;
        // Puts the row's first byte on the first free slot: with slot 5 free and first byte 97
        // that would be -92, which is raised to 0.
        int b = static_cast<int>(first_free) - e.front();
        if (b < 0) b = 0;
        for (;; ++b) {
            bool fits = true;
            for (int c : e) {
                std::size_t slot = static_cast<std::size_t>(b + c);
                if (slot < used.size() && used[slot]) {
                    fits = false;
                    break;
                }
            }
            if (fits) break;
        }
        base[s] = b;
        for (int c : e) {
            std::size_t slot = static_cast<std::size_t>(b + c);
            if (slot >= used.size()) used.resize(slot + 1, 0);
            used[slot] = 1;
            if (static_cast<int>(slot) > last) last = static_cast<int>(slot);
        }
    }
    if (last < 0) last = 0;
    t.last_slot = last;
    // The highest base is last + 1 and the highest byte 255, so the largest index read is last +
    // 256, the final element.
    t.next_state.assign(static_cast<std::size_t>(last) + 1 + 256, jam);
    t.check_state.assign(static_cast<std::size_t>(last) + 1 + 256, jam);
    for (int s = 0; s < states; ++s) {
        if (base[s] < 0) {
            t.state_base[s] = last + 1;  // beyond every slot: a dead end when default is jam
            continue;
        }
        t.state_base[s] = base[s];
        int k_base = base[s];
        for (int c : entries[s]) {
            t.next_state[k_base + c] = dfa.trans[s][dfa.byte_class[c]];
            t.check_state[k_base + c] = s;
        }
    }

    for (int s = 0; s < states; ++s) {
        t.accept_index.push_back(static_cast<int>(t.accept_rules.size()));
        for (int w : dfa.accepts[s]) t.accept_rules.push_back(w);
    }
    // The closing entry lets the rules of state s run from accept_index[s] up to accept_index[s +
    // 1] for the last state too.
    t.accept_index.push_back(static_cast<int>(t.accept_rules.size()));

    t.tc_one = dfa.tc_one;
    t.tc_bytes = (jam + 7) / 8;
    if (t.tc_bytes == 0) t.tc_bytes = 1;
    t.tc_sets.assign(static_cast<std::size_t>(dfa.tc_sets) * t.tc_bytes, 0);
    // One bit per state: state 10 is bit 2 of byte 1, so it sets the value 4 there.
    for (int s = 0; s < jam; ++s)
        for (int set : dfa.tc[s]) t.tc_sets[set * t.tc_bytes + s / 8] |= 1 << (s % 8);
    return t;
}

}  // namespace scangen
