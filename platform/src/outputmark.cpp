// The mark that tells a folder the program may clear: the program's text and nothing more,
// read back whatever the mask under which it was written. And the mark of the folders that
// keep an earlier manual, bound to the folder and to the output folder it lies in.
#include "platform/outputdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "outputinner.h"
#include "platform/filewriter.h"
#include "platform/linktrust.h"

namespace platform {

const char* const output_mark_name = ".quillory-output";
const char* const output_mark_text =
    "Quillory output folder: each analysis of the project deletes everything in it.\n";

const char* const earlier_aside_name = ".quillory-earlier";
const char* const earlier_moving_name = ".quillory-earlier.moving";
const char* const earlier_gone_name = ".quillory-earlier.gone";

namespace {

// A regular file of the user's that the owner may not read (made under a mask that took the
// owner's rights, umask 0777): the owner's right to read it is given back through a
// descriptor of the file itself, and it is opened for reading; -1 with errno set.
int open_unreadable_own(int dirfd, const char* name) {
    const int path = ::openat(dirfd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0)
        return -1;
    struct stat st;
    int fd = -1;
    const std::string self = "/proc/self/fd/" + std::to_string(path);
    if (::fstat(path, &st) == 0 && S_ISREG(st.st_mode) && own_file(st.st_uid) &&
        (st.st_mode & S_IRUSR) == 0 && ::chmod(self.c_str(), (st.st_mode & 07777) | S_IRUSR) == 0)
        fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    else
        errno = EACCES;
    const int err = errno;
    ::close(path);
    errno = err;
    return fd;
}

// At most want bytes and one more of the file fd, so that a longer file shows as longer.
std::string read_up_to(int fd, std::size_t want) {
    std::string text(want + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

// A folder by its inode and, where the file system keeps it, its birth time: a copy gets
// others, and so does a new folder that reuses the inode of one removed (which ext4 and
// tmpfs do at once). Not the device: its number may change from one boot to the next (btrfs,
// network file systems). Empty where fd cannot be looked at.
std::string identity(int fd) {
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0 ||
        (sx.stx_mask & STATX_INO) == 0)
        return std::string();
    std::string id = std::to_string(sx.stx_ino);
    if ((sx.stx_mask & STATX_BTIME) != 0)
        id += " born " + std::to_string(sx.stx_btime.tv_sec) + "." +
              std::to_string(sx.stx_btime.tv_nsec);
    return id;
}

std::string aside_mark_text(int folder, int top) {
    const std::string self = identity(folder), at = identity(top);
    if (self.empty() || at.empty())
        return std::string();
    return "Quillory set aside here the earlier manual of its output folder: the next run puts "
           "it back or removes it.\nfolder " +
           self + " in " + at + "\n";
}

}  // namespace

// A mark that the user wrote on under is no mark.
bool inner::valid_mark(int dirfd) {
    if (!is_regular_own(dirfd, output_mark_name))
        return false;
    int fd = ::openat(dirfd, output_mark_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = open_unreadable_own(dirfd, output_mark_name);
    if (fd < 0)
        return false;
    const std::string text = read_up_to(fd, std::strlen(output_mark_text));
    ::close(fd);
    return text == output_mark_text;
}

bool inner::marked_aside(int top, int fd) {
    struct stat self, at;
    bool ok = ::fstat(fd, &self) == 0 && ::fstat(top, &at) == 0 && S_ISDIR(self.st_mode) &&
              own_file(self.st_uid) && self.st_dev == at.st_dev &&
              is_regular_own(fd, output_mark_name);
    const std::string want = ok ? aside_mark_text(fd, top) : std::string();
    if (!want.empty()) {
        const int mark =
            ::openat(fd, output_mark_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ok = mark >= 0 && read_up_to(mark, want.size()) == want;
        if (mark >= 0)
            ::close(mark);
    }
    return ok && !want.empty();
}

bool inner::mark_aside(int top, int folder) {
    const std::string text = aside_mark_text(folder, top);
    if (text.empty())
        return false;
    const int fd = ::openat(folder, output_mark_name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

bool OutputDir::mark() const {
    if (inner::valid_mark(fd_))
        return true;
    if (::unlinkat(fd_, output_mark_name, 0) != 0 && errno != ENOENT)
        return false;
    const int fd = ::openat(fd_, output_mark_name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // As every file the run makes: the mask's mode, whatever a default ACL would grant; but
    // the next run reads it back, under whatever mask.
    if (::fchmod(fd, new_file_mode() | S_IRUSR) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    const std::size_t size = std::strlen(output_mark_text);
    const bool ok = ::write(fd, output_mark_text, size) == static_cast<ssize_t>(size);
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    errno = err;
    return ok && closed;
}

}  // namespace platform
