// A program in tools/ that the build does not run: checked.
#include <cstdio>

int main(int argc, char** argv) {
    FILE* f = argc > 1 ? std::fopen(argv[1], "r") : nullptr;  // want: fopen
    return f ? 0 : 1;
}
