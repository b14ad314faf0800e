/*
 * Reshapes text held as a list of counted string pieces, and keeps named texts in a sorted table
 * that copies on write. On the text side, blanks are normalised, indentation is measured, removed
 * or added, and runs of ordinary pieces are merged while markers stay pieces of their own. On the
 * table side, a block of entries and the texts in it may have several holders, so a writing path
 * first takes its own block through own() and then, unless it replaces the text outright, its own
 * text through own_text(). A pool lets entries with identical piece lists hold one text.
 */
#include "ana/subtext.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "baslen/qapp.h"
#include "ana/names.h"
#include "ana/setting.h"

unsigned subtext_tab_width() {
    int width = 4;
    // Anything unreadable or outside 1 to 64 gives 4; width is set again because the call may have
    // written to it.
    if (!setting_value(kept_member(kept_member(Qapp::options, "ana"), "tab_width"), width) ||
        width <= 0 || width > 64)
        width = 4;
    return static_cast<unsigned>(width);
}

// Outside verbatim, a blank-only piece becomes one blank, or an empty string after a break or
// another blank-only piece: "a", "  ", " ", "b" turns into "a", " ", "", "b". Pieces are replaced
// rather than removed, except for at most one break or blank at each end.
gSubText& gSubText::wsp_norm() {
    int depth = 0;
    bool after_break = true;
    for (cRef<gString>& piece : *this) {
        if (!piece)
            piece = cRef<gString>(new gString);
        if (depth == 0 && piece->wsp_only()) {
            piece = cRef<gString>(new gString(after_break ? "" : " "));
            after_break = true;
        } else if (depth == 0 && (*piece == par_end || *piece == line_end)) {
            after_break = true;
        } else {
            if (*piece == verbatim_begin)
                ++depth;
            else if (*piece == verbatim_end)
                --depth;
            else
                after_break = false;
        }
    }
    auto is_edge = [](const cRef<gString>& p) {
        return *p == par_end || *p == line_end || *p == " ";
    };
    if (!empty() && is_edge(front()))
        pop_front();
    if (!empty() && is_edge(back()))
        pop_back();
    return *this;
}

// The smallest indentation of the lines that hold text, outside verbatim. Counting starts at the
// first newline, so text before it is not measured, and blank lines do not count: "\n    a\n\n  b"
// gives 2. The line state carries over from piece to piece.
unsigned gSubText::min_indent() const {
    const unsigned tab = subtext_tab_width();
    bool at_line_start = false;
    bool measured = false;
    unsigned column = 0, minimum = 0;
    for (auto it = begin(); it != end(); ++it) {
        const gString& piece = **it;
        if (piece == verbatim_begin) {
            while (it != end() && **it != verbatim_end)
                ++it;
            // An unclosed verbatim part runs to the end; the loop's own ++it must not step past
            // it.
            if (it == end())
                break;
            continue;
        }
        for (char c : piece) {
            if (c == '\n') {
                column = 0;
                at_line_start = true;
            } else if (c == ' ' || c == '\t') {
                // A tab adds the full width wherever it stands, which matches the blanks
                // strip_indent puts in its place.
                if (at_line_start)
                    column += c == ' ' ? 1 : tab;
            } else if (at_line_start) {
                if (!measured || column < minimum)
                    minimum = column;
                measured = true;
                at_line_start = false;
            }
        }
    }
    return measured ? minimum : 0;
}

// Removes up to n leading blanks per line, the first line included; a line with fewer loses what
// it has. Tabs are expanded throughout, even inside a line.
void gSubText::strip_indent(unsigned n) {
    const unsigned tab = subtext_tab_width();
    bool at_line_start = true;
    unsigned remaining = n;
    for (cRef<gString>& ref : *this) {
        gString& piece = *ref;
        std::size_t p = 0;
        while (p < piece.size()) {
            char c = piece[p];
            if (c == '\t') {
                // p stays put, so the new blanks are then looked at one by one: with n = 2 and a
                // tab width of 4, "\tx" ends as "  x".
                piece.replace(p, 1, tab, ' ');
            } else if (c == '\n') {
                ++p;
                at_line_start = true;
                remaining = n;
            } else if (c == ' ') {
                if (at_line_start && remaining > 0) {
                    piece.erase(p, 1);
                    --remaining;
                } else {
                    ++p;
                }
            } else {
                ++p;
                at_line_start = false;
            }
        }
    }
}

