// A call that Qt runs on the thread of an object, told to ThreadSanitizer as the hand-off it
// is: Qt's event queue passes the call from one thread to the other under a lock that the
// sanitizer cannot see, so what the call carries would look raced.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace cwin {

namespace detail {

// Built last in the call, on the sending thread, where the call takes its final place: all
// it holds was written before. Acquired on the receiving thread before the call runs, and
// released again after it: whichever thread drops the call last (the sender's own reference
// may outlive the run) destroys it after both.
class HandOff {
public:
    HandOff() { release(); }
    HandOff(const HandOff&) { release(); }
    HandOff(HandOff&&) noexcept { release(); }
    HandOff& operator=(const HandOff&) = delete;
    HandOff& operator=(HandOff&&) = delete;
    ~HandOff() { acquire(); }

    void acquire() {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }

    void release() {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
};

template <class F>
struct Carried {
    F f;
    HandOff handoff;  // declared last: built after f, destroyed before it

    void operator()() {
        handoff.acquire();
        f();
        handoff.release();
    }
};

// Qt's queueing on the sending thread is not watched: it puts the call into the receiving
// thread's list of posted events, which that thread's own posts change too, under a lock of
// Qt's that the sanitizer cannot see. Only Qt's code and the move of the call into Qt's
// functor run there; the hand-off is still told, and the call runs watched.
class UnwatchedQueueing {
public:
    UnwatchedQueueing() {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_begin();
#endif
    }
    UnwatchedQueueing(const UnwatchedQueueing&) = delete;
    UnwatchedQueueing& operator=(const UnwatchedQueueing&) = delete;
    ~UnwatchedQueueing() {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_end();
#endif
    }
};

template <class F>
bool post(QObject* context, F&& f, Qt::ConnectionType type) {
    detail::Carried<std::decay_t<F>> call{std::forward<F>(f), detail::HandOff()};
    const UnwatchedQueueing unwatched;
    return QMetaObject::invokeMethod(context, std::move(call), type);
}

}  // namespace detail

// A queued call, QMetaObject::invokeMethod(context, f, Qt::QueuedConnection), with the hand-off
// told to the sanitizer. Always queued, from the context's own thread too: there is no way to
// ask for a call that Qt would run at once, inside the caller.
template <class F>
bool invoke(QObject* context, F&& f) {
    return detail::post(context, std::forward<F>(f), Qt::QueuedConnection);
}

// The same, the calling thread waiting until the call has run (never from the context's thread).
template <class F>
bool invoke_and_wait(QObject* context, F&& f) {
    return detail::post(context, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

}  // namespace cwin
