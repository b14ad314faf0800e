// Events that Qt's event queue hands from one thread to another, told to ThreadSanitizer as
// the hand-offs they are: the queue passes them under a lock of Qt's that the sanitizer cannot
// see, so an event made on one thread and read or freed on the other would look raced.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include "cwin/queuedcall.h"

namespace cwin {

// An event of ours for an object of another thread. Qt frees it on the receiving thread once
// delivered: that comes after everything the sender did before post_event.
class PostedEvent : public QEvent {
public:
    explicit PostedEvent(Type type) : QEvent(type) {}

private:
    friend void post_event(QObject* receiver, PostedEvent* event);
    detail::HandOff handoff_;  // acquires as the event is destroyed, before Qt frees it
};

// QCoreApplication::postEvent, the hand-off told: the event is Qt's from here on, and the
// sender must not touch it again. Qt's queueing is not watched, as for a queued call.
inline void post_event(QObject* receiver, PostedEvent* event) {
    event->handoff_.release();
    const detail::UnwatchedQueueing unwatched;
    QCoreApplication::postEvent(receiver, event);
}

// The type of an event that Qt delivers to receiver, for a filter of the application, which
// sees every event: Qt's own threads post events too (a file dialog's gatherer its entries),
// made there and handed over under Qt's lock. Not watched where Qt delivers it, on the
// receiver's thread; a read anywhere else (a thread reading an event it posted) is.
inline QEvent::Type delivered_type(const QObject* receiver, const QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    if (receiver->thread() == QThread::currentThread()) {
        __tsan_ignore_thread_begin();
        const QEvent::Type type = event->type();
        __tsan_ignore_thread_end();
        return type;
    }
#else
    (void)receiver;
#endif
    return event->type();
}

}  // namespace cwin
