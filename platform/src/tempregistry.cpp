// The registry of the process's temporary files and private folders: fixed slots of atomic
// fields, so that an ending signal's handler can remove every file and folder they name
// without a lock or an allocation, and so that no making is missed or half seen.
#include "platform/tempfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "inner.h"
#include "platform/linktrust.h"
#include "tempinner.h"

namespace platform {

using inner::Thread;

std::atomic<bool> inner::temp_ending{false};
inner::FolderSlot inner::temp_folders[inner::folder_slots];
std::mutex inner::temp_folders_lock;

namespace {

using inner::temp_ending;

Thread this_thread() { return static_cast<Thread>(::pthread_self()); }

// Kept whole: cut short, it names no thread, and an end at once in the noting thread would
// wait for it as for another's.
thread_local Thread noted_thread = 0;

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

struct NamedSlot {
    std::atomic<pid_t> owner{0};
    std::atomic<Thread> maker{0};
    std::atomic<int> dirfd{-1};  // -2: being filled
    char name[NAME_MAX + 1] = {};
};
constexpr int named_slots = 256;
NamedSlot named[named_slots];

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

using Pause = void (*)();
std::atomic<Pause> end_pause{nullptr};

}  // namespace

void inner::find_end_pause() {
    static const bool found = [] {
        end_pause.store(reinterpret_cast<Pause>(::dlsym(RTLD_DEFAULT, "ql_test_end_pause")));
        return true;
    }();
    (void)found;
}

Thread inner::noting_thread() {
    static const bool reset_in_child =
        ::pthread_atfork(nullptr, nullptr, [] { noted_thread = 0; }) == 0;
    (void)reset_in_child;
    if (noted_thread == 0)
        noted_thread = this_thread();
    return noted_thread;
}

bool inner::may_give_up(std::atomic<Thread>& maker) {
    maker.store(this_thread());
    if (!temp_ending.load())
        return true;
    maker.store(0);
    return false;
}

void inner::remove_private_folder(int parent, const char* name, int fd) {
    struct stat held, there;
    if (::fstat(fd, &held) != 0 || !own_file(held.st_uid))
        return;
    empty_folder(fd);
    if (const Pause pause = end_pause.load())
        pause();
    if (::fstatat(parent, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, there))
        ::unlinkat(parent, name, AT_REMOVEDIR);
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
        if (!temp_ending.load()) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.owner.store(inner::this_pid());
            slot.maker.store(inner::noting_thread());
            slot.dirfd.store(dirfd);
            // Either the clean-up sees this making and waits for it, or it began before and
            // nothing is made.
            if (!temp_ending.load())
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
    if (!inner::may_give_up(s.maker))
        return false;
    s.dirfd.store(-1);
    s.maker.store(0);
    return true;
}

bool ending_at_once() { return temp_ending.load(); }

void remove_temp_files_now() {
    temp_ending.store(true);
    for (NamedSlot& slot : named) {
        if (slot.dirfd.load() < 0 || slot.owner.load() != ::getpid())
            continue;
        wait_for_maker(slot.maker);
        const int dir = slot.dirfd.load();
        if (dir >= 0)
            ::unlinkat(dir, slot.name, 0);
    }
    for (inner::FolderSlot& slot : inner::temp_folders) {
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
        inner::remove_private_folder(parent, slot.name, fd);
        if (made_here)
            ::close(fd);
    }
}

}  // namespace platform
