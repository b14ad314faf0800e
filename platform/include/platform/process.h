// Facts about the running process that the platform does not give portably.
#pragma once

#include <string>

namespace platform {

// Folder of the running executable (from /proc/self/exe, never argv[0]); "" when unknown.
std::string program_dir();

// Folder of the shared object that holds `address` (from the dynamic loader); "" when unknown.
std::string module_dir_of(const void* address);

}  // namespace platform
