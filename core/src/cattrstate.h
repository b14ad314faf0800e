// The state that the attribute writer and reader share: one per process, used by one thread
// at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cobj.h"

namespace attrio {

// Paths and objects of one outermost container, kept flat: a text read or written may
// hold hundreds of thousands of entries. The paths are recorded in the order they are set,
// their texts in one buffer; the index over them is built only when a path is looked up,
// since most texts never look one up and random probes into a large table are slow.
class PathTable {
public:
    // Stores obj under path (replacing what was there).
    void set(std::string_view path, const cRef<cObj>& obj);
    // The object stored under path; null when there is none.
    const cRef<cObj>* find(std::string_view path) const;
    void clear();

private:
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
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
    void index_pending() const;
    std::size_t index_of(std::string_view path, std::uint32_t hash) const;
    void grow() const;

    std::vector<Entry> entries_;
    std::vector<cRef<cObj>> objects_;
    std::string text_;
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
    std::vector<std::size_t> keys;  // lengths of the key texts in path, outermost first
    std::string path;               // "/" and the keys joined by "/"
    ObjectTable objects;  // writer: object -> path of its first entry
    PathTable paths;      // reader: path -> object read there
    bool reading_key = false;
    std::string pending_comment;
    cRef<cObj> last_object;
};

State& state();

// One level deeper or higher; leaving the outermost level empties both tables.
void enter();
void leave();
void push_key(std::string_view text);
// cat::as_text of a key, without a stream for the common keys (names and numbers).
std::string key_text(const cRef<cObj>& key);
void pop_key();

}  // namespace attrio
