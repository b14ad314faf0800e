// What must pass: members and functions of our own named as the C library's, text that
// names a call, a QString named path, paths as text, a stream on a descriptor, and every
// file reached through platform/.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QString>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/files.h"

namespace {
class Stream {
public:
    int open(const std::string& name) { return static_cast<int>(name.size()); }
    bool remove(const std::string& key) { return key.empty(); }
    void unlink() {}
    int stat() const { return 0; }
};
// A function of this file that only shares the name.
int access(const std::string& what) { return static_cast<int>(what.size()); }
}  // namespace

namespace ql {
int open(const char* name, int flags) { return name[0] + flags; }
}  // namespace ql

int stat_count = 0;

int lookalikes(const std::string& name, int fd) {
    Stream s;
    s.open(name);
    s.remove(name);
    s.unlink();
    std::vector<int> v{1, 2, 3};
    v.erase(std::remove(v.begin(), v.end(), 2), v.end());
    std::list<int> l{1, 2};
    l.remove(1);
    const QString path = QString::fromStdString(name);
    const QString joined = QDir(path).filePath("x") + QDir::cleanPath(path) + QDir(path).dirName();
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly))
        file.close();
    std::ofstream out;
    plat::open_stream(out, plat::open_at(name, 0));
    std::ofstream moved(std::move(out));
    std::filesystem::path p(name);
    const std::filesystem::path rel = (p / "a").lexically_relative("/b");
    const auto now = std::filesystem::file_time_type::clock::now();
    struct stat st;
    ::fstat(fd, &st);
    if (FILE* f = ::fdopen(::dup(fd), "r"))
        ::fclose(f);
    const char* text = "::unlink(name) and open(name) and std::ofstream f(path)";
    return ql::open(text, 0) + access(name) + static_cast<int>(joined.size()) +
           static_cast<int>(rel.native().size()) + static_cast<int>(now.time_since_epoch().count() & 1) +
           plat::remove_file(name) + stat_count + s.stat();
}

// Methods taken by their number only to be counted, and a connection that names its slot, a
// setter of plain text.
int bynumber_lookalikes(QLineEdit* from, QLineEdit* to) {
    int valid = 0;
    for (int i = 0; i < to->metaObject()->methodCount(); ++i)
        valid += to->metaObject()->method(i).isValid() ? 1 : 0;
    QObject::connect(from, &QLineEdit::textChanged, to, &QLineEdit::setText);
    return valid;
}
