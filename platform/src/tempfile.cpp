#include "platform/tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

namespace {

// The locks this process holds: one open descriptor per file.
struct Locks {
    std::mutex mutex;
    std::unordered_map<std::string, int> held;
};

Locks& locks() {
    static Locks* l = new Locks;  // outlives every static that may remove a file at exit
    return *l;
}

// Locks are held while no more than half the descriptors go to them; the rest stay for the
// files the run reads and writes.
std::size_t lock_budget() {
    struct rlimit r;
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return 512;
    return r.rlim_cur > 128 ? static_cast<std::size_t>(r.rlim_cur / 2 - 64) : 0;
}

// Gives up the locks of files that are gone (removed by a caller that did not say).
void drop_removed(Locks& l) {
    for (auto it = l.held.begin(); it != l.held.end();) {
        struct stat st;
        if (::fstat(it->second, &st) == 0 && st.st_nlink > 0) {
            ++it;
        } else {
            ::close(it->second);
            it = l.held.erase(it);
        }
    }
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string make_locked_temp(const std::string& templ, int suffix_len,
                             const std::string& unlocked_templ, int unlocked_suffix_len) {
    Locks& l = locks();
    std::lock_guard<std::mutex> guard(l.mutex);
    if (l.held.size() >= lock_budget())
        drop_removed(l);
    if (l.held.size() < lock_budget()) {
        // A clean-up elsewhere may take the new file between its making and its locking: then
        // it is gone, and another is made.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = templ;
            const int fd = ::mkostemps(name.data(), suffix_len, O_CLOEXEC);
            if (fd < 0)
                return std::string();
            struct stat held, named;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                ::unlink(name.c_str());
                break;  // no locks here
            }
            if (::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
                ::lstat(name.c_str(), &named) == 0 && same_file(held, named)) {
                l.held[name] = fd;
                return name;
            }
            ::close(fd);
        }
    }
    std::string name = unlocked_templ;
    const int fd = ::mkostemps(name.data(), unlocked_suffix_len, O_CLOEXEC);
    if (fd < 0)
        return std::string();
    ::close(fd);
    return name;
}

bool remove_temp_file(const std::string& path) {
    // The name goes before the lock, so that no other run ever finds the file unlocked.
    const bool removed = ::unlink(path.c_str()) == 0;
    const int err = errno;
    Locks& l = locks();
    {
        std::lock_guard<std::mutex> guard(l.mutex);
        const auto it = l.held.find(path);
        if (it != l.held.end()) {
            ::close(it->second);
            l.held.erase(it);
        }
    }
    errno = err;
    return removed;
}

bool remove_if_unlocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st, named;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        same_file(st, named))
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

int open_unnamed_temp(const std::string& folder) {
    const std::string dir = folder.empty() ? std::string("/tmp") : folder;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: the name goes as soon as the file is open.
    std::string name = dir + (dir.back() == '/' ? "" : "/") + "~qlXXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

}  // namespace platform
