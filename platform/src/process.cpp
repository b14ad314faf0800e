#include "platform/process.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {
std::string dir_of(const std::string& path) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos)
        return "";
    return pos == 0 ? "/" : path.substr(0, pos);
}
}  // namespace

std::string program_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    return dir_of(std::string(buf, static_cast<size_t>(n)));
}

std::string module_dir_of(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return "";
    char buf[PATH_MAX];
    if (!realpath(info.dli_fname, buf))
        return dir_of(info.dli_fname);
    return dir_of(buf);
}

std::size_t descriptor_limit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY ||
        lim.rlim_cur > SIZE_MAX)
        return SIZE_MAX;
    return static_cast<std::size_t>(lim.rlim_cur);
}

std::uintmax_t file_size_limit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return UINTMAX_MAX;
    return static_cast<std::uintmax_t>(lim.rlim_cur);
}

std::size_t free_descriptors() {
    const std::size_t limit = descriptor_limit();
    if (limit == SIZE_MAX)
        return SIZE_MAX;
    // An open descriptor above the limit (the limit lowered after it was opened) takes no
    // number the process could still use.
    std::size_t open = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const unsigned long fd = std::strtoul(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0' && static_cast<long>(fd) != own && fd < limit)
                ++open;
        }
        ::closedir(d);
    } else if (errno == EMFILE || errno == ENFILE) {
        return 0;
    } else {
        // Without /proc: every number below the limit asked.
        const std::size_t most = std::min<std::size_t>(limit, std::size_t{1} << 20);
        for (std::size_t fd = 0; fd < most; ++fd)
            if (::fcntl(static_cast<int>(fd), F_GETFD) != -1)
                ++open;
    }
    return open >= limit ? 0 : limit - open;
}

std::size_t cache_descriptors(std::size_t wanted) {
    // The two caches (walked folders, kept output folders) share what a run leaves over.
    static const std::size_t share = [] {
        const std::size_t free = free_descriptors();
        return free == SIZE_MAX      ? SIZE_MAX / 4
               : free <= run_descriptors ? std::size_t{0}
                                         : (free - run_descriptors) / 4;
    }();
    return std::min(wanted, share);
}

}  // namespace platform
