#include "plat/files.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

namespace plat {
int remove_file(const std::string& path) { return ::unlink(path.c_str()); }
int open_at(const std::string& path, int flags) {
    std::ofstream log("/dev/null");
    return ::openat(AT_FDCWD, path.c_str(), flags | O_CLOEXEC);
}
// A Qt file made on a name for the caller to open: platform/ hands out no such object.
void name_file(QFile& f, const QString& path) { f.setFileName(path); }  // want: QFile::setFileName
bool open_stream(std::ofstream& out, int fd) {
    __gnu_cxx::stdio_filebuf<char> buf(fd, std::ios::out);
    out.rdbuf()->swap(buf);
    return out.is_open();
}
}  // namespace plat
