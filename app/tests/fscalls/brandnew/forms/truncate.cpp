#include <unistd.h>

int form_truncate(const char* n) { return truncate(n, 0); }  // want: truncate
