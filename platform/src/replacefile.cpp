#include "platform/replacefile.h"

#include "platform/filewriter.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool replace_file(const std::string& path, const std::string& bytes, Links links,
                  bool* written) {
    if (written)
        *written = false;
    if (path.empty() || write_fault(path)) {
        errno = path.empty() ? ENOENT : ENOSPC;
        return false;
    }
    FileWriter writer;
    if (!writer.begin(path, links, WriteOptions{.sync = true, .keep_old = true}))
        return false;
    if (!write_all(writer.fd(), bytes)) {
        const int error = errno;
        writer.abandon();
        errno = error;
        return false;
    }
    const bool ok = writer.commit();
    if (written)
        *written = writer.written();
    return ok;
}

}  // namespace platform
