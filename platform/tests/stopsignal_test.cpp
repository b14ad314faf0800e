// What a stop signal means: the first asks for a break; the same one again within the grace
// time (a closed terminal's two hangups) is the same request; another signal, or the same one
// after the grace time, is the user's new request to end at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/stopsignal.h"
#include "platform/tempfile.h"
#include "../src/tempinner.h"
#include "folders.h"
#include "testsupport.h"

namespace {

using platform::StopRequest;

TEST(StopSignal, OneHangupIsOneBreakAndANewRequestEndsAtOnce) {
    struct Case {
        int first, second;
        bool after_grace;
        StopRequest want;
    };
    const Case cases[] = {
        {SIGHUP, SIGHUP, false, StopRequest::repeat},
        {SIGINT, SIGINT, false, StopRequest::repeat},
        {SIGHUP, SIGTERM, false, StopRequest::now},
        {SIGHUP, SIGINT, false, StopRequest::now},
        {SIGINT, SIGTERM, false, StopRequest::now},
        {SIGHUP, SIGHUP, true, StopRequest::now},
        {SIGINT, SIGINT, true, StopRequest::now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) +
                     (c.after_grace ? " later" : ""));
        platform::reset_stop_requests();
        EXPECT_EQ(platform::stop_request(c.first), StopRequest::first);
        if (c.after_grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(platform::stop_grace_ms + 50));
        EXPECT_EQ(platform::stop_request(c.second), c.want);
    }
    platform::reset_stop_requests();
}

}  // namespace

namespace {

using platform::SignalEnd;

volatile sig_atomic_t stop_seen = 0;
extern "C" void note_stop(int sig) { stop_seen = sig; }
extern "C" void foreign_handler(int) {}

// Signals with a default that ends the process, but for SIGKILL and SIGSTOP's kin.
TEST(EndingSignals, EverySignalThatEndsTheProcessIsTakenItsWay) {
    const struct {
        int sig;
        SignalEnd want;
    } named[] = {
        {SIGINT, SignalEnd::stop},     {SIGTERM, SignalEnd::stop},   {SIGHUP, SignalEnd::stop},
        {SIGUSR1, SignalEnd::stop},    {SIGUSR2, SignalEnd::stop},   {SIGALRM, SignalEnd::stop},
        {SIGVTALRM, SignalEnd::stop},  {SIGPROF, SignalEnd::stop},   {SIGPOLL, SignalEnd::stop},
        {SIGPWR, SignalEnd::stop},     {SIGSTKFLT, SignalEnd::stop}, {SIGRTMIN, SignalEnd::stop},
        {SIGRTMAX, SignalEnd::stop},   {SIGQUIT, SignalEnd::at_once}, {SIGXCPU, SignalEnd::at_once},
        {SIGSEGV, SignalEnd::at_once}, {SIGBUS, SignalEnd::at_once}, {SIGFPE, SignalEnd::at_once},
        {SIGILL, SignalEnd::at_once},  {SIGABRT, SignalEnd::at_once}, {SIGTRAP, SignalEnd::at_once},
        {SIGSYS, SignalEnd::at_once},  {SIGPIPE, SignalEnd::none},   {SIGXFSZ, SignalEnd::none},
        {SIGCHLD, SignalEnd::none},    {SIGWINCH, SignalEnd::none},  {SIGCONT, SignalEnd::none},
        {SIGTSTP, SignalEnd::none},    {SIGKILL, SignalEnd::none},   {SIGSTOP, SignalEnd::none},
        {SIGRTMIN - 1, SignalEnd::none},
    };
    for (const auto& c : named)
        EXPECT_EQ(platform::signal_end(c.sig), c.want) << strsignal(c.sig);
}

// What each signal does to a process that took them, in a child of its own: a stop signal
// reaches the run's handler; an end at once removes the temporary files (the private folder
// and a file under its temporary name in an output folder) and ends the process by the
// signal, from a kill or from a real fault. A signal ignored, or handled (by a sanitizer),
// before stays so, and the write signals are ignored.
TEST(EndingSignals, EndAtOnceRemovesTheTemporaryFilesAndEndsByTheDefault) {
    enum class Before { dflt, ignored, handled };
    enum class How { raise, fault };
    struct Case {
        int sig;
        Before before;
        How how;
    };
    std::vector<Case> cases;
    for (int sig = 1; sig < NSIG; ++sig)
        if (platform::signal_end(sig) != SignalEnd::none)
            cases.push_back({sig, Before::dflt, How::raise});
    cases.push_back({SIGSEGV, Before::dflt, How::fault});
    cases.push_back({SIGQUIT, Before::ignored, How::raise});
    cases.push_back({SIGUSR1, Before::ignored, How::raise});
    cases.push_back({SIGQUIT, Before::handled, How::raise});
    cases.push_back({SIGUSR2, Before::handled, How::raise});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) +
                     (c.before == Before::ignored   ? " ignored before"
                      : c.before == Before::handled ? " handled before"
                                                    : "") +
                     (c.how == How::fault ? " by a fault" : ""));
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        std::filesystem::create_directories(out);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // As a shipped program starts: nothing but what the case sets.
            std::signal(c.sig, c.before == Before::ignored   ? SIG_IGN
                               : c.before == Before::handled ? foreign_handler
                                                             : SIG_DFL);
            if (platform::make_private_temp(dir.path(), "~qlt", ".tmp").empty())
                _exit(20);
            const int outfd = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int made = openat(outfd, "~qlpage.htm", O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (made < 0 || platform::note_temp_name(outfd, "~qlpage.htm") < 0)
                _exit(21);
            close(made);
            platform::take_ending_signals(note_stop);
            struct sigaction pipe_now {};
            sigaction(SIGPIPE, nullptr, &pipe_now);
            if (pipe_now.sa_handler != SIG_IGN)
                _exit(22);
            if (c.how == How::fault) {
                void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile char*>(page) = 1;
            } else {
                raise(c.sig);
            }
            _exit(stop_seen == c.sig ? 10 : 11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const bool gone = testsupport::temp_files_below(dir.path()).empty();
        const bool ends = platform::signal_end(c.sig) == SignalEnd::at_once;
        if (c.before != Before::dflt) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 11) << status;
            EXPECT_FALSE(gone);
        } else if (ends) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
            EXPECT_TRUE(gone);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
            EXPECT_FALSE(gone);
        }
    }
}

// Given back, every signal taken has its default action again; one ignored before stays
// ignored.
TEST(EndingSignals, GivenBackTheyHaveTheirDefaultAgain) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP)
                std::signal(sig, SIG_DFL);
        std::signal(SIGHUP, SIG_IGN);
        platform::take_ending_signals(note_stop);
        platform::give_back_ending_signals();
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction now {};
            sigaction(sig, nullptr, &now);
            const bool ignored = now.sa_handler == SIG_IGN;
            const bool want_ignored = sig == SIGHUP || sig == SIGPIPE || sig == SIGXFSZ;
            if ((now.sa_handler != SIG_DFL && !ignored) || ignored != want_ignored)
                _exit(sig);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(WEXITSTATUS(status));
}

}  // namespace

// An end at once waits only for another thread's making of a name: the thread that noted one
// is told whole, as the slot keeps it (a thread's id is wider than a process id).
TEST(EndingSignals, TheThreadThatNotesANameIsToldWhole) {
    const auto self = [] { return static_cast<platform::inner::Thread>(::pthread_self()); };
    EXPECT_EQ(platform::inner::noting_thread(), self());
    std::thread([&] { EXPECT_EQ(platform::inner::noting_thread(), self()); }).join();
}
