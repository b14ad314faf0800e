/*
 * Stores names with their link targets compactly and links the entries of a table into a ring of
 * next, previous and parent. gLinkTargets rebuilds a target from a page text, '#' and the name,
 * while gHtmLinks keeps the levels and links under the same numbers. The tables are filled with
 * add, then link runs once over all entries, and only then do next, prev and up give meaningful
 * targets. Links are entry numbers, turned into target text at look-up.
 */
#include "webbel/htmlinks.h"

#include <algorithm>
#include <functional>

#include "baslen/msg.h"
#include "webbel/htmmsg.h"

// ---- link targets

int gLinkTargets::find(std::string_view name) const { return index_.find(name, name_of()); }

bool gLinkTargets::find(std::string_view name, gString& target) const {
    const int i = find(name);
    if (i < 0)
        return false;
    // The parameter hides the member function of the same name, hence this->.
    target = this->target(i);
    return true;
}

bool gLinkTargets::insert(std::string_view name, std::string_view target) {
    if (find(name) >= 0)
        return false;
    index_.make_room(places_.size(), name_of());
    place p{};
    std::string_view page = target;
    // The size test comes first so that the '#' position cannot wrap below zero. For name "setup"
    // and target "intro.htm#setup" it is 15 - 5 - 1 = 9, which leaves the page "intro.htm".
    if (target.size() > name.size() && target.ends_with(name) &&
        target[target.size() - name.size() - 1] == '#') {
        page = target.substr(0, target.size() - name.size() - 1);
        p.anchor = true;
    }
    // The page of the entry before is used again, as the next page starts a run of its own.
    const place* last = places_.empty() ? nullptr : &places_.back();
    // Only the entry just before is compared, so a page that returns after another one is stored
    // again.
    if (last && std::string_view(pages_).substr(last->page_at, last->page_size) == page) {
        p.page_at = last->page_at;
    } else {
        p.page_at = static_cast<std::uint32_t>(pages_.size());
        pages_.append(page);
    }
    p.page_size = static_cast<std::uint32_t>(page.size());
    names_.append(name);
    p.name_end = static_cast<std::uint32_t>(names_.size());
    places_.push_back(p);
    // The name and its place are stored by now, so name_of can already resolve the new number.
    index_.enter(name, static_cast<int>(places_.size()) - 1, name_of());
    return true;
}

// Only ends are stored: after "ab" and "cde" they are 2 and 5, so name 1 is the 3 bytes from 2.
// The view points into names_ and may dangle after the next insert.
std::string_view gLinkTargets::name(int i) const {
    const std::size_t n = static_cast<std::size_t>(i);
    const std::uint32_t from = n == 0 ? 0 : places_[n - 1].name_end;
    return std::string_view(names_).substr(from, places_[n].name_end - from);
}

gString gLinkTargets::target(int i) const {
    const place& p = places_[static_cast<std::size_t>(i)];
    const std::string_view page = std::string_view(pages_).substr(p.page_at, p.page_size);
    gString out(page.data(), static_cast<unsigned>(page.size()));
    if (!p.anchor)
        return out;
    const std::string_view anchor = name(i);
    out.reserve(page.size() + 1 + anchor.size());
    out.append(1, '#').append(anchor);
    return out;
}

void gLinkTargets::reserve(std::size_t count, std::size_t name_bytes) {
    names_.reserve(names_.size() + name_bytes);
    places_.reserve(places_.size() + count);
}

void gLinkTargets::clear() {
    // Swapping with an empty string releases the memory, which clear() need not do.
    std::string().swap(names_);
    std::string().swap(pages_);
    std::vector<place>().swap(places_);
    index_.clear();
}

// ---- navigation

gHtmLinks::gHtmLinks() = default;

void gHtmLinks::add(const gString& key, const gString& target, int level, bool in_sequence) {
    if (!targets_.insert(key, target)) {
        Msg::log(Msg::error, Htm::msg_repeated_bookmark, key);
        return;
    }
    // Pushed only after a successful insert, which keeps entry and target numbers equal. The links
    // stay 0 until link runs.
    entries_.push_back(entry{level, 0, 0, 0, in_sequence});
}

void gHtmLinks::reserve(std::size_t count, std::size_t key_bytes) {
    targets_.reserve(count, key_bytes);
    entries_.reserve(entries_.size() + count);
}

void gHtmLinks::link() {
    int n = static_cast<int>(entries_.size());
    if (n == 0)
        return;
    // Levels beyond the slots are held to the last one, so no level reads outside them.
    auto slot_of = [](int level) { return std::clamp(level, 0, max_level); };
    // Slot n holds the latest in-sequence entry of level n; 0, the first entry, stands in while
    // there is none.
    int slots[max_level + 1] = {};
    int last = 0;
    for (int i = 0; i < n; ++i) {
        entry& e = entries_[static_cast<std::size_t>(i)];
        e.prev = last;
        e.up = e.level > 0 ? slots[slot_of(e.level - 1)] : 0;
        if (e.in_sequence) {
            slots[slot_of(e.level)] = i;
            last = i;
        }
    }
    // Closes the ring backwards. Levels 0, 1, 1, all in sequence, give prev 2, 0, 1 and next 1, 2,
    // 0, with up 0 throughout.
    entries_.front().prev = last;
    int next = 0;
    // Runs backwards so that next is already the nearest later in-sequence entry. Entries outside
    // the sequence get links too but do not become that neighbour.
    for (int i = n - 1; i >= 1; --i) {
        entry& e = entries_[static_cast<std::size_t>(i)];
        e.next = next;
        if (e.in_sequence)
            next = i;
    }
    entries_.front().next = next;
    // The last entry wraps to entry 0 if that is in sequence, otherwise to the first one that is.
    if (entries_.front().in_sequence)
        next = 0;
    entries_.back().next = next;
}

// The pointer goes into entries_, so a later add may invalidate it.
const gHtmLinks::entry* gHtmLinks::find_entry(const gString& key) const {
    const int i = targets_.find(key);
    if (i < 0 || i >= static_cast<int>(entries_.size()))
        return nullptr;
    return &entries_[static_cast<std::size_t>(i)];
}

gString gHtmLinks::next(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? targets_.target(e->next) : gString();
}

gString gHtmLinks::prev(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? targets_.target(e->prev) : gString();
}

gString gHtmLinks::up(const gString& key) const {
    const entry* e = find_entry(key);
    return e ? targets_.target(e->up) : gString();
}

// Goes by order of adding alone, whether or not the entry is in the sequence.
gString gHtmLinks::first() const { return entries_.empty() ? gString() : targets_.target(0); }

gString gHtmLinks::last() const {
    return entries_.empty() ? gString() : targets_.target(size() - 1);
}

void gHtmLinks::reset() {
    // Both containers are emptied together, as their numbers must keep matching.
    std::vector<entry>().swap(entries_);
    targets_.clear();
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