void gSubText::prefix_lines(unsigned n) {
    const std::string blanks(n, ' ');
    // A text that opens with a newline has no first line to prefix; the loop below handles what
    // follows that newline.
    if (!empty() && front()->front() != '\n')
        front()->insert(0, blanks);
    for (cRef<gString>& ref : *this) {
        gString& piece = *ref;
        for (std::size_t p = 0; p < piece.size(); ++p) {
            if (piece[p] == '\n') {
                piece.insert(p + 1, blanks);
                // Steps over the blanks just inserted.
                p += n;
            }
        }
    }
}

namespace {

// A marker or a verbatim border: pieces that their readers find by their text.
bool is_marker(const cRef<gString>& piece) {
    return piece && !piece->empty() &&
           ((*piece)[0] == '@' || (*piece)[0] == '$' || *piece == gSubText::verbatim_end);
}

// Ordinary text that may be merged: no marker character at any position, not just the first, and
// not blank-only.
bool is_plain(const cRef<gString>& piece) {
    if (!piece || piece->wsp_only())
        return false;
    // A loop of its own: find_first_of looks each character up in the set by a call.
    for (const char c : *piece)
        if (c == '@' || c == '$')
            return false;
    return true;
}

bool is_single_blank(const cRef<gString>& piece) {
    return piece && piece->size() == 1 && (*piece)[0] == ' ';
}

}  // namespace

// Merges neighbouring plain pieces, with single blanks between them, into one. Markers and the two
// pieces after each stay apart: "a", " ", "b", "@x", "c", "d", "e", "f" becomes "a b", "@x", "c",
// "d", "ef".
void gSubText::join_plain_runs() {
    // Pieces seen since the last marker; the first two after one may be its arguments.
    unsigned since_marker = 2;
    for (auto it = begin(); it != end();) {
        if (is_marker(*it)) {
            since_marker = 0;
            ++it;
            continue;
        }
        if (since_marker < 2 || !is_plain(*it)) {
            ++since_marker;
            ++it;
            continue;
        }
        auto last = it;
        for (auto n = std::next(it); n != end(); ++n) {
            if (is_single_blank(*n)) {
                auto after = std::next(n);
                // A blank joins the run only when plain text follows it, so a trailing blank stays
                // a piece of its own.
                if (after == end() || !is_plain(*after))
                    break;
                n = after;
            } else if (!is_plain(*n)) {
                break;
            }
            last = n;
        }
        // Used again after the erase, so the container must keep iterators behind the erased range
        // valid.
        auto stop = std::next(last);
        if (last != it) {
            std::size_t length = 0;
            for (auto p = it; p != stop; ++p)
                length += (*p)->size();
            std::string joined;
            joined.reserve(length);
            for (auto p = it; p != stop; ++p)
                joined += **p;
            // A new piece: the old one may be shared with another list.
            *it = cRef<gString>(new gString(std::move(joined)));
            erase(std::next(it), stop);
        }
        since_marker = 2;
        it = stop;
    }
}

namespace {

// Subentry names are few, the project's keywords': each is held once, never freed, as a unit
// that the end of the program destroys may still name one.
const gString& held_name(const std::string& name) {
    static std::set<gString, std::less<>>* const names = new std::set<gString, std::less<>>;
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    auto at = names->find(name);
    // Set elements do not move on later inserts, so an entry can keep the address of the name.
    if (at == names->end())
        at = names->insert(gString(name)).first;
    return *at;
}

}  // namespace

