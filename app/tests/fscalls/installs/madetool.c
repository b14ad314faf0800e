/* found in: (build)/installs/madetool */
#include <unistd.h>

/* A program that a command of the build compiles and that is installed: no target of the
   build graph links it, yet it ships. */
int main(int argc, char** argv) { return argc > 1 ? unlink(argv[1]) : 0; } /* want: unlink */
