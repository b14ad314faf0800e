// The kernel's mount table, read where statx gives no mount id: the only place a bind mount
// of the same file system below a folder shows.
#include <limits.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

#include "outputinner.h"

namespace platform {

namespace {

bool octal(const std::string& s, std::size_t at) {
    for (std::size_t i = at; i < at + 3; ++i)
        if (s[i] < '0' || s[i] > '7')
            return false;
    return true;
}

}  // namespace

bool inner::mount_table_below(int fd, std::string& below) {
    char buf[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    std::string top(buf, static_cast<std::size_t>(n));
    if (top != "/")
        top += '/';
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        std::string point;  // octal escapes: \040 for a space
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() && octal(field, i + 1)) {
                point += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                           (field[i + 3] - '0'));
                i += 3;
            } else {
                point += field[i];
            }
        }
        if (point.size() > top.size() && point.compare(0, top.size(), top) == 0) {
            below = point.substr(top.size());
            return true;
        }
    }
    return false;
}

}  // namespace platform
