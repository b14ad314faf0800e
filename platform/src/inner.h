// What the files of the resolver, the registry of held folders and the opens share.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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

// While keep holds, the file-creation mask is the one read now (a run's, from the time it
// holds its output folder); otherwise it is read afresh each time.
void keep_mask(bool keep);

}  // namespace platform::inner
