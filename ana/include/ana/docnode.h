// The documentation tree: counted nodes with ordered children, and the heading numbers
// that stamp every unit with its place in it.
#pragma once

#include <array>
#include <list>
#include <ostream>

#include "core/cref.h"

template <class T>
class gNode : public cShared {
public:
    explicit gNode(T* parent_node = nullptr) : parent(parent_node) {}
    gNode(const gNode&) = delete;
    gNode& operator=(const gNode&) = delete;
    virtual ~gNode() = default;

    void add_child(const cRef<T>& child) {
        child->parent = static_cast<T*>(this);
        children.push_back(child);
    }

    std::list<cRef<T>> children;
    // Not counted: a child never keeps its parent alive.
    T* parent;
};

class gDocNode : public gNode<gDocNode> {
public:
    explicit gDocNode(gDocNode* parent_node = nullptr) : gNode<gDocNode>(parent_node) {}
    // Writes the children in order; a break request throws gExcUserBreak.
    virtual void write_atx(std::ostream& os);
};

// Counters of heading levels 0 to 7; an index of 8 or more throws gExcRange(index, 0, 7).
class gHdlNumbers {
public:
    static constexpr unsigned count = 8;

    int& operator[](unsigned index);
    int operator[](unsigned index) const;
    // Increments level and zeroes every deeper level.
    void raise(unsigned level);
    // Zeroes the levels deeper than level.
    void clear_below(unsigned level);
    void clear() { n_.fill(0); }
    // Element-wise absolute difference.
    gHdlNumbers distance(const gHdlNumbers& other) const;
    // Lexicographic: the first differing element decides.
    bool operator<(const gHdlNumbers& other) const { return n_ < other.n_; }
    bool operator==(const gHdlNumbers& other) const { return n_ == other.n_; }

private:
    std::array<int, count> n_{};
};
