// Every form the check must find: each line names what it is found as.
namespace fs = std::filesystem;
namespace stdfs = std::filesystem;
void forbidden(const std::string& path, const char* name) {
    int fd = ::open(path.c_str(), O_RDONLY);  // want: open
    fd = open(name, O_RDONLY);  // want: open
    fd = openat(AT_FDCWD, name, O_RDONLY);  // want: openat
    FILE* f = std::fopen(name, "r");  // want: fopen
    f = fopen(name, "w");  // want: fopen
    f = freopen(name, "r", stdin);  // want: freopen
    std::ifstream in(path);  // want: std::fstream(name)
    std::ofstream out{path, std::ios::app};  // want: std::fstream(name)
    auto* log = new std::ofstream(path);  // want: std::fstream(name)
    std::fstream both(path, std::ios::in | std::ios::out);  // want: std::fstream(name)
    std::ofstream later;
    later.open(path);  // want: std::fstream::open
    std::ifstream* p = &in;
    p->open(path);  // want: std::fstream::open
    this->std::ofstream::open(path);  // want: std::fstream::open
    ::rename(name, "b");  // want: rename
    std::rename(name, "b");  // want: rename
    ::unlink(name);  // want: unlink
    unlink(path.c_str());  // want: unlink
    std::remove(name);  // want: remove
    remove(path.c_str());  // want: remove
    ::mkdir(name, 0700);  // want: mkdir
    mkdir(name, 0700);  // want: mkdir
    ::rmdir(name);  // want: rmdir
    ::chmod(name, 0600);  // want: chmod
    ::chown(name, 0, 0);  // want: chown
    ::truncate(name, 0);  // want: truncate
    struct stat st;
    if (::stat(name, &st) == 0 || stat(name, &st) == 0)  // want: stat
        ::lstat(name, &st);  // want: lstat
    ::access(name, R_OK);  // want: access
    fs::remove(path);  // want: std::filesystem
    std::filesystem::create_directories(path);  // want: std::filesystem
    stdfs::exists(path);  // want: std::filesystem
    for (const auto& e : fs::directory_iterator(path))  // want: std::filesystem
        (void)e;
    DIR* d = ::opendir(name);  // want: opendir
    char buf[PATH_MAX];
    ::realpath(name, buf);  // want: realpath
    ::symlink(name, "b");  // want: symlink
    ::link(name, "b");  // want: link
    ::readlink(name, buf, sizeof buf);  // want: readlink
    char templ[] = "/tmp/xXXXXXX";
    ::mkstemp(templ);  // want: mkstemp
    ::dlopen(name, RTLD_NOW);  // want: dlopen
    ::fstatat(AT_FDCWD, name, &st, 0);  // want: fstatat
    ::unlinkat(AT_FDCWD, name, 0);  // want: unlinkat
    QFile file(QString::fromStdString(path));  // want: QFile
    QFile::remove(QString::fromStdString(path));  // want: QFile
    QSaveFile save(QString::fromStdString(path));  // want: QSaveFile
    QFileInfo(QString::fromStdString(path)).isFile();  // want: QFileInfo
    QDir dir(QString::fromStdString(path));
    dir.mkpath("a");  // want: QDir
    dir.removeRecursively();  // want: QDir
    QDir().mkdir(QString::fromStdString(path));  // want: QDir
    QTemporaryFile temp;  // want: QTemporaryFile
}
using namespace std::filesystem;  // want: std::filesystem
