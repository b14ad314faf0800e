// An included part with a call by name.
#include <sys/stat.h>

inline int make_inl(const char* name) { return ::mkdir(name, 0700); }
