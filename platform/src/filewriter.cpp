#include "platform/filewriter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <ext/stdio_filebuf.h>
#include <mutex>
#include <new>

#include "inner.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/tempfile.h"

namespace platform {

namespace {

// The mask as /proc tells it, without changing it; -1 where /proc cannot tell.
int proc_umask() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return -1;
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    return found ? static_cast<int>(mask & 0777) : -1;
}

// Where /proc cannot tell, the mask is set and put back once, while the program starts and no
// other thread makes files.
mode_t read_start_umask() {
    const int mask = proc_umask();
    if (mask >= 0)
        return static_cast<mode_t>(mask);
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

const mode_t start_umask = read_start_umask();

// The mask of the run that holds its output folder: read once when the run takes the folder,
// for nothing but the program itself could change it while the run works, and the program
// never does. -1 while no run holds one: then each file reads it afresh.
std::atomic<int> run_mask{-1};

const char* const full_device = "/dev/full";

// The folder of dir, opened for reading to be synced: a folder without read permission
// cannot be.
bool sync_folder(int dir) {
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

}  // namespace

void inner::keep_mask(bool keep) { run_mask = keep ? proc_umask() : -1; }

namespace {

// What a forked child must ask again.
std::atomic<pid_t> known_pid{0};
std::atomic<bool> name_key_set{false};
std::uint64_t name_key[2];
std::atomic<std::uint64_t> name_count{0};
std::mutex name_key_lock;

void forget_in_child() {
    known_pid = 0;
    name_key_set = false;
    new (&name_key_lock) std::mutex;
}

const bool child_handler = ::pthread_atfork(nullptr, nullptr, forget_in_child) == 0;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

pid_t inner::this_pid() {
    (void)child_handler;
    pid_t pid = known_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = ::getpid();
        known_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

void inner::temp_chars(char* out) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    (void)child_handler;
    if (!name_key_set.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(name_key_lock);
        if (!name_key_set.load(std::memory_order_relaxed)) {
            std::uint64_t key[2];
            if (::getrandom(key, sizeof key, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof key)) {
                struct timespec now {};
                ::clock_gettime(CLOCK_REALTIME, &now);
                key[0] = mix(static_cast<std::uint64_t>(::getpid()) ^
                             static_cast<std::uint64_t>(now.tv_nsec) << 20);
                key[1] = mix(key[0] ^ static_cast<std::uint64_t>(now.tv_sec) ^
                             reinterpret_cast<std::uintptr_t>(&key));
            }
            name_key[0] = key[0];
            name_key[1] = key[1];
            name_key_set.store(true, std::memory_order_release);
        }
    }
    const std::uint64_t n = name_count.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t x = mix(mix(n ^ name_key[0]) + name_key[1]);
    for (int i = 0; i < 6; ++i) {
        out[i] = chars[x % (sizeof chars - 1)];
        x /= sizeof chars - 1;
    }
}

mode_t masked_mode(mode_t mode) {
    const int kept = run_mask.load(std::memory_order_relaxed);
    const int mask = kept >= 0 ? kept : proc_umask();
    return mode & ~(mask >= 0 ? static_cast<mode_t>(mask) : start_umask);
}

mode_t new_file_mode() { return masked_mode(0666); }

bool write_fault(const std::string& path) {
    // Looked up by name: the libraries are the same in shipped and test programs, and only a
    // test program defines it.
    using Test = bool (*)(const char*);
    static const Test test = reinterpret_cast<Test>(::dlsym(RTLD_DEFAULT, "ql_test_write_fault"));
    return test && test(path.c_str());
}

std::string write_path(const std::string& path) {
    return write_fault(path) ? std::string(full_device) : path;
}

namespace {

using Hold = void (*)(const char*);

Hold test_hold_function() {
    static const Hold hold = reinterpret_cast<Hold>(::dlsym(RTLD_DEFAULT, "ql_test_hold"));
    return hold;
}

}  // namespace

void test_hold(const std::string& path) {
    if (const Hold hold = test_hold_function())
        hold(path.c_str());
}

void test_hold_at(int dirfd, const std::string& name) {
    const Hold hold = test_hold_function();
    if (!hold)
        return;
    // The folder's path as the kernel knows it: the hold lists paths.
    char folder[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t n = ::readlink(link.c_str(), folder, sizeof folder - 1);
    if (n <= 0)
        return;
    hold((std::string(folder, static_cast<std::size_t>(n)) + "/" + name).c_str());
}

namespace {

bool refuse_theirs(const std::string& path, uid_t owner) {
    note_refusal(EPERM, "'" + path + "' is a file " + whose_text(owner) +
                            ", which is never written: name a file of your own");
    errno = EPERM;
    return false;
}

// Six characters for a temporary name.
std::string random_suffix() {
    std::string s(6, 'X');
    inner::temp_chars(s.data());
    return s;
}

}  // namespace

bool open_stream(std::ofstream& out, int fd, std::ios::openmode mode) {
    if (fd < 0)
        return false;
    // A file buffer over the descriptor takes the stream's place: the stream then writes,
    // flushes and closes the very file that was opened.
    __gnu_cxx::stdio_filebuf<char> buf(fd, mode);
    if (!buf.is_open()) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    if (out.is_open())
        out.close();
    out.rdbuf()->swap(buf);
    out.clear();
    return out.is_open();
}

bool FileWriter::begin(const std::string& path, Links links, WriteOptions options) {
    abandon();
    written_ = false;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // The user's own file is written through a link of the user's or root's, as the links on
    // its way are followed; another user's link is refused (EPERM), wherever it stands.
    FolderAt at;
    if (!at.open(path, false, links == Links::write_through))
        return false;
    return begin_in(at, path, links, options, true);
}

bool FileWriter::begin_in(FolderAt& at, const std::string& path, Links links,
                          WriteOptions options, bool first) {
    struct stat st;
    bool exists = ::fstatat(at.fd(), at.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const bool through = at.through();
    if (exists && S_ISLNK(st.st_mode)) {
        if (links == Links::write_through) {
            // The user's files never lie in the run's own folder: a link there was planted.
            // Elsewhere the walk followed every link it may: one left was put there since.
            errno = ELOOP;
            return false;
        }
        // The link's name gets a new file; what it points to is never looked at.
        exists = false;
    }
    // Another user's file is never replaced: the new file would be the user's (or, made by
    // root, take their owner and their mode), where they wrote it first in a shared folder.
    if (exists && !own_file(st.st_uid))
        return refuse_theirs(path, st.st_uid);
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && ::faccessat(at.fd(), at.name().c_str(), W_OK, 0) != 0)
        return false;

    std::string temp;
    int fd = -1;
    int noted = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        // A name too long for the prefix and the suffix gives its temporary file a short one.
        const std::string& base = at.name();
        temp = "~ql" + (base.size() > NAME_MAX - 10 ? std::string() : base) + "." + random_suffix();
        // Noted before it exists, so that a signal that ends the process at once removes it
        // whenever it comes.
        noted = note_temp_name(at.fd(), temp);
        if (noted < 0)
            return false;
        fd = ::openat(at.fd(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        const int err = errno;
        if (fd >= 0) {
            temp_name_made(noted);
            break;
        }
        if (!forget_temp_name(noted)) {
            at.leave_open();  // the clean-up may be using it
            errno = ECANCELED;
            return false;
        }
        // A kept folder that was removed since: the path is reached afresh, once.
        if (err == ENOENT && first) {
            errno = err;
            if (at.open_again_if_gone(path, links == Links::write_through))
                return begin_in(at, path, links, options, false);
            if (at.fd() < 0)
                return false;
        }
        errno = err;
        if (errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The group goes first: a change of group clears the set-id bits.
    if (exists && !own_group(st.st_gid))
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(at.fd(), temp.c_str(), 0);
        if (!forget_temp_name(noted))
            at.leave_open();  // the clean-up may be using it
        errno = err;
        return false;
    }
    path_ = path;
    name_ = at.name();
    temp_ = temp;
    dir_hold_ = at.share();
    dir_ = dir_hold_ ? at.fd() : at.take();
    fd_ = fd;
    stream_owns_ = false;
    noted_ = noted;
    options_ = options;
    through_link_ = through;
    test_hold(path);
    return true;
}

bool open_replacing_link(std::ofstream& out, const std::string& path, std::ios::openmode mode) {
    if (write_fault(path)) {
        out.open(full_device, mode);
        return out.is_open();
    }
    FolderAt at;
    if (!at.open(path))
        return false;
    const char* name = at.name().c_str();
    // A link or a second name of another file is replaced, so that emptying it never empties
    // a file elsewhere; another user's file is refused, never replaced nor waited on.
    struct stat st;
    const bool there = ::fstatat(at.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !S_ISLNK(st.st_mode) && !own_file(st.st_uid))
        return refuse_theirs(path, st.st_uid);
    if (there && (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) &&
        ::unlinkat(at.fd(), name, 0) != 0)
        return false;
    // As the stream would open it by name: emptied unless it is appended to or updated.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if ((mode & std::ios::trunc) || !(mode & (std::ios::in | std::ios::app)))
        flags |= O_TRUNC;
    if (mode & std::ios::app)
        flags |= O_APPEND;
    if (mode & std::ios::in)
        flags = (flags & ~O_WRONLY) | O_RDWR;
    // Not blocking: a pipe planted there would wait for a reader. A new file gets its mode
    // by its descriptor, so that neither a mask of 0 nor an inherited ACL opens it to others.
    const auto open_it = [&](int how) {
        return at.held() ? open_beneath(at.fd(), at.name(), how, 0600)
                         : ::openat(at.fd(), name, how, 0600);
    };
    // A private folder of temporary files gets no new file by path (see open_at).
    const bool may_make = !inner::in_private_folder(path);
    errno = EEXIST;
    int fd = may_make ? open_it((flags & ~O_TRUNC) | O_EXCL) : -1;
    // A kept folder removed since: the path is reached afresh.
    if (fd < 0 && errno == ENOENT && at.open_again_if_gone(path)) {
        name = at.name().c_str();
        fd = open_it((flags & ~O_TRUNC) | O_EXCL);
    } else if (fd < 0 && errno == ENOENT && at.fd() < 0) {
        return false;
    }
    const bool made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = open_it(flags & ~O_CREAT);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    // Made by another user since it was looked at; one the run made is its own, whatever
    // owner it shows.
    if (!made && !own_file(st.st_uid)) {
        ::close(fd);
        return refuse_theirs(path, st.st_uid);
    }
    if (made && ::fchmod(fd, new_file_mode()) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    return open_stream(out, fd, mode);
}

bool FileWriter::commit() {
    if (!active())
        return false;
    return finish(true);
}

void FileWriter::close_dir() {
    // An end at once may be using the folder's descriptor: it stays open then.
    const bool may_close = forget_temp_name(noted_);
    noted_ = -1;
    if (dir_hold_) {
        if (!may_close)
            dir_hold_->keep = true;
        dir_hold_.reset();
    } else if (dir_ >= 0 && may_close) {
        ::close(dir_);
    }
    dir_ = -1;
}

bool FileWriter::finish(bool ok) {
    // A stream's descriptor was synced and closed with the stream.
    if (fd_ >= 0) {
        if (ok && options_.sync)
            ok = ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
    }
    fd_ = -1;
    const bool moved = ok && ::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) == 0;
    const bool taken = ok && !moved && errno == ENOENT;
    if (moved) {
        temp_.clear();
        written_ = true;
        // The new name is on the disk only once its folder is.
        const bool synced = !options_.sync || sync_folder(dir_);
        const int err = errno;
        close_dir();
        errno = err;
        return synced;
    }
    const int err = errno;
    ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    // The file this writer would have replaced; a file behind a link was never its own. A
    // temporary file that an end at once took leaves the earlier file whole: the run was
    // stopped, not wrong.
    if (!options_.keep_old && !through_link_ && !taken && !ending_at_once())
        ::unlinkat(dir_, name_.c_str(), 0);
    close_dir();
    errno = err;
    return false;
}

bool FileWriter::open(std::ofstream& out, const std::string& path, std::ios::openmode mode,
                      Links links, WriteOptions options) {
    if (!begin(path, links, options))
        return false;
    // The new file is empty and is never truncated: ext4 starts writing a file that was
    // truncated to nothing back to the disk as soon as it is closed.
    const std::ios::openmode m =
        (mode | std::ios::out) & ~std::ios::app & ~std::ios::ate & ~std::ios::trunc & ~std::ios::in;
    // The stream writes the writer's own descriptor and closes it.
    const bool fault = write_fault(path);
    const bool opened = fault ? (out.open(full_device, m), out.is_open()) : open_stream(out, fd_, m);
    stream_owns_ = !fault;
    if (!opened) {
        const int err = errno;
        if (stream_owns_)
            fd_ = -1;  // open_stream closed it
        stream_owns_ = false;
        abandon();
        errno = err;
        return false;
    }
    return true;
}

int write_failure(int fd) {
    struct stat st;
    const char byte = 0;
    if (::fstat(fd, &st) == 0 && ::pwrite(fd, &byte, 1, st.st_size) < 0)
        return errno;
    return EIO;
}

int close_written(std::FILE* f) {
    const int failed = std::ferror(f) ? write_failure(fileno(f)) : 0;
    errno = 0;
    if (std::fclose(f) != 0 && !failed)
        return errno != 0 ? errno : EIO;
    return failed;
}

bool FileWriter::commit(std::ofstream& out) {
    if (!active())
        return false;
    if (stream_owns_) {
        // The stream's descriptor is the file's: its writes are looked at, and it is synced,
        // before the stream closes it. A stream closed before holds it no more.
        stream_owns_ = false;
        int err = 0;
        bool ok = out.is_open();
        if (!ok) {
            fd_ = -1;
            err = EIO;
        } else {
            ok = !out.flush().fail();
            if (!ok)
                err = write_failure(fd_);
            else if (options_.sync && ::fsync(fd_) != 0)
                ok = false, err = errno;
            errno = 0;
            out.close();
            fd_ = -1;
            if (ok && out.fail())
                ok = false, err = errno != 0 ? errno : EIO;
        }
        if (ok)
            return finish(true);
        finish(false);
        errno = err;
        return false;
    }
    bool ok = out.is_open() && !out.fail();
    if (out.is_open()) {
        out.close();
        ok = ok && !out.fail();
    }
    if (ok)
        return finish(true);
    // A stream keeps no errno of the write that failed: one more byte past the end fails
    // again for the same reason (a full disk, a quota, the file-size limit). The file goes.
    const int err = write_fault(path_) ? ENOSPC : write_failure(fd_);
    finish(false);
    errno = err;
    return false;
}

void FileWriter::abandon() {
    // A stream's descriptor is left to the stream, which may still be open.
    if (fd_ >= 0 && !stream_owns_)
        ::close(fd_);
    fd_ = -1;
    stream_owns_ = false;
    if (!temp_.empty() && dir_ >= 0)
        ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    close_dir();
}

}  // namespace platform
