// What the files of the resolver, the registry of held folders and the opens share.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/walk.h"

namespace platform {

struct HeldDir {
    // place: where the folder lies, for telling a mount point in it.
    HeldDir(int f, const MountPlace& where) : fd(f), place(where) {}
    ~HeldDir() {
        if (!keep.load())
            ::close(fd);
    }
    HeldDir(const HeldDir&) = delete;
    HeldDir& operator=(const HeldDir&) = delete;
    const int fd;
    const MountPlace place;
    std::atomic<bool> keep{false};
};

}  // namespace platform

namespace platform::inner {

inline void close_keeping_errno(int fd) {
    const int err = errno;
    ::close(fd);
    errno = err;
}

// base joined with the first count parts.
std::string joined(const std::string& base, const std::vector<std::string>& parts,
                   std::size_t count);
// Forgets the thread's last refusal.
void clear_refusal();
// open_beneath on parts.
int beneath(int dirfd, const std::vector<std::string>& parts, int flags, mode_t mode,
            const std::string& base);
// Makes name in dir with mode (no more than private_folder_mode), set by the made folder's
// descriptor, reached through the checked lookup; false with EEXIST when it is there.
bool make_beneath(int dir, const std::string& name, const std::string& base, mode_t mode);
// Makes name in dir with mode as make_beneath; true as well when it is there already.
bool make_or_found(int dir, const std::string& name, const std::string& base, mode_t mode);
// Below the held folder or a private folder of temporary files: a copy of its descriptor, and
// the parts of path below it. -1 (errno untouched) for a path elsewhere, -2 when the copy
// failed.
int held_parts(const std::string& path, std::vector<std::string>& rest,
               std::string* base = nullptr);

// Whether path lies below a private folder of temporary files (or is it).
bool in_private_folder(const std::string& path);

// Below the held folder (not the folder itself): the kept folder that holds path's last part
// (opened by open_beneath the first time), that part's name, and base, the folder's path for
// messages. 1 where found; 0 for a path elsewhere or the held folder itself; -1 with errno
// (a refusal noted) where the folder cannot be reached.
int held_folder_of(const std::string& path, std::shared_ptr<HeldDir>& dir, std::string& name,
                   std::string* base = nullptr);

// Where the folder fd lies (place_of); false with errno.
bool folder_place(int fd, MountPlace& place);
// Whether the folder fd was removed since it was opened (errno kept): a kept folder of that
// kind is reached afresh.
bool folder_gone(int fd);
// The place statx told (asked with STATX_MNT_ID).
MountPlace place_from(const struct statx& sx);

// Six characters of a temporary name, [A-Za-z0-9]: from one key the process draws from the
// system once (a forked child draws its own) and a count, so that no name costs a system
// call and none repeats within a process.
void temp_chars(char* out);
// The process's id, asked once (a forked child asks anew).
pid_t this_pid();

// While keep holds, the file-creation mask is the one read now (a run's, from the time it
// holds its output folder); otherwise it is read afresh each time.
void keep_mask(bool keep);

}  // namespace platform::inner
