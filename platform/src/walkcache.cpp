// Folders a plain walk reached from the root (no check, nothing made, no ".."), held by their
// path as written: the next file read in the same folder starts there. A held folder is used
// only while its path, looked up now by the kernel with the process's present rights, still
// leads to it: a folder renamed, swapped or made anew since, a link changed, or a folder
// above that the process may no longer search (its user changed) is walked again. Between
// that look and the use the held folder is the one that was checked, never what a swap put
// there since.
#include "walkcache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <string_view>

#include "platform/process.h"
#include "platform/walk.h"

namespace platform {

namespace {

struct Walked {
    std::string path;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};
constexpr std::size_t walked_max = 48;
std::mutex walked_lock;
std::vector<Walked> walked;  // the last used at the back

void forget_walked_locked() {
    for (const Walked& w : walked)
        ::close(w.fd);
    walked.clear();
}

// A forked child starts with none: the lock may have been held by a thread that did not
// come along.
void forget_walked_in_child() {
    new (&walked_lock) std::mutex;
    forget_walked_locked();
}

const bool walked_fork_handler =
    ::pthread_atfork(nullptr, nullptr, forget_walked_in_child) == 0;

}  // namespace

int inner::walked_start(const std::vector<std::string>& parts, std::size_t most,
                        std::size_t& used) {
    (void)walked_fork_handler;
    std::lock_guard<std::mutex> guard(walked_lock);
    if (walked.empty())
        return -1;
    std::string path;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < most; ++i) {
        path.append("/").append(parts[i]);
        ends.push_back(path.size());
    }
    for (std::size_t i = most; i-- > 0;) {
        const std::string_view key(path.data(), ends[i]);
        auto it = std::find_if(walked.begin(), walked.end(),
                               [&](const Walked& w) { return w.path == key; });
        if (it == walked.end())
            continue;
        struct stat st;
        const int err = errno;
        if (::stat(it->path.c_str(), &st) != 0 || st.st_dev != it->dev || st.st_ino != it->ino) {
            ::close(it->fd);
            walked.erase(it);
            errno = err;
            continue;
        }
        const int fd = ::fcntl(it->fd, F_DUPFD_CLOEXEC, 0);
        errno = err;
        if (fd < 0)
            return -1;
        std::rotate(it, it + 1, walked.end());
        used = i + 1;
        return fd;
    }
    return -1;
}

void inner::note_walked(const std::vector<std::string>& parts, std::size_t count, int fd) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path.append("/").append(parts[i]);
    const int err = errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        errno = err;
        return;
    }
    std::lock_guard<std::mutex> guard(walked_lock);
    for (const Walked& w : walked)
        if (w.path == path) {
            errno = err;
            return;
        }
    // As many as the descriptor limit leaves room for: none under a low one.
    const std::size_t most = cache_descriptors(walked_max);
    const int copy = most == 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0) {
        while (walked.size() >= most) {
            ::close(walked.front().fd);
            walked.erase(walked.begin());
        }
        walked.push_back({path, copy, st.st_dev, st.st_ino});
    }
    errno = err;
}

void forget_walked_folders() {
    std::lock_guard<std::mutex> guard(walked_lock);
    forget_walked_locked();
}

}  // namespace platform
