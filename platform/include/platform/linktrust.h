// Whose symbolic links a walk follows.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// Whether uid is the running user or root, whose folders nobody else changes. In a user
// namespace that does not map root, root's files show the overflow id, which then counts as
// root's for a folder on the way to another (/, /home); so do the files of every other user
// the namespace does not map, which is why a link of that id is never followed (link_trust),
// nor a folder of that id taken as the one a walk leads to (open_guarded_folder).
bool trusted_owner(uid_t uid);

// Whether uid is the overflow id of a user namespace that does not map root: root's, or
// another user's whom the namespace does not map either; nothing tells which.
bool unmapped_owner(uid_t uid);

// How a walk takes a symbolic link of owner.
enum class LinkTrust {
    follow,    // the running user's own or root's
    refuse,    // another user's
    unmapped,  // the overflow id's: root's or another user's, which the namespace cannot tell;
               // refused as another user's
};
LinkTrust link_trust(uid_t owner);

// An owner for a message: "user 'bob' (uid 1001)", or "uid 1234" where the system knows no
// name for it.
std::string owner_text(uid_t uid);

}  // namespace platform
