// Stand-in for the platform's library loader: shared objects opened by path.
#pragma once

#include <string>

namespace platform {

// Opens the shared object at path (symbols resolved at once, kept local); null on failure,
// with the reason in *error when error is given. Only the program's own modules: an absolute
// name in the program's folder or its modules folder, each folder on the way guarded as
// open_guarded_folder does and the file a regular one of the user's or root's.
void* dynlib_open(const std::string& path, std::string* error = nullptr);
// The address of an entry the library itself exports, or null (never one of the libraries
// it depends on).
void* dynlib_symbol(void* handle, const char* name);
// Drops one reference to the library; it is unloaded with the last one.
bool dynlib_close(void* handle);
// True when a library is currently loaded from path, a name dynlib_open takes (it is not
// loaded by asking).
bool dynlib_is_loaded(const std::string& path);

}  // namespace platform
