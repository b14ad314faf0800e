// Signals and slots: every signal and slot keeps a ring of connection records; a connection is
// a pair of records, one in the source's ring and one in the target's ring.
//
// Threads: slots run on the emitting thread with no lock held. One process-wide lock guards
// only the count of emissions in progress and the queue of removed records, which are freed
// when no emission runs anywhere in the process. Connecting, disconnecting, blocking and
// destroying a signal or slot must not race with another thread changing or walking the same
// ring; block tokens are plain counts and belong to one thread at a time. The operations of
// cSSBase hold back the drain while they walk or change a ring, since the drain may run on any
// thread; code that walks a ring itself (begin() to end()) holds a cConnection::LockDelete.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/cref.h"

class cSSBase;

// One half of a connection, and the ring sentinel (start record) of a cSSBase.
class cConnection {
public:
    // A lone record: no base, no partner, linked to itself, all counts zero.
    cConnection() noexcept;
    // A record linked just before `before`, in its ring and with its base; lone when null.
    explicit cConnection(cConnection* before) noexcept;
    // Records made with new are removed with delete (see operator delete). Destroying a
    // record otherwise breaks its connection, queues the partner and unlinks the record.
    virtual ~cConnection();

    cConnection* next() const noexcept { return next_; }
    cConnection* prev() const noexcept { return prev_; }
    cSSBase* my_base() const noexcept { return base_; }
    cSSBase* other_base() const noexcept { return partner_ ? partner_->base_ : nullptr; }
    bool isconnected() const noexcept { return partner_ != nullptr; }
    bool islinked() const noexcept { return next_ != this; }
    bool isdeleted() const noexcept { return dellink_ != 0; }
    bool istarget() const noexcept { return (flags_ & target_flag) != 0; }
    bool isexclusive() const noexcept { return (flags_ & exclusive_flag) != 0; }
    // Own block count positive, no partner, or the partner's block count positive.
    bool isblocked() const noexcept;
    // Live: not queued for deletion and linked.
    explicit operator bool() const noexcept { return !isdeleted() && islinked(); }
    // No base, or the start record of its base.
    bool isend() const noexcept;
    short blockcount() const noexcept { return blocks_; }
    short connectcount() const noexcept { return connects_; }

    void block() noexcept { ++blocks_; }
    // Lowers the block count by one; with `all`, a count still positive becomes 0.
    void unblock(bool all = false) noexcept;
    // Pairs this (source side) with `other` (target side); see cSSBase::connect.
    void connect(cConnection* other, bool exclusive) noexcept;
    // Breaks the pairing on both halves; an exclusive half unblocks the rest of its ring.
    void disconnect() noexcept;
    // Moves the record to just before `before`, into its ring and base.
    void link(cConnection* before) noexcept;
    // Takes the record out of its ring: it points to itself and has no base.
    void unlink() noexcept;

    // `delete record` removes the connection and queues both halves; the memory is
    // reclaimed once no emission is in progress.
    void operator delete(cConnection* record, std::destroying_delete_t) noexcept;

    // Raise the count of emissions in progress; lower it and drain the queue; drain only.
    static void lock_delete();
    static void unlock_delete();
    static void do_delete();

    // Keeps every record in the process from being freed while it lives: for code that walks
    // a ring and must not see records freed under it.
    class LockDelete {
    public:
        LockDelete();
        ~LockDelete();
        LockDelete(const LockDelete&) = delete;
        LockDelete& operator=(const LockDelete&) = delete;
    };

protected:
    // Records are never copied: a copy is a lone record, assignment changes nothing.
    cConnection(const cConnection&) noexcept;
    cConnection& operator=(const cConnection&) noexcept { return *this; }

private:
    friend class cSSBase;
    static constexpr std::uint16_t target_flag = 1;
    static constexpr std::uint16_t exclusive_flag = 2;

    static void remove(cConnection* record);
    static void enqueue(cConnection* record);

    cSSBase* base_ = nullptr;
    cConnection* partner_ = nullptr;
    cConnection* prev_;
    cConnection* next_;
    std::uintptr_t dellink_ = 0;  // next queued record; the queue ends with 1
    std::uint64_t serial_;        // creation order, for undoing exclusive blocks
    std::int16_t blocks_ = 0;
    std::int16_t connects_ = 0;
    std::uint16_t flags_ = 0;
};

