#include "platform/dynlib.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/guardedfolder.h"
#include "platform/linktrust.h"
#include "platform/process.h"

namespace platform {

namespace {

void say(std::string* error, const std::string& why) {
    if (error)
        *error = why;
}

// Whether path names a library in the program's folder or its modules folder, reached by a
// guarded walk: every folder on the way is the user's or root's and nobody else may change
// it, and the library is a regular file of theirs, so that the loader, given the same name
// after, maps this very file. Anything else (a bare name the loader would look up, the
// program itself by "", a library elsewhere) is refused with the reason in *error.
bool own_module(const std::string& path, std::string* error) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size()) {
        say(error, "not an absolute name of a library: '" + path + "'");
        errno = EINVAL;
        return false;
    }
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string program = program_dir();
    if (program.empty() || (folder != program && folder != program + "/modules")) {
        say(error, "'" + path + "' is no module of the program (in " + program + ")");
        errno = EPERM;
        return false;
    }
    GuardStop why;
    const int dir = open_guarded_folder(folder, why);
    if (dir < 0) {
        const int err = errno;
        say(error, "'" + why.at + "' cannot be trusted: " +
                       (why.why == GuardStop::Why::untold ? untold_owners_text()
                                                          : std::string(std::strerror(err))));
        errno = err;
        return false;
    }
    struct stat st {};
    const int found = ::fstatat(dir, path.c_str() + slash + 1, &st, AT_SYMLINK_NOFOLLOW);
    const int err = errno;
    ::close(dir);
    if (found != 0) {
        say(error, "'" + path + "': " + std::strerror(err));
        errno = err;
        return false;
    }
    if (!S_ISREG(st.st_mode) || !trusted_owner(st.st_uid)) {
        say(error, "'" + path + "' is no regular file of the user's or root's" +
                       (owner_of(st.st_uid) == Owner::untold ? ": " + untold_owners_text()
                                                             : std::string()));
        errno = EPERM;
        return false;
    }
    return true;
}

}  // namespace

void* dynlib_open(const std::string& path, std::string* error) {
    if (!own_module(path, error))
        return nullptr;
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        say(error, why ? why : "unknown error");
    }
    return handle;
}

// Only what the library itself defines: dlsym would also answer from the libraries it
// depends on (the C library among them), which would make any function reachable by name.
void* dynlib_symbol(void* handle, const char* name) {
    if (!handle || !name)
        return nullptr;
    link_map* library = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library)
        return nullptr;
    void* address = dlsym(handle, name);
    if (!address)
        return nullptr;
    Dl_info info{};
    link_map* holder = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) ||
        holder != library)
        return nullptr;
    return address;
}

bool dynlib_close(void* handle) { return handle && dlclose(handle) == 0; }

bool dynlib_is_loaded(const std::string& path) {
    if (!own_module(path, nullptr))
        return false;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

}  // namespace platform
