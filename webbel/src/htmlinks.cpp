#include "webbel/htmlinks.h"

#include <algorithm>

#include "baslen/msg.h"
#include "webbel/htmmsg.h"

gHtmLinks::gHtmLinks() : count(0), names_(97) {}

void gHtmLinks::add(const gString& key, const gString& target, int level, bool in_sequence) {
    if (!names_.insert(key, count)) {
        Msg::log(Msg::error, Htm::msg_repeated_bookmark, key);
        return;
    }
    entries_.push_back(entry{count, target, level, 0, 0, 0, in_sequence});
    ++count;
}

void gHtmLinks::link() {
    int n = static_cast<int>(entries_.size());
    if (n == 0)
        return;
    // Levels beyond the slots are held to the last one, so no level reads outside them.
    auto slot_of = [](int level) { return std::clamp(level, 0, max_level); };
    int slots[max_level + 1] = {};
    int last = 0;
    for (entry& e : entries_) {
        e.prev = last;
        e.up = e.level > 0 ? slots[slot_of(e.level - 1)] : 0;
        if (e.in_sequence) {
            slots[slot_of(e.level)] = e.index;
            last = e.index;
        }
    }
    entries_.front().prev = last;
    int next = 0;
    for (int i = n - 1; i >= 1; --i) {
        entry& e = entries_[static_cast<std::size_t>(i)];
        e.next = next;
        if (e.in_sequence)
            next = e.index;
    }
    entries_.front().next = next;
    if (entries_.front().in_sequence)
        next = 0;
    entries_.back().next = next;
}

const gHtmLinks::entry* gHtmLinks::find_entry(const gString& key) const {
    int i = 0;
    if (!names_.find(key, i) || i < 0 || i >= static_cast<int>(entries_.size()))
        return nullptr;
    return &entries_[static_cast<std::size_t>(i)];
}

gString gHtmLinks::next(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? entries_[static_cast<std::size_t>(e->next)].target : gString();
}

gString gHtmLinks::prev(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? entries_[static_cast<std::size_t>(e->prev)].target : gString();
}

gString gHtmLinks::up(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? entries_[static_cast<std::size_t>(e->up)].target : gString();
}

gString gHtmLinks::first() const {
    return entries_.empty() ? gString() : entries_.front().target;
}

gString gHtmLinks::last() const {
    return entries_.empty() ? gString() : entries_.back().target;
}

void gHtmLinks::reset() {
    entries_.clear();
    names_.clear();
    count = 0;
}

gHtmLinks& Htm::page_table() {
    static gHtmLinks table;
    return table;
}

gHtmLinks& Htm::unit_table() {
    static gHtmLinks table;
    return table;
}

namespace {
// Registered when the library is loaded, so that every reset of the global objects empties them.
[[maybe_unused]] gHtmLinks& registered_pages = Htm::page_table();
[[maybe_unused]] gHtmLinks& registered_units = Htm::unit_table();
}  // namespace
