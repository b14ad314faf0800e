// An output folder held open by one descriptor: what a run checks, locks, clears and marks
// is that one opened folder, whatever happens to its name meanwhile.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// The file by which a folder is the program's own: written when the program makes or clears
// the folder, a regular file of the running user at the folder's top.
extern const char* const output_mark_name;
extern const char* const output_mark_text;

class OutputDir {
public:
    enum class State {
        empty,            // nothing in it
        marked,           // holds the program's mark
        earlier_version,  // no mark, but what an earlier version left: ana.log or *.atc
        foreign,          // files of the user's (or anyone's) own
        other_owner,      // belongs to another user
        shared,           // other users may write it (group or other write, sticky or not)
    };

    OutputDir() = default;
    ~OutputDir() { close(); }
    OutputDir(const OutputDir&) = delete;
    OutputDir& operator=(const OutputDir&) = delete;

    // Opens the folder path names; a symbolic link as its last part is refused, as is
    // anything but a folder (both ENOTDIR). False with errno.
    bool open(const std::string& path);
    // Makes the folder path names (its parent must exist), writable by its owner only,
    // and opens it. False with errno; EEXIST when something is there already.
    bool make(const std::string& path);
    // Closes the folder, which gives up the lock.
    void close();
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Takes the lock that one run at a time holds; false at once, with errno EWOULDBLOCK,
    // while another holds it.
    bool lock();
    // What the folder is; false with errno when it cannot be read.
    bool state(State& state) const;
    // Told the number of entries removed so far, after each removal.
    using ClearProgress = std::function<void(std::size_t removed)>;
    // Asked before each removal; true ends the clearing.
    using ClearStop = std::function<bool()>;

    // Removes everything in the folder but the mark; sub-folders are cleared through their
    // own descriptors and a link is removed, never followed. False with errno of the first
    // removal that failed, or ECANCELED when stop asked to end (the mark stays).
    bool clear(const ClearProgress& progress = {}, const ClearStop& stop = {}) const;
    // Writes the mark unless a valid one is there; false with errno.
    bool mark() const;
    // Whether the folder and the one it was opened as are the same.
    bool same_as(const OutputDir& other) const;

private:
    int fd_ = -1;
};

}  // namespace platform
