#include <fcntl.h>

// In an object library built into the shared one.
int objects_creat(const char* name) { return ::creat(name, 0600); }  // want: creat
