// What the files of the private temporary folders share: the registry that an ending signal
// reads (tempregistry.cpp), the folders made into it (tempfile.cpp), and the removal of
// dead processes' folders (deadtemps.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>

namespace platform::inner {

// A thread, told without a system call (a page's file is noted by it); never 0.
using Thread = unsigned long;

// One private folder per temporary folder the process used (tests change TMPDIR); the
// handler of a signal reads the slots, so they are fixed and their fields atomic. parent_fd
// and name are set before the folder is made, fd once it is.
struct FolderSlot {
    std::atomic<pid_t> owner{0};  // a child that was forked owns none of it
    std::atomic<Thread> maker{0};
    std::atomic<int> fd{-1};
    std::atomic<int> parent_fd{-1};
    char name[32] = {};
    std::string parent;  // under temp_folders_lock only
};
constexpr int folder_slots = 32;
extern FolderSlot temp_folders[folder_slots];
extern std::mutex temp_folders_lock;

// Set once the process ends at once: from then on nothing is made, so that the clean-up that
// looked at the slots has seen every file.
extern std::atomic<bool> temp_ending;

// The thread, asked of the system once per thread: each page a run writes notes its
// temporary name. A forked child asks anew.
Thread noting_thread();

// Whether a slot's descriptors may be given up by the thread that holds maker: marked as
// being changed first, then the end looked at, so that either the end waits for the change
// or the change sees the end and leaves every descriptor it may be using open (the process
// goes with them).
bool may_give_up(std::atomic<Thread>& maker);

// Empties the private folder of fd and removes its name in parent, when that name is still
// the folder. Async-signal-safe.
void remove_private_folder(int parent, const char* name, int fd);

// Looks up the pause of a test program (ql_test_end_pause) once, where a lookup may be made:
// the clean-up that an ending signal runs only calls what was found.
void find_end_pause();

// The folder that holds the private folders: parent_path, or /tmp, without a trailing slash.
std::string normal_parent(const std::string& parent_path);

inline bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform::inner
