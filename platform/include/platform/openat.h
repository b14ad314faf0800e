// A path reached for a stat or an open: below the held folder through it (heldfolder.h),
// elsewhere by the walk (walk.h).
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// lstat of path: below the held folder through it; 0 or -1 with errno as lstat. Elsewhere by
// name: what it tells is no file's content.
int lstat_at(const std::string& path, struct stat& st);

// stat of path, but below the held folder as lstat_at: a link there is never followed.
int stat_at(const std::string& path, struct stat& st);

// Opens path with flags (O_CLOEXEC added), below the held folder by open_beneath (no link,
// no mount); elsewhere through walk_path, a link as the last part followed by its rule
// unless flags hold O_NOFOLLOW. A file it makes gets mode less the mask, set by its
// descriptor (an inherited ACL grants no more).
int open_at(const std::string& path, int flags, mode_t mode = 0);

}  // namespace platform
