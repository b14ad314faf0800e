#include <fcntl.h>
#include <sys/stat.h>

// In a shared library the program links.
int shared_stat(const char* name) {
    struct stat st;
    return ::fstatat(AT_FDCWD, name, &st, 0);  // want: fstatat
}
