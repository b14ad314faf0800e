#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

int form_c_calls(const char* name, char* const argv[]) {
    char buf[4096];
    struct stat st;
    int n = ::realpath(name, buf) ? 1 : 0;  // want: realpath
    if (DIR* d = ::opendir(name))  // want: opendir
        n += ::closedir(d);
    n += ::rmdir(name) + ::chmod(name, 0600) + ::symlink(name, "b") + ::link(name, "c");  // want: rmdir
    n += static_cast<int>(::readlink(name, buf, sizeof buf)) + ::chdir(name);  // want: readlink
    if (FILE* f = std::freopen(name, "r", stdin))  // want: freopen
        n += std::fclose(f);
    if (FILE* t = std::tmpfile())  // want: tmpfile
        n += std::fclose(t);
    pid_t pid;
    n += ::posix_spawnp(&pid, name, nullptr, nullptr, argv, nullptr) + std::system(name);  // want: posix_spawnp
    n += ::execvp(name, argv) + ::mkfifo(name, 0600);  // want: execvp
    return n;  // want: chmod
}
// want: symlink
// want: link
// want: chdir
// want: system
// want: mkfifo
