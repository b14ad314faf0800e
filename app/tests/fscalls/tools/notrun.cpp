// exempt: never installed
#include <cstdio>

int main(int argc, char** argv) {
    FILE* f = argc > 1 ? std::fopen(argv[1], "r") : nullptr;
    return f ? 0 : 1;
}
