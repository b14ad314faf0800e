#include "platform/tempfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <time.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

#include "inner.h"
#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/guardedfolder.h"
#include "platform/heldfolder.h"

namespace platform {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the process may read, write and enter files whatever their mode says
// (CAP_DAC_OVERRIDE, as root has it): then no mask keeps it from its own files. Where /proc
// cannot tell, root is taken to have it.
bool overrides_modes() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return ::geteuid() == 0;
    char line[256];
    unsigned long long caps = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "CapEff: %llx", &caps) == 1;
    std::fclose(f);
    return found ? (caps & (1ULL << 1)) != 0 : ::geteuid() == 0;
}

}  // namespace

bool remove_temp_file(const std::string& path) {
    // Below a private folder it goes through the folder's descriptor.
    FolderAt at;
    return at.open(path) && ::unlinkat(at.fd(), at.name().c_str(), 0) == 0;
}

namespace {

// name in the folder of dir, when it is a regular file of this user whose lock can be taken
// at once.
bool remove_unlocked_at(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st, named;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, named))
        removed = ::unlinkat(dir, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

// ---------------------------------------------------------------- the private folders

namespace {

// Set once the process ends at once: from then on nothing is made, so that the clean-up that
// looked at the slots has seen every file.
std::atomic<bool> ending{false};

// The thread, told without a system call (a page's file is noted by it); never 0.
using Thread = unsigned long;
Thread this_thread() { return static_cast<Thread>(::pthread_self()); }

// The same, kept per thread: each page a run writes notes its temporary name. A forked child
// asks anew. Kept whole: cut short, it names no thread, and an end at once in the noting
// thread would wait for it as for another's.
thread_local Thread noted_thread = 0;
Thread noting_thread() {
    static const bool reset_in_child =
        ::pthread_atfork(nullptr, nullptr, [] { noted_thread = 0; }) == 0;
    (void)reset_in_child;
    if (noted_thread == 0)
        noted_thread = this_thread();
    return noted_thread;
}

// What a slot names is being made by the thread maker holds (0: by none). The clean-up waits
// for another thread's making to end; a making of its own thread, which it interrupted, goes
// no further.
void wait_for_maker(const std::atomic<Thread>& maker) {
    const Thread self = this_thread();
    for (int i = 0; i < 2000; ++i) {
        const Thread m = maker.load();
        if (m == 0 || m == self)
            return;
        struct timespec pause = {0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

// One private folder per temporary folder the process used (tests change TMPDIR); the
// handler of a signal reads the slots, so they are fixed and their fields atomic. parent_fd
// and name are set before the folder is made, fd once it is.
struct FolderSlot {
    std::atomic<pid_t> owner{0};  // a child that was forked owns none of it
    std::atomic<Thread> maker{0};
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
    std::atomic<Thread> maker{0};
    std::atomic<int> dirfd{-1};  // -2: being filled
    char name[NAME_MAX + 1] = {};
};
constexpr int named_slots = 256;
NamedSlot named[named_slots];

void random_chars(char* out) { inner::temp_chars(out); }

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

// Empties the private folder of fd and removes its name in parent, when that name is still
// the folder. Async-signal-safe.
void remove_private_folder(int parent, const char* name, int fd) {
    struct stat held, there;
    if (::fstat(fd, &held) != 0 || held.st_uid != ::geteuid())
        return;
    empty_folder(fd);
    if (::fstatat(parent, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, there))
        ::unlinkat(parent, name, AT_REMOVEDIR);
}

bool folder_gone(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
}

std::string path_of(const FolderSlot& slot) {
    // Appended, not "/" + a temporary: GCC 12 takes that for an overlapping copy (-Wrestrict).
    std::string path = slot.parent == "/" ? std::string() : slot.parent;
    path += '/';
    path += slot.name;
    return path;
}

// Whether a slot's descriptors may be given up by the thread that holds maker: marked as
// being changed first, then the end looked at, so that either the end waits for the change
// or the change sees the end and leaves every descriptor it may be using open (the process
// goes with them).
bool may_give_up(std::atomic<Thread>& maker) {
    maker.store(this_thread());
    if (!ending.load())
        return true;
    maker.store(0);
    return false;
}

void release(FolderSlot& slot) {
    if (!may_give_up(slot.maker))
        return;
    if (slot.fd >= 0)
        let_go_private_folder(path_of(slot));
    // Both leave the slot before either closes: an end that comes between them in this
    // thread uses descriptors still open.
    const int fd = slot.fd.exchange(-1);
    const int parent = slot.parent_fd.exchange(-1);
    slot.maker.store(0);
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

std::string normal_parent(const std::string& parent_path) {
    std::string parent = parent_path.empty() ? std::string("/tmp") : parent_path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return parent;
}

// A copy of the descriptor of the private folder below parent, made on first use; -1 with
// errno. path, when given, gets the folder's path.
int private_folder_fd(const std::string& parent_path, std::string* path = nullptr) {
    static RemoveAtExit remove_at_exit;
    const std::string parent = normal_parent(parent_path);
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
        if (slot.parent == parent && slot.owner == inner::this_pid()) {
            if (path)
                *path = path_of(slot);
            return ::fcntl(slot.fd, F_DUPFD_CLOEXEC, 0);
        }
    }
    if (!free_slot) {
        errno = EMFILE;
        return -1;
    }
    // The temporary folder is reached as nobody else could change it; from then on only its
    // descriptor is used.
    GuardStop why;
    const int pfd = open_guarded_folder(parent, why);
    if (pfd < 0)
        return -1;
    FolderSlot& slot = *free_slot;
    const std::string stem = "~ql" + std::to_string(inner::this_pid()) + "-";
    const auto give_up = [&](int err) {
        slot.parent_fd.store(-1);
        slot.maker.store(0);
        ::close(pfd);
        errno = err;
        return -1;
    };
    // Noted before it is made, so that an end at once never misses it.
    std::memcpy(slot.name, stem.c_str(), stem.size() + 1);
    slot.owner.store(inner::this_pid());
    slot.maker.store(noting_thread());
    slot.parent_fd.store(pfd);
    if (ending.load())
        return give_up(ECANCELED);
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        char name[32];
        std::memcpy(name, stem.c_str(), stem.size());
        random_chars(name + stem.size());
        name[stem.size() + 6] = '\0';
        std::memcpy(slot.name, name, stem.size() + 7);
        if (::mkdirat(pfd, name, 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return give_up(errno);
        }
        // What is opened is held from now on; a name moved or swapped before that costs it
        // that folder, and another is made.
        fd = ::openat(pfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT))
            continue;
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid != ::geteuid()) {
            ::close(fd);
            fd = -1;
            continue;
        }
        if (fd < 0 || ::fchmod(fd, 0700) != 0) {
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            return give_up(err);
        }
    }
    if (fd < 0)
        return give_up(EEXIST);
    // The lock tells a live process's folder from a dead one's; a file system without locks
    // leaves it to the process id.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    slot.parent = parent;
    slot.fd.store(fd);
    slot.maker.store(0);
    // Every path below it reaches its files through the descriptor, never by name.
    hold_private_folder(path_of(slot), fd);
    if (path)
        *path = path_of(slot);
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

std::string private_temp_folder(const std::string& parent) {
    std::string path;
    const int fd = private_folder_fd(parent, &path);
    if (fd < 0)
        return std::string();
    ::close(fd);
    return path;
}

std::string make_private_temp(const std::string& parent, const std::string& prefix,
                              const std::string& suffix) {
    std::string folder;
    const int dir = private_folder_fd(parent, &folder);
    if (dir < 0)
        return std::string();
    std::string name;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        name = prefix + "XXXXXX" + suffix;
        random_chars(name.data() + prefix.size());
        // Noted before it exists; once it does, the folder's clean-up takes it.
        const int slot = note_temp_name(dir, name);
        if (slot < 0)
            break;
        fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int err = errno;
        if (!forget_temp_name(slot)) {
            // The end may be using the folder's descriptor: it stays open.
            if (fd >= 0)
                ::close(fd);
            errno = ECANCELED;
            return std::string();
        }
        errno = err;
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

int remove_dead_temps(const std::string& parent,
                      const std::function<DeadEntry(const std::string&)>& pick) {
    GuardStop why;
    const int pfd = open_guarded_folder(normal_parent(parent), why);
    if (pfd < 0)
        return 0;
    const int list = ::openat(pfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!dir) {
        if (list >= 0)
            ::close(list);
        ::close(pfd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const DeadEntry kind = pick(name);
        if (kind == DeadEntry::file) {
            removed += remove_unlocked_at(pfd, name.c_str());
            continue;
        }
        if (kind != DeadEntry::folder)
            continue;
        // A folder of this user's, private, whose lock can be taken at once: its process is
        // gone. A link in it is removed, never followed.
        const int fd = ::openat(pfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            remove_private_folder(pfd, name.c_str(), fd);
            removed += ::fstatat(pfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
        }
        ::close(fd);
    }
    ::closedir(dir);
    ::close(pfd);
    return removed;
}

TempFolderStop check_temp_folder(const std::string& tmp, const std::string& out_dir) {
    TempFolderStop stop;
    // A mask that takes the owner's right to read or write what the run makes: its private
    // folder could not be opened or written, or a file not be written and read back (the
    // master of the run before among them), wherever TMPDIR points. Looked at before anything
    // is made. The folders the run makes get the right to enter whatever the mask says.
    const mode_t mask = 0777 & ~masked_mode(0777);
    if ((mask & (S_IRUSR | S_IWUSR)) != 0 && !overrides_modes()) {
        stop.what = TempFolderStop::What::mask;
        stop.mask = mask;
        return stop;
    }
    const int fd = open_guarded_folder(tmp, stop.guard);
    if (fd < 0) {
        // A relative TMPDIR is walked from the current folder.
        char cwd[PATH_MAX];
        const std::string& at = stop.guard.at;
        stop.itself = at == tmp || (!tmp.empty() && tmp[0] != '/' &&
                                    ::getcwd(cwd, sizeof cwd) && at == std::string(cwd) + "/" + tmp);
        stop.what = TempFolderStop::What::unreachable;
        stop.error = stop.guard.error;
        return stop;
    }
    // A folder the user may not write (or a read-only file system) is said with the rest.
    if (::faccessat(fd, ".", W_OK | X_OK, 0) != 0) {
        stop.error = errno;
        ::close(fd);
        stop.what = TempFolderStop::What::not_writable;
        return stop;
    }
    char link[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    ::close(fd);
    const std::string real_out = out_dir.empty() ? std::string() : real_path(out_dir);
    if (n > 0 && !real_out.empty()) {
        const std::string t(link, static_cast<std::size_t>(n)), o = real_out;
        if (t == o || (t.size() > o.size() && t.compare(0, o.size(), o) == 0 &&
                       (o == "/" || t[o.size()] == '/')))
            stop.what = TempFolderStop::What::in_output;
    }
    if (stop.what != TempFolderStop::What::none || out_dir.empty())
        return stop;
    // Made once the output folder is known, so that it is never made inside it; and a first
    // file made and written, so that a full file system is found before anything is cleared.
    const int file = open_unnamed_temp(tmp);
    bool ok = file >= 0;
    if (ok) {
        // Reserving the room finds a full file system (or quota) without a flush to the disk;
        // where the file system cannot reserve, the room is written and synced.
        if (::fallocate(file, 0, 0, temp_room) != 0) {
            if (errno != EOPNOTSUPP && errno != ENOSYS) {
                ok = false;
            } else {
                static const char block[4096] = {};
                for (off_t done = 0; ok && done < temp_room; done += sizeof block) {
                    const ssize_t written = ::write(file, block, sizeof block);
                    if (written >= 0 && written < static_cast<ssize_t>(sizeof block))
                        errno = ENOSPC;  // a short write: the file system is full
                    ok = written == static_cast<ssize_t>(sizeof block);
                }
                ok = ok && ::fsync(file) == 0;
            }
        }
    }
    if (!ok) {
        stop.what = TempFolderStop::What::no_file;
        stop.error = errno;
    }
    if (file >= 0)
        ::close(file);
    return stop;
}

int note_temp_name(int dirfd, const std::string& name) {
    if (dirfd < 0 || name.size() > NAME_MAX) {
        errno = EINVAL;
        return -1;
    }
    for (int i = 0; i < named_slots; ++i) {
        NamedSlot& slot = named[i];
        int expected = -1;
        if (!slot.dirfd.compare_exchange_strong(expected, -2))
            continue;
        // The clean-up skips a slot being filled; one that began after it made nothing.
        if (!ending.load()) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.owner.store(inner::this_pid());
            slot.maker.store(noting_thread());
            slot.dirfd.store(dirfd);
            // Either the clean-up sees this making and waits for it, or it began before and
            // nothing is made.
            if (!ending.load())
                return i;
            slot.maker.store(0);
        }
        slot.dirfd.store(-1);
        errno = ECANCELED;
        return -1;
    }
    errno = EMFILE;
    return -1;
}

void temp_name_made(int slot) {
    if (slot >= 0 && slot < named_slots)
        named[slot].maker.store(0);
}

bool forget_temp_name(int slot) {
    if (slot < 0 || slot >= named_slots)
        return true;
    NamedSlot& s = named[slot];
    if (!may_give_up(s.maker))
        return false;
    s.dirfd.store(-1);
    s.maker.store(0);
    return true;
}

bool ending_at_once() { return ending.load(); }

void remove_temp_files_now() {
    ending.store(true);
    for (NamedSlot& slot : named) {
        if (slot.dirfd.load() < 0 || slot.owner.load() != ::getpid())
            continue;
        wait_for_maker(slot.maker);
        const int dir = slot.dirfd.load();
        if (dir >= 0)
            ::unlinkat(dir, slot.name, 0);
    }
    for (FolderSlot& slot : folders) {
        if (slot.parent_fd.load() < 0 || slot.owner.load() != ::getpid())
            continue;
        wait_for_maker(slot.maker);
        // A making that failed meanwhile gave its folder up.
        const int parent = slot.parent_fd.load();
        int fd = slot.fd.load();
        if (parent < 0)
            continue;
        // A folder whose making this end interrupted: reached by its name, as it was made.
        const bool made_here = fd < 0;
        if (made_here)
            fd = ::openat(parent, slot.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        remove_private_folder(parent, slot.name, fd);
        if (made_here)
            ::close(fd);
    }
}

int open_unnamed_temp(const std::string& parent) {
    const int dir = private_folder_fd(parent);
    if (dir < 0)
        return -1;
    int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const int err = errno;
    ::close(dir);
    if (fd >= 0 || (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)) {
        errno = err;
        return fd;
    }
    // A file system without unnamed files: the name goes as soon as the file is open.
    const std::string name = make_private_temp(parent, "~ql", ".tmp");
    if (name.empty())
        return -1;
    fd = open_at(name, O_RDWR);
    remove_temp_file(name);
    return fd;
}

}  // namespace platform
