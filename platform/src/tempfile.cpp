// The process's private folder below each temporary folder it uses, and the temporary files
// made in it: made as nobody else could change them, reached through the folder's
// descriptor from then on, and noted in the registry before they exist.
#include "platform/tempfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "inner.h"
#include "platform/fileops.h"
#include "platform/guardedfolder.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "tempinner.h"

namespace platform {

using inner::FolderSlot;
using inner::temp_ending;

bool remove_temp_file(const std::string& path) {
    // Below a private folder it goes through the folder's descriptor.
    FolderAt at;
    return at.open(path) && ::unlinkat(at.fd(), at.name().c_str(), 0) == 0;
}

std::string inner::normal_parent(const std::string& parent_path) {
    std::string parent = parent_path.empty() ? std::string("/tmp") : parent_path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return parent;
}

namespace {

void random_chars(char* out) { inner::temp_chars(out); }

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

void release(FolderSlot& slot) {
    if (!inner::may_give_up(slot.maker))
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

// The slot of this process's folder below parent, where it is held; else null, and free_slot
// the first slot free (a folder removed under the process gives its slot back).
FolderSlot* held_slot(const std::string& parent, FolderSlot*& free_slot) {
    for (FolderSlot& slot : inner::temp_folders) {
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
        if (slot.parent == parent && slot.owner == inner::this_pid())
            return &slot;
    }
    return nullptr;
}

// Makes the private folder of slot in the folder pfd (which it takes), noted in the slot
// before it is made, so that an end at once never misses it: its descriptor, held, or -1
// with errno (slot and pfd given up).
int make_in_slot(FolderSlot& slot, int pfd) {
    const std::string stem = "~ql" + std::to_string(inner::this_pid()) + "-";
    const auto give_up = [&](int err) {
        slot.parent_fd.store(-1);
        slot.maker.store(0);
        ::close(pfd);
        errno = err;
        return -1;
    };
    std::memcpy(slot.name, stem.c_str(), stem.size() + 1);
    slot.owner.store(inner::this_pid());
    slot.maker.store(inner::noting_thread());
    slot.parent_fd.store(pfd);
    if (temp_ending.load())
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
        if (fd >= 0 && ::fstat(fd, &st) == 0 && !own_file(st.st_uid)) {
            ::close(fd);
            // Where owners cannot be told apart, no folder there is surely the one made.
            if (owner_of(st.st_uid) == Owner::untold)
                return give_up(EPERM);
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
    return fd < 0 ? give_up(EEXIST) : fd;
}

// A copy of the descriptor of the private folder below parent, made on first use; -1 with
// errno. path, when given, gets the folder's path.
int private_folder_fd(const std::string& parent_path, std::string* path = nullptr) {
    static RemoveAtExit remove_at_exit;
    inner::find_end_pause();
    const std::string parent = inner::normal_parent(parent_path);
    std::lock_guard<std::mutex> guard(inner::temp_folders_lock);
    FolderSlot* free_slot = nullptr;
    if (FolderSlot* held = held_slot(parent, free_slot)) {
        if (path)
            *path = path_of(*held);
        return ::fcntl(held->fd, F_DUPFD_CLOEXEC, 0);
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
    const int fd = make_in_slot(slot, pfd);
    if (fd < 0)
        return -1;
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
