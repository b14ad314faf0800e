// tsan_control [--sound] CASE [VARIANT]: one race between two threads of its own, which
// ThreadSanitizer must report whatever the suppressions file says. The second thread waits for
// the first through a relaxed atomic, which orders the accesses in time but is no
// synchronisation to the sanitizer: the accesses are racing, yet never overlap, so the program
// itself stays sound. With --sound the case runs without its fault, which must give no report:
// the accesses ordered by release and acquire, a use placed before the free, or the faulty
// access left out. Everything else the case does is the same, so a report of the case is its
// fault's. "synced" is a race ordered with release and acquire, and "handoff" hands Qt values
// to the main thread through queued calls as the program's workers do (cwin::invoke),
// "handoff filtered" with an event filter of the application as the program has: none may
// give a report. "gatherer" lists a folder with Qt's file system model, whose own thread
// gathers the entries: Qt's hand-off of them gives no report, with an application's event
// filter too, our code's use of what that thread made does.
#include <QAbstractFileIconProvider>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cwin/deliveredevent.h"
#include "cwin/queuedcall.h"

namespace {

// An event of ours for an object of another thread, posted with its hand-off told as
// cwin::invoke tells a queued call's (the program itself posts none). Qt frees it on the
// receiving thread once delivered: that comes after everything the sender did before
// post_event.
class PostedEvent : public QEvent {
public:
    explicit PostedEvent(Type type) : QEvent(type) {}

private:
    friend void post_event(QObject* receiver, PostedEvent* event);
    cwin::detail::HandOff handoff_;  // acquires as the event is destroyed, before Qt frees it
};

// QCoreApplication::postEvent, the hand-off told: the event is Qt's from here on, and the
// sender must not touch it again. Qt's queueing is not watched, as for a queued call.
void post_event(QObject* receiver, PostedEvent* event) {
    event->handoff_.release();
    const cwin::detail::UnwatchedQueueing unwatched;
    QCoreApplication::postEvent(receiver, event);
}

struct Node {
    int value = 0;
};

// A counted pointer whose count is a plain int: copies of it in two threads race.
struct Counted {
    int refs = 1;
    int value = 0;
};

class CountedRef {
public:
    explicit CountedRef(Counted* c) : c_(c) {}
    CountedRef(const CountedRef& o) : c_(o.c_) {
        if (c_)
            ++c_->refs;
    }
    CountedRef& operator=(const CountedRef&) = delete;
    ~CountedRef() { reset(); }
    void reset() {
        if (c_ && --c_->refs == 0)
            delete c_;
        c_ = nullptr;
    }

private:
    Counted* c_;
};

struct Shared {
    QString name;
    QList<int> numbers;
    Node* node = nullptr;
};

std::atomic<int> done{0};
std::atomic<char*> fresh{nullptr};
std::atomic<int> posted{0};
std::atomic<int> freed{0};

// Whether the case runs without its fault, and the order of the store that ends a thread's
// part: relaxed for the fault, release for a hand-off the sanitizer sees.
bool sound = false;
std::memory_order order = std::memory_order_relaxed;

// Waits until flag is set by a store of the given order, with the load that pairs with it.
void wait_for(const std::atomic<int>& flag, std::memory_order stored) {
    const std::memory_order load = stored == std::memory_order_release ? std::memory_order_acquire
                                                                       : std::memory_order_relaxed;
    while (flag.load(load) == 0)
        std::this_thread::yield();
}

// Runs first in its own thread, then second here once first is over.
template <class First, class Second>
void one_after_the_other(First first, Second second, std::memory_order stored) {
    std::thread t([&] {
        first();
        done.store(1, stored);
    });
    wait_for(done, stored);
    second();
    t.join();
}

// A use of memory after another thread freed it; without the fault, the use comes first and
// the free after it, ordered.
template <class Free, class Use>
void use_after_free(Free free, Use use) {
    if (sound)
        one_after_the_other(use, free, std::memory_order_release);
    else
        one_after_the_other(free, use, std::memory_order_relaxed);
}

volatile long sink = 0;

// Reads the type of every event of the application, as the program's filter of help keys.
class EventTypes : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        sink = cwin::delivered_type(watched, event);
        return false;
    }
};

