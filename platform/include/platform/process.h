// Facts about the running process that the platform does not give portably.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Folder of the running executable (from /proc/self/exe, never argv[0]); "" when unknown.
std::string program_dir();

// Folder of the shared object that holds `address` (from the dynamic loader); "" when unknown.
std::string module_dir_of(const void* address);

// The descriptors a run needs at least, open at once: the program's own, the logs, the
// files and folders of one output, the walks; below that a run fails part-way.
constexpr std::size_t run_descriptors = 40;

// The soft limit of open descriptors (ulimit -n); SIZE_MAX where there is none.
std::size_t descriptor_limit();

// How many of wanted descriptors a cache may hold open: an even share of what the limit
// leaves above what a run needs, read once.
std::size_t cache_descriptors(std::size_t wanted);

}  // namespace platform