// Base of every signal and slot.
class cSSBase {
public:
    class StartConnection;

    // Holds the block token of `base` for its lifetime when `base` has blockoncall set.
    class BlockOnCall {
    public:
        explicit BlockOnCall(const cSSBase* base);
        ~BlockOnCall();
        BlockOnCall(const BlockOnCall&) = delete;
        BlockOnCall& operator=(const BlockOnCall&) = delete;

    private:
        cRef<cShared> token_;
    };

    // The ring: begin() == end() means no connection; both null before the first need.
    cConnection* begin() const noexcept;
    cConnection* end() const noexcept;
    bool isconnected() const;
    bool isconnected(const cSSBase& other) const { return find(other) != nullptr; }
    // The first record whose partner's base is `other`, in either direction; null when none.
    cConnection* find(const cSSBase& other) const;
    // True while a token handed out by block() lives.
    bool isblocked() const noexcept;
    cRef<cShared> block() const;
    bool blockoncall() const noexcept;
    // While set, the base blocks itself during its own emission or slot call.
    void blockoncall(bool on) const;
    // Breaks every connection of this base.
    void disconnect() const;

protected:
    cSSBase() noexcept;
    // A copy starts without connections; assignment keeps the target's own connections.
    cSSBase(const cSSBase&) noexcept;
    cSSBase& operator=(const cSSBase&) noexcept { return *this; }
    virtual ~cSSBase();

    // Connects this base (source) to `target`; a second connect of the same pair only counts
    // it again. Null positions mean the end of the ring. Returns the source-side record.
    cConnection* connect(const cSSBase& target, bool exclusive, cConnection* before_here,
                         cConnection* before_there) const;
    // Undoes one connect of the pair, or removes the connection at once when `all`.
    void disconnect(const cSSBase& other, bool all) const;
    void createstart() const;
    // Moves the first record of the ring to its end.
    void rotateconnections() const;

    // The emission walk shared by every signal: calls `call` with the base of every live,
    // unblocked target in ring order. With `oneshot`, only the first record is considered and
    // the ring is rotated afterwards.
    using call_fn = void (*)(const cSSBase& target, void* context);
    void emission(call_fn call, void* context, bool oneshot) const;

private:
    friend class cConnection;
    mutable StartConnection* start_;
};

// The start record of a ring, made on first need.
class cSSBase::StartConnection : public cConnection {
public:
    explicit StartConnection(cSSBase* owner);
    ~StartConnection() override;

    cRef<cShared> token;  // every token from block() shares this count word
    bool blockoncall = false;
};

class cSSBase0 : public cSSBase {
public:
    ~cSSBase0() override;
    virtual void operator()() const = 0;

protected:
    cSSBase0() noexcept = default;
    cSSBase0(const cSSBase0&) noexcept = default;
    cSSBase0& operator=(const cSSBase0&) noexcept = default;
};

template <class A>
class cSSBase1 : public cSSBase {
public:
    ~cSSBase1() override = default;
    virtual void operator()(A a) const = 0;

protected:
    cSSBase1() noexcept = default;
    cSSBase1(const cSSBase1&) noexcept = default;
    cSSBase1& operator=(const cSSBase1&) noexcept = default;
};

template <class A, class B>
class cSSBase2 : public cSSBase {
public:
    ~cSSBase2() override = default;
    virtual void operator()(A a, B b) const = 0;

protected:
    cSSBase2() noexcept = default;
    cSSBase2(const cSSBase2&) noexcept = default;
    cSSBase2& operator=(const cSSBase2&) noexcept = default;
};

// ---- Signals ----

class cSignal : public cSSBase0 {
public:
    cSignal() noexcept;
    explicit cSignal(const cSSBase0& target);
    ~cSignal() override;

    // Emits: calls every connected slot in ring order.
    void operator()() const override;
    void emit() const { (*this)(); }
    // Calls only the first connected slot, then rotates the ring.
    void oneshot() const;

