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

SignalEnd signal_end(int sig) {
    switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
    case SIGPWR:
    case SIGSTKFLT:
        return SignalEnd::stop;
    case SIGQUIT:
    case SIGXCPU:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS:
        return SignalEnd::at_once;
    default:
        // The C library keeps the real-time signals below SIGRTMIN for itself.
        return sig >= SIGRTMIN && sig <= SIGRTMAX ? SignalEnd::stop : SignalEnd::none;
    }
}

namespace {

extern "C" void end_by_default(int sig) { end_at_once(sig); }

std::atomic<bool> taken[NSIG];
std::atomic<void (*)(int)> stop_handler{nullptr};

}  // namespace

void take_ending_signals(void (*stop)(int)) {
    ignore_write_signals();
    void (*const before)(int) = stop_handler.exchange(stop);
    for (int sig = 1; sig < NSIG; ++sig) {
        const SignalEnd end = signal_end(sig);
        struct sigaction old {};
        if (end == SignalEnd::none || sigaction(sig, nullptr, &old) != 0)
            continue;
        const bool ours =
            taken[sig] && (old.sa_handler == before || old.sa_handler == end_by_default);
        if (!ours && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL))
            continue;
        struct sigaction act {};
        sigemptyset(&act.sa_mask);
        // A fault may come from a stack that is used up: the handler runs on another one
        // where the thread has one.
        act.sa_flags = end == SignalEnd::stop ? SA_RESTART : SA_ONSTACK;
        act.sa_handler = end == SignalEnd::stop ? stop : end_by_default;
        if (sigaction(sig, &act, nullptr) == 0)
            taken[sig] = true;
    }
}

void give_back_ending_signals() {
    void (*const stop)(int) = stop_handler.load();
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now {};
        if (!taken[sig].exchange(false) || sigaction(sig, nullptr, &now) != 0 ||
            (now.sa_flags & SA_SIGINFO) ||
            (now.sa_handler != stop && now.sa_handler != end_by_default))
            continue;
        std::signal(sig, SIG_DFL);
    }
}

}  // namespace platform
