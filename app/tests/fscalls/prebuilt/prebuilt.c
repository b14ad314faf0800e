/* found in: (build)/prebuilt/libprebuilt.a */
#include <unistd.h>

/* A library built before and apart from the build, linked as an imported one. */
int prebuilt_remove(const char* name) { return unlink(name); } /* want: unlink */
