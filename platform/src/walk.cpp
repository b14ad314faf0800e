#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include "inner.h"
#include "platform/filewriter.h"
#include "platform/linktrust.h"
#include "platform/process.h"
#include "platform/walk.h"

namespace platform {

using inner::close_keeping_errno;

bool inner::make_beneath(int dir, const std::string& name, const std::string& base, mode_t mode) {
    mode &= private_folder_mode();
    if (::mkdirat(dir, name.c_str(), mode) != 0)
        return false;
    const int fd = beneath(dir, {name}, O_PATH | O_DIRECTORY, 0, base);
    if (fd < 0)
        return false;
    // A folder reached by O_PATH takes its mode through its name in /proc, which never
    // follows a link: the owner may have no read right to it under the mask.
    const bool ok = ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode) == 0 ||
                    ::fchmodat(dir, name.c_str(), mode, 0) == 0;
    close_keeping_errno(fd);
    return ok;
}

bool inner::make_or_found(int dir, const std::string& name, const std::string& base, mode_t mode) {
    return make_beneath(dir, name, base.empty() ? name : base, mode) || errno == EEXIST;
}

namespace {

using inner::make_beneath;

void close_all(std::vector<int>& fds) {
    const int err = errno;
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
    errno = err;
}

int stop_walk(std::vector<int>& fds, PathWalk& walk, PathWalk::Why why, const std::string& at,
              int err, bool exists) {
    close_all(fds);
    walk.why = why;
    walk.at = at;
    walk.error = err;
    walk.exists = exists;
    errno = err;
    return -1;
}

// The target of the link opened as fd, read from the very link that was checked.
bool link_target(int link, std::string& target) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(link, "", buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) {
        if (n >= 0)
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    target.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// Folders a plain walk reached from the root (no check, nothing made, no ".."), held by their path as written: the next file read in the same folder
// starts there. A held folder is used only while its path, looked up now by the kernel with
// the process's present rights, still leads to it: a folder renamed, swapped or made anew
// since, a link changed, or a folder above that the process may no longer search (its user
// changed) is walked again. Between that look and the use the held folder is the one that
// was checked, never what a swap put there since.
struct Walked {
    std::string path;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};
constexpr std::size_t walked_max = 48;
std::mutex walked_lock;
std::vector<Walked> walked;  // the last used at the back

void forget_walked_locked() {
    for (const Walked& w : walked)
        ::close(w.fd);
    walked.clear();
}

// A forked child starts with none: the lock may have been held by a thread that did not
// come along.
void forget_walked_in_child() {
    new (&walked_lock) std::mutex;
    forget_walked_locked();
}

const bool walked_fork_handler =
    ::pthread_atfork(nullptr, nullptr, forget_walked_in_child) == 0;

// A copy of the held folder of the longest path among parts[0, i) (i from 1 to most) that
// still leads to it, and that i; -1 where none does.
int walked_start(const std::vector<std::string>& parts, std::size_t most, std::size_t& used) {
    (void)walked_fork_handler;
    std::lock_guard<std::mutex> guard(walked_lock);
    if (walked.empty())
        return -1;
    std::string path;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < most; ++i) {
        path.append("/").append(parts[i]);
        ends.push_back(path.size());
    }
    for (std::size_t i = most; i-- > 0;) {
        const std::string_view key(path.data(), ends[i]);
        auto it = std::find_if(walked.begin(), walked.end(),
                               [&](const Walked& w) { return w.path == key; });
        if (it == walked.end())
            continue;
        struct stat st;
        const int err = errno;
        if (::stat(it->path.c_str(), &st) != 0 || st.st_dev != it->dev || st.st_ino != it->ino) {
            ::close(it->fd);
            walked.erase(it);
            errno = err;
            continue;
        }
        const int fd = ::fcntl(it->fd, F_DUPFD_CLOEXEC, 0);
        errno = err;
        if (fd < 0)
            return -1;
        std::rotate(it, it + 1, walked.end());
        used = i + 1;
        return fd;
    }
    return -1;
}

void note_walked(const std::vector<std::string>& parts, std::size_t count, int fd) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path.append("/").append(parts[i]);
    const int err = errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        errno = err;
        return;
    }
    std::lock_guard<std::mutex> guard(walked_lock);
    for (const Walked& w : walked)
        if (w.path == path) {
            errno = err;
            return;
        }
    // As many as the descriptor limit leaves room for: none under a low one.
    const std::size_t most = cache_descriptors(walked_max);
    const int copy = most == 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0) {
        while (walked.size() >= most) {
            ::close(walked.front().fd);
            walked.erase(walked.begin());
        }
        walked.push_back({path, copy, st.st_dev, st.st_ino});
    }
    errno = err;
}

}  // namespace

