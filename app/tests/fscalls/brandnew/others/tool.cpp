// exempt: never installed
#include <cstdio>

// A program neither installed nor run by the build: never shipped.
int main(int argc, char** argv) { return argc > 1 ? std::rename(argv[1], "x") : 0; }
