/*
 * Keeps descriptors of one held folder, of folders used below it and of private temporary folders,
 * so that paths inside them are reached from those descriptors and not by name from the root. The
 * shared state is a single Held behind a mutex, filled by hold_folder and hold_private_folder and
 * emptied by their counterparts. FolderAt::open splits a path into a folder descriptor and a last
 * name: it tries the kept folders first, then a walk from a duplicate of the holder's descriptor,
 * and walk_path for paths that lie in neither. A descriptor is either shared through a HeldDir or
 * owned by the FolderAt, and closing, taking and leaving open each depend on which.
 */
#include "platform/heldfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <climits>
#include <mutex>
#include <vector>

#include "inner.h"
#include "platform/process.h"
#include "platform/tempfile.h"

namespace platform {

using inner::close_keeping_errno;

namespace {

// A private folder of temporary files, reached through its descriptor as the held folder is.
struct Private {
    std::string folder;
    std::vector<std::string> parts;
    int fd = -1;
};

// A folder below the held folder, by its parts below it.
struct Sub {
    // Never empty: the held folder itself is served by Held::top.
    std::vector<std::string> rest;
    std::shared_ptr<HeldDir> dir;
};
constexpr std::size_t subs_max = 64;

struct Held {
    std::mutex lock;
    std::string folder;
    std::vector<std::string> parts;
    // Owned here, and -1 while no folder is held.
    int fd = -1;
    std::shared_ptr<HeldDir> top;  // a second descriptor of fd, shared
    std::vector<Sub> subs;         // the last used at the back
    std::vector<Private> privates;
};

Held& held() {
    static Held h;
    return h;
}

// Works on the text alone. When getcwd fails, the path comes back relative.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return path;
    return std::string(buf) + "/" + path;
}

// Whole parts are compared, so /out/ab does not lie in /out/a, while a folder does lie in itself.
// The size test comes first because std::equal reads as many parts as top has.
bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& top) {
    return parts.size() >= top.size() && std::equal(top.begin(), top.end(), parts.begin());
}

// The held folder or private folder that parts lie in (h locked): its parts, path and
// descriptor.
struct Holder {
    // These point into Held, so they are good only while its lock is held.
    const std::vector<std::string>* parts = nullptr;
    const std::string* folder = nullptr;
    int fd = -1;
};

bool holder_of(const Held& h, const std::vector<std::string>& parts, Holder& found) {
    // The held folder is asked first, so it wins over a private folder that lies inside it.
    if (h.fd >= 0 && starts_with(parts, h.parts)) {
        found = {&h.parts, &h.folder, h.fd};
        return true;
    }
    for (const Private& p : h.privates)
        if (starts_with(parts, p.parts)) {
            found = {&p.parts, &p.folder, p.fd};
            return true;
        }
    return false;
}

}  // namespace

// Returns a duplicate descriptor that the caller must close, -1 when the path lies in no such
// folder, or -2 with errno when duplicating failed. With /out held, /out/a/b leaves a and b in
// rest, and /out itself leaves rest empty.
int inner::held_parts(const std::string& path, std::vector<std::string>& rest,
                      std::string* base) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if ((h.fd < 0 && h.privates.empty()) || path.empty())
        return -1;
    std::vector<std::string> parts = path_parts(absolute(path), true);
    Holder top;
    if (!holder_of(h, parts, top))
        return -1;
    const int err = errno;
    // A duplicate stays usable after the lock is dropped, even if another thread lets the folder
    // go meanwhile.
    const int fd = ::fcntl(top.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    errno = err;
    rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(top.parts->size()), parts.end());
    if (base)
        *base = *top.folder;
    return fd;
}

