#include "platform/process.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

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

std::size_t cache_descriptors(std::size_t wanted) {
    // The two caches (walked folders, kept output folders) share what a run leaves over.
    static const std::size_t share = [] {
        const std::size_t limit = descriptor_limit();
        return limit <= run_descriptors ? std::size_t{0} : (limit - run_descriptors) / 4;
    }();
    return std::min(wanted, share);
}

}  // namespace platform
