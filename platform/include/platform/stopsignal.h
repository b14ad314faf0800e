// The signals that end a run: SIGINT, SIGTERM and SIGHUP ask for a break, and a second request
// ends the process at once. Everything here may be called from a signal handler.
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

}  // namespace platform
