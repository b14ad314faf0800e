// Precompiled for the forms' library, and included by no source of it: its call is made in
// the object of the source that calls its function, which is checked like any other.
#pragma once
#include <sys/stat.h>

inline int form_precompiled_node(const char* n) { return ::mknod(n, S_IFIFO | 0600, 0); }
