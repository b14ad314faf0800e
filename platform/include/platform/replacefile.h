// Replacing a file's contents so that a failed write never leaves it half written.
#pragma once

#include <string>

#include "platform/filewriter.h"

namespace platform {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`; a link is
// written through or replaced as `links` says (Links::write_through for the user's own files
// only), and an existing file keeps its permissions. False, with the file unchanged and errno
// saying why, when anything fails (a folder, no write permission, a full disk). With
// written given, it tells a failure that came after the new file took its place (its folder
// could not be synced) from one that left the old file.
bool replace_file(const std::string& path, const std::string& bytes, Links links,
                  bool* written = nullptr);

}  // namespace platform
