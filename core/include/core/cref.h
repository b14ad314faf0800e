// Intrusive reference counts, counted pointers and the intrusive list of the base library.
#pragma once

#include <type_traits>

// A reference count word. A count is never copied: a new object starts at 1 (the reference
// that adopts it), and assignment keeps the target's own count.
class cShared {
public:
    cShared() noexcept : count_(1) {}
    cShared(const cShared&) noexcept : count_(1) {}
    ~cShared() = default;
    cShared& operator=(const cShared&) noexcept { return *this; }

    void incref() const noexcept { ++count_; }
    // True when this dropped the last reference; the caller deletes the object.
    bool decref() const noexcept { return count_-- == 1; }
    unsigned int refs() const noexcept { return count_; }

private:
    mutable unsigned int count_;
};

// The process-wide table of counts for objects that have no cShared part.
cShared* cGetShared(void* object);
void cPutShared(void* object);

// How a counted pointer takes and drops references to T. Objects with a cShared part carry
// their own count; objects of other classes keep it in the outside-count table. Decided
// inside the functions so that cRef<T> can be declared while T is still incomplete.
template <class T>
struct cRefTraits {
    static constexpr bool own_count() { return std::is_base_of_v<cShared, T>; }
    static void* key(T* p) noexcept { return const_cast<void*>(static_cast<const void*>(p)); }

    static void adopt(T* p) {
        if constexpr (!own_count())
            cGetShared(key(p));
    }
    static void take(T* p) {
        if constexpr (own_count())
            static_cast<const cShared*>(p)->incref();
        else
            cGetShared(key(p))->incref();
    }
    // True when the object was deleted.
    static bool drop(T* p) {
        if constexpr (own_count()) {
            if (!static_cast<const cShared*>(p)->decref())
                return false;
        } else {
            if (!cGetShared(key(p))->decref())
                return false;
            cPutShared(key(p));
        }
        delete p;
        return true;
    }
};

template <class T>
class cRefBase {
public:
    T* get() const noexcept { return ptr_; }

protected:
    explicit cRefBase(T* p = nullptr) noexcept : ptr_(p) {}
    T* ptr_;
};

// Counted pointer. A raw pointer is adopted (it takes over the object's initial count);
// an object reference, a copy or an assignment takes a new reference.
template <class T, class Traits = cRefTraits<T>>
class cRef : public cRefBase<T> {
    using cRefBase<T>::ptr_;
    template <class U, class UT> friend class cRef;

public:
    cRef() noexcept = default;
    cRef(std::nullptr_t) noexcept {}
    cRef(T* p) : cRefBase<T>(p) {
        if (p) Traits::adopt(p);
    }
    cRef(T& object) : cRefBase<T>(&object) { Traits::take(ptr_); }
    cRef(const cRef& other) : cRefBase<T>(other.ptr_) {
        if (ptr_) Traits::take(ptr_);
    }
    cRef(cRef&& other) noexcept : cRefBase<T>(other.ptr_) { other.ptr_ = nullptr; }
    template <class U, class UT, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    cRef(const cRef<U, UT>& other) : cRefBase<T>(other.ptr_) {
        if (ptr_) Traits::take(ptr_);
    }
    ~cRef() {
        if (ptr_) release();
    }

    cRef& operator=(const cRef& other) {
        assign(other.ptr_);
        return *this;
    }
    cRef& operator=(cRef&& other) {
        if (this != &other) {
            T* old = ptr_;
            ptr_ = other.ptr_;
            other.ptr_ = nullptr;
            if (old) Traits::drop(old);
        }
        return *this;
    }
    template <class U, class UT, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    cRef& operator=(const cRef<U, UT>& other) {
        assign(other.ptr_);
        return *this;
    }

    T* operator->() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    bool operator!() const noexcept { return ptr_ == nullptr; }

    // Drops the reference; the pointer is null afterwards. Only for a non-null pointer.
    void release() {
        T* p = ptr_;
        ptr_ = nullptr;
        Traits::drop(p);
    }

    template <class U, class UT>
    bool operator==(const cRef<U, UT>& other) const noexcept { return ptr_ == other.ptr_; }
    bool operator==(const T* p) const noexcept { return ptr_ == p; }
    bool operator==(std::nullptr_t) const noexcept { return ptr_ == nullptr; }

private:
    // Safe when p lives inside the object currently held: the new value is stored and
    // counted before the old object may be destroyed.
    void assign(T* p) {
        if (p == ptr_)
            return;
        T* old = ptr_;
        ptr_ = p;
        if (p) Traits::take(p);
        if (old) Traits::drop(old);
    }
};

// Link part of an element of a cList; a link in no list points to itself.
template <class T>
class cNode {
public:
    cNode() noexcept : next(this), prev(this) {}
    cNode(const cNode&) noexcept : next(this), prev(this) {}
    cNode& operator=(const cNode&) noexcept { return *this; }
    ~cNode() { unlink(); }

    void insert_before(cNode* pos) noexcept {
        unlink();
        next = pos;
        prev = pos->prev;
        prev->next = this;
        pos->prev = this;
    }
    void unlink() noexcept {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
    bool linked() const noexcept { return next != this; }

    cNode* next;
    cNode* prev;
};

// Intrusive circular list that owns its elements; T derives from cNode<T>.
template <class T>
class cList {
public:
    class iterator {
    public:
        explicit iterator(cNode<T>* link = nullptr) noexcept : link_(link) {}
        T* operator->() const noexcept { return element(); }
        T& operator*() const noexcept { return *element(); }
        T* element() const noexcept { return link_ ? static_cast<T*>(link_) : nullptr; }
        cNode<T>* link() const noexcept { return link_; }
        iterator& operator++() noexcept { link_ = link_->next; return *this; }
        iterator& operator--() noexcept { link_ = link_->prev; return *this; }
        bool operator==(const iterator& o) const noexcept { return link_ == o.link_; }

    private:
        cNode<T>* link_;
    };

    cList() : sentinel_(new cNode<T>) {}
    cList(const cList&) = delete;
    cList& operator=(const cList&) = delete;
    virtual ~cList() {
        if (!sentinel_)
            return;
        erase(begin(), end());
        delete sentinel_;
    }

    iterator begin() const noexcept { return iterator(sentinel_ ? sentinel_->next : nullptr); }
    iterator end() const noexcept { return iterator(sentinel_); }
    bool empty() const noexcept { return !sentinel_ || sentinel_->next == sentinel_; }

    // Takes ownership of element and links it before pos.
    void insert(iterator pos, T* element) noexcept { element->insert_before(pos.link()); }
    void push_back(T* element) noexcept { insert(end(), element); }

    // Deletes [first, last); each element unlinks itself in its destructor.
    void erase(iterator first, iterator last) {
        while (first != last) {
            cNode<T>* link = first.link();
            ++first;
            delete static_cast<T*>(link);
        }
    }

private:
    cNode<T>* sentinel_;
};
