// Whose symbolic links a walk follows.
#pragma once

#include <sys/types.h>

namespace platform {

// Whether uid is the running user or root, whose links a walk follows. In a user namespace
// that does not map root, root's files show the overflow id, which then counts as root's.
bool trusted_owner(uid_t uid);

}  // namespace platform
