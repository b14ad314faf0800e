// exempt: never installed
#include <fcntl.h>
#include <unistd.h>

// A library that nothing links.
int orphan_unlink(const char* name) { return ::unlinkat(AT_FDCWD, name, 0); }