// Returns 1 with dir and name set, 0 when the path is not strictly below the held folder or no
// shared descriptor exists, and -1 with errno when the folder cannot be opened. A 0 sends the
// caller on to the other ways of reaching the path.
int inner::held_folder_of(const std::string& path, std::shared_ptr<HeldDir>& dir,
                          std::string& name, std::string* base) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (!h.top || path.empty())
        return 0;
    std::vector<std::string> parts = path_parts(absolute(path), true);
    if (parts.size() <= h.parts.size() || !starts_with(parts, h.parts))
        return 0;
    const auto from = parts.begin() + static_cast<std::ptrdiff_t>(h.parts.size());
    // With /out held, /out/a/b/f gives a and b here and f as the name.
    const std::vector<std::string> rest(from, parts.end() - 1);
    name = parts.back();
    if (base)
        *base = joined(h.folder, rest, rest.size());
    if (rest.empty()) {
        dir = h.top;
        return 1;
    }
    for (auto it = h.subs.begin(); it != h.subs.end(); ++it)
        if (it->rest == rest) {
            // Copied before the rotation, after which the iterator may stand on another entry.
            // Moving the hit to the back leaves the least recently used at the front, where
            // eviction takes it.
            dir = it->dir;
            std::rotate(it, it + 1, h.subs.end());
            return 1;
        }
    const int fd = beneath(h.top->fd, rest, O_PATH | O_DIRECTORY, 0, h.folder);
    MountPlace place;
    if (fd < 0 || !inner::folder_place(fd, place)) {
        if (fd >= 0)
            close_keeping_errno(fd);
        return -1;
    }
    // As many as the descriptor limit leaves room for, and the one in use.
    while (!h.subs.empty() && h.subs.size() >= std::max<std::size_t>(1, cache_descriptors(subs_max)))
        h.subs.erase(h.subs.begin());
    // With room for 64, a full list was cut to 63 first. Eviction drops only the list's share: a
    // FolderAt still using that folder keeps its HeldDir alive.
    h.subs.push_back(Sub{rest, std::make_shared<HeldDir>(fd, place)});
    dir = h.subs.back().dir;
    return 1;
}

namespace {

bool same_folder(int a, int b) {
    struct stat sa, sb;
    // Device and inode together identify a folder. If either fstat fails, the folders count as
    // different.
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A look-up that failed for want of descriptors or memory tells nothing of where the folder
// is: a run short of them is not told that its folder moved.
bool cannot_tell(int now) { return now < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOMEM); }

}  // namespace

// Returns the path of the first kept folder no longer found where it was, or an empty string when
// none is known to have moved. Subfolders are looked up from the held folder's descriptor, so a
// move of the held folder itself shows only in the second step.
std::string kept_folder_moved() {
    std::string top_path;
    int top = -1;
    {
        Held& h = held();
        std::lock_guard<std::mutex> guard(h.lock);
        if (!h.top)
            return std::string();
        const int err = errno;
        for (const Sub& sub : h.subs) {
            const int now = inner::beneath(h.top->fd, sub.rest, O_PATH | O_DIRECTORY, 0, h.folder);
            // cannot_tell reads the errno left by the look-up, so it must run before any other
            // call can change it.
            const bool there = cannot_tell(now) || (now >= 0 && same_folder(now, sub.dir->fd));
            if (now >= 0)
                ::close(now);
            if (!there) {
                errno = err;
                return inner::joined(h.folder, sub.rest, sub.rest.size());
            }
        }
        errno = err;
        top_path = h.folder;
        // The walk from outside then needs no lock, and the folder can still be compared if it is
        // let go meanwhile.
        top = ::fcntl(h.top->fd, F_DUPFD_CLOEXEC, 0);
    }
    if (top < 0)
        return std::string();
    // The held folder itself, by its path as any path outside it is reached.
    const int err = errno;
    PathWalk walk;
    walk.whole = true;
    const int now = walk_path(top_path, walk);
    const bool there = cannot_tell(now) || (now >= 0 && same_folder(now, top));
    if (now >= 0)
        ::close(now);
    ::close(top);
    errno = err;
    return there ? std::string() : top_path;
}

void forget_held_subfolders() {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    // The next use of such a folder looks it up by its path again. Those already holding a share
    // keep their descriptor.
    h.subs.clear();
}

