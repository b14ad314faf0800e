#include "platform/stopsignal.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <csignal>

#include "platform/tempfile.h"

namespace platform {

namespace {

std::atomic<int> first_signal{0};
std::atomic<long long> first_at_ms{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "read and written in a signal handler");

long long now_ms() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

StopRequest stop_request(int sig) {
    const long long now = now_ms();
    int expected = 0;
    if (first_signal.compare_exchange_strong(expected, sig)) {
        first_at_ms = now;
        return StopRequest::first;
    }
    // A closed terminal sends its hangup twice (the shell's and the kernel's), microseconds
    // apart: one request.
    if (expected == sig && now - first_at_ms.load() < stop_grace_ms)
        return StopRequest::repeat;
    return StopRequest::now;
}

void reset_stop_requests() {
    first_signal = 0;
    first_at_ms = 0;
}

void end_at_once(int sig) {
    remove_temp_files_now();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void ignore_write_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
