// Temporary files of a run. A named one is locked (flock) for as long as the run needs it, so
// that a later run tells a dead run's leftover from a live run's file by the lock alone: a
// process id says nothing about a run in another PID namespace or on another host that
// shares the temporary folder.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// Makes a new file from templ (mkstemps: "XXXXXX" followed by suffix_len characters) and
// holds a lock on it until remove_temp_file. A file that cannot be locked for its whole
// life (no lock on that file system, or descriptors running short) is made from
// unlocked_templ instead, a name the clean-up does not take. Answers the name; "" with errno
// set when no file can be made.
std::string make_locked_temp(const std::string& templ, int suffix_len,
                             const std::string& unlocked_templ, int unlocked_suffix_len);

// Removes a file made by make_locked_temp and gives up its lock. False when it could not be
// removed (the lock goes all the same).
bool remove_temp_file(const std::string& path);

// Removes path when it is a regular file of this user whose lock can be taken at once: no
// live run holds it. A link, a folder, another user's file or a held file stays.
bool remove_if_unlocked(const std::string& path);

// The process's private folder of temporary files below parent: made on first use with
// mkdtemp ("~ql<pid>-XXXXXX", mode 0700, locked while the process lives), and reached through
// its descriptor from then on. A parent that others may write without the sticky bit is
// refused (EPERM). Answers the folder's path; "" with errno set when none can be made.
// temp_files_now removes it at the latest.
std::string private_temp_folder(const std::string& parent);

// Makes a new empty file "<prefix>XXXXXX<suffix>" in the private folder below parent,
// through the folder's descriptor; answers its path, "" with errno set.
std::string make_private_temp(const std::string& parent, const std::string& prefix,
                              const std::string& suffix);

// Removes a private folder of a process that has ended: a folder of this user's, private,
// whose lock can be taken at once. Its files go with it; a link in it is removed, never
// followed.
bool remove_dead_folder(const std::string& path);

// Whether others than the owner may write a folder of this mode without the sticky bit that
// keeps them from renaming or removing the names of others.
bool writable_by_others(mode_t mode);

// Why the temporary folder tmp cannot serve a run that clears out_dir, in words for the user
// ("" when it can): others may write it without the sticky bit, or it lies in out_dir.
std::string temp_folder_refusal(const std::string& tmp, const std::string& out_dir);

// A temporary file in another folder (a new output file under its temporary name) that
// temp_files_now removes as well: noted by its folder's descriptor and its name until it is
// renamed or removed. -1 when every slot is taken (the file is then only removed by its
// writer).
int note_temp_name(int dirfd, const std::string& name);
void forget_temp_name(int slot);

// Removes every file of the private folders, the folders, and the noted temporary files.
// Async-signal-safe: for a signal that ends the process at once, and for its normal end.
void remove_temp_files_now();

// Opens a file without a name in folder for reading and writing (O_TMPFILE, else a named
// file removed at once); -1 with errno set when none can be made.
int open_unnamed_temp(const std::string& folder);

}  // namespace platform
