/* found in: (build)/installs/kit/madekit */
#include <unistd.h>

/* A program a command of the build compiles into a folder that is installed whole: no
   target of the build graph links it, yet it ships. */
int main(int argc, char** argv) { return argc > 1 ? unlink(argv[1]) : 0; } /* want: unlink */
