// A program in tests/ that links no test framework: checked, whatever its folder.
#include <unistd.h>

int main(int argc, char** argv) { return argc > 1 ? ::unlink(argv[1]) : 0; }  // want: unlink
