// Reaching a path one part at a time through descriptors: below a folder that was opened
// (open_beneath: no link, no mount, no way out), or from the root or the current folder
// (walk_path: a link followed only where linktrust.h trusts its owner). The folders either
// makes are private to the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Opens rel, a path of parts below the folder of dirfd, with flags (O_CLOEXEC added): the
// kernel resolves it (openat2, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV), or,
// where it refuses that call, a walk one part at a time without following links that
// compares mount ids. A link on the way, or as the last part unless flags hold O_PATH and
// O_NOFOLLOW, fails with ELOOP; a mount crossed with EXDEV; refusal_text then names it as
// base (the folder's path, for messages) joined with the parts. -1 with errno.
int open_beneath(int dirfd, const std::string& rel, int flags, mode_t mode = 0,
                 const std::string& base = std::string());

// What the last refusal of this thread with err (ELOOP, EXDEV, EPERM) met, said for a
// message: "'/p/out/htm' is a mount point"; empty when the last refusal was another.
std::string refusal_text(int err);
// Records a refusal for refusal_text.
void note_refusal(int err, const std::string& text);

// How walk_path treats the symbolic links on a path, and where it stopped.
struct PathWalk {
    // Among the first `follow` parts (all by default) a link is followed where it belongs to
    // the running user or to root (trusted_owner): another user's link is refused (EPERM),
    // wherever it stands, for it could lead the walk into a folder of the user's that its
    // owner chose. Below them no link is followed at all (ELOOP).
    std::size_t follow = static_cast<std::size_t>(-1);
    // A link as the last part is followed too, by the same rule, to the entry it leads to.
    bool follow_last = false;
    // Missing folders on the way are made as make_private_folder makes them, with mode
    // (no more than private_folder_mode); with whole, the folder the path names too.
    bool make = false;
    mode_t mode = 0755;
    // The path names a folder, which the walk opens itself.
    bool whole = false;
    // Where set, asked of each folder the walk passes (the first one too, and the folder
    // reached), opened, with its path as walked: false stops the walk there as failed, with
    // the errno the check left. Its caller says the refusals: such a walk leaves the thread's
    // last refusal (refusal_text) as it was.
    std::function<bool(int fd, const std::string& at)> check;
    // at names the parts with the links before them resolved, as the walk took them; else
    // as the path or a link wrote them.
    bool resolved_names = false;

    enum class Why {
        none,              // reached
        link,              // at is a symbolic link below the first `follow` parts
        other_users_link,  // at is another user's symbolic link
        not_folder,        // at is something else than a folder
        missing,           // at does not exist (and make was not set)
        failed,            // at could not be opened or made, or check refused it: error says why
    };
    Why why = Why::none;
    std::string at;          // the path of the part that stopped the walk, as walked
    int error = 0;
    bool exists = false;     // at is there (when the walk stopped)
    bool made = false;       // the folder the whole path names was made
    bool through = false;    // the last part was a link that was followed
    std::string name;        // the last part in the folder reached; "." where path names a folder
    uid_t link_owner = 0;    // the owner of another user's link
};

// Resolves path (absolute, or from the current folder) one part at a time through
// descriptors, as walk says, and fills walk in: the folder that holds the last part (with
// whole, the folder path names), opened O_PATH; -1 with errno. A refused link is named for
// refusal_text. A ".." goes back to the folder the walk came from.
int walk_path(const std::string& path, PathWalk& walk);
// As walk_path, on the parts of a path (path_parts without folding).
int walk_parts(const std::vector<std::string>& parts, bool absolute, PathWalk& walk);
// A plain walk of an absolute path (no check, nothing made, every link by the rule) starts
// from the deepest folder on its way that an earlier one reached, held open, while its path
// as written still leads the kernel to that very folder; else it walks from the root. Lets go
// of those folders.
void forget_walked_folders();

// The mode of a folder the run makes: 0755 less the mask's bits for the group and others;
// the user keeps every right, which the run needs to work in it.
mode_t private_folder_mode();

// Makes name in the folder of dir with private_folder_mode, set by the made folder's own
// descriptor whatever the mask or an inherited ACL; true as well when it exists already.
// False with errno; base names the folder in a refusal.
bool make_private_folder(int dir, const std::string& name, const std::string& base = "");

// Makes name in the folder of dir with mode, no more than private_folder_mode allows, set by
// its descriptor as make_private_folder does; false with errno (EEXIST when it is there).
bool make_folder_in(int dir, const std::string& name, mode_t mode);

// Where an entry lies: its mount (the kernel's id where it tells one), and what it is.
struct MountPlace {
    std::uint64_t mount = 0;
    bool has_mount = false;  // mount is the kernel's mount id
    bool mount_root = false;
    dev_t dev = 0;
    mode_t mode = 0;
};

// Whether an entry reached from a folder lies on another mount: by the mount id and the
// mount-root attribute; the device number only where the kernel gives no mount id, and only
// for folders (the files of an overlay report their layer's device, the folders of a btrfs
// subvolume their own).
bool other_mount(const MountPlace& from, const MountPlace& to);

// The parts of an absolute path, "." and empty parts dropped; with fold, ".." takes back the
// part before it, as text: never by what a link on the way leads to.
std::vector<std::string> path_parts(const std::string& path, bool fold);

}  // namespace platform
