// The program as its main runs it, driven through its menu for the tests that end it from
// outside. Each argument after the project names a menu item ("Analysis|Start Analysis"),
// chosen as the user does once no run is going; "@wait" holds until the file that
// QL_DRIVEN_GO names exists; "@hold" holds for good (the program is ended from outside);
// "@rss" says the program's resident memory and its peak since the @rss before (since its
// start for the first) in KiB, and the bytes its allocator holds for it
// ("@rss: N peak M held B"); "@break-at:TEXT" breaks the next run once
// its log says TEXT, as Break does; "@fsize" sets the file-size limit (ulimit -f) to the
// bytes that the file QL_DRIVEN_FSIZE names holds, where it exists.
// A box the program shows before the steps begin (where nothing answers it) is told as it is
// shown ("shown: TEXT"); it waits for the user as in the program.
// Standard output gets the log and a line per step
// ("Output|HTML: done" once its run has ended, "... : not offered", "box: TEXT" for a box,
// answered Cancel); after the last step the main window is closed and the program ends as it
// does then.
#include <malloc.h>
#include <cstddef>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QL_DRIVEN_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QL_DRIVEN_SANITIZER 1
#endif
#endif
#ifndef QL_DRIVEN_SANITIZER
#define QL_DRIVEN_SANITIZER 0
#endif
#if QL_DRIVEN_SANITIZER
// The sanitizers' allocator answers for the program's allocations.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/csignal.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "cwin/deliveredevent.h"
#include "menupick.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "shell/projcmds.h"
#include "shell/runcmds.h"

namespace {

// What the program's live allocations take, exactly: what a run left that was never freed,
// whatever the allocator keeps of the freed ones.
std::size_t held_bytes() {
#if QL_DRIVEN_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return ::mallinfo2().uordblks;
#endif
}

void say(const std::string& text) {
    const std::string line = text + "\n";
    // A reader that is gone is one of the ends the tests try: the line is lost, nothing else.
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + at, line.size() - at);
        if (n <= 0)
            return;
        at += static_cast<std::size_t>(n);
    }
}

class StdoutLog : public gLogSlot {
public:
    StdoutLog() : gLogSlot("driven") {}
    void output(const char* text) override {
        std::string piece(text);
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        say(piece);
        // On the run's own thread, as its lines come: the break meets the run where it is.
        std::lock_guard<std::mutex> guard(lock_);
        if (!break_at_.empty() && piece.find(break_at_) != std::string::npos) {
            break_at_.clear();
            break_run();
        }
    }
    void break_at(const std::string& text) {
        std::lock_guard<std::mutex> guard(lock_);
        break_at_ = text;
    }

private:
    std::mutex lock_;
    std::string break_at_;
};

class Driver;
std::unique_ptr<Driver>& driver();

class Driver {
public:
    Driver() {
        const QStringList args = QCoreApplication::arguments();
        for (qsizetype i = 2; i < args.size(); ++i)
            steps_ << args[i];
        // The tests start on folders of their own: no question before the clearing.
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
        Msg::log.connect(log_);
        QObject::connect(&tick_, &QTimer::timeout, [this] { step(); });
        tick_.start(20);
        // The driver goes with the loop, before the program's own end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { driver().reset(); });
    }
    ~Driver() { Msg::log.disconnect(log_); }

private:
    void step() {
        for (; told_ < answers_.shown().size(); ++told_)
            say("box: " + answers_.shown()[told_].text);
        if (running_) {
            if (run_active())
                return;
            join_workers();
            say(current_.toStdString() + ": done");
            running_ = false;
        }
        gQappFrame* frame = theQapp().frame();
        if (!frame || closing_)
            return;
        if (next_ >= steps_.size()) {
            closing_ = true;
            frame->close();
            return;
        }
        current_ = steps_[next_];
        if (current_ == "@hold")
            return;
        if (current_ == "@wait") {
            const char* go = std::getenv("QL_DRIVEN_GO");
            if (go && ::access(go, F_OK) != 0)
                return;
            ++next_;
            say("@wait: done");
            return;
        }
        if (current_ == "@rss") {
            ++next_;
            std::ifstream statm("/proc/self/statm");
            long pages = 0, resident = 0;
            statm >> pages >> resident;
            std::ifstream status("/proc/self/status");
            std::string peak;
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0)
                    peak = std::to_string(std::atol(line.c_str() + 6));
            // The next peak is that of the steps to come alone.
            std::ofstream("/proc/self/clear_refs") << "5";
            say("@rss: " + std::to_string(resident * ::sysconf(_SC_PAGESIZE) / 1024) + " peak " +
                peak + " held " + std::to_string(held_bytes()));
            return;
        }
        if (current_.startsWith("@break-at:")) {
            ++next_;
            log_.break_at(current_.mid(10).toStdString());
            return;
        }
        if (current_ == "@fsize") {
            ++next_;
            set_file_size_limit();
            return;
        }
        ++next_;
        running_ = shelltest::choose_menu_item(frame, current_);
        if (!running_)
            say(current_.toStdString() + ": not offered");
    }

    static void set_file_size_limit() {
        const char* file = std::getenv("QL_DRIVEN_FSIZE");
        std::ifstream in(file ? file : "");
        rlim_t bytes = 0;
        if (!(in >> bytes))
            return;
        const struct rlimit limit = {bytes, bytes};
        say(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "@fsize: " + std::to_string(bytes)
                                                   : "@fsize: not set");
    }

    QStringList steps_;
    qsizetype next_ = 0;
    QString current_;
    bool running_ = false;
    bool closing_ = false;
    std::size_t told_ = 0;
    QTimer tick_;
    StdoutLog log_;
    cwin::cModalAnswers answers_;
};

std::unique_ptr<Driver>& driver() {
    static std::unique_ptr<Driver> d;
    return d;
}

class ShownBoxes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (cwin::delivered_type(o, e) == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(o))
                say("shown: " + box->text().toStdString());
        return QObject::eventFilter(o, e);
    }
};

void watch_boxes() { qApp->installEventFilter(new ShownBoxes(qApp)); }
Q_COREAPP_STARTUP_FUNCTION(watch_boxes)

// The main window is there and the project loaded: the steps begin with the loop.
const cFunctionSlot<> drive_at_init([] { driver() = std::make_unique<Driver>(); }, sig_init);

}  // namespace
