// The file operations the rest of the system needs besides opening, reading and writing:
// each reaches its path as heldfolder.h does, through the held folder below it and never
// through a link there, and by name elsewhere. Nothing outside platform/ calls the file
// system by name.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace platform {

// access(2) of path; 0, or -1 with errno. Below the held folder a link is not followed.
int access_at(const std::string& path, int mode);

// Makes the one folder path names with mode, less the mask and no more than
// private_folder_mode allows, set by its descriptor; 0, or -1 with errno (EEXIST when
// something is there). Its parent must exist.
int make_folder(const std::string& path, mode_t mode);

// Removes the empty folder path names; 0, or -1 with errno.
int remove_folder(const std::string& path);

// Sets the permission bits of path; 0, or -1 with errno. Below the held folder a link is
// refused, never followed.
int chmod_at(const std::string& path, mode_t mode);

// Opens the folder path names for reading its entries; null with errno. Close with
// closedir.
DIR* open_folder(const std::string& path);

// Opens path for writing as fopen(path, "w") does: emptied, or made with 0666 less the mask.
// Null with errno.
std::FILE* open_file_write(const std::string& path);

// The absolute path of path with links, "." and ".." resolved, reached as open_at reaches it
// (another user's link on the way refused, EPERM); empty with errno when path does not
// exist. For comparing folders only: what is opened goes by the given path.
std::string real_path(const std::string& path);

}  // namespace platform