// Qt calls the provider on the loop's thread with each entry its gatherer thread made (as the
// dialog's own provider is called). "provider" has Qt read the entry for us; "copy" and
// "worker" keep the path of the first file, through Qt and without reading it, and hand its
// characters, which the gatherer made, over without synchronisation: to a later function of
// ours on this thread, or to a thread of ours. Each copies them through Qt.
QString kept;

class Provider : public QAbstractFileIconProvider {
public:
    enum Use { reads, keeps, touches_nothing };
    explicit Provider(Use use) : use_(use) {}
    QString type(const QFileInfo& info) const override {
        if (use_ == reads)
            return QAbstractFileIconProvider::type(info);
        if (use_ == keeps && kept.isEmpty() && info.isFile()) {
            kept = info.filePath();
            fresh.store(reinterpret_cast<char*>(const_cast<QChar*>(kept.constData())),
                        std::memory_order_relaxed);
        }
        return QString();
    }

private:
    Use use_;
};

[[gnu::noinline]] void copy_behind() {
    if (const char* chars = fresh.load(std::memory_order_relaxed))
        sink = QString(reinterpret_cast<const QChar*>(chars), 1).size();
}

// Large enough for Qt Gui to split the work among the threads of Qt's pool: drawn, converted
// and scaled lines. Qt's parts of the work are made here and freed there; drawn again in the
// source mode, each line is copied by memcpy there. Our code reads the drawn lines if asked.
QImage gui_pool_work(bool read) {
    QImage rgb(1000, 800, QImage::Format_RGB32);
    rgb.fill(0xff336699);
    const QImage source = rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage drawn(1000, 800, QImage::Format_RGB32);
    for (const auto mode :
         {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Source}) {
        QPainter painter(&drawn);
        painter.setCompositionMode(mode);
        painter.drawImage(0, 0, source);
    }
    if (read)
        for (int y = 0; y < drawn.height(); ++y)
            sink = drawn.constScanLine(y)[0];
    sink = source.scaled(700, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(1, 1);
    return drawn;
}

// Lists a folder of a few files with a file system model until its gatherer has loaded it.
// Without the fault, the provider touches no entry, and the path kept is not copied.
int browse(int argc, char** argv, const char* variant) {
    QGuiApplication app(argc, argv);
    EventTypes types;
    if (std::strcmp(variant, "filtered") == 0)
        app.installEventFilter(&types);
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i) {
        QFile f(dir.filePath(QString::number(i) + QStringLiteral(".txt")));
        if (!f.open(QIODevice::WriteOnly))
            return 3;
    }
    const bool provide = std::strcmp(variant, "provider") == 0;
    const bool copy = std::strcmp(variant, "copy") == 0;
    const bool worker = std::strcmp(variant, "worker") == 0;
    Provider provider(copy || worker ? Provider::keeps
                      : sound        ? Provider::touches_nothing
                                     : Provider::reads);
    std::thread reader;
    if (worker)
        reader = std::thread([] {
            while (fresh.load(std::memory_order_relaxed) == nullptr &&
                   done.load(std::memory_order_relaxed) == 0)
                std::this_thread::yield();
            if (!sound)
                copy_behind();
        });
    bool loaded = false;
    {
        QFileSystemModel model;
        if (provide || copy || worker)
            model.setIconProvider(&provider);
        QObject::connect(&model, &QFileSystemModel::directoryLoaded, &app, [&] {
            loaded = true;
            QCoreApplication::quit();
        });
        QTimer::singleShot(60000, &app, [] { QCoreApplication::quit(); });
        model.setRootPath(dir.path());
        QCoreApplication::exec();
        if (copy && !sound)
            copy_behind();
    }
    done.store(1, std::memory_order_relaxed);
    if (reader.joinable())
        reader.join();
    return loaded ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--sound") == 0) {
        sound = true;
        order = std::memory_order_release;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    const char* what = argc > 1 ? argv[1] : "";
    Shared s;
    s.node = new Node;
    const auto relaxed = std::memory_order_relaxed;
    if (std::strcmp(what, "qstring") == 0) {
        // Two threads of ours on one QString member: the accesses lie in Qt's headers.
        one_after_the_other([&] { s.name = QString::number(42); }, [&] { sink = s.name.size(); },
                            order);
    } else if (std::strcmp(what, "qlist") == 0) {
        one_after_the_other([&] { s.numbers.append(7); }, [&] { sink = s.numbers.size(); },
                            order);
    } else if (std::strcmp(what, "delete") == 0) {
        // A use after free: one side's top frame is the allocator's operator delete.
        Node* node = s.node;
        s.node = nullptr;
        use_after_free([&] { delete node; }, [&] { sink = node->value; });
    } else if (std::strcmp(what, "qtfree") == 0) {
        // A use after free of ours that passes through Qt: the last reference to a string's
        // buffer goes on one thread, in Qt's own assignment, which frees it; the other thread
        // still reads the characters through a pointer it took before.
        QString text = QString::number(1234567890);
        const QChar* chars = text.constData();
        const QString other = QStringLiteral("other");
        use_after_free([&] { text = other; }, [&] { sink = chars[0].unicode(); });
    } else if (std::strcmp(what, "qtalloc") == 0) {
        // The same through Qt's allocation: a string made in one thread, its characters read in
        // the other through a pointer handed over without synchronisation.
        QString made;
        one_after_the_other(
            [&] {
                made = QString::number(1234567890);
                fresh.store(reinterpret_cast<char*>(made.data()), relaxed);
            },
            [&] { sink = fresh.load(relaxed)[0]; }, order);
    } else if (std::strcmp(what, "memmove") == 0) {
        // A copy of ours by memmove: one side's top frame is the interceptor, as it is where Qt
        // shifts its own lists.
        static char buffer[64];
        volatile std::size_t length = 32;
        one_after_the_other([&] { std::memmove(buffer, buffer + 1, length); },
                            [&] { sink = buffer[3]; }, order);
    } else if (std::strcmp(what, "qtgrow") == 0) {
        // Qt grows one of our lists by realloc (QArrayData::reallocateUnaligned), which frees
        // the old buffer; the other thread still reads through a pointer it took before.
        QList<int> list(4, 1);
        const int* first = list.constData();
        use_after_free(
            [&] {
                for (int i = 0; i < 1000; ++i)
                    list.append(i);
            },
            [&] { sink = first[0]; });
    } else if (std::strcmp(what, "qtboth") == 0) {
        // Both threads grow one list of ours, so Qt's realloc stands on both sides; Qt's inline
        // code of ours beside it still tells the race.
        QList<int> list;
        one_after_the_other(
            [&] {
                for (int i = 0; i < 1000; ++i)
                    list.append(i);
            },
            [&] {
                for (int i = 0; i < 1000; ++i)
                    list.append(i);
            },
            order);
    } else if (std::strcmp(what, "qtappend") == 0) {
        // Two threads of ours append to one QString: every access the sanitizer sees is made
        // by Qt's own append (its realloc and copy), our frames stand only below it.
        s.name = QStringLiteral("start");
        const QString more(200, QLatin1Char('x'));
        one_after_the_other([&] { s.name.append(more); }, [&] { s.name.append(more); }, order);
    } else if (std::strcmp(what, "qtconcurrent") == 0) {
        // A task of Qt's thread pool changes a byte array the caller holds by reference, and
        // the caller copies it, both inside Qt. The task's end is told to the sanitizer, so
        // that the caller's destruction of the array is no race.
        QByteArray bytes("start");
        std::atomic<int> over{0};
        QFuture<void> task = QtConcurrent::run([&bytes, &over] {
            bytes.append(QByteArray(500, 'x'));
            done.store(1, order);
            over.store(1, std::memory_order_release);
        });
        wait_for(done, order);
        const QByteArray copy(bytes.constData(), bytes.size());
        while (over.load(std::memory_order_acquire) == 0)
            std::this_thread::yield();
        sink = copy.size();
        task.waitForFinished();
    } else if (std::strcmp(what, "qtuse") == 0) {
        // A use after free inside Qt of a buffer of ours: Qt's assignment frees it on one
        // thread, and Qt copies from it on the other, through a pointer taken before.
        QString text = QString::number(1234567890);
        const QChar* chars = text.constData();
        const QString other = QStringLiteral("other");
        use_after_free([&] { text = other; }, [&] { sink = QString(chars, 10).size(); });
    } else if (std::strcmp(what, "direct") == 0) {
        // A lambda that invokeMethod runs at once, Qt's frame below it, races with the other
        // thread: asked for directly from a thread of ours, or left to Qt (an automatic
        // connection) on the object's own thread.
        QCoreApplication app(argc, argv);
        if (argc > 2 && std::strcmp(argv[2], "auto") == 0)
            one_after_the_other([&] { s.name = QString::number(42); },
                                [&] {
                                    QMetaObject::invokeMethod(
                                        &app, [&] { sink = s.name.size(); }, Qt::AutoConnection);
                                },
                                order);
        else
            one_after_the_other(
                [&] {
                    QMetaObject::invokeMethod(
                        &app, [&] { s.name = QString::number(42); }, Qt::DirectConnection);
                },
                [&] { sink = s.name.size(); }, order);
    } else if (std::strcmp(what, "new") == 0) {
        // Memory read in one thread right after another allocated it: operator new's side.
        one_after_the_other([&] { fresh.store(new char[16], relaxed); },
                            [&] { sink = fresh.load(relaxed)[0]; }, order);
        delete[] fresh.load();
    } else if (std::strcmp(what, "queued") == 0) {
        // The body of a queued call is our code: its race with a worker is reported, whatever
        // Qt frames run it.
        QCoreApplication app(argc, argv);
        std::thread t([&] {
            cwin::invoke(&app, [&] {
                wait_for(done, order);
                sink = s.name.size();
                QCoreApplication::quit();
            });
            s.name = QString::number(42);
            done.store(1, order);
        });
        QCoreApplication::exec();
        t.join();
    } else if (std::strcmp(what, "refcount") == 0) {
        // A queued call carries a counted pointer; Qt destroys the call, and with it our
        // reference, in its queued event's destructor, racing with the worker's own release.
        // Posted with Qt alone, as a test's or Qt's own functor connection would be; the
        // call's making and queueing are ordered before it runs, so only the releases race.
        QCoreApplication app(argc, argv);
        std::thread t([&] {
            CountedRef mine(new Counted);
            {
                const CountedRef carried(mine);
                QMetaObject::invokeMethod(
                    &app,
                    [carried] {
                        wait_for(posted, std::memory_order_release);
                        wait_for(done, order);
                    },
                    Qt::QueuedConnection);
            }
            QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); },
                                      Qt::QueuedConnection);
            posted.store(1, std::memory_order_release);
            mine.reset();
            done.store(1, order);
        });
        QCoreApplication::exec();
        t.join();
    } else if (std::strcmp(what, "lastowner") == 0) {
        // The call is the last owner of an object the worker still points at: Qt's queued
        // event frees it after the call, and the worker's read afterwards is a use after free.
        QCoreApplication app(argc, argv);
        std::thread t([&] {
            Counted* object = new Counted;
            {
                const CountedRef owner(object);
                QMetaObject::invokeMethod(
                    &app,
                    [owner] {
                        while (posted.load(std::memory_order_acquire) == 0)
                            std::this_thread::yield();
                    },
                    Qt::QueuedConnection);
            }
            // The worker's own release is ordered before the call's: only the read races.
            posted.store(1, std::memory_order_release);
            // Runs after the first call's event was destroyed.
            cwin::invoke(&app, [] {
                freed.store(1, std::memory_order_relaxed);
                QCoreApplication::quit();
            });
            wait_for(freed, std::memory_order_relaxed);
            if (!sound)
                sink = object->value;
        });
        QCoreApplication::exec();
        t.join();
    } else if (std::strcmp(what, "handoff") == 0) {
        QCoreApplication app(argc, argv);
        EventTypes types;
        if (argc > 2 && std::strcmp(argv[2], "filtered") == 0)
            app.installEventFilter(&types);
        // "posting": each call posts events of Qt's own on the loop's thread meanwhile, as the
        // message window's text does, into the list the worker's next call goes to.
        const bool posting = argc > 2 && std::strcmp(argv[2], "posting") == 0;
        std::thread t([&] {
            for (int i = 0; i < 50; ++i) {
                const QString text = QString::number(i) + QStringLiteral(" pages");
                cwin::invoke(&app, [text] { sink = text.isEmpty() ? 0 : text.size(); });
                cwin::invoke(&app, [&app, posting] {
                    sink = 1;
                    for (int k = 0; posting && k < 8; ++k)
                        QCoreApplication::postEvent(&app, new QEvent(QEvent::User));
                });
            }
            cwin::invoke(&app, [] { QCoreApplication::quit(); });
        });
        QCoreApplication::exec();
        t.join();
    } else if (std::strcmp(what, "stolen") == 0) {
        // A task of ours that waitForFinished takes from the pool's queue and runs on the
        // waiting thread (Qt's thread pool runs it), racing with a thread of ours.
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        std::atomic<int> go{0};
        QFuture<void> busy = QtConcurrent::run(&pool, [&go] {
            while (go.load(std::memory_order_acquire) == 0)
                std::this_thread::yield();
        });
        Node* node = s.node;
        s.node = nullptr;
        // Without the fault the reader reads first, and the task deletes after it.
        QFuture<void> task = QtConcurrent::run(&pool, [node] {
            if (sound)
                wait_for(done, order);
            delete node;
            if (!sound)
                done.store(1, order);
        });
        std::thread reader([node] {
            if (!sound)
                wait_for(done, order);
            sink = node->value;
            if (sound)
                done.store(1, order);
        });
        task.waitForFinished();
        reader.join();
        go.store(1, std::memory_order_release);
        busy.waitForFinished();
    } else if (std::strcmp(what, "ourevent") == 0) {
        // An event of a type of ours, made and posted by a thread of ours as the program would
        // (post_event), which reads it again after the post: Qt frees it on the loop's
        // thread once delivered. "delivered" reads it as an application's filter does, which
        // is watched all the same on a thread that Qt does not deliver it to.
        QCoreApplication app(argc, argv);
        const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        const bool delivered = argc > 2 && std::strcmp(argv[2], "delivered") == 0;
        std::thread t([&app, type, delivered] {
            auto* event = new PostedEvent(type);
            post_event(&app, event);
            cwin::invoke(&app, [] {
                freed.store(1, std::memory_order_relaxed);
                QCoreApplication::quit();
            });
            wait_for(freed, std::memory_order_relaxed);
            if (!sound)
                sink = delivered ? cwin::delivered_type(&app, event) : event->type();
        });
        QCoreApplication::exec();
        t.join();
    } else if (std::strcmp(what, "image") == 0) {
        // A QImage on a buffer of ours: a thread of ours draws into the buffer while Qt Gui
        // copies the image from it on another.
        static uchar pixels[16 * 16 * 4];
        one_after_the_other(
            [] {
                for (std::size_t i = 0; i < sizeof pixels; i += 4)
                    pixels[i] = 0x7f;
            },
                            [] {
                                const QImage image(pixels, 16, 16, QImage::Format_ARGB32);
                                sink = image.copy().pixel(1, 1);
                            },
                            order);
    } else if (std::strcmp(what, "guipool") == 0) {
        // Qt's own work in Qt's pool, and Qt's copy, free and PNG of what it made; without
        // the fault our code reads nothing the pool made.
        const QImage drawn = gui_pool_work(!sound);
        sink = drawn.copy().pixel(1, 1);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        sink = drawn.save(&png, "PNG") ? png.size() : 0;
    } else if (std::strcmp(what, "gatherer") == 0) {
        delete s.node;
        return browse(argc, argv, argc > 2 ? argv[2] : "");
    } else if (std::strcmp(what, "synced") == 0) {
        one_after_the_other([&] { s.name = QString::number(42); }, [&] { sink = s.name.size(); },
                            std::memory_order_release);
    } else {
        std::fputs("usage: tsan_control [--sound] qstring|qlist|delete|qtfree|qtalloc|memmove|qtgrow|qtboth|qtappend|qtconcurrent|qtuse|direct [auto]|new|stolen|ourevent [delivered]|image|guipool|queued|refcount|lastowner|synced|handoff [filtered|posting]|gatherer [filtered|provider|copy|worker]\n", stderr);
        return 2;
    }
    delete s.node;
    return 0;
}
