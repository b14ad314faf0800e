// A pointer that becomes null by itself when the object it points to is destroyed. T offers
// delete_signal(): a cDeleteSignal fired from its destructor.
#pragma once

#include "core/csignal.h"

template <class T>
class cGuardedRef {
public:
    cGuardedRef() noexcept : slot_(this, &cGuardedRef::reset) {}
    explicit cGuardedRef(T* p) : cGuardedRef() { *this = p; }
    ~cGuardedRef() { slot_.disconnect(); }
    cGuardedRef(const cGuardedRef& other) : cGuardedRef() { *this = other.ptr_; }
    cGuardedRef& operator=(const cGuardedRef& other) { return *this = other.ptr_; }

    cGuardedRef& operator=(T* p) {
        if (ptr_)
            ptr_->delete_signal().disconnect(slot_, true);
        ptr_ = p;
        if (p)
            p->delete_signal().connect(slot_);
        return *this;
    }

    void reset() noexcept { ptr_ = nullptr; }
    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
    cSlot<cGuardedRef<T>> slot_;
};
