#include <dlfcn.h>

// The function looked up by its name at run time.
int form_dlsym(const char* name) {
    auto gone = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "unlink"));  // want: dlsym
    return gone(name);
}
