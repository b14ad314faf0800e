#include <stdio.h>

/* A C source. */
int form_c(const char* name) {
    FILE* f = fopen(name, "r"); /* want: fopen */
    return f ? fclose(f) : -1;
}
