#include <fcntl.h>

int form_openat(const char* name) { return openat(-100, name, O_RDONLY); }  // want: openat
