#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Reads the file in blocks and hands them out with CR LF made LF; a byte at a time through
// the locked getc cost more than the scanner that reads the result.
struct TextIn {
    FILE* in;
    char* data = nullptr;
    size_t pos = 0;
    size_t len = 0;
    bool started = false;
    // Below the size whose release makes the allocator sweep all its small free blocks.
    static constexpr size_t block = 32 * 1024;
};

// Keeps the bytes from pos on and reads more behind them; false at the end or on an error.
bool refill(TextIn& t) {
    const size_t keep = t.len - t.pos;
    if (keep && t.pos)
        std::memmove(t.data, t.data + t.pos, keep);
    t.pos = 0;
    t.len = keep;
    const size_t got = fread_unlocked(t.data + keep, 1, TextIn::block - keep, t.in);
    t.len += got;
    return got > 0;
}

ssize_t read_text(void* cookie, char* buf, size_t size) {
    TextIn& t = *static_cast<TextIn*>(cookie);
    if (!t.started) {
        t.started = true;
        refill(t);
        if (t.len >= 3 && static_cast<unsigned char>(t.data[0]) == 0xEF &&
            static_cast<unsigned char>(t.data[1]) == 0xBB &&
            static_cast<unsigned char>(t.data[2]) == 0xBF)
            t.pos = 3;
    }
    size_t n = 0;
    while (n < size) {
        if (t.pos == t.len && !refill(t))
            break;
        const size_t avail = std::min(t.len - t.pos, size - n);
        const char* from = t.data + t.pos;
        const void* cr = std::memchr(from, '\r', avail);
        const size_t plain = cr ? static_cast<size_t>(static_cast<const char*>(cr) - from) : avail;
        std::memcpy(buf + n, from, plain);
        n += plain;
        t.pos += plain;
        if (!cr)
            continue;
        // A CR: look at the byte after it, reading on when it lies beyond the block.
        if (t.pos + 1 == t.len)
            refill(t);
        if (t.pos + 1 < t.len && t.data[t.pos + 1] == '\n') {
            buf[n++] = '\n';
            t.pos += 2;
        } else {
            buf[n++] = '\r';
            t.pos += 1;
        }
    }
    if (n == 0 && ferror(t.in))
        return -1;
    return static_cast<ssize_t>(n);
}

int close_text(void* cookie) {
    TextIn* t = static_cast<TextIn*>(cookie);
    int rc = fclose(t->in);
    delete[] t->data;
    delete t;
    return rc;
}

}  // namespace

FILE* open_regular_read(const char* path) {
    // Without blocking, so that a FIFO with no writer cannot hold the open; what was opened
    // is checked, not the name, which may change in between.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = err;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f)
        close(fd);
    return f;
}

FILE* open_text_read(const char* path) {
    FILE* in = open_regular_read(path);
    if (!in)
        return nullptr;
    auto* t = new TextIn{};
    t->in = in;
    t->data = new char[TextIn::block];
    cookie_io_functions_t io;
    std::memset(&io, 0, sizeof io);
    io.read = read_text;
    io.close = close_text;
    FILE* f = fopencookie(t, "r", io);
    if (!f) {
        fclose(in);
        delete[] t->data;
        delete t;
    }
    return f;
}

}  // namespace platform
