#include "platform/filewriter.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

const char* const full_device = "/dev/full";

}  // namespace

bool write_fault(const std::string& path) {
    const char* spec = std::getenv("QL_TEST_WRITE_FAULT");
    if (!spec || !*spec)
        return false;
    const std::string list(spec);
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(at, end - at);
        while (entry.size() > 1 && entry.back() == '/')
            entry.pop_back();
        if (!entry.empty() && path.compare(0, entry.size(), entry) == 0 &&
            (path.size() == entry.size() || path[entry.size()] == '/' || entry == "/"))
            return true;
        at = end + 1;
    }
    return false;
}

int make_temp_beside(const std::string& path, const struct stat* like, std::string& temp) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    temp = dir + "~ql" + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return -1;
    if (::fchmod(fd, like ? (like->st_mode & 07777) : new_file_mode()) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

std::string write_path(const std::string& path) {
    return write_fault(path) ? std::string(full_device) : path;
}

bool FileWriter::open(std::ofstream& out, const std::string& path, std::ios::openmode mode) {
    abandon();
    std::string temp;
    const int fd = make_temp_beside(path, nullptr, temp);
    if (fd < 0)
        return false;
    ::close(fd);
    path_ = path;
    temp_ = temp;
    const std::string target = write_fault(path) ? std::string(full_device) : temp;
    const std::ios::openmode m = (mode | std::ios::out) & ~std::ios::app & ~std::ios::ate;
    // The new file is empty: opened without truncating it, since ext4 starts writing a file
    // that was truncated to nothing back to the disk as soon as it is closed.
    out.open(target, (m | std::ios::in) & ~std::ios::trunc);
    if (!out.is_open())
        out.open(target, m | std::ios::trunc);
    if (!out.is_open()) {
        abandon();
        return false;
    }
    return true;
}

bool FileWriter::commit(std::ofstream& out) {
    if (!active())
        return false;
    bool ok = out.is_open() && !out.fail();
    if (out.is_open()) {
        out.close();
        ok = ok && !out.fail();
    }
    if (ok && std::rename(temp_.c_str(), path_.c_str()) == 0) {
        temp_.clear();
        return true;
    }
    abandon();
    ::unlink(path_.c_str());
    return false;
}

void FileWriter::abandon() {
    if (!temp_.empty())
        std::remove(temp_.c_str());
    temp_.clear();
}

}  // namespace platform
