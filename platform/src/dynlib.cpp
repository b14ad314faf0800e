#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

void* dynlib_open(const std::string& path, std::string* error) {
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* why = dlerror();
        *error = why ? why : "unknown error";
    }
    return handle;
}

void* dynlib_symbol(void* handle, const char* name) {
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

bool dynlib_close(void* handle) { return handle && dlclose(handle) == 0; }

bool dynlib_is_loaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

}  // namespace platform
