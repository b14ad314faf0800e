// Making a folder below one that is held: its mode set through the made folder itself, so
// that neither the mask nor an inherited ACL, nor a swap of its name, decides it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "inner.h"
#include "platform/filewriter.h"
#include "platform/walk.h"

namespace platform {

bool inner::make_beneath(int dir, const std::string& name, const std::string& base, mode_t mode) {
    mode &= private_folder_mode();
    if (::mkdirat(dir, name.c_str(), mode) != 0)
        return false;
    const int fd = beneath(dir, {name}, O_PATH | O_DIRECTORY, 0, base);
    if (fd < 0)
        return false;
    // A folder reached by O_PATH takes its mode through its name in /proc, which never
    // follows a link: the owner may have no read right to it under the mask.
    const bool ok = ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode) == 0 ||
                    ::fchmodat(dir, name.c_str(), mode, 0) == 0;
    close_keeping_errno(fd);
    return ok;
}

bool inner::make_or_found(int dir, const std::string& name, const std::string& base, mode_t mode) {
    return make_beneath(dir, name, base.empty() ? name : base, mode) || errno == EEXIST;
}

bool make_private_folder(int dir, const std::string& name, const std::string& base) {
    return inner::make_or_found(dir, name, base, private_folder_mode());
}

bool make_folder_in(int dir, const std::string& name, mode_t mode) {
    return inner::make_beneath(dir, name, name, mode);
}

mode_t private_folder_mode() { return S_IRWXU | masked_mode(0755); }

}  // namespace platform
