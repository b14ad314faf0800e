// The signals that end a run. SIGINT, SIGTERM, SIGHUP and every other signal whose default
// action ends the process without a core ask for a break, and a second request ends the
// process at once. Everything here but take_ending_signals and give_back_ending_signals may
// be called from a signal handler.
#pragma once

namespace platform {

enum class StopRequest {
    first,   // the break: the run stops at its next poll and removes its files
    repeat,  // the same request again (a closed terminal's two hangups): nothing more
    now,     // a new request of the user's: end at once
};

// A second signal is a new request when it comes after this grace time, or is another
// signal than the first.
constexpr long stop_grace_ms = 250;

// Decides what the signal sig means now.
StopRequest stop_request(int sig);
// Forgets the signals seen: the next one is a first request again.
void reset_stop_requests();
// Removes the process's temporary files (temp_files_now), then ends the process by sig as
// the system would.
void end_at_once(int sig);
// A write to a pipe without a reader, or past the file-size limit, fails with its reason
// (EPIPE, EFBIG) instead of ending the process without a word. Called first thing in main.
void ignore_write_signals();

// What a run makes of a signal whose default action ends the process.
enum class SignalEnd {
    none,     // its default does not end the process, or a write's signal (ignored)
    stop,     // a request as SIGTERM's: a break, and a second request ends at once
    at_once,  // SIGQUIT, SIGXCPU and the faults (SIGSEGV, SIGABRT ...): the default action,
              // a core where the user enabled one, once the temporary files are removed
};
SignalEnd signal_end(int sig);

// Takes every signal whose default action ends the process and that still has that action:
// one ignored from the start (nohup) stays ignored, one handled already (by a sanitizer)
// stays so. A stop signal goes to stop; an at_once one removes the temporary files and
// ends the process by its default action. Ignores the write signals as well.
void take_ending_signals(void (*stop)(int));
// Gives the signals that take_ending_signals took, and still handles, their default action.
void give_back_ending_signals();

}  // namespace platform
