// The program as its main runs it, with its window (offscreen unless a platform is set),
// driven through its menu: one analysis of the project named first, then HTML outputs over
// the manual before, as a user repeats them in one session. Each run's wall time, the
// program's resident memory after it and its peak during the run are printed, and the later
// outputs' times as a ratio to the first one's: a later output over the earlier manual should
// cost what the first did, and a program kept open should hold after each run what it held
// before.
//
// usage: window_bench PROJECT.qlp [OUTPUTS]   (OUTPUTS: how many HTML outputs, 2 by default)
//        window_bench PROJECT.qlp STEP...     (menu items such as "Output|RTF", in turn;
//                                              "@break-at:TEXT" breaks the next run once its
//                                              log says TEXT; "@idle:SECONDS" leaves the
//                                              program alone that long; "@exit" ends it at
//                                              once, holding what it held; "@window-kb:N"
//                                              has the message window keep N KB of text)
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/csignal.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "menupick.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "shell/projcmds.h"
#include "shell/runcmds.h"

namespace {

// Offscreen unless the caller chose a window system.
const bool platform_set = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

long resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// The resident peak since the last reset_peak().
long peak_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Breaks the run once its log says the text it waits for.
class BreakAt : public gLogSlot {
public:
    BreakAt() : gLogSlot("bench break") { Msg::log.connect(*this); }
    ~BreakAt() override { Msg::log.disconnect(*this); }
    void arm(const std::string& text) {
        std::lock_guard<std::mutex> guard(lock_);
        text_ = text;
    }
    // On the run's thread, as its lines come.
    void output(const char* text) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (!text_.empty() && std::string(text).find(text_) != std::string::npos) {
            text_.clear();
            break_run();
        }
    }

private:
    std::mutex lock_;
    std::string text_;
};

class Driver;
std::unique_ptr<Driver>& driver();

class Driver {
public:
    Driver() {
        const QStringList args = QCoreApplication::arguments();
        bool number = args.size() <= 2;
        const int outputs = args.size() > 2 ? std::max(1, args[2].toInt(&number)) : 2;
        if (number) {
            steps_.push_back("Analysis|Start Analysis");
            for (int i = 0; i < outputs; ++i)
                steps_.push_back("Output|HTML");
        } else {
            for (qsizetype i = 2; i < args.size(); ++i)
                steps_.push_back(args[i].toStdString());
        }
        // The question before the clearing is not asked; the settings file keeps the user's
        // answer, which is put back before the window closes and writes it.
        warn_outdir_ = Qapp::options_ini / "warn_outdir";
        window_kb_ = Qapp::options_ini / "msg_window_kb";
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
        QObject::connect(&tick_, &QTimer::timeout, [this] { step(); });
        tick_.start(10);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { driver().reset(); });
        std::printf("%-24s %8s %12s %8s %8s\n", "run", "wall s", "resident MiB", "x first",
                    "peak MiB");
        std::fflush(stdout);
    }

private:
    using clock = std::chrono::steady_clock;

    void step() {
        gQappFrame* frame = theQapp().frame();
        if (running_) {
            if (run_active())
                return;
            // The run's own time: the removal of what it replaced goes on behind it, as it
            // does for the user, and is waited for before the next step.
            const double wall = std::chrono::duration<double>(clock::now() - started_).count();
            join_workers();
            running_ = false;
            const bool output = steps_[next_ - 1].starts_with("Output");
            if (output && first_output_ == 0 && !broken_)
                first_output_ = wall;
            std::printf("%-24s %8.2f %12ld %8s %8ld\n",
                        (steps_[next_ - 1] + " " + std::to_string(next_)).c_str(), wall,
                        resident_mib(),
                        output ? std::to_string(wall / first_output_).substr(0, 4).c_str() : "",
                        peak_mib());
            std::fflush(stdout);
            // A run broken on purpose has no analysis to show for it.
            failed_ = failed_ || (!Qapp::ana_success && !output && !broken_);
            broken_ = false;
        }
        if (!frame || closing_)
            return;
        if (next_ >= steps_.size() || failed_) {
            closing_ = true;
            Qapp::options_ini["warn_outdir"] = warn_outdir_;
            Qapp::options_ini["msg_window_kb"] = window_kb_;
            if (failed_)
                std::printf("the analysis failed: see ana.log in the output folder\n");
            frame->close();
            return;
        }
        // Ended at once, its memory not given back: a heap profiler then shows what the
        // program held after the steps, the window's text among it.
        if (steps_[next_] == "@exit") {
            std::fflush(stdout);
            std::_Exit(0);
        }
        // The kilobytes of text the message window keeps from the next run on, as its setting
        // says: what the window keeps by design grows with the runs up to that.
        if (steps_[next_].rfind("@window-kb:", 0) == 0) {
            Qapp::options_ini["msg_window_kb"] =
                cat::make_valobj(std::atoi(steps_[next_].c_str() + 11));
            ++next_;
            return;
        }
        // The program left alone: its resident memory every ten seconds of the wait.
        if (steps_[next_].rfind("@idle:", 0) == 0) {
            const clock::time_point now = clock::now();
            if (idle_until_ == clock::time_point()) {
                idle_until_ = now + std::chrono::seconds(std::atol(steps_[next_].c_str() + 6));
                idle_told_ = now;
            }
            if (now - idle_told_ >= std::chrono::seconds(10) || now >= idle_until_) {
                idle_told_ = now;
                std::printf("%-24s %8s %12ld\n", ("idle " + std::to_string(next_ + 1)).c_str(),
                            "", resident_mib());
                std::fflush(stdout);
            }
            if (clock::now() < idle_until_)
                return;
            idle_until_ = clock::time_point();
            ++next_;
            return;
        }
        if (steps_[next_].rfind("@break-at:", 0) == 0) {
            break_at_.arm(steps_[next_].substr(10));
            broken_ = true;
            ++next_;
            return;
        }
        reset_peak();
        started_ = clock::now();
        running_ = shelltest::choose_menu_item(frame, QString::fromStdString(steps_[next_]));
        if (!running_) {
            std::printf("%s: not offered\n", steps_[next_].c_str());
            failed_ = true;
        }
        ++next_;
    }

    std::vector<std::string> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool closing_ = false;
    bool failed_ = false;
    bool broken_ = false;
    BreakAt break_at_;
    double first_output_ = 0;
    cRef<cObj> warn_outdir_;
    cRef<cObj> window_kb_;
    clock::time_point started_;
    clock::time_point idle_until_;
    clock::time_point idle_told_;
    QTimer tick_;
    cwin::cModalAnswers answers_;
};

std::unique_ptr<Driver>& driver() {
    static std::unique_ptr<Driver> d;
    return d;
}

const cFunctionSlot<> drive_at_init([] { driver() = std::make_unique<Driver>(); }, sig_init);

}  // namespace
