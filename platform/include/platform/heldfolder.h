// The output folder that a run holds, opened once when it was checked: every file the run
// makes, replaces, removes or changes below that folder is reached from the opened folder,
// one part at a time and never through a symbolic link, so that a name swapped after the
// check changes nothing. Paths elsewhere are used by name, as given.
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Makes folder (an absolute path) the held folder, reached through a copy of fd, the folder
// as it was opened and checked; the folder held before is let go.
void hold_folder(const std::string& folder, int fd);
// Lets go of the held folder; paths below it are used by name again.
void release_held_folder();
// The held folder's path; empty while none is held.
std::string held_folder();

// The folder that holds a path's last part, opened. Below the held folder each part is
// opened from the held folder with O_NOFOLLOW: a link or anything but a folder on the way
// fails with ELOOP or ENOTDIR. Elsewhere the folder is opened by name.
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

// Makes the folder path names and the folders above it that are missing. Below the held
// folder each is made through the opened folder and writable by its owner only (0755 less
// the mask), set by its descriptor after it is made, so that neither a mask of 0 nor an
// inherited ACL lets another user write there. Elsewhere as mkdir by name with 0777.
// False with errno.
bool make_folders(const std::string& path);

// lstat of path: below the held folder through it; 0 or -1 with errno as lstat.
int lstat_at(const std::string& path, struct stat& st);

// stat of path, but below the held folder as lstat_at: a link there is never followed.
int stat_at(const std::string& path, struct stat& st);

// Opens path with flags (O_CLOEXEC added), never through a link below the held folder
// (O_NOFOLLOW on every part there); elsewhere as open(2) by name.
int open_at(const std::string& path, int flags, mode_t mode = 0);

// The mode of a folder the run makes below its output folder: 0755 less the mask.
mode_t private_folder_mode();

}  // namespace platform
