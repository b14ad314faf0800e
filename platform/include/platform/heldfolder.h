// The output folder that a run holds, opened once when it was checked: every file the run
// makes, replaces, removes, changes or reads below that folder is reached from the opened
// folder by open_beneath, never through a symbolic link and never across a mount, so that a
// name swapped or a folder mounted after the check changes nothing. Paths elsewhere are used
// by name, as given.
#pragma once

#include <cstdint>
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

// Makes folder (an absolute path) the held folder, reached through a copy of fd, the folder
// as it was opened and checked; the folder held before is let go.
void hold_folder(const std::string& folder, int fd);
// Lets go of the held folder; paths below it are used by name again.
void release_held_folder();
// The held folder's path; empty while none is held.
std::string held_folder();

// The folder that holds a path's last part, opened. Below the held folder it is reached by
// open_beneath: a link on the way fails with ELOOP, a mount with EXDEV, anything but a folder
// with ENOTDIR. Elsewhere the folder is opened by name.
class FolderAt {
public:
    FolderAt() = default;
    ~FolderAt() { close(); }
    FolderAt(const FolderAt&) = delete;
    FolderAt& operator=(const FolderAt&) = delete;

    // Opens the folder of path's last part; with make, missing folders below the held folder
    // are made as make_folders makes them. False with errno; EISDIR when path names the held
    // folder itself or ends in a separator.
    bool open(const std::string& path, bool make = false);
    void close();
    // Hands the descriptor over to the caller, who closes it.
    int take() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // The folder's descriptor (O_PATH: for the *at calls only) and the last part's name.
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // Whether the folder lies in the held folder (or is it).
    bool held() const { return held_; }

private:
    int fd_ = -1;
    std::string name_;
    bool held_ = false;
};

// Makes the folder path names and the folders above it that are missing, each through the
// folder above it and writable by its owner only (0755 less the mask), set by its descriptor
// after it is made, so that neither a mask of 0 nor an inherited ACL lets another user write
// there. Below the held folder the folders are reached by open_beneath. False with errno.
bool make_folders(const std::string& path);

// lstat of path: below the held folder through it; 0 or -1 with errno as lstat.
int lstat_at(const std::string& path, struct stat& st);

// stat of path, but below the held folder as lstat_at: a link there is never followed.
int stat_at(const std::string& path, struct stat& st);

// Opens path with flags (O_CLOEXEC added), below the held folder by open_beneath (no link,
// no mount); elsewhere as open(2) by name.
int open_at(const std::string& path, int flags, mode_t mode = 0);

// The mode of a folder the run makes: 0755 less the mask.
mode_t private_folder_mode();

// Makes name in the folder of dir with private_folder_mode, set by the made folder's own
// descriptor whatever the mask or an inherited ACL; true as well when it exists already.
// False with errno.
bool make_private_folder(int dir, const std::string& name);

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

// Whether path lies below the held folder or a private folder of temporary files (or is it).
bool below_held_folder(const std::string& path);

// Makes folder (a private folder of temporary files) a folder that paths below it reach
// through a copy of fd, as paths below the held folder do, until let_go_private_folder.
void hold_private_folder(const std::string& folder, int fd);
void let_go_private_folder(const std::string& folder);

}  // namespace platform
