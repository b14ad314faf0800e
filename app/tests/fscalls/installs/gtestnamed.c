/* found in: (build)/installs/qtlike/libgtestfs.a */
#include <unistd.h>

/* An archive of the tree reached through a link outside the tree named like GoogleTest's
   (libgtest_fs.a): the file it really is lies in the tree. */
int gtestnamed_remove(const char* name) { return unlink(name); } /* want: unlink */
