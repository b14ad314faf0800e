// Stand-in for the platform's library loader: shared objects opened by path.
#pragma once

#include <string>

namespace platform {

// Opens the shared object at path (symbols resolved at once, kept local); null on failure,
// with the loader's reason in *error when error is given.
void* dynlib_open(const std::string& path, std::string* error = nullptr);
// The address of an exported entry, or null.
void* dynlib_symbol(void* handle, const char* name);
// Drops one reference to the library; it is unloaded with the last one.
bool dynlib_close(void* handle);
// True when a library is currently loaded from path (it is not loaded by asking).
bool dynlib_is_loaded(const std::string& path);

}  // namespace platform
