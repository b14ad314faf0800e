// The output folder that a run holds, opened once when it was checked: every file the run
// makes, replaces, removes, changes or reads below that folder is reached from the opened
// folder by open_beneath, never through a symbolic link and never across a mount, so that a
// name swapped or a folder mounted after the check changes nothing. Paths elsewhere are
// walked one part at a time (walk_path): a link on the way is followed only where it is the
// user's own or root's, never another user's.
#pragma once

#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/linktrust.h"
#include "platform/openat.h"
#include "platform/walk.h"

namespace platform {

// Makes folder (an absolute path) the held folder, reached through a copy of fd, the folder
// as it was opened and checked; the folder held before is let go. The file-creation mask is
// read then, once for the run (masked_mode), until the folder is let go.
void hold_folder(const std::string& folder, int fd);
// Lets go of the held folder; paths below it are used by name again.
void release_held_folder();
// The held folder's path; empty while none is held.
std::string held_folder();

// A folder below the held folder that a run opened once and keeps for the run; its descriptor
// stays open while anyone uses it, and for good where keep is set (an end at once may be
// using it).
struct HeldDir;

// The folder that holds a path's last part, opened. Below the held folder it is reached by
// open_beneath: a link on the way fails with ELOOP, a mount with EXDEV, anything but a folder
// with ENOTDIR; the run opens each such folder once and uses it for every file in it (a name
// swapped for a link after that changes nothing: the files go where the opened folder is).
// Elsewhere it is reached by walk_path: only links of the user's own or of root's are
// followed, another user's link fails with EPERM.
class FolderAt {
public:
    FolderAt() = default;
    ~FolderAt() { close(); }
    FolderAt(const FolderAt&) = delete;
    FolderAt& operator=(const FolderAt&) = delete;

    // Opens the folder of path's last part; with make, missing folders below the held folder
    // are made as make_folders makes them. With follow_last, a link as the last part outside
    // the held folder is followed as the links on the way are (through() then tells). False
    // with errno; EISDIR when path names the held folder itself or ends in a separator.
    bool open(const std::string& path, bool make = false, bool follow_last = false);
    void close();
    // Hands the descriptor over to the caller, who closes it (a copy of a kept folder's).
    int take();
    // A kept folder below the held folder, shared with the caller; null for another.
    std::shared_ptr<HeldDir> share() const { return shared_; }
    // The descriptor is never closed: an end at once may be using it.
    void leave_open();
    // Where the kept folder open holds was removed since (a file in it is not found), opens
    // path again (as open does, without make), afresh; false where it was not removed or
    // the new open failed (errno then tells).
    bool open_again_if_gone(const std::string& path, bool follow_last = false);
    // The folder's descriptor (O_PATH: for the *at calls only) and the last part's name.
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // Whether the folder lies in the held folder (or is it).
    bool held() const { return held_; }
    // Whether the last part was a link that open followed.
    bool through() const { return through_; }

private:
    int fd_ = -1;
    std::shared_ptr<HeldDir> shared_;
    std::string name_;
    bool held_ = false;
    bool through_ = false;
};

// Makes the folder path names and the folders above it that are missing, each through the
// folder above it and writable by its owner only (private_folder_mode), set by its descriptor
// after it is made, so that neither a mask of 0 nor an inherited ACL lets another user write
// there. Below the held folder the folders are reached by open_beneath, elsewhere by
// walk_path. mode may take more rights away. False with errno.
bool make_folders(const std::string& path, mode_t mode = 0755);

// Whether path lies below the held folder or a private folder of temporary files (or is it).
bool below_held_folder(const std::string& path);

// The first of the held folder and the folders below it that the run keeps open which is no
// longer at its path (moved or removed since it was opened): what the run wrote there is not
// where its path says. Empty where each is in place, or no folder is held.
std::string kept_folder_moved();

// Lets go of the folders below the held folder that the run keeps open: for when folders
// there were removed.
void forget_held_subfolders();

// Makes folder (a private folder of temporary files) a folder that paths below it reach
// through a copy of fd, as paths below the held folder do, until let_go_private_folder.
void hold_private_folder(const std::string& folder, int fd);
void let_go_private_folder(const std::string& folder);

}  // namespace platform
