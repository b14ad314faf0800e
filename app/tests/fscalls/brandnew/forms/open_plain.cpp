#include <fcntl.h>

int form_open(char* name, int fl) { return open(name, fl); }  // want: open
