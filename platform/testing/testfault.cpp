/*
 * Turns environment variables into faults and waits that a test can steer from outside the
 * process. Each hook reads its variables anew on every call and keeps no state between calls. The
 * write fault and the hold share one path matcher, while the lock and resolve faults turn a name
 * or number into an errno. The two waits signal through files: they create the ".held" file first,
 * then poll until the gate file is gone or the time is up.
 */
#include "platform/testfault.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <string_view>
#include <cstring>

namespace platform::testing {

bool write_fault_listed(const std::string& list, const std::string& path) {
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(at, end - at);
        // A lone "/" keeps its slash, so the root can still be listed.
        while (entry.size() > 1 && entry.back() == '/')
            entry.pop_back();
        // The byte after the prefix must end the path or be a slash: "/out" covers "/out/a" but
        // not "/output". The entry "/" needs its own case, since in "/a" the byte after it is "a".
        if (!entry.empty() && path.compare(0, entry.size(), entry) == 0 &&
            (path.size() == entry.size() || path[entry.size()] == '/' || entry == "/"))
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace platform::testing

extern "C" __attribute__((visibility("default"))) bool ql_test_write_fault(const char* path) {
    const char* list = std::getenv("QL_TEST_WRITE_FAULT");
    return list && *list && path && platform::testing::write_fault_listed(list, path);
}

extern "C" __attribute__((visibility("default"))) void ql_test_hold(const char* path) {
    const char* list = std::getenv("QL_TEST_WRITE_HOLD");
    const char* gate = std::getenv("QL_TEST_WRITE_GATE");
    const char* all = std::getenv("QL_TEST_WRITE_HOLD_NEW");
    // The look at an output's folder after its last page ("<folder>/.") waits only where new
    // files do: a test that holds the pages replacing an earlier manual's holds no look.
    const bool look = std::string_view(path ? path : "").ends_with("/.");
    if (!list || !*list || !gate || !*gate || !path ||
        !platform::testing::write_fault_listed(list, path) ||
        ((look || ::access(path, F_OK) != 0) && !(all && *all)))
        return;
    if (::access(gate, F_OK) != 0)
        return;
    const std::string held = std::string(gate) + ".held";
    // Made before the first poll, so whoever sees it can remove the gate and end the wait.
    if (const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (::access(gate, F_OK) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

extern "C" __attribute__((visibility("default"))) int ql_test_lock_fault() {
    const char* name = std::getenv("QL_TEST_LOCK_FAULT");
    if (!name || !*name)
        return 0;
    static const struct {
        const char* name;
        int error;
    } known[] = {{"ENOLCK", ENOLCK}, {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP},
                 {"EWOULDBLOCK", EWOULDBLOCK}, {"EIO", EIO}};
    for (const auto& k : known)
        if (std::strcmp(name, k.name) == 0)
            return k.error;
    // Text that is no number gives 0 here, which means no fault.
    return std::atoi(name);
}

extern "C" __attribute__((visibility("default"))) int ql_test_resolve_fault() {
    const char* name = std::getenv("QL_TEST_RESOLVE_FAULT");
    if (!name || !*name)
        return 0;
    if (std::strcmp(name, "ENOSYS") == 0)
        return ENOSYS;
    if (std::strcmp(name, "EPERM") == 0)
        return EPERM;
    return std::atoi(name);
}

extern "C" __attribute__((visibility("default"))) void ql_test_end_pause() {
    // Called by the clean-up of an ending signal's handler: only calls a handler may make.
    const char* gate = std::getenv("QL_TEST_END_GATE");
    if (!gate || !*gate || ::access(gate, F_OK) != 0)
        return;
    char held[PATH_MAX];
    std::size_t n = 0;
    // The 6 bytes kept free take the five characters of ".held" and the closing NUL.
    for (const char* c = gate; *c && n + 6 < sizeof held; ++c)
        held[n++] = *c;
    for (const char* c = ".held"; *c; ++c)
        held[n++] = *c;
    held[n] = '\0';
    if (const int fd = ::open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    // Five minutes at most.
    for (long i = 0; i < 150000 && ::access(gate, F_OK) == 0; ++i) {
        // 2,000,000 ns is 2 ms, so 150000 rounds come to about 300 s.
        struct timespec pause = {0, 2000000};
        ::nanosleep(&pause, nullptr);
    }
}
