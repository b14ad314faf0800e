// Facts about the running process that the platform does not give portably.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Folder of the running executable (from /proc/self/exe, never argv[0]); "" when unknown.
std::string program_dir();

// Folder of the shared object that holds `address` (from the dynamic loader); "" when unknown.
std::string module_dir_of(const void* address);

// The descriptors a run needs free at its start, beside those already open: the logs, the
// files and folders of one output, the walks; with fewer a run fails part-way. With only the
// standard streams open, a limit (ulimit -n) of 40. Counted with the folders the walks keep
// open given back.
constexpr std::size_t run_descriptors = 37;

// The soft limit of open descriptors (ulimit -n); SIZE_MAX where there is none.
std::size_t descriptor_limit();

// The descriptors the process may still open: the numbers below the limit that no open
// descriptor takes (those it was started with among them); SIZE_MAX where there is no limit.
std::size_t free_descriptors();

// The soft limit of a file's size (ulimit -f) in bytes; UINTMAX_MAX where there is none.
std::uintmax_t file_size_limit();

// How many of wanted descriptors a cache may hold open: an even share of what is free above
// what a run needs, read once.
std::size_t cache_descriptors(std::size_t wanted);

}  // namespace platform
