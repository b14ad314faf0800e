// Linked by the test program and the shipped one: checked.
#include <sys/stat.h>

int helper_mkdir(const char* name) { return ::mkdir(name, 0700); }  // want: mkdir
