/* found in: (build)/../fscalls-outside/libgtest_made.a */
#include <unistd.h>

/* An archive a command of the build writes outside the build, named like GoogleTest. */
int madelib_remove(const char* name) { return unlink(name); } /* want: unlink */
