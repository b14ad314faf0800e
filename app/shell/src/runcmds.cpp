#include "shell/runcmds.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "cwin/queuedcall.h"
#include "msgwindow/msgwindow.h"
#include "msgwindow/txtout.h"
#include "platform/freemem.h"
#include "platform/stopsignal.h"
#include "project/anathread.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "project/shell.h"
#include "rubrel/rubrel.h"
#include "shell/projcmds.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "webbel/webbel.h"

namespace {

// Finished workers are joined by the next one as it starts, the last one at exit.
std::mutex workers_lock;
std::list<std::thread>& workers() {
    static std::list<std::thread> list;
    return list;
}

// From the start of an analysis until it has written its last file: only then is there
// anything to break. Freeing its tables afterwards still counts as the run.
std::atomic<bool> analysis_working{false};

// From an output's start until its worker has let the folder go: the plug-in lowers the run
// flag before the worker names the pages and settles the earlier output, and no other run
// takes the folder in between.
std::atomic<bool> output_ending{false};

void start_worker(std::function<void()> body) {
    std::lock_guard<std::mutex> hold(workers_lock);
    std::list<std::thread> earlier;
    earlier.swap(workers());
    // A worker whose run has ended may still give its memory back: the new run waits for it
    // on its own thread, the window does not.
    workers().emplace_back([done = std::move(earlier), body = std::move(body)]() mutable {
        for (std::thread& t : done)
            t.join();
        platform::memory_for_run();
        body();
        // What the run leaves is held while the program waits for the user.
        platform::memory_idle();
    });
}

}  // namespace

OutputEntry& output_run() {
    static OutputEntry run;
    return run;
}

// The plug-in's entry, then the entry pages as the run's last log line and in the status bar.
void output_worker(void (*entry)(void*)) {
    // Taken before the run: once the entry has cleared the run flag, the next output may
    // start and replace what is shared.
    const OutputEntry run = output_run();
    const unsigned long hold = held_output_folder_run();
    bool stopped = false;
    bool failed = false;
    bool told = false;
    {
        OutputWatch watch;
        entry(nullptr);
        told = watch.told_break();
        // A break after the plug-in's last look (as the help compiler is sought) stops the
        // run all the same: its earlier manual comes back.
        stopped = Qapp::output_broken.exchange(false) || told;
        failed = watch.failed();
    }
    if (stopped && !told)
        Msg::log() << Baslen::txt_user_break << std::endl;
    // The pages are looked for while the folder is still held: through it, no link followed.
    const std::string pages = stopped ? std::string() : run.report(failed);
    // A stop that came after that look, before the run ended, takes the manual back as well.
    if (release_output_folder(hold) == HoldEnd::stopped && !stopped)
        Msg::log() << Baslen::txt_user_break << std::endl;
    // The run's log ends with it, after what its end says (the earlier manual put back or
    // being removed, the pages): what the next run says before its own log opens is no line
    // of this one's. No other run starts meanwhile (output_ending).
    Msg::log.close_logfile();
    output_ending = false;
    // The run's trees are gone: the program kept open holds what it held before the run, and
    // the next output starts on fresh pages, not on the dirty ones of this run.
    platform::release_free_memory();
    // Queued after the plug-in's own last status text, so no progress line stays: the bar
    // names the pages, or is cleared. A stopped run's pages are no manual to open.
    Baslen::SetStatus(gString(pages), true);
}

namespace {

// Each run keeps as much of its messages in the window as the program's setting says.
void apply_window_limit() {
    int kb = 0;
    if (cat::convert_value(Qapp::options_ini / "msg_window_kb", kb) && kb > 0)
        cTxtOut::set_max_chars(kb > INT_MAX / 1024 ? INT_MAX : kb * 1024);
    else
        cTxtOut::set_max_chars(cTxtOut::default_max_chars);
}

// A folder that the analysis refuses is told as it is, with the way on: another folder.
bool ask_outdir(const gPathstring& folder, const OutdirCheck& check) {
    if (check.kind == OutdirCheck::refused)
        return shell::message_box(check.at_start(), shell::Buttons::choose_folder_cancel,
                                  shell::Icon::exclamation) == shell::Answer::yes &&
               run_outdir_dialog();
    const shell::Answer a = shell::message_box(outdir_question(folder),
                                               shell::Buttons::yes_no_cancel,
                                               shell::Icon::question);
    if (a == shell::Answer::cancel)
        return false;
    if (a == shell::Answer::yes)
        return run_outdir_dialog();
    return true;
}

class gAnaStart : public cMenuHandlerBase {
public:
    int OnCommand() override {
        start_analysis();
        return 1;
    }
    int OnUpdateCommand() override { return !project_name().empty() && !run_active(); }
};

class gAnaBreakHandler : public cMenuHandlerBase {
public:
    int OnCommand() override {
        break_run();
        return 1;
    }
    int OnUpdateCommand() override {
        return Qapp::ana_active && analysis_working && !Qapp::user_break;
    }
};

class gOutBreakHandler : public gAnaBreakHandler {
public:
    int OnUpdateCommand() override { return Qapp::output_active && !Qapp::user_break; }
};

// The common enabled test of the output commands: a successful analysis and no run.
class gQappOutHandler : public cMenuHandlerBase {
public:
    int OnUpdateCommand() override { return Qapp::ana_success && !run_active(); }
};

template <const char* target>
class gOutTarget : public gQappOutHandler {
public:
    int OnCommand() override {
        start_output(target);
        return 1;
    }
};

constexpr char htm[] = "htm";
constexpr char rtf[] = "rtf";
constexpr char hlp[] = "hlp";
using gOutHTML = gOutTarget<htm>;
using gOutRTF = gOutTarget<rtf>;
using gOutHLP = gOutTarget<hlp>;

cStdNew<cMenuHandlerBase, gAnaStart> new_gAnaStart("gAnaStart");
cStdNew<cMenuHandlerBase, gAnaBreakHandler> new_gAnaBreakHandler("gAnaBreakHandler");
cStdNew<cMenuHandlerBase, gOutBreakHandler> new_gOutBreakHandler("gOutBreakHandler");
cStdNew<cMenuHandlerBase, gOutHTML> new_gOutHTML("gOutHTML");
cStdNew<cMenuHandlerBase, gOutRTF> new_gOutRTF("gOutRTF");
cStdNew<cMenuHandlerBase, gOutHLP> new_gOutHLP("gOutHLP");

}  // namespace

