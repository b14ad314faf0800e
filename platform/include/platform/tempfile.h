// Temporary files of a run. A named one is locked (flock) for as long as the run needs it, so
// that a later run tells a dead run's leftover from a live run's file by the lock alone: a
// process id says nothing about a run in another PID namespace or on another host that
// shares the temporary folder.
#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

#include "platform/guardedfolder.h"

namespace platform {

// Removes a file made by make_private_temp (below a private folder through its descriptor).
// False when it could not be removed.
bool remove_temp_file(const std::string& path);

// The process's private folder of temporary files below parent: made on first use
// ("~ql<pid>-XXXXXX", mode 0700, locked while the process lives) in parent as
// open_guarded_folder reaches it, and held by its descriptor from then on: every path below it
// reaches its file through that descriptor (heldfolder.h), never by name. A parent that
// another user than the running user or root could change is refused (EPERM). Answers the
// folder's path; "" with errno set when none can be made. remove_temp_files_now removes it at
// the latest.
std::string private_temp_folder(const std::string& parent);

// Makes a new empty file "<prefix>XXXXXX<suffix>" in the private folder below parent,
// through the folder's descriptor; answers its path, "" with errno set.
std::string make_private_temp(const std::string& parent, const std::string& prefix,
                              const std::string& suffix);

// What remove_dead_temps does with an entry of the temporary folder, by its name.
enum class DeadEntry {
    keep,
    file,    // a file of an earlier version's run that has ended
    folder,  // the private folder of a process that has ended
};

// Removes, in parent as private_temp_folder reaches it, what pick takes for the leftovers of
// ended runs: a file when it is a regular file of this user whose lock can be taken at once,
// a folder when it is this user's, private, and its lock can be taken at once (its files go
// with it; a link in it is removed, never followed). Answers how many went.
int remove_dead_temps(const std::string& parent,
                      const std::function<DeadEntry(const std::string&)>& pick);

// Why the temporary folder cannot serve a run; the words for the user are the caller's.
struct TempFolderStop {
    enum class What {
        none,          // it can
        unreachable,   // the guarded walk stopped (guard tells where and why)
        not_writable,  // the user may not make files there (error: the system's reason)
        in_output,     // it lies in the output folder, which the analysis clears
        no_file,       // no file could be made and written there (error: a full disk ...)
        mask,          // the file-creation mask (mask) takes the owner's right to read or
                       // write: wherever the folder is, no file could be made that the run
                       // can write and read back
    };
    What what = What::none;
    GuardStop guard;
    bool itself = true;  // the walk stopped at the folder named, not on its way
    int error = 0;
    mode_t mask = 0;
};

// The room a run's temporary files take at least: a temporary folder with less free is
// refused at the start, before the output folder is cleared.
constexpr long temp_room = 32 * 1024;

// Whether the temporary folder tmp can serve a run that clears out_dir: the file-creation
// mask takes the owner's right to read or write (looked at first, before anything is made),
// it is missing or no folder, it cannot be reached, another user than the running user or
// root could change it or a folder or link on its way, it may not be written, or it lies in
// out_dir. Where out_dir is given, the private folder is made here and a first file made in
// it, temp_room reserved.
TempFolderStop check_temp_folder(const std::string& tmp, const std::string& out_dir);

// A temporary file in a folder (a new output file under its temporary name) that
// remove_temp_files_now removes as well, noted by its folder's descriptor and its name before
// it is made: make it, then say temp_name_made; forget_temp_name once it is renamed or
// removed. -1 with errno ECANCELED when the process is ending at once (make nothing then),
// EMFILE when every slot is taken. forget_temp_name answers false when the process is
// ending at once: the clean-up may be using dirfd, which must then stay open.
int note_temp_name(int dirfd, const std::string& name);
void temp_name_made(int slot);
bool forget_temp_name(int slot);

// Whether remove_temp_files_now has begun: the process is ending at once, and what it took
// (a temporary file about to replace another) is gone for good.
bool ending_at_once();

// Removes every file of the private folders, the folders, and the noted temporary files,
// after a making of another thread still going on has ended; nothing is made after it.
// Async-signal-safe: for a signal that ends the process at once, and for its normal end.
void remove_temp_files_now();

// Opens a file without a name in the private folder below parent for reading and writing
// (O_TMPFILE, else a named file removed at once); -1 with errno set when none can be made.
int open_unnamed_temp(const std::string& parent);

}  // namespace platform
