// Run by the build and installed: checked.
#include <cstdio>

int main(int argc, char** argv) {
    FILE* f = argc > 1 ? std::fopen(argv[1], "w") : nullptr;  // want: fopen
    return f && std::fclose(f) == 0 ? 0 : 1;
}
