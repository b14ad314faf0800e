/*
 * Thin wrappers over Unix file calls; a failed unlink or openat comes back as -1, not as an
 * exception.
 */
#include "plat/files.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

namespace plat {
int remove_file(const std::string& path) { return ::unlink(path.c_str()); }
int open_at(const std::string& path, int flags) {
    QFile probe(QString::fromStdString(path));
    (void)probe;
    std::ofstream log("/dev/null");
    // Relative paths resolve against the working directory; O_CLOEXEC closes the descriptor on
    // exec, whatever flags the caller passes.
    return ::openat(AT_FDCWD, path.c_str(), flags | O_CLOEXEC);
}
bool open_stream(std::ofstream& out, int fd) {
    __gnu_cxx::stdio_filebuf<char> buf(fd, std::ios::out);
    out.rdbuf()->swap(buf);
    return out.is_open();
}
}  // namespace plat
