// Events that Qt's event queue hands from one thread to another: the queue passes them under a
// lock of Qt's that ThreadSanitizer cannot see, so an event made on one thread and read on the
// other would look raced.
#pragma once

#include <QEvent>
#include <QObject>
#include <QThread>

#include "cwin/queuedcall.h"

namespace cwin {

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