bool output_run_ending() { return output_ending; }

bool start_analysis() {
    if (run_active())
        return false;
    separate_runs(true);
    cErr err;
    if (!prepare_analysis_start(err, &ask_outdir)) {
        switch (err.code()) {
        case ana_start_cancelled:
            break;
        case ana_start_no_input_files:
        case ana_start_no_script:
        case ana_start_no_out_dir:
            shell::message_box(err.as_string(), shell::Buttons::ok, shell::Icon::exclamation);
            break;
        case ana_start_temp_folder:
            // A setting of the environment, not of the project: once the box is gone the
            // message window still says what to change before the next start.
            show_msgwindow(true);
            Msg::log(Msg::error, gMessage(gString(err.as_string())));
            shell::message_box(err.as_string(), shell::Buttons::ok, shell::Icon::stop);
            break;
        default:
            shell::message_box(err.as_string(), shell::Buttons::ok, shell::Icon::stop);
            break;
        }
        return false;
    }
    apply_window_limit();
    show_msgwindow(true);
    // Set before the worker exists, so that no second start slips in.
    Qapp::ana_active = true;
    analysis_working = true;
    const unsigned long hold = held_output_folder_run();
    start_worker([hold] {
        // The folder is free for the next run as soon as the last file is written.
        analysis_run([hold] {
            // A break that came once the analysis had written its last file stops the run
            // all the same: the earlier manual is back, and the window says why.
            if (release_output_folder(hold) == HoldEnd::stopped)
                Msg::log() << Baslen::txt_user_break << std::endl;
            analysis_working = false;
            Baslen::SetStatus(gString(), true);
        });
        Baslen::SetStatus(gString(), true);
    });
    return true;
}

bool start_output(const std::string& target) {
    if (run_active())
        return false;
    separate_runs(true);
    cErr err;
    if (!prepare_output_run(target, err)) {
        shell::message_box(err.as_string(), shell::Buttons::ok, shell::Icon::stop);
        return false;
    }
    apply_window_limit();
    show_msgwindow(true);
    output_run() = OutputEntry::started_now(target);
    Qapp::output_active = true;
    output_ending = true;
    void (*entry)(void*) = target == "htm" ? &Htm::make_manual : &RTF::make_manual;
    start_worker([entry] { output_worker(entry); });
    return true;
}

void break_run() { Qapp::user_break = true; }

void end_runs() {
    if (run_active()) {
        break_run();
        // The worker may wait for the window system to show its messages: keep serving it.
        while (run_active()) {
            if (QCoreApplication::instance() &&
                QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        join_workers();
    }
    // What a run replaced and is not yet removed waits for the next run in its folder.
    join_removals(true);
}

void join_workers() {
    std::list<std::thread> all;
    {
        std::lock_guard<std::mutex> hold(workers_lock);
        all.swap(workers());
    }
    for (std::thread& t : all)
        t.join();
    join_removals();
}

namespace {

volatile std::sig_atomic_t stop_asked = 0;
int stop_pipe[2] = {-1, -1};

// Only what a handler may do: the flags, and a byte that wakes the window system's loop.
extern "C" void request_stop(int sig) {
    switch (platform::stop_request(sig)) {
    case platform::StopRequest::first:
        break;
    case platform::StopRequest::repeat:
        return;
    case platform::StopRequest::now:
        platform::end_at_once(sig);
        return;
    }
    stop_asked = 1;
    Qapp::user_break = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_pipe[1], &byte, 1);
}

QSocketNotifier*& stop_notifier() {
    static QSocketNotifier* notifier = nullptr;
    return notifier;
}

QTimer*& stop_again() {
    static QTimer* timer = nullptr;
    return timer;
}

}  // namespace

void stop_on_signals(bool on) {
    if (!on) {
        platform::give_back_ending_signals();
        delete stop_notifier();
        stop_notifier() = nullptr;
        delete stop_again();
        stop_again() = nullptr;
        stop_asked = 0;
        platform::reset_stop_requests();
        return;
    }
    if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (!stop_notifier()) {
        stop_notifier() = new QSocketNotifier(stop_pipe[0], QSocketNotifier::Read);
        QObject::connect(stop_notifier(), &QSocketNotifier::activated, [] {
            char byte;
            while (::read(stop_pipe[0], &byte, 1) > 0) {
            }
            std::fprintf(stderr, "%s\n", Baslen::txt_user_break.c_str());
            // The program's end breaks and waits for the run, which removes its files.
            break_run();
            QCoreApplication::exit(1);
            // A loop that begins later ends too: the main loop, where a box at the start
            // was shown. Once none runs (the program's end waits for its run), none is told.
            if (!stop_again()) {
                stop_again() = new QTimer(QCoreApplication::instance());
                QObject::connect(stop_again(), &QTimer::timeout, [] {
                    if (QThread::currentThread()->loopLevel() > 0)
                        QCoreApplication::exit(1);
                });
            }
            stop_again()->start(20);
        });
    }
    platform::take_ending_signals(request_stop);
}
