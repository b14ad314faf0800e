// An object kept by each thread for its next use, such as a parser with its scanner that
// reads many short texts: made once, lent to one user at a time.
#pragma once

#include <memory>

template <class T>
class gLease {
public:
    // The thread's object, made at its first use; while it is lent (a parse within a
    // parse), a new one of the lease's own.
    gLease() {
        Slot& s = slot();
        if (s.lent) {
            own_ = std::make_unique<T>();
            object_ = own_.get();
            return;
        }
        if (!s.object)
            s.object = std::make_unique<T>();
        s.lent = true;
        slot_ = &s;
        object_ = s.object.get();
    }
    ~gLease() {
        if (slot_)
            slot_->lent = false;
    }
    gLease(const gLease&) = delete;
    gLease& operator=(const gLease&) = delete;

    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }

private:
    struct Slot {
        std::unique_ptr<T> object;
        bool lent = false;
    };
    static Slot& slot() {
        thread_local Slot s;
        return s;
    }

    Slot* slot_ = nullptr;
    std::unique_ptr<T> own_;
    T* object_ = nullptr;
};
