/* found in: (build)/installs/qtlike/libQt6Fs.a */
#include <unistd.h>

/* An archive of the tree named like a Qt library, linked by -L and -lQt6Fs: a reviewed
   library is one from outside the tree, found by its real path, never by its name. */
int qtnamed_remove(const char* name) { return unlink(name); } /* want: unlink */
