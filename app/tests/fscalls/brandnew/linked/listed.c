/* found in: (build)/brandnew/listed.o */
#include <unistd.h>

/* An object file named among the libraries the program links. */
int listed_remove(const char* name) { return unlink(name); } /* want: unlink */
