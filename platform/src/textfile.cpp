#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/heldfolder.h"
#include "platform/linktrust.h"

namespace platform {

namespace {

std::atomic<bool (*)()> read_stop{nullptr};

}  // namespace

int open_regular(const char* path) {
    // Without blocking, so that a FIFO with no writer cannot hold the open; what was opened
    // is checked, not the name, which may change in between. Below the held folder the file
    // is reached through it as the writes are: no link, no mount, only the user's own file.
    const bool held = below_held_folder(path);
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // Elsewhere a link is followed only where it is the user's own or root's (walk_path).
    const int fd = open_at(path, held ? flags | O_NOFOLLOW : flags);
    if (fd < 0) {
        // A socket, or a device without its driver, cannot be opened at all (ENXIO): it is
        // no regular file, as a FIFO is.
        const int err = errno;
        struct stat st {};
        const bool special = (err == ENXIO || err == ENODEV) && stat_at(path, st) == 0 &&
                             !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        errno = special ? EINVAL : err;
        return -1;
    }
    struct stat st {};
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (st.st_size > max_read_size)
        err = EFBIG;
    else if (held && !own_file(st.st_uid)) {
        err = EPERM;
        note_refusal(err, "'" + std::string(path) + "' " +
                              (owner_of(st.st_uid) == Owner::untold
                                   ? "has an owner that cannot be told (" + untold_owners_text() + ")"
                                   : std::string("belongs to another user")));
    }
    if (!err) {
        const int fl = fcntl(fd, F_GETFL);
        if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
            err = errno;
    }
    if (err) {
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

namespace {

// A descriptor that counts what it gave: a file that says it is small can still go on.
// A failure stays: the reader that asks again hears the same reason, not an end.
struct CountedIn {
    int fd = -1;
    long long got = 0;
    int err = 0;

    ssize_t read(char* buf, size_t size) {
        if (err) {
            errno = err;
            return -1;
        }
        ssize_t n;
        do
            n = ::read(fd, buf, size);
        while (n < 0 && errno == EINTR);
        if (n > 0 && (got += n) > max_read_size)
            errno = EFBIG, n = -1;
        if (n < 0)
            err = errno;
        return n;
    }
};

ssize_t read_counted(void* cookie, char* buf, size_t size) {
    return static_cast<CountedIn*>(cookie)->read(buf, size);
}

int close_counted(void* cookie) {
    auto* in = static_cast<CountedIn*>(cookie);
    const int rc = close(in->fd);
    delete in;
    return rc;
}

// Reads the file in blocks and hands them out with CR LF made LF; a byte at a time through
// the locked getc cost more than the scanner that reads the result. The file's first line
// end tells its kind: after a lone CR (old Macintosh files) every lone CR is a line end and
// becomes LF, after an LF or a CR LF a lone CR is a character of the text.
struct TextIn {
    CountedIn in;
    char* data = nullptr;
    size_t pos = 0;
    size_t len = 0;
    bool started = false;
    LineEnds ends;
    int err = 0;  // the read that failed, told once what came before it is handed out
    // Below the size whose release makes the allocator sweep all its small free blocks.
    static constexpr size_t block = 32 * 1024;
};

// Keeps the bytes from pos on and reads more behind them; false at the end or on an error.
bool refill(TextIn& t) {
    if (t.err)
        return false;
    const size_t keep = t.len - t.pos;
    if (keep && t.pos)
        std::memmove(t.data, t.data + t.pos, keep);
    t.pos = 0;
    t.len = keep;
    const ssize_t got = t.in.read(t.data + keep, TextIn::block - keep);
    if (got < 0) {
        t.err = errno;
        return false;
    }
    t.len += static_cast<size_t>(got);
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
        if (!t.ends.decided() && std::memchr(from, '\n', plain))
            t.ends.ends_line(false);
        std::memcpy(buf + n, from, plain);
        n += plain;
        t.pos += plain;
        if (!cr)
            continue;
        // A CR: look at the byte after it, reading on when it lies beyond the block.
        if (t.pos + 1 == t.len)
            refill(t);
        const bool pair = t.pos + 1 < t.len && t.data[t.pos + 1] == '\n';
        buf[n++] = t.ends.ends_line(!pair) ? '\n' : '\r';
        t.pos += pair ? 2 : 1;
    }
    if (n == 0 && t.err) {
        errno = t.err;
        return -1;
    }
    return static_cast<ssize_t>(n);
}

int close_text(void* cookie) {
    TextIn* t = static_cast<TextIn*>(cookie);
    const int rc = close(t->in.fd);
    delete[] t->data;
    delete t;
    return rc;
}

// A stream over cookie; without one (errno kept) the cookie is closed.
FILE* cookie_stream(void* cookie, const char* mode, cookie_read_function_t* reader,
                    cookie_close_function_t* closer) {
    cookie_io_functions_t io;
    std::memset(&io, 0, sizeof io);
    io.read = reader;
    io.close = closer;
    FILE* f = fopencookie(cookie, mode, io);
    if (!f) {
        const int err = errno;
        closer(cookie);
        errno = err;
    }
    return f;
}

}  // namespace

FILE* open_regular_read(const char* path) {
    const int fd = open_regular(path);
    if (fd < 0)
        return nullptr;
    return cookie_stream(new CountedIn{fd}, "rb", read_counted, close_counted);
}

FILE* open_text_read(const char* path) {
    const int fd = open_regular(path);
    if (fd < 0)
        return nullptr;
    auto* t = new TextIn{};
    t->in.fd = fd;
    t->data = new char[TextIn::block];
    return cookie_stream(t, "r", read_text, close_text);
}

void lone_cr_line_ends(std::string& text) {
    const std::size_t first = text.find_first_of("\r\n");
    if (first == std::string::npos || text[first] == '\n' ||
        (first + 1 < text.size() && text[first + 1] == '\n'))
        return;
    for (std::size_t i = first; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            text[i] = '\n';
}

int read_regular_file(const char* path, std::string& text) {
    text.clear();
    const int fd = open_regular(path);
    if (fd < 0)
        return errno;
    const int err = read_opened_file(fd, text);
    close(fd);
    return err;
}

int read_opened_file(int fd, std::string& text) {
    text.clear();
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (st.st_size > max_read_size)
        return EFBIG;
    CountedIn in{fd};
    char buf[65536];
    int err = 0;
    for (;;) {
        if (bool (*stop)() = read_stop.load(); stop && stop()) {
            err = ECANCELED;
            break;
        }
        const ssize_t n = in.read(buf, sizeof buf);
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    if (err)
        text.clear();
    return err;
}

void set_read_stop(bool (*stop)()) { read_stop = stop; }

std::string read_error_text(int err) {
    if (std::string text = refusal_text(err); !text.empty())
        return text;
    if (err == EINVAL)
        return "not a regular file";
    return std::strerror(err);
}

}  // namespace platform
