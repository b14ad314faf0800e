// Whose symbolic links a walk follows.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// Whether uid is the running user or root, whose links a walk follows and whose folders
// nobody else changes. In a user namespace that does not map root, root's files show the
// overflow id, which then counts as root's; so do the files of every other user the
// namespace does not map, which is why a link of that id is followed only as link_trust says.
bool trusted_owner(uid_t uid);

// How a walk takes a symbolic link of owner found in the folder holder (opened).
enum class LinkTrust {
    follow,   // the running user's own or root's
    guarded,  // the overflow id's, as root's may be: followed, but the walk refuses every
              // folder and file of the running user's own that it reaches through it
    refuse,   // another user's; or the overflow id's where others than its owner may write
              // the folder that holds it
};
LinkTrust link_trust(uid_t owner, int holder);

// An owner for a message: "user 'bob' (uid 1001)", or "uid 1234" where the system knows no
// name for it.
std::string owner_text(uid_t uid);

}  // namespace platform
