// A vector that holds its first N elements in place, for the short lists that are made and
// dropped by the million (the RTF writers' entry lists, a tree position's ancestors): within
// N elements they take no allocation at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

// Keeps its elements in the first size_ slots of one contiguous block, with data_ pointing either
// at the object's own bytes or at a heap block. Slots are raw memory: elements are built by
// placement new and destroyed by hand, so size_ must match what has been constructed. Appending
// past the capacity goes through grow(), insertion at a position through splice(), and moving a
// whole vector through take(). Iterators are plain pointers, so a growth invalidates them all. A
// vector that has gone to the heap does not return to its own bytes when it shrinks or is cleared.
template <class T, std::size_t N>
class cInlineVec {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    cInlineVec() noexcept : data_(in_place()) {}
    cInlineVec(const cInlineVec& other) : data_(in_place()) {
        // Room must exist before the loop, which constructs straight into the slots without a
        // capacity test.
        reserve(other.size_);
        for (const T& v : other)
            new (data_ + size_++) T(v);
    }
    cInlineVec(cInlineVec&& other) noexcept : data_(in_place()) { take(other); }
    cInlineVec& operator=(const cInlineVec& other) {
        if (this != &other) {
            clear();
            reserve(other.size_);
            for (const T& v : other)
                new (data_ + size_++) T(v);
        }
        return *this;
    }
    cInlineVec& operator=(cInlineVec&& other) noexcept {
        if (this != &other) {
            clear();
            // take() overwrites data_ and cap_, so a heap block still held here would leak.
            release_heap();
            take(other);
        }
        return *this;
    }
    ~cInlineVec() {
        clear();
        release_heap();
    }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }
    T& operator[](size_type i) { return data_[i]; }
    const T& operator[](size_type i) const { return data_[i]; }

    void reserve(size_type n) {
        if (n > cap_)
            grow(n);
    }
    // Keeps the capacity and any heap block, so refilling up to cap_ needs no allocation.
    void clear() noexcept {
        std::destroy(data_, data_ + size_);
        size_ = 0;
    }

    void push_back(const T& v) {
        if (size_ == cap_) {
            T copy(v);  // v may be one of the elements that the growth moves
            grow(size_ + 1);
            new (data_ + size_++) T(std::move(copy));
        } else {
            new (data_ + size_++) T(v);
        }
    }
    void push_back(T&& v) {
        if (size_ == cap_) {
            T moved(std::move(v));
            grow(size_ + 1);
            new (data_ + size_++) T(std::move(moved));
        } else {
            new (data_ + size_++) T(std::move(v));
        }
    }
    void push_front(const T& v) { insert(begin(), v); }
    void pop_back() {
        data_[--size_].~T();
    }
    void pop_front() { erase(begin()); }

    iterator insert(const_iterator pos, const T& v) {
        // v may be an element of this vector, and splice() may move it before it is read; the copy
        // is made first.
        cInlineVec one;
        one.push_back(v);
        return splice(pos, one);
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last) {
        // Copied first: the range may lie in this vector.
        cInlineVec more;
        // Measures the range and then walks it again, so It must allow more than one pass.
        more.reserve(static_cast<size_type>(std::distance(first, last)));
        for (; first != last; ++first)
            more.push_back(*first);
        return splice(pos, more);
    }
    // Moves every element of other in before pos; other is empty afterwards. Answers the
    // first element moved in (pos when other was empty).
    iterator splice(const_iterator pos, cInlineVec& other) {
        // Kept as an index because reserve() below may replace the block that pos points into.
        const size_type at = static_cast<size_type>(pos - data_);
        const size_type n = other.size_;
        if (n == 0)
            return data_ + at;
        // cap_ == N means this vector is still in place, since grow() always yields more; take()
        // then has no block of its own to lose.
        if (at == size_ && size_ == 0 && other.data_ != other.in_place() && cap_ == N) {
            // Taken over whole, heap and all.
            take(other);
            return data_;
        }
        reserve(size_ + n);
        // The tail moves up by n from its end: each place it moves to is free by then.
        for (size_type k = size_; k > at; --k) {
            // With size 4, at 1 and n 2, slot 3 goes to 5, 2 to 4 and 1 to 3, leaving slots 1 and
            // 2 raw for the new elements.
            new (data_ + k - 1 + n) T(std::move(data_[k - 1]));
            data_[k - 1].~T();
        }
        for (size_type k = 0; k < n; ++k)
            new (data_ + at + k) T(std::move(other.data_[k]));
        size_ += static_cast<std::uint32_t>(n);
        // Moved-from elements are still objects and need their destructors run.
        other.clear();
        return data_ + at;
    }
    iterator splice(const_iterator pos, cInlineVec&& other) { return splice(pos, other); }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* f = data_ + (first - data_);
        T* l = data_ + (last - data_);
        // An empty range would otherwise move each following element onto itself.
        if (f == l)
            return f;
        // Erasing [1, 3) of 5 elements assigns slots 3 and 4 to 1 and 2; end_now is then slot 3,
        // and the two left-over slots are destroyed.
        T* end_now = std::move(l, data_ + size_, f);
        std::destroy(end_now, data_ + size_);
        size_ = static_cast<std::uint32_t>(end_now - data_);
        return f;
    }

private:
    T* in_place() noexcept { return std::launder(reinterpret_cast<T*>(store_)); }
    const T* in_place() const noexcept {
        return std::launder(reinterpret_cast<const T*>(store_));
    }
    void release_heap() noexcept {
        if (data_ != in_place()) {
            ::operator delete(data_);
            data_ = in_place();
            cap_ = N;
        }
    }
    // Takes other's elements, leaving it empty; this is empty and in place.
    void take(cInlineVec& other) noexcept {
        // A heap block changes owner by pointer, so its elements stay at their addresses; in-place
        // elements must be moved one by one.
        if (other.data_ != other.in_place()) {
            data_ = other.data_;
            cap_ = other.cap_;
            size_ = other.size_;
            other.data_ = other.in_place();
            other.cap_ = N;
            other.size_ = 0;
            return;
        }
        for (size_type k = 0; k < other.size_; ++k)
            new (data_ + k) T(std::move(other.data_[k]));
        size_ = other.size_;
        other.clear();
    }
    void grow(size_type need) {
        // Doubling keeps repeated push_back cheap, and a larger need wins: from capacity 4, a
        // fifth element gives 8, but reserve(20) gives 20.
        size_type cap = cap_ * 2;
        if (cap < need)
            cap = need;
        T* fresh = static_cast<T*>(::operator new(cap * sizeof(T)));
        for (size_type k = 0; k < size_; ++k) {
            new (fresh + k) T(std::move(data_[k]));
            data_[k].~T();
        }
        // Only a heap block may be freed; the in-place bytes are part of this object.
        if (data_ != in_place())
            ::operator delete(data_);
        data_ = fresh;
        cap_ = static_cast<std::uint32_t>(cap);
    }

    T* data_;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = N;
    alignas(T) unsigned char store_[N * sizeof(T)];
};
