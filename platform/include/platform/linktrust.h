// Whose files, folders and symbolic links a run trusts: every comparison of an owner with
// the running user goes through owner_of, which knows what a user namespace hides.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// The ids an owner is told by. A user namespace shows every id it does not map as the
// kernel's overflow id (/proc/sys/kernel/overflowuid, overflowgid).
struct OwnerIds {
    uid_t user = 0;  // effective
    gid_t group = 0;
    uid_t overflow_user = 65534;
    gid_t overflow_group = 65534;
    // Outside any user namespace every id is mapped: a file shows the overflow id only where
    // that is its owner's own id.
    bool all_mapped = true;
    // The host's root shows an id of its own here, not the overflow id.
    bool root_mapped = true;
};

// The running process's ids, read now.
OwnerIds running_ids();

// Who an owner is to the running user.
enum class Owner {
    user,      // the running user's own
    root,
    unmapped,  // the overflow id of a namespace that does not map the host's root: root's or
               // another user's, which nothing tells apart
    other,     // another user's
    untold,    // the overflow id while the user's own id is the overflow id too: the user's,
               // root's or any user's the namespace does not map, which nothing tells apart
};

// The one decision, on ids given (a test's own).
Owner owner_of(uid_t owner, const OwnerIds& ids);
// On the running process's ids, reading only what the owner needs: safe in a signal handler.
Owner owner_of(uid_t owner);

// Whether a file of owner is surely the running user's own; never where owners are untold.
bool own_file(uid_t owner);
// Whether a file of group surely has the running user's group; never where the group is the
// overflow group of a namespace.
bool own_group(gid_t group, const OwnerIds& ids);
bool own_group(gid_t group);

// Whether the user's own id is the overflow id of a user namespace
// (unshare -U --map-user=65534), where no owner that shows it can be told from the user.
bool owners_untold(const OwnerIds& ids);
bool owners_untold();

// Why owners cannot be told apart, for a message: "you run as uid 65534, the overflow id of
// this user namespace, ...".
std::string untold_owners_text();
// The way on from such a refusal.
std::string untold_owners_advice();

// Whether uid is the running user or root, whose folders nobody else changes. In a user
// namespace that does not map root, root's files show the overflow id, which then counts as
// root's for a folder on the way to another (/, /home); so do the files of every other user
// the namespace does not map, which is why a link of that id is never followed (link_trust),
// nor a folder of that id taken as the one a walk leads to (open_guarded_folder). Where the
// user's own id is the overflow id (owners untold), no folder of that id is trusted.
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
    untold,    // the overflow id's where it is the user's own id too: refused as another user's
};
LinkTrust link_trust(uid_t owner);

// An owner for a message: "user 'bob' (uid 1001)", or "uid 1234" where the system knows no
// name for it.
std::string owner_text(uid_t uid);
// Whose a file of owner is, after "a file": "of user 'bob' (uid 1001)", or "whose owner
// cannot be told (...)" where owners are untold.
std::string whose_text(uid_t owner);

}  // namespace platform
