// Temporary files of a run. A named one is locked (flock) for as long as the run needs it, so
// that a later run tells a dead run's leftover from a live run's file by the lock alone: a
// process id says nothing about a run in another PID namespace or on another host that
// shares the temporary folder.
#pragma once

#include <string>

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

// Opens a file without a name in folder for reading and writing (O_TMPFILE, else a named
// file removed at once); -1 with errno set when none can be made.
int open_unnamed_temp(const std::string& folder);

}  // namespace platform
