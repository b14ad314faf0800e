#include "platform/filewriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The mask as /proc tells it, without changing it; -1 where /proc cannot tell.
int proc_umask() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return -1;
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    return found ? static_cast<int>(mask & 0777) : -1;
}

// Where /proc cannot tell, the mask is set and put back once, while the program starts and no
// other thread makes files.
mode_t read_start_umask() {
    const int mask = proc_umask();
    if (mask >= 0)
        return static_cast<mode_t>(mask);
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

const mode_t start_umask = read_start_umask();

const char* const full_device = "/dev/full";

bool sync_folder_of(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0                 ? std::string("/")
                                                         : file.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

}  // namespace

mode_t new_file_mode() {
    const int mask = proc_umask();
    return 0666 & ~(mask >= 0 ? static_cast<mode_t>(mask) : start_umask);
}

bool write_fault(const std::string& path) {
    // Looked up by name: the libraries are the same in shipped and test programs, and only a
    // test program defines it.
    using Test = bool (*)(const char*);
    static const Test test = reinterpret_cast<Test>(::dlsym(RTLD_DEFAULT, "ql_test_write_fault"));
    return test && test(path.c_str());
}

std::string write_path(const std::string& path) {
    return write_fault(path) ? std::string(full_device) : path;
}

bool FileWriter::begin(const std::string& path, Links links, WriteOptions options) {
    abandon();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string target = path;
    struct stat st;
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        if (links == Links::replace) {
            // The link's name gets a new file; what it points to is never looked at.
            exists = false;
        } else {
            if (char* real = ::realpath(path.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
            exists = ::stat(target.c_str(), &st) == 0;
        }
    }
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return false;

    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "~ql" + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    if (exists) {
        // The owner and group go first: a change of owner clears the set-id bits.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)::fchown(fd, ::geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1), st.st_gid);
    }
    if (::fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    path_ = path;
    target_ = target;
    temp_ = temp;
    fd_ = fd;
    options_ = options;
    return true;
}

bool open_replacing_link(std::ofstream& out, const std::string& path, std::ios::openmode mode) {
    if (write_fault(path)) {
        out.open(full_device, mode);
        return out.is_open();
    }
    // A link, a second name of another file or another user's file is replaced, so that
    // emptying it never empties a file elsewhere.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 &&
        (S_ISLNK(st.st_mode) ||
         (S_ISREG(st.st_mode) && (st.st_nlink > 1 || st.st_uid != ::geteuid()))) &&
        ::unlink(path.c_str()) != 0)
        return false;
    // Not blocking: a pipe planted there would wait for a reader.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    // The opened file itself, by its descriptor; by name only where /proc is missing.
    out.open("/proc/self/fd/" + std::to_string(fd), mode);
    if (!out.is_open())
        out.open(path, mode);
    ::close(fd);
    return out.is_open();
}

bool FileWriter::commit() {
    if (!active())
        return false;
    return finish(true);
}

bool FileWriter::finish(bool ok) {
    if (ok && options_.sync)
        ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        // The new name is on the disk only once its folder is.
        if (options_.sync && !sync_folder_of(target_))
            return false;
        return true;
    }
    const int err = errno;
    abandon();
    // The file this writer would have replaced; a link written through stays.
    if (!options_.keep_old)
        ::unlink(target_.c_str());
    errno = err;
    return false;
}

bool FileWriter::open(std::ofstream& out, const std::string& path, std::ios::openmode mode,
                      Links links, WriteOptions options) {
    if (!begin(path, links, options))
        return false;
    const std::string target = write_fault(path) ? std::string(full_device) : temp_;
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
    return finish(ok);
}

void FileWriter::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace platform
