#include "platform/tempfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// ---------------------------------------------------------------- the private folders

namespace {

// One private folder per temporary folder the process used (tests change TMPDIR); the
// handler of a signal reads the slots, so they are fixed and their fields atomic.
struct FolderSlot {
    std::atomic<pid_t> owner{0};  // a child that was forked owns none of it
    std::atomic<int> fd{-1};
    std::atomic<int> parent_fd{-1};
    char name[32] = {};
    std::string parent;  // under folders_lock only
};
constexpr int folder_slots = 32;
FolderSlot folders[folder_slots];
std::mutex folders_lock;

struct NamedSlot {
    std::atomic<pid_t> owner{0};
    std::atomic<int> dirfd{-1};  // -2: being filled
    char name[NAME_MAX + 1] = {};
};
constexpr int named_slots = 256;
NamedSlot named[named_slots];

// Six characters of a temporary name.
void random_chars(char* out) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(::getpid() * 31u + ++counter * 2654435761u);
    for (int i = 0; i < 6; ++i)
        out[i] = chars[bytes[i] % (sizeof chars - 1)];
}

struct Dirent64 {
    unsigned long long ino;
    long long off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Removes what a folder of temporary files holds, through its descriptor, never following a
// link. Async-signal-safe.
void empty_folder(int fd) {
    alignas(8) char buf[4096];
    for (int pass = 0; pass < 1000; ++pass) {
        bool removed = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const Dirent64*>(buf + at);
                at += e->reclen;
                if (e->name[0] == '.' &&
                    (e->name[1] == '\0' || (e->name[1] == '.' && e->name[2] == '\0')))
                    continue;
                removed |= ::unlinkat(fd, e->name, 0) == 0;
            }
        }
        if (!removed)
            return;
    }
}

bool folder_gone(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
}

void release(FolderSlot& slot) {
    const int fd = slot.fd.exchange(-1);
    const int parent = slot.parent_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    if (parent >= 0)
        ::close(parent);
    slot.parent.clear();
}

// The folders go with the process: whatever ends it normally, after its own clean-up.
struct RemoveAtExit {
    ~RemoveAtExit() { remove_temp_files_now(); }
};

}  // namespace

bool writable_by_others(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0 && (mode & S_ISVTX) == 0;
}

std::string private_temp_folder(const std::string& parent_path) {
    static RemoveAtExit remove_at_exit;
    std::string parent = parent_path.empty() ? std::string("/tmp") : parent_path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    std::lock_guard<std::mutex> guard(folders_lock);
    FolderSlot* free_slot = nullptr;
    for (FolderSlot& slot : folders) {
        if (slot.fd < 0) {
            if (!free_slot)
                free_slot = &slot;
            continue;
        }
        // A folder removed under the process (a test's folder) gives its slot back.
        if (folder_gone(slot.fd)) {
            release(slot);
            if (!free_slot)
                free_slot = &slot;
            continue;
        }
        if (slot.parent == parent && slot.owner == ::getpid())
            return parent + "/" + slot.name;
    }
    if (!free_slot) {
        errno = EMFILE;
        return std::string();
    }
    const int pfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return std::string();
    struct stat st;
    if (::fstat(pfd, &st) != 0 || writable_by_others(st.st_mode)) {
        ::close(pfd);
        errno = EPERM;
        return std::string();
    }
    const std::string stem = "~ql" + std::to_string(::getpid()) + "-";
    std::string name;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        name = stem + "XXXXXX";
        random_chars(name.data() + stem.size());
        if (::mkdirat(pfd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            const int err = errno;
            ::close(pfd);
            errno = err;
            return std::string();
        }
        fd = ::openat(pfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
            ::fchmod(fd, 0700) != 0) {
            const int err = fd < 0 ? errno : EPERM;
            if (fd >= 0)
                ::close(fd);
            ::close(pfd);
            errno = err;
            return std::string();
        }
    }
    if (fd < 0) {
        ::close(pfd);
        errno = EEXIST;
        return std::string();
    }
    // The lock tells a live process's folder from a dead one's; a file system without locks
    // leaves it to the process id.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    std::memcpy(free_slot->name, name.c_str(), name.size() + 1);
    free_slot->parent = parent;
    free_slot->owner.store(::getpid());
    free_slot->parent_fd.store(pfd);
    free_slot->fd.store(fd);
    return parent + "/" + name;
}

std::string make_private_temp(const std::string& parent, const std::string& prefix,
                              const std::string& suffix) {
    const std::string folder = private_temp_folder(parent);
    if (folder.empty())
        return std::string();
    int dir = -1;
    {
        std::lock_guard<std::mutex> guard(folders_lock);
        for (FolderSlot& slot : folders)
            if (slot.fd >= 0 && folder == slot.parent + "/" + slot.name)
                dir = slot.fd;
        if (dir >= 0)
            dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    }
    if (dir < 0)
        return std::string();
    std::string name;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        name = prefix + "XXXXXX" + suffix;
        random_chars(name.data() + prefix.size());
        fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    const int err = errno;
    ::close(dir);
    if (fd < 0) {
        errno = err;
        return std::string();
    }
    ::close(fd);
    return folder + "/" + name;
}

bool remove_dead_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st, named_st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named_st) == 0 &&
        same_file(st, named_st)) {
        empty_folder(fd);
        removed = ::rmdir(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

std::string temp_folder_refusal(const std::string& tmp, const std::string& out_dir) {
    const std::string said = "The temporary folder '" + tmp + "' (TMPDIR) ";
    struct stat st;
    if (::stat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && writable_by_others(st.st_mode))
        return said + "may be written by other users and has no sticky bit: another user could "
                      "replace the run's temporary files. Set TMPDIR to a folder of your own, "
                      "or give it the sticky bit (chmod +t '" + tmp + "').";
    char* real_tmp = ::realpath(tmp.c_str(), nullptr);
    char* real_out = ::realpath(out_dir.c_str(), nullptr);
    std::string refusal;
    if (real_tmp && real_out) {
        const std::string t = real_tmp, o = real_out;
        if (t == o || (t.size() > o.size() && t.compare(0, o.size(), o) == 0 &&
                       (o == "/" || t[o.size()] == '/')))
            refusal = said + "lies in the output folder '" + out_dir +
                      "', which the analysis clears: nothing was removed. Set TMPDIR to a folder "
                      "outside it.";
    }
    std::free(real_tmp);
    std::free(real_out);
    return refusal;
}

int note_temp_name(int dirfd, const std::string& name) {
    if (dirfd < 0 || name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < named_slots; ++i) {
        int expected = -1;
        if (named[i].dirfd.compare_exchange_strong(expected, -2)) {
            std::memcpy(named[i].name, name.c_str(), name.size() + 1);
            named[i].owner.store(::getpid());
            named[i].dirfd.store(dirfd);
            return i;
        }
    }
    return -1;
}

void forget_temp_name(int slot) {
    if (slot >= 0 && slot < named_slots)
        named[slot].dirfd.store(-1);
}

void remove_temp_files_now() {
    for (NamedSlot& slot : named) {
        const int dir = slot.dirfd.load();
        if (dir >= 0 && slot.owner.load() == ::getpid())
            ::unlinkat(dir, slot.name, 0);
    }
    for (FolderSlot& slot : folders) {
        const int fd = slot.fd.load();
        const int parent = slot.parent_fd.load();
        if (fd < 0 || parent < 0 || slot.owner.load() != ::getpid())
            continue;
        empty_folder(fd);
        ::unlinkat(parent, slot.name, AT_REMOVEDIR);
    }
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
