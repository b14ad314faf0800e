// A header of another ending, with an inline call by name.
#pragma once
#include <sys/stat.h>

inline int exists_hh(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0;
}
