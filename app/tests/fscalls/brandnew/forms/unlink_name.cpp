#include <unistd.h>

int form_unlink(char* name) { return unlink(name); }  // want: unlink
