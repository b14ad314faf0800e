// exempt: never installed
#include <dlfcn.h>

// A module that nothing links.
void* module_load(const char* name) { return ::dlopen(name, RTLD_NOW); }