void forget_walked_folders() {
    std::lock_guard<std::mutex> guard(walked_lock);
    forget_walked_locked();
}

namespace {

int walk_from(const std::vector<std::string>& parts, bool absolute, PathWalk& walk,
              bool use_walked) {
    walk.why = PathWalk::Why::none;
    walk.at.clear();
    walk.error = 0;
    walk.exists = false;
    walk.made = false;
    walk.through = false;
    walk.name.clear();
    walk.link_owner = 0;
    if (!walk.check)
        inner::clear_refusal();
    // A part still to walk, and its path as the user or the link wrote it, for messages.
    struct Part {
        std::string name;
        bool follow;
        bool last;
        std::string shown;
        std::size_t orig;  // its index in parts; npos for a part a link put there
    };
    // Still to walk, the next at the back: a followed link puts its target's parts there.
    std::vector<Part> todo;
    constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const auto push = [&](const std::vector<std::string>& names, std::string where, bool follow_all,
                          bool last, bool original = false) {
        std::vector<std::string> shown;
        for (const std::string& name : names) {
            const std::size_t cut = where.rfind('/');
            const std::string tail = cut == std::string::npos ? where : where.substr(cut + 1);
            if (name != "..")
                where = where == "." ? name : where + (where.back() == '/' ? "" : "/") + name;
            else if (where != "/")  // the root's ".." is the root
                where = where == "."                ? std::string("..")
                        : tail == ".."              ? where + "/.."
                        : cut == std::string::npos ? std::string(".")
                                                    : where.substr(0, cut == 0 ? 1 : cut);
            shown.push_back(where);
        }
        for (std::size_t i = names.size(); i-- > 0;)
            todo.push_back({names[i], follow_all || i < walk.follow, last && i + 1 == names.size(),
                            shown[i], original ? i : npos});
    };
    push(parts, absolute ? "/" : ".", false, true, true);
    // A plain walk from the root starts at the deepest folder on the way that an earlier walk
    // reached and that its path still leads to, and notes the folders it reaches for the next.
    const bool plain = use_walked && absolute && !walk.check && !walk.make &&
                       !walk.resolved_names && walk.follow == npos &&
                       std::find(parts.begin(), parts.end(), "..") == parts.end();
    const std::size_t folders = walk.whole ? parts.size() : parts.empty() ? 0 : parts.size() - 1;
    std::size_t skipped = 0;
    const int start = plain && folders > 0 ? walked_start(parts, folders, skipped) : -1;
    // The folders from where the walk began down to where it is, and their paths with the
    // links on the way resolved.
    std::vector<int> fds;
    std::vector<std::string> places;
    // fd becomes the folder the walk is in, where the walk's check takes it.
    const auto enter = [&](int fd, const std::string& at) {
        fds.push_back(fd);
        places.push_back(at);
        if (plain) {
            const std::size_t reached = todo.empty() ? parts.size() : todo.back().orig;
            if (reached != npos && reached > 0 && reached <= folders)
                note_walked(parts, reached, fd);
        }
        if (!walk.check || walk.check(fd, at))
            return true;
        stop_walk(fds, walk, PathWalk::Why::failed, at, errno, true);
        return false;
    };
    bool held_bottom = false;
    const auto restart = [&](bool from_root) {
        held_bottom = false;
        close_all(fds);
        places.clear();
        const char* top = from_root ? "/" : ".";
        const int fd = ::open(top, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return stop_walk(fds, walk, PathWalk::Why::failed, top, errno, false), false;
        return enter(fd, top);
    };
    if (start >= 0) {
        todo.resize(todo.size() - skipped);
        held_bottom = true;
        fds.push_back(start);
        places.push_back(inner::joined("/", parts, skipped));
    } else if (!restart(absolute)) {
        return -1;
    }
    int links = 0;
    while (!todo.empty()) {
        const Part part = std::move(todo.back());
        todo.pop_back();
        if (part.name == "..") {
            // Above a held start the walk goes as it went the first time.
            if (held_bottom && fds.size() == 1) {
                close_all(fds);
                return walk_from(parts, absolute, walk, false);
            }
            if (fds.size() > 1) {
                ::close(fds.back());
                fds.pop_back();
                places.pop_back();
            } else if (places[0] != "/") {  // the root's ".." is the root
                const std::string above = !walk.resolved_names ? part.shown
                                          : places[0] == "."    ? std::string("..")
                                                                : places[0] + "/..";
                const int up = ::openat(fds[0], "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (up < 0)
                    return stop_walk(fds, walk, PathWalk::Why::failed, above, errno, true);
                close_all(fds);
                places.clear();
                if (!enter(up, above))
                    return -1;
            }
            continue;
        }
        const std::string& here = places.back();
        const std::string at =
            !walk.resolved_names ? part.shown
            : here == "."        ? part.name
                                 : here + (here.back() == '/' ? "" : "/") + part.name;
        const bool entry = part.last && !walk.whole;
        constexpr int folder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = entry ? -1 : ::openat(fds.back(), part.name.c_str(), folder);
        if (next < 0 && !entry && errno == ENOENT && walk.make &&
            (make_beneath(fds.back(), part.name, at, walk.mode) || errno == EEXIST)) {
            walk.made = walk.made || part.last;
            next = ::openat(fds.back(), part.name.c_str(), folder);
        }
        if (next >= 0) {
            if (!enter(next, at))
                return -1;
            continue;
        }
        const int err = errno;
        if (!entry && err != ENOTDIR && err != ENOENT)
            return stop_walk(fds, walk, PathWalk::Why::failed, at, err, true);
        // A link, a file, or nothing: told by the entry itself; a link to follow is held open
        // so that what is checked is what is followed.
        struct stat st;
        int self = -1;
        bool seen = ::fstatat(fds.back(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (seen && S_ISLNK(st.st_mode) && (!entry || walk.follow_last)) {
            self = ::openat(fds.back(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            seen = self >= 0 && ::fstat(self, &st) == 0;
        }
        if (!seen) {
            const int why = errno;
            if (self >= 0)
                ::close(self);
            if (entry && why == ENOENT) {
                walk.name = part.name;
                break;
            }
            return stop_walk(fds, walk,
                             why == ENOENT ? PathWalk::Why::missing : PathWalk::Why::failed, at,
                             why, why != ENOENT);
        }
        if (!S_ISLNK(st.st_mode) || (entry && !walk.follow_last)) {
            if (self >= 0)
                ::close(self);
            if (entry) {
                walk.name = part.name;
                break;
            }
            return stop_walk(fds, walk, PathWalk::Why::not_folder, at, ENOTDIR, true);
        }
        if (!part.follow) {
            ::close(self);
            return stop_walk(fds, walk, PathWalk::Why::link, at, ELOOP, true);
        }
        const LinkTrust trust = link_trust(st.st_uid);
        if (trust != LinkTrust::follow) {
            ::close(self);
            walk.link_owner = st.st_uid;
            if (!walk.check)
                note_refusal(EPERM,
                             "'" + at +
                                 (trust == LinkTrust::unmapped
                                      ? "' is a symbolic link of a user this namespace does not "
                                        "map (shown as uid " + std::to_string(st.st_uid) +
                                            "), which is never followed"
                                      : "' is a symbolic link of another user, which is never "
                                        "followed") +
                                 ": name the file by a path that does not pass through it");
            return stop_walk(fds, walk, PathWalk::Why::other_users_link, at, EPERM, true);
        }
        if (++links > 40) {
            ::close(self);
            return stop_walk(fds, walk, PathWalk::Why::failed, at, ELOOP, true);
        }
        std::string target;
        const bool read = link_target(self, target);
        close_keeping_errno(self);
        if (!read)
            return stop_walk(fds, walk, PathWalk::Why::failed, at, errno, true);
        walk.through = walk.through || part.last;
        const bool from_root = target[0] == '/';
        push(path_parts(target, false),
             from_root                                ? std::string("/")
             : at.rfind('/') == std::string::npos ? std::string(".")
                                                  : at.substr(0, std::max<std::size_t>(at.rfind('/'), 1)),
             true, part.last);
        if (from_root && !restart(true))
            return -1;
    }
    if (!walk.whole && walk.name.empty())
        walk.name = ".";
    const int fd = fds.back();
    fds.pop_back();
    close_all(fds);
    return fd;
}

}  // namespace

int walk_parts(const std::vector<std::string>& parts, bool absolute, PathWalk& walk) {
    return walk_from(parts, absolute, walk, true);
}

int walk_path(const std::string& path, PathWalk& walk) {
    return walk_parts(path_parts(path, false), !path.empty() && path[0] == '/', walk);
}

bool make_private_folder(int dir, const std::string& name, const std::string& base) {
    return inner::make_or_found(dir, name, base, private_folder_mode());
}

bool make_folder_in(int dir, const std::string& name, mode_t mode) {
    return make_beneath(dir, name, name, mode);
}

std::vector<std::string> path_parts(const std::string& path, bool fold) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (fold && part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    return parts;
}

mode_t private_folder_mode() { return S_IRWXU | masked_mode(0755); }

}  // namespace platform
