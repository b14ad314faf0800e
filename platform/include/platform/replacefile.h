// Replacing a file's contents so that a failed write never leaves it half written.
#pragma once

#include <string>

namespace platform {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`; the real file
// behind a link is replaced, and an existing file keeps its permissions. False, with the file
// unchanged and errno saying why, when anything fails (a folder, no write permission, a full
// disk).
bool replace_file(const std::string& path, const std::string& bytes);

}  // namespace platform
