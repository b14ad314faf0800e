// What the files of the output folder (its opening, listing, mark and clearing) share.
#pragma once

#include <string>
#include <vector>

namespace platform::inner {

// The names in the folder of dirfd, read through a descriptor of its own, so that the
// folder's own offset stays where it is.
bool folder_names(int dirfd, std::vector<std::string>& names);
// name in dirfd is a regular file of the running user's, its link not followed.
bool is_regular_own(int dirfd, const char* name);
// The folder of dirfd holds the program's mark, its text and nothing more.
bool valid_mark(int dirfd);
// The folder of fd, at the top of the output folder top, is a folder of the earlier files
// that a run made there: the running user's, on the same file system, its mark naming it
// and top.
bool marked_aside(int top, int fd);
// Writes that mark into the folder of fd, made at the top of top; false with errno.
bool mark_aside(int top, int fd);
// Without mount ids from the kernel, a bind mount of the same file system shows only in the
// mount table: the first mount point below the folder of fd, as a path below it.
bool mount_table_below(int fd, std::string& below);

}  // namespace platform::inner
