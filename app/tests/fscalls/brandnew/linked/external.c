/* found in: (build)/brandnew/external.o */
#include <unistd.h>

/* An object file made apart from the build and named as a source of the program. */
int external_remove(const char* name) { return unlink(name); } /* want: unlink */