    cConnection* connect(const cSSBase0& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const;
    void disconnect(const cSSBase0& slot, bool all = false) const;
    void disconnect() const { cSSBase::disconnect(); }
};

// A signal that emits once from its destructor.
class cDeleteSignal : public cSignal {
public:
    cDeleteSignal() noexcept;
    explicit cDeleteSignal(const cSSBase0& target);
    ~cDeleteSignal() override;
};

template <class A>
class cSignal1 : public cSSBase1<A> {
public:
    cSignal1() noexcept = default;

    void operator()(A a) const override {
        this->emission(&deliver, const_cast<void*>(static_cast<const void*>(std::addressof(a))),
                       false);
    }
    void emit(A a) const { (*this)(std::forward<A>(a)); }

    cConnection* connect(const cSSBase0& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const {
        return cSSBase::connect(slot, exclusive, before_here, before_there);
    }
    cConnection* connect(const cSSBase1<A>& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const {
        return cSSBase::connect(slot, exclusive, before_here, before_there);
    }
    void disconnect(const cSSBase0& slot, bool all = false) const {
        cSSBase::disconnect(slot, all);
    }
    void disconnect(const cSSBase1<A>& slot, bool all = false) const {
        cSSBase::disconnect(slot, all);
    }
    void disconnect() const { cSSBase::disconnect(); }

private:
    using value_type = std::remove_reference_t<A>;

    // A target without arguments gets the argument-less call.
    static void deliver(const cSSBase& target, void* context) {
        value_type& a = *static_cast<value_type*>(context);
        if (auto* t0 = dynamic_cast<const cSSBase0*>(&target))
            (*t0)();
        else if (auto* t1 = dynamic_cast<const cSSBase1<A>*>(&target))
            (*t1)(a);
    }
};

template <class A, class B>
class cSignal2 : public cSSBase2<A, B> {
public:
    cSignal2() noexcept = default;

    void operator()(A a, B b) const override {
        Args args{std::addressof(a), std::addressof(b)};
        this->emission(&deliver, &args, false);
    }
    void emit(A a, B b) const { (*this)(std::forward<A>(a), std::forward<B>(b)); }

    cConnection* connect(const cSSBase0& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const {
        return cSSBase::connect(slot, exclusive, before_here, before_there);
    }
    cConnection* connect(const cSSBase1<A>& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const {
        return cSSBase::connect(slot, exclusive, before_here, before_there);
    }
    cConnection* connect(const cSSBase2<A, B>& slot, bool exclusive = false,
                         cConnection* before_here = nullptr,
                         cConnection* before_there = nullptr) const {
        return cSSBase::connect(slot, exclusive, before_here, before_there);
    }
    void disconnect(const cSSBase0& slot, bool all = false) const {
        cSSBase::disconnect(slot, all);
    }
    void disconnect(const cSSBase1<A>& slot, bool all = false) const {
        cSSBase::disconnect(slot, all);
    }
    void disconnect(const cSSBase2<A, B>& slot, bool all = false) const {
        cSSBase::disconnect(slot, all);
    }
    void disconnect() const { cSSBase::disconnect(); }

private:
    struct Args {
        std::remove_reference_t<A>* a;
        std::remove_reference_t<B>* b;
    };

    // A target with fewer arguments gets the leading ones.
    static void deliver(const cSSBase& target, void* context) {
        Args& args = *static_cast<Args*>(context);
        if (auto* t0 = dynamic_cast<const cSSBase0*>(&target))
            (*t0)();
        else if (auto* t1 = dynamic_cast<const cSSBase1<A>*>(&target))
            (*t1)(*args.a);
        else if (auto* t2 = dynamic_cast<const cSSBase2<A, B>*>(&target))
            (*t2)(*args.a, *args.b);
    }
};

namespace csignal_detail {
// Declared only: a test of what a variable argument list parameter takes.
void takes_va_list(std::va_list arguments);
}  // namespace csignal_detail

// A text signal with printf-style emission. Nothing is formatted while nothing is connected;
// texts longer than 1023 characters are cut.
class cSigInfo : public cSignal1<const char*> {
    void vemit(const char* format, std::va_list arguments) __attribute__((format(printf, 2, 0)));

public:
    cSigInfo() noexcept;
    ~cSigInfo() override;

    using cSignal1<const char*>::operator();
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The form taking a variable argument list.
    // (A template, so that a literal 0 among printf arguments cannot pass for a list. The
    // test cannot ask vemit itself: the class is not complete here.)
    template <class V>
        requires(!std::is_integral_v<V> && !std::is_null_pointer_v<V> &&
                 requires(V v) { csignal_detail::takes_va_list(v); })
    void operator()(const char* format, V arguments) {
        vemit(format, arguments);
    }

};

// ---- Slots ----

namespace csignal_detail {
template <class F>
bool is_null(const F& function) noexcept {
    if constexpr (std::is_pointer_v<F> || std::is_member_function_pointer_v<F>)
        return function == nullptr;
    else
        return false;
}

// A slot that is blocked, or whose call is in progress with blockoncall set, ignores calls.
template <class Call>
void slot_call(const cSSBase* slot, Call&& call) {
    if (slot->isblocked())
        return;
    cSSBase::BlockOnCall guard(slot);
    call();
}

// As slot_call, but a connected slot always blocks itself while it runs, so an emission that
// reaches it again from inside the call is ignored.
template <class Call>
void guarded_slot_call(const cSSBase* slot, Call&& call) {
    if (slot->isblocked())
        return;
    cRef<cShared> token;
    if (slot->end())
        token = slot->block();
    call();
}
}  // namespace csignal_detail

// Calls a member function of an object; a slot without object ignores calls.
template <class T, class F = void (T::*)()>
class cSlot : public cSSBase0 {
public:
    cSlot(T* object, F function) noexcept : object_(object), function_(function) {}

    void operator()() const override {
        T* object = object_;
        F function = function_;
        if (!object || csignal_detail::is_null(function))
            return;
        csignal_detail::slot_call(this, [&] { (object->*function)(); });
    }

private:
    T* object_;
    F function_;
};

template <class T, class A, class F = void (T::*)(A)>
class cSlot1 : public cSSBase1<A> {
public:
    cSlot1(T* object, F function) noexcept : object_(object), function_(function) {}

    void operator()(A a) const override {
        T* object = object_;
        F function = function_;
        if (!object || csignal_detail::is_null(function))
            return;
        csignal_detail::slot_call(this, [&] { (object->*function)(std::forward<A>(a)); });
    }

private:
    T* object_;
    F function_;
};

template <class T, class A, class B, class F = void (T::*)(A, B)>
class cSlot2 : public cSSBase2<A, B> {
public:
    cSlot2(T* object, F function) noexcept : object_(object), function_(function) {}

    void operator()(A a, B b) const override {
        T* object = object_;
        F function = function_;
        if (!object || csignal_detail::is_null(function))
            return;
        csignal_detail::guarded_slot_call(
            this, [&] { (object->*function)(std::forward<A>(a), std::forward<B>(b)); });
    }

private:
    T* object_;
    F function_;
};

// Calls a free function. The second constructor also connects the slot to a signal, so a
// static slot can join a global signal when its library is loaded.
template <class F = void (*)()>
class cFunctionSlot : public cSSBase0 {
public:
    explicit cFunctionSlot(F function) noexcept : function_(function) {}
    cFunctionSlot(F function, const cSignal& signal) : function_(function) {
        signal.connect(*this);
    }

    void operator()() const override {
        F function = function_;
        if (csignal_detail::is_null(function))
            return;
        csignal_detail::slot_call(this, [&] { function(); });
    }

private:
    F function_;
};

template <class A, class F = void (*)(A)>
class cFunctionSlot1 : public cSSBase1<A> {
public:
    explicit cFunctionSlot1(F function) noexcept : function_(function) {}
    cFunctionSlot1(F function, const cSignal1<A>& signal) : function_(function) {
        signal.connect(*this);
    }

    void operator()(A a) const override {
        F function = function_;
        if (csignal_detail::is_null(function))
            return;
        csignal_detail::slot_call(this, [&] { function(std::forward<A>(a)); });
    }

private:
    F function_;
};

// ---- Global signals of the process ----

// Start-up, after the main window is shown and before the command line is parsed.
extern cSignal sig_inittemplates;
// Start-up, after the command line.
extern cSignal sig_init;
// Idle time, as long as anything is connected.
extern cSignal sig_idle;
extern cSignal sig_exit;
extern cSignal1<bool&> sig_closetemplates;
