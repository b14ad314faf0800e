// A path reached for a stat or an open: below the held folder through it (heldfolder.h),
// elsewhere by the walk (walk.h).
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// lstat of path: below the held folder through it, elsewhere by walk_path; 0 or -1 with errno
// as lstat (EPERM, named for refusal_text, for another user's link on the way).
int lstat_at(const std::string& path, struct stat& st);

// stat of path: a link as the last part is followed as the links on the way are, by
// walk_path's rule; below the held folder as lstat_at, for a link there is never followed.
int stat_at(const std::string& path, struct stat& st);

// Opens path with flags (O_CLOEXEC added), below the held folder by open_beneath (no link,
// no mount); elsewhere through walk_path, a link as the last part followed by its rule
// unless flags hold O_NOFOLLOW. A file it makes gets mode less the mask, set by its
// descriptor (an inherited ACL grants no more). Without O_EXCL an existing file is opened
// (and emptied, with O_TRUNC) only when it is the running user's: another user's is refused
// (EPERM, its owner named for refusal_text). That open never waits: a FIFO no one reads
// fails (ENXIO), another user's is refused by its owner before anything reaches it.
int open_at(const std::string& path, int flags, mode_t mode = 0);

}  // namespace platform
