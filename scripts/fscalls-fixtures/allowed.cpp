// Look-alikes the check must pass: our own members, containers, algorithms, streams that are
// not opened by name, descriptors, text that only names a call, paths as text.
class gOutStream : public std::ofstream {
public:
    int open(const gString& file_name, int mode, int flags);
    bool remove(const gString& key);
    void link(cHandler* where);
    void unlink();
};
int gOutStream::open(const gString& file_name, int mode, int flags) { return 0; }
void allowed(std::vector<int>& v, std::list<int>& l, const std::string& path, int dirfd) {
    // With three arguments this is the algorithm that moves elements; the file call of the same
    // name takes a single path.
    v.erase(std::remove(v.begin(), v.end(), 3), v.end());
    // The same call spread over lines, so its arguments cannot be counted from the first line
    // alone.
    v.erase(std::remove(v.begin(),
                        v.end(), 4),
            v.end());
    l.remove(3);
    hash.remove(key);
    table->remove(key);
    browser_.open(address);
    writer.open(out, path, std::ios::out, platform::Links::replace);
    dir.open(path);
    out.open(path, gOutStream::overwrite, gOutStream::f_out);
    // POSIX link takes two paths and unlink takes one, so the argument counts tell these calls
    // apart.
    link(before);
    unlink();
    remove(partner);
    cConnection::remove(record);
    std::ifstream in;
    // Without a name the stream opens nothing.
    std::ofstream out_file;
    std::ofstream& alias = out_file;
    std::ofstream none{};
    platform::open_stream(out_file, platform::open_at(path, O_WRONLY), std::ios::out);
    struct stat st;
    ::fstat(fd, &st);
    ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    ::openat(dirfd, "a", O_RDONLY);
    platform::stat_at(path, st);
    platform::lstat_at(path, st);
    const char* text = "::open(name) and fopen(x) and std::ofstream f(path)";
    // The bracket in the literal must not count as an open one.
    const char c = '(';
    // The quotes separate digits and do not start a character literal.
    int million = 1'000'000;
    // ::unlink(path) in a comment, std::filesystem::remove(p) too
    /* ::mkdir(path, 0700);
       fopen(name, "r"); */
    std::filesystem::path p(path);
    // Works on the text of the path alone, without touching the file system.
    const std::filesystem::path rel = p.lexically_relative("/a");
    std::filesystem::file_time_type since;
    // A name starting with ":/" is a Qt resource, not a file on disk.
    QFile resource(":/help/index.htm");
    QFileDialog dialog(parent);
    read_yes(io, "mkdir (y/n)? ", create);
    bool open(bool for_writing = false);
    void remove();
    int stat_count = 0;
    gFileSystem::mk_dir(path);
    gFileSystem::rm_dir(path);
}
