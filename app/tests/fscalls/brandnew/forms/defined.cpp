#include <sys/stat.h>

// A definition of our own in the C library's place: every caller in the program gets it.
extern "C" int lstat(const char* name, struct stat* st) noexcept { (void)name; (void)st; return -1; }  // want: definition of lstat
