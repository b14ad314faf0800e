#include "platform/textfile.h"

#include <sys/types.h>

#include <cstring>

namespace platform {

namespace {

struct TextIn {
    FILE* in;
    // Bytes read while looking for the byte-order mark, still to be handed out.
    unsigned char head[3];
    size_t head_len = 0;
    size_t head_pos = 0;
    bool started = false;
};

int next_byte(TextIn& t) {
    if (t.head_pos < t.head_len)
        return t.head[t.head_pos++];
    return getc(t.in);
}

ssize_t read_text(void* cookie, char* buf, size_t size) {
    TextIn& t = *static_cast<TextIn*>(cookie);
    if (!t.started) {
        t.started = true;
        t.head_len = fread(t.head, 1, 3, t.in);
        if (t.head_len == 3 && t.head[0] == 0xEF && t.head[1] == 0xBB && t.head[2] == 0xBF)
            t.head_len = 0;
    }
    size_t n = 0;
    while (n < size) {
        int c = next_byte(t);
        if (c == EOF)
            break;
        if (c == '\r') {
            bool from_head = t.head_pos < t.head_len;
            int next = next_byte(t);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                if (from_head)
                    --t.head_pos;
                else
                    ungetc(next, t.in);
            }
        }
        buf[n++] = static_cast<char>(c);
    }
    if (n == 0 && ferror(t.in))
        return -1;
    return static_cast<ssize_t>(n);
}

int close_text(void* cookie) {
    TextIn* t = static_cast<TextIn*>(cookie);
    int rc = fclose(t->in);
    delete t;
    return rc;
}

}  // namespace

FILE* open_text_read(const char* path) {
    FILE* in = fopen(path, "rb");
    if (!in)
        return nullptr;
    auto* t = new TextIn{};
    t->in = in;
    cookie_io_functions_t io;
    std::memset(&io, 0, sizeof io);
    io.read = read_text;
    io.close = close_text;
    FILE* f = fopencookie(t, "r", io);
    if (!f) {
        fclose(in);
        delete t;
    }
    return f;
}

}  // namespace platform