// Hashes the addresses of the pieces in order, not their characters, to agree with the equality
// below: texts match only if they hold the very same piece objects.
std::size_t gSubentries::pool::by_pieces::operator()(const cRef<gHeldSubText>& t) const {
    std::uint64_t h = t->size();
    for (const cRef<gString>& piece : *t)
        h = (h ^ reinterpret_cast<std::uintptr_t>(piece.get())) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool gSubentries::pool::by_pieces::operator()(const cRef<gHeldSubText>& a,
                                               const cRef<gHeldSubText>& b) const {
    if (a->size() != b->size())
        return false;
    auto same = [](const cRef<gString>& x, const cRef<gString>& y) { return x.get() == y.get(); };
    return std::equal(a->begin(), a->end(), b->begin(), same);
}

const gSubText& gSubentries::at(const std::string& name) const {
    const Entry* e = found(name);
    if (e == first() + size())
        throw std::out_of_range("gSubentries::at");
    return *e->text;
}

// Binary search by plain string order, the same order entry() inserts by. A missing name gives the
// position past the last entry, not null.
const gSubentries::Entry* gSubentries::found(const std::string& name) const {
    const Entry* from = first();
    const Entry* to = from + size();
    const Entry* at = std::lower_bound(from, to, name, [](const Entry& e, const std::string& n) {
        return static_cast<const std::string&>(*e.name) < n;
    });
    return at != to && static_cast<const std::string&>(*at->name) == name ? at : to;
}

// Makes the block this table's alone before a change. The copied entries still refer to the same
// texts, which own_text() separates when one is to be written.
gSubentries::Block& gSubentries::own() {
    if (!block_) {
        block_ = cRef<Block>(new Block);
    } else if (block_->refs() > 1) {
        cRef<Block> copy(new Block);
        copy->entries = block_->entries;
        block_ = copy;
    }
    return *block_;
}

// The cast copies the text part alone, not the holder it sits in.
void gSubentries::own_text(Entry& e) {
    if (!e.text)
        e.text = cRef<gHeldSubText>(new gHeldSubText);
    else if (e.text->refs() > 1)
        e.text = cRef<gHeldSubText>(new gHeldSubText(static_cast<const gSubText&>(*e.text)));
}

// Finds the entry or inserts one at its sorted place. An insert moves the entries to new storage,
// so earlier iterators and Entry references no longer hold.
gSubentries::Entry& gSubentries::entry(const std::string& name) {
    Block& b = own();
    auto at = std::lower_bound(b.entries.begin(), b.entries.end(), name,
                               [](const Entry& e, const std::string& n) {
                                   return static_cast<const std::string&>(*e.name) < n;
                               });
    if (at != b.entries.end() && static_cast<const std::string&>(*at->name) == name)
        return *at;
    // Built anew at its exact size: a unit gets its few subentries one at a time.
    const std::size_t place = static_cast<std::size_t>(at - b.entries.begin());
    std::vector<Entry> grown;
    grown.reserve(b.entries.size() + 1);
    for (std::size_t i = 0; i < place; ++i)
        grown.push_back(std::move(b.entries[i]));
    // The text starts null; operator[] fills it through own_text(), assign() by setting it.
    grown.push_back(Entry{&held_name(name), cRef<gHeldSubText>()});
    for (std::size_t i = place; i < b.entries.size(); ++i)
        grown.push_back(std::move(b.entries[i]));
    b.entries.swap(grown);
    return b.entries[place];
}

// The iterator allows writing, so each text is separated from its other holders up front.
gSubentries::iterator gSubentries::begin() {
    if (!block_)
        return iterator();
    Block& b = own();
    for (Entry& e : b.entries)
        own_text(e);
    return iterator(b.entries.data());
}

gSubentries::iterator gSubentries::end() {
    if (!block_)
        return iterator();
    // Takes the block just as begin() does, so both point into the same storage whichever is
    // called first.
    Block& b = own();
    return iterator(b.entries.data() + b.entries.size());
}

gSubentries::iterator gSubentries::find(const std::string& name) {
    // Tested first because entry() would insert a missing name.
    if (found(name) == first() + size())
        return end();
    Entry& e = entry(name);
    own_text(e);
    return iterator(&e);
}

gSubText& gSubentries::operator[](const std::string& name) {
    Entry& e = entry(name);
    own_text(e);
    return *e.text;
}

// Puts in a new holder instead of writing into the old one, so others that share the old text keep
// it unchanged.
void gSubentries::assign(const std::string& name, gSubText&& text) {
    entry(name).text = cRef<gHeldSubText>(new gHeldSubText(std::move(text)));
}

void gSubentries::share_text(pool& p, Entry& e) {
    if (!e.text)
        return;
    // If the pool already has an equal text, the entry drops its own for that one. The pool's
    // reference also raises the count, so a later own_text() copies instead of changing a pooled
    // key.
    auto [at, added] = p.texts_.insert(e.text);
    if (!added)
        e.text = *at;
}
