/* found in: (build)/installs/madepair */
#include <unistd.h>

/* The second of two programs installed by one rule, which the install script lists on lines
   of their own. */
int main(int argc, char** argv) { return argc > 1 ? unlink(argv[1]) : 0; } /* want: unlink */
