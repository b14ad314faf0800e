#include <cstdio>

int form_remove(const char* p) { return remove(p); }  // want: remove
