#include <cstdio>

int form_rename(const char* a, const char* b) { return rename(a, b); }  // want: rename
