// A platform header with an inline call by name: its caller's object refers to unlink.
#pragma once
#include <unistd.h>

namespace plat {
inline int remove_now(const char* name) { return ::unlink(name); }
}  // namespace plat
