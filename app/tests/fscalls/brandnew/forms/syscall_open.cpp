/*
 * Opens a name by system call number, without going through the C library's open; -1 means
 * failure.
 */
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

long form_syscall(const char* name) { return syscall(SYS_open, name, O_RDONLY); }  // want: syscall
