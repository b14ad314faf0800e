// The state that the attribute writer and reader share: one per process, used by one thread
// at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/cobj.h"

namespace attrio {

// The keys from the outermost container down to the entry at hand. Every key pushed keeps
// its text as one segment with a link to the segment of the key it stands under, so that an
// entry's path can be noted by its segment alone and its text made only when asked for.
class KeyPath {
public:
    static constexpr std::uint32_t none = ~0u;  // the segment of the empty path

    void push(std::string_view text);
    void push_index(int index) { add(static_cast<std::uint32_t>(index), is_index); }
    // The innermost segment and those above it stay when their keys are popped (a path
    // noted for later lookups).
    std::uint32_t keep() noexcept {
        const std::uint32_t s = top();
        if (s != none && s >= kept_)
            kept_ = s + 1;
        return s;
    }
    void pop() {
        if (stack_.empty())
            return;
        // The newest segment goes with its key unless it is kept, so that a text written
        // holds no more segments than it is deep.
        const std::uint32_t s = stack_.back();
        stack_.pop_back();
        if (s + 1 == segments_.size() && s >= kept_) {
            if (segments_.back().length != is_index)
                texts_.resize(segments_.back().offset);
            segments_.pop_back();
        }
        text_valid_ = false;
    }
    bool empty() const noexcept { return stack_.empty(); }
    // The segment of the innermost key; none when no key is pushed.
    std::uint32_t top() const noexcept { return stack_.empty() ? none : stack_.back(); }
    // "/" and the keys joined by "/".
    const std::string& text() const;
    // Appends the path of the segment (as text() would give it) to out.
    void append_path(std::uint32_t segment, std::string& out) const;
    // Drops the segments, unless a key is still pushed.
    void clear();

private:
    // A key's text in texts_, or an index kept as its number (written when a path is made).
    struct Segment {
        std::uint32_t parent;
        std::uint32_t offset;  // or the index
        std::uint32_t length;  // or is_index
    };
    static constexpr std::uint32_t is_index = ~0u;
    void add(std::uint32_t offset, std::uint32_t length) {
        segments_.push_back(Segment{top(), offset, length});
        stack_.push_back(static_cast<std::uint32_t>(segments_.size() - 1));
        text_valid_ = false;
    }

    std::vector<Segment> segments_;
    std::uint32_t kept_ = 0;  // segments [0, kept_) stay
    std::string texts_;
    std::vector<std::uint32_t> stack_;
    mutable std::string text_;
    mutable bool text_valid_ = true;
};

// Paths and objects of one outermost container, kept flat: a text read or written may
// hold hundreds of thousands of entries. The paths are recorded by their segment in the
// order they are set; their texts are made and indexed only when a path is looked up,
// since most texts never look one up and random probes into a large table are slow.
class PathTable {
public:
    // Stores obj under the path of the segment (replacing what was there); the segment
    // must be kept (KeyPath::keep).
    void set(std::uint32_t segment, const cRef<cObj>& obj);
    // The object stored under path; null when there is none.
    const cRef<cObj>* find(std::string_view path, const KeyPath& keys) const;
    void clear();

private:
    struct Entry {
        std::uint32_t segment = 0;
        std::uint32_t offset = 0;  // of the path text, once indexed
        std::uint32_t length = 0;
        cRef<cObj> object;
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;  // index into entries_ plus one; 0: empty
    };
    std::string_view text_of(const Entry& e) const {
        return std::string_view(text_).substr(e.offset, e.length);
    }
    // Indexes the entries set since the last lookup; a later entry of a path replaces an
    // earlier one.
    void index_pending(const KeyPath& keys) const;
    std::size_t index_of(std::string_view path, std::uint32_t hash) const;
    void grow() const;

    // Pieces instead of one block: a long text's entries are never moved nor copied.
    mutable std::deque<Entry> entries_;
    mutable std::string text_;
    mutable std::vector<Slot> slots_;
    mutable std::size_t indexed_ = 0;  // entries_ [0, indexed_) are in slots_
    mutable std::size_t used_ = 0;     // slots in use
};

// Objects met by the writer, with the path of their first entry.
class ObjectTable {
public:
    // False (and nothing stored) when obj is there already; found then names its path.
    bool insert(const cObj* obj, std::string_view path, std::string_view& found);
    void clear();

private:
    struct Slot {
        const cObj* obj = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    void grow();

    std::vector<Slot> slots_;
    std::string text_;
    std::size_t count_ = 0;
};

struct State {
    int depth = -1;   // -1: no container is being written or read
    int indent = 0;
    KeyPath keys;  // the path of the entry at hand
    ObjectTable objects;  // writer: object -> path of its first entry
    PathTable paths;      // reader: path -> object read there
    bool reading_key = false;
    // Writer: inside a container written on one line, every container is written so, since
    // the reader takes one that spans lines as one of many lines.
    bool one_line = false;
    std::string pending_comment;
    cRef<cObj> last_object;
};

// Made out of line, so that state() stays small enough to be inlined everywhere.
State* make_state();

inline State& state() {
    // Never destroyed: settings are still written from destructors of static objects (a
    // persistent map of another library) after this library's own statics are gone.
    static State* s = make_state();
    return *s;
}

// One level deeper or higher; leaving the outermost level empties both tables.
void enter();
void leave();
void push_key(std::string_view text);
void push_key(int index);
// The key as cat::as_text writes it; the common keys (names and numbers) without a stream.
void push_key(const cRef<cObj>& key);
void pop_key();

}  // namespace attrio