namespace {

using inner::beneath;
using inner::joined;
using inner::held_parts;

// The kept folders go with the folder they lie in.
void let_go_locked(Held& h) {
    // The caller holds the lock and must then replace or clear folder and parts, which are left as
    // they were.
    h.subs.clear();
    h.top.reset();
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = -1;
}

// Walks parts from the folder of fd (which it takes over) by open_beneath; with make, a
// missing folder is made with mode (no more than private_folder_mode). The folder reached, or
// -1 with errno.
int walk(int fd, const std::vector<std::string>& parts, std::size_t count, bool make,
         const std::string& base, mode_t mode = private_folder_mode()) {
    if (!make) {
        // Only the first count parts are walked, so a caller can keep the last one as a name. The
        // descriptor passed in is closed on this way too, and must not be used after the call.
        const std::vector<std::string> way(parts.begin(),
                                           parts.begin() + static_cast<std::ptrdiff_t>(count));
        const int to = beneath(fd, way, O_PATH | O_DIRECTORY, 0, base);
        close_keeping_errno(fd);
        return to;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string here = joined(base, parts, i);
        int next = beneath(fd, {parts[i]}, O_PATH | O_DIRECTORY, 0, here);
        // A folder just made is opened by the same look-up as one that was there. If making it
        // fails, next stays negative and that errno reaches the caller.
        if (next < 0 && errno == ENOENT && inner::make_or_found(fd, parts[i], here, mode))
            next = beneath(fd, {parts[i]}, O_PATH | O_DIRECTORY, 0, here);
        close_keeping_errno(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

}  // namespace

void hold_folder(const std::string& folder, int fd) {
    // The caller keeps its own descriptor; this copy belongs to Held.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    MountPlace place;
    // If the place or the second duplicate cannot be had, top stays empty: held_folder_of then
    // answers 0 and paths are walked from h.fd instead.
    const int shared =
        copy >= 0 && inner::folder_place(copy, place) ? ::fcntl(copy, F_DUPFD_CLOEXEC, 0) : -1;
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    // The earlier folder is let go even when the copy failed, and then none is held.
    let_go_locked(h);
    h.fd = copy;
    if (shared >= 0)
        h.top = std::make_shared<HeldDir>(shared, place);
    h.folder = copy >= 0 ? folder : std::string();
    // Made absolute now, so a later change of working directory does not move what these parts
    // stand for.
    h.parts = path_parts(absolute(folder), true);
    inner::keep_mask(copy >= 0);
}

void release_held_folder() {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    let_go_locked(h);
    h.folder.clear();
    h.parts.clear();
    inner::keep_mask(false);
}

void hold_private_folder(const std::string& folder, int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // Nothing is reported: the folder is simply not kept, and paths in it are reached like others.
    if (copy < 0)
        return;
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    h.privates.push_back(Private{folder, path_parts(absolute(folder), true), copy});
}

void let_go_private_folder(const std::string& folder) {
    const std::vector<std::string> parts = path_parts(absolute(folder), true);
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    for (auto it = h.privates.begin(); it != h.privates.end();) {
        // The search goes on after a match, so a folder registered twice loses both entries.
        if (it->parts == parts) {
            ::close(it->fd);
            it = h.privates.erase(it);
        } else {
            ++it;
        }
    }
}

std::string held_folder() {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.folder;
}

void FolderAt::close() {
    // A shared descriptor belongs to its HeldDir. Closing it here would pull it from under the
    // kept list and other users.
    if (fd_ >= 0 && !shared_)
        ::close(fd_);
    shared_.reset();
    fd_ = -1;
    name_.clear();
    held_ = false;
    through_ = false;
}

int FolderAt::take() {
    // Either way the caller gets a descriptor of its own to close: a duplicate of a shared one, or
    // the object's own. It is -1 if duplicating fails.
    const int fd = shared_ ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : fd_;
    shared_.reset();
    fd_ = -1;
    return fd;
}

bool inner::folder_gone(int fd) {
    const int err = errno;
    struct stat st;
    // A removed directory stays reachable through an open descriptor, but its link count is 0.
    const bool gone = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
    errno = err;
    return gone;
}

bool FolderAt::open_again_if_gone(const std::string& path, bool follow_last) {
    // Only a shared folder may have been kept since before the removal. After a false answer, fd_
    // tells the cases apart: still set, the folder was not found gone; -1, reaching it again
    // failed.
    if (!shared_ || !inner::folder_gone(fd_))
        return false;
    // Without this, open would find the removed subfolder in the list and hand it out again.
    forget_held_subfolders();
    return open(path, false, follow_last);
}

void FolderAt::leave_open() {
    // A descriptor of its own is just forgotten, so close() passes it by; a shared one is marked
    // on its HeldDir, which others may hold too.
    if (shared_)
        shared_->keep = true;
    else
        fd_ = -1;
}

bool inner::in_private_folder(const std::string& path) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.privates.empty() || path.empty())
        return false;
    const std::vector<std::string> parts = path_parts(absolute(path), true);
    // The private folder itself counts as inside; the held folder plays no part here.
    return std::any_of(h.privates.begin(), h.privates.end(),
                       [&](const Private& p) { return starts_with(parts, p.parts); });
}

bool below_held_folder(const std::string& path) {
    Held& h = held();
    std::lock_guard<std::mutex> guard(h.lock);
    if ((h.fd < 0 && h.privates.empty()) || path.empty())
        return false;
    Holder top;
    // True for the held or private folder itself as well, not just for what lies under it.
    return holder_of(h, path_parts(absolute(path), true), top);
}

bool FolderAt::open(const std::string& path, bool make, bool follow_last) {
    close();
    // The kept list opens only folders that exist, so a call that may make them goes past it. A
    // path ending in a separator is answered with EISDIR further down.
    if (!make && !path.empty() && path.back() != '/') {
        const int kept = inner::held_folder_of(path, shared_, name_);
        if (kept < 0) {
            // name_ may already be set by the failed look-up, and is cleared here.
            close();
            return false;
        }
        if (kept > 0) {
            fd_ = shared_->fd;
            held_ = true;
            return true;
        }
    }
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return false;
    if (top >= 0) {
        if (rest.empty() || path.back() == '/') {
            ::close(top);
            // Set after the close, which could change errno. Callers read EISDIR as a path that
            // names the folder itself and has no last part to work on.
            errno = EISDIR;
            return false;
        }
        // walk takes over top, so nothing is left to close on failure. For a, b and f in rest it
        // walks two parts and leaves f as the name.
        fd_ = walk(top, rest, rest.size() - 1, make, base);
        if (fd_ < 0)
            return false;
        name_ = rest.back();
        held_ = true;
        return true;
    }
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    PathWalk walk;
    walk.follow_last = follow_last;
    fd_ = walk_path(path, walk);
    if (fd_ < 0)
        return false;
    // Neither is a name that could be made, replaced or removed in the folder reached.
    if (walk.name == "." || walk.name == "..") {
        close();
        errno = EISDIR;
        return false;
    }
    name_ = walk.name;
    through_ = walk.through;
    return true;
}

bool make_folders(const std::string& path, mode_t mode) {
    std::vector<std::string> rest;
    std::string base;
    const int top = held_parts(path, rest, &base);
    if (top == -2)
        return false;
    if (top >= 0) {
        // Once an end at once began, a private folder of temporary files gets nothing more.
        if (ending_at_once() && inner::in_private_folder(path)) {
            ::close(top);
            errno = ECANCELED;
            return false;
        }
        // Every part is a folder to make here, the last included. With rest empty, walk hands top
        // straight back and the call succeeds.
        const int fd = walk(top, rest, rest.size(), true, base, mode);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Each folder made through the one above it, as the walk reached it.
    PathWalk walk;
    walk.make = true;
    walk.whole = true;
    walk.mode = mode;
    const int fd = walk_path(path, walk);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace platform
