#include <unistd.h>

int form_access(const char* n) { return access(n, 0); }  // want: access
