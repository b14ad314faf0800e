/* found in: (build)/brandnew/commanded.o */
#include <unistd.h>

/* An object file made by a command of the build, not by a compile the check knows. */
int commanded_remove(const char* name) { return unlink(name); } /* want: unlink */
