// qlrun PROJECT.qlp [htm] [rtf] [hlp]
// Runs what the program's commands do, without windows: opens the project, starts up the
// global tables, prepares the output folder, analyses, then writes each named target. The
// log goes to the standard error stream. Exit status 0 only when everything succeeded: an
// analysis or an output that logged an error (not a documentation error or a warning) still
// writes the outputs, but ends with status 1.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "tramlet/atxfiles.h"
#include "core/ccout.h"
#include "core/cerr.h"
#include "core/csignal.h"
#include "platform/freemem.h"
#include "platform/startmemory.h"
#include "platform/stopsignal.h"
#include "project/anathread.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "rubrel/rubrel.h"
#include "webbel/webbel.h"

namespace {

// The console's break command: the running worker stops at its next poll. It stays asked for
// when a run's start clears the flag; a second request ends the program at once, its
// temporary files removed.
volatile std::sig_atomic_t break_asked = 0;

// A log that can no longer be written (`qlrun ... | head`, a pager quit, the terminal gone) is
// a break: the run stops and removes its files rather than go on unseen.
void to_stderr(const char* text) {
    if (std::fputs(text, stderr) == EOF && !break_asked) {
        break_asked = 1;
        Qapp::user_break = true;
    }
}

extern "C" void request_break(int sig) {
    switch (platform::stop_request(sig)) {
    case platform::StopRequest::first:
        break_asked = 1;
        Qapp::user_break = true;
        return;
    case platform::StopRequest::repeat:
        return;
    case platform::StopRequest::now:
        platform::end_at_once(sig);
        return;
    }
}

// A break that came before the run started, or between two runs, stops it as one during it.
bool broken() {
    if (!break_asked)
        return false;
    Qapp::user_break = true;
    return true;
}

// Whether the break's line was said, here or by a step that the break ended.
bool break_told = false;

// The run ends with the break's own line, as an analysis that a break ends does.
int report_break() {
    std::fprintf(stderr, "%s\n", Baslen::txt_user_break.c_str());
    break_told = true;
    return 1;
}

enum class OutputResult { ok, errors, failed, stopped };

// A run that ended but logged an error (a help compiler that is not there, a file that could
// not be written) has still written what it could; the next target runs all the same.
OutputResult run_output(const std::string& target) {
    cErr err;
    if (!prepare_output_run(target, err)) {
        std::fprintf(stderr, "%s\n", err.as_string().c_str());
        return OutputResult::failed;
    }
    broken();
    const OutputEntry entry = OutputEntry::started_now(target);
    OutputWatch watch;
    if (target == "htm")
        Htm::make_manual(nullptr);
    else
        RTF::make_manual(nullptr);
    // The output's trees are gone: the next output starts on fresh pages, not on top of the
    // free ones of this one, which it cannot all use.
    platform::release_free_memory();
    // A break is a stop, not a failure of the output, wherever in the run it came.
    if (break_asked) {
        if (!watch.told_break())
            report_break();
        Msg::log.close_logfile();
        return OutputResult::stopped;
    }
    // The folder is looked at once, after the last page: what is said and the status agree.
    // Taken before the report, whose own line follows the output's last.
    const bool ended = watch.ended();
    const bool errors = Msg::log.err_count() > 0;
    bool moved = false;
    entry.report(watch.failed(), moved);
    const OutputResult result = !ended || moved || watch.unread() ? OutputResult::failed
                                : errors        ? OutputResult::errors
                                                : OutputResult::ok;
    Msg::log.close_logfile();
    return result;
}

const char* const usage_line = "usage: qlrun PROJECT.qlp [htm] [rtf] [hlp]\n";

int usage() {
    std::fputs(usage_line, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::start_done();
    platform::ignore_write_signals();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage_line, stdout);
            return 0;
        }
    // An option we do not know is a wrong command line, not a project of that name: a
    // project whose name starts with '-' is named as ./-name.qlp.
    if (argc < 2 || argv[1][0] == '-')
        return usage();
    std::vector<std::string> targets;
    for (int i = 2; i < argc; ++i) {
        const std::string t = argv[i];
        if (t != "htm" && t != "rtf" && t != "hlp")
            return usage();
        targets.push_back(t);
    }

    // Deliver every line as it comes, as the program's loop does from its first idle pass.
    cFunctionSlot1<const char*, void (*)(const char*)> sink(&to_stderr,
                                                           cOutSigStreambuf.sig_out);
    sig_idle();
    // A closed terminal (SIGHUP), SIGUSR1 or SIGALRM is a break as Ctrl+C and SIGTERM are: the
    // run ends with its temporary files removed; SIGQUIT and the faults remove them and end by
    // their default action. A signal ignored from the start (nohup, a background job) stays so.
    platform::take_ending_signals(request_break);

    int status = 0;
    // Any step's own line of a break, so that the run's end says it once.
    OutputWatch run_log;
    if (!load_project(argv[1])) {
        if (broken())
            report_break();
        else
            report_project_read_error(argv[1]);
        status = 1;
    } else if (broken()) {
        status = report_break();
    } else {
        sig_init();
        cErr err;
        if (!prepare_analysis_start(err)) {
            std::fprintf(stderr, "%s\n", err.as_string().c_str());
            status = 1;
        } else {
            broken();
            Qapp::ana_active = true;
            analysis_thread(nullptr);
            if (Msg::log.hard_err_count() > 0)
                status = 1;
            if (!Qapp::ana_success) {
                status = 1;
            } else {
                // Each output reads the intermediate files itself: one that fails keeps none
                // of the others from running.
                for (const std::string& t : targets) {
                    if (broken()) {
                        status = report_break();
                        break;
                    }
                    const OutputResult r = run_output(t);
                    if (r == OutputResult::ok)
                        continue;
                    status = 1;
                    if (r == OutputResult::stopped)
                        break;
                    std::fprintf(stderr, "qlrun: the %s output %s\n", t.c_str(),
                                 r == OutputResult::errors ? "logged errors" : "failed");
                }
            }
        }
    }
    // A break after the last step, or between two, stops the run as one in a step does: the
    // earlier manual comes back. A log that could not be written from some point on is a
    // break too, even where the run got to its end.
    if (broken()) {
        status = 1;
        if (!break_told && !run_log.told_break())
            report_break();
    }
    // The output folder was held from the analysis on: only now may another run use it. Its
    // end decides whether the run is whole, and only then are the manuals named.
    if (release_output_folder() == HoldEnd::stopped) {
        status = 1;
        if (!break_told && !run_log.told_break())
            report_break();
    }
    // Too late to take the manual back, a break (the log of the names unwritable) still tells.
    if (break_asked)
        status = 1;
    std::fflush(stderr);
    cOutSigStreambuf.sig_out.disconnect(sink, true);
    return status;
}
