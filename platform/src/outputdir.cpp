#include "platform/outputdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

const char* const output_mark_name = ".quillory-output";
const char* const output_mark_text =
    "Quillory output folder: each analysis of the project deletes everything in it.\n";

namespace {

// The names in the folder of dirfd, read through a descriptor of its own, so that the
// folder's own offset stays where it is.
bool list(int dirfd, std::vector<std::string>& names) {
    const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    errno = err;
    return err == 0;
}

bool is_regular_own(int dirfd, const char* name) {
    struct stat st;
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

bool valid_mark(int dirfd) {
    if (!is_regular_own(dirfd, output_mark_name))
        return false;
    const int fd =
        ::openat(dirfd, output_mark_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t want = std::strlen(output_mark_text);
    std::string text(want, '\0');
    const ssize_t n = ::read(fd, text.data(), want);
    ::close(fd);
    return n == static_cast<ssize_t>(want) && text == output_mark_text;
}

bool earlier_runs_file(int dirfd, const std::string& name) {
    const bool named = name == "ana.log" ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, ".atc") == 0);
    return named && is_regular_own(dirfd, name.c_str());
}

struct ClearRun {
    const OutputDir::ClearProgress& progress;
    const OutputDir::ClearStop& stop;
    std::size_t removed = 0;
    bool stopped = false;

    bool go_on() {
        if (!stopped && stop && stop())
            stopped = true;
        return !stopped;
    }
    void count() {
        ++removed;
        if (progress)
            progress(removed);
    }
};

// Empties the folder of dirfd, leaving out keep; the first failure's errno stays in first.
void clear_fd(int dirfd, const char* keep, int& first, ClearRun& run) {
    std::vector<std::string> names;
    if (!list(dirfd, names)) {
        if (first == 0)
            first = errno;
        return;
    }
    const auto failed = [&] {
        if (first == 0)
            first = errno;
    };
    for (const std::string& name : names) {
        if (keep && name == keep)
            continue;
        if (!run.go_on())
            return;
        struct stat st;
        if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                failed();
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(dirfd, name.c_str(), 0) == 0)
                run.count();
            else if (errno != ENOENT)
                failed();
            continue;
        }
        const int sub =
            ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            // Swapped for a link (or a file) since: the name goes, its target stays.
            if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(dirfd, name.c_str(), 0) == 0)
                continue;
            failed();
            continue;
        }
        // A read-only sub-folder of the run's own is made writable to be emptied.
        struct stat sst;
        if (::fstat(sub, &sst) == 0 && (sst.st_mode & S_IWUSR) == 0)
            (void)::fchmod(sub, (sst.st_mode & 07777) | S_IWUSR | S_IXUSR);
        clear_fd(sub, nullptr, first, run);
        ::close(sub);
        if (run.stopped)
            return;
        if (::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) == 0)
            run.count();
        else if (errno != ENOENT)
            failed();
    }
}

}  // namespace

bool OutputDir::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd_ >= 0;
}

bool OutputDir::make(const std::string& path) {
    close();
    if (::mkdir(path.c_str(), 0755) != 0)
        return false;
    return open(path);
}

void OutputDir::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool OutputDir::lock() {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool OutputDir::state(State& state) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return false;
    if (st.st_uid != ::geteuid()) {
        state = State::other_owner;
        return true;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        state = State::shared;
        return true;
    }
    std::vector<std::string> names;
    if (!list(fd_, names))
        return false;
    if (names.empty()) {
        state = State::empty;
        return true;
    }
    if (valid_mark(fd_)) {
        state = State::marked;
        return true;
    }
    state = State::foreign;
    for (const std::string& name : names)
        if (earlier_runs_file(fd_, name))
            state = State::earlier_version;
    return true;
}

bool OutputDir::clear(const ClearProgress& progress, const ClearStop& stop) const {
    int first = 0;
    ClearRun run{progress, stop};
    clear_fd(fd_, output_mark_name, first, run);
    errno = run.stopped ? ECANCELED : first;
    return errno == 0;
}

bool OutputDir::mark() const {
    if (valid_mark(fd_))
        return true;
    if (::unlinkat(fd_, output_mark_name, 0) != 0 && errno != ENOENT)
        return false;
    const int fd = ::openat(fd_, output_mark_name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::size_t size = std::strlen(output_mark_text);
    const bool ok = ::write(fd, output_mark_text, size) == static_cast<ssize_t>(size);
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    errno = err;
    return ok && closed;
}

bool OutputDir::same_as(const OutputDir& other) const {
    struct stat a;
    struct stat b;
    return is_open() && other.is_open() && ::fstat(fd_, &a) == 0 && ::fstat(other.fd_, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
