// The way to a folder that nobody but the running user and root can change: for the folders
// outside the output folder that a run relies on, such as the temporary folder.
#pragma once

#include <string>

#include <sys/types.h>

#include "platform/heldfolder.h"  // the walk, and its rule of whom to trust

namespace platform {

// Whether others than the owner may write a folder of this mode without the sticky bit that
// keeps them from renaming or removing the names of others.
bool writable_by_others(mode_t mode);

// Where open_guarded_folder stopped.
struct GuardStop {
    enum class Why {
        none,
        failed,       // at could not be reached: error says why (ENOENT, ENOTDIR, ENAMETOOLONG ...)
        other_owner,  // the folder at belongs to another user than the running user and root
        shared,       // others may write the folder at without the sticky bit
        others_link,  // at is a symbolic link of another user's
        unmapped,     // the folder at, the one the path names, shows the overflow id of a
                      // namespace that does not map root (unmapped_owner): root's or another
                      // user's, which nothing tells apart
        untold,       // the folder or link at shows the overflow id, which is the user's own id
                      // too (owners_untold): the user's, root's or another user's
    };
    Why why = Why::none;
    std::string at;  // the folder or link that stopped the walk, with the links before it resolved
    int error = 0;
    uid_t owner = 0;
    mode_t mode = 0;
};

// Opens the folder path names (O_PATH) by one guarded walk (walk_path) from "/" (a relative
// path from the current folder's name), one name at a time, so that nobody but the running
// user and root can change what it reaches: each folder on the way belongs to one of them
// (trusted_owner) and nobody else may write it without the sticky bit, and a symbolic link is
// followed only when it is one of theirs. The folder it leads to must not show the overflow
// id: on the way, root's folders show it where root is not mapped; as the folder itself, its
// owner could be any user the namespace does not map. Where the user's own id is the
// overflow id, no folder or link of that id is taken anywhere on the way. -1 with why filled
// in and errno set (EPERM for a refusal).
int open_guarded_folder(const std::string& path, GuardStop& why);

}  // namespace platform
